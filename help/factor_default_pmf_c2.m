% FACTOR_DEFAULT_PMF_C2  Default-count distribution given the common factor.
%   P = FACTOR_DEFAULT_PMF_C2(A, W, X) returns P(k+1) = P(N = k | X), k = 0..n, the
%   distribution of the number of defaults N among n names that, given the factor
%   value X, default independently with probabilities p_i = 1 - W(i)*exp(-A(i)*X).
%   The recursion keeps only the lowest L+1 counts, L = floor(S + 8 + 8*sqrt(S)) with
%   S = sum(p) (cut to n); higher counts are exactly 0, so sum(P) = P(N <= L).
%
%   Arguments (double):
%     A   at least n factor loadings, row or column.
%     W   1-by-n row of factor-free survival terms; n is its number of columns. A
%         column or a matrix with more than one row is an error
%         (factor_default_pmf_c2:badShape).
%     X   factor value: only its first element is read.
%   Output:
%     P   (n+1)-by-1 column of probabilities.
%   More than one output raises factor_default_pmf_c2:tooManyOutputs, an input
%   past the last factor_default_pmf_c2:tooManyInputs.
%
%   Accuracy (measured against the exact distribution in quadruple precision, up to 2000
%   names): every count within the band is within 6e-15 relative of the exact
%   probability; the band drops at most about 1e-15 of mass, so the column sums to 1
%   within that.
%
%   Example:
%     P = factor_default_pmf_c2([0.5 1 2], [0.99 0.98 0.97], 0.3)
%
%   See also MIXED_DEFAULT_PMF3, SECTOR_DEFAULT_PMF_C.
