% SECTOR_DEFAULT_PMF_C  Default-count distribution with two-point sector factors.
%   P = SECTOR_DEFAULT_PMF_C(A, W, X, SECTOR, C, YA, YB) returns P(k+1) = P(N = k | X),
%   k = 0..n, when name i of sector s defaults, given X and its sector factor y,
%   with probability 1 - W(i)*exp(-A(i)*X - C(i)*y), and each sector's factor is
%   YA(s) or YB(s) with probability 1/2, independently across sectors. The sector
%   factors are mixed out exactly (no truncation).
%
%   Arguments (double):
%     A       at least n loadings on the common factor, row or column.
%     W       1-by-n row of factor-free survival terms; n is its number of columns
%             (a column or a matrix with more than one row is an error).
%     X       common factor value: only its first element is read.
%     SECTOR  at least n sector numbers, whole numbers 1..nsec in ascending order
%             (names sorted by sector); other values are errors.
%     C       at least n loadings on the own sector's factor.
%     YA      1-by-nsec row, first value of each sector's factor; nsec = its columns
%             (a column or a matrix with more than one row is an error).
%     YB      at least nsec second values.
%   Output:
%     P       (n+1)-by-1 column of probabilities.
%   Shape errors raise sector_default_pmf_c:badShape; more than one output raises
%   sector_default_pmf_c:tooManyOutputs, an input past YB
%   sector_default_pmf_c:tooManyInputs.
%
%   Accuracy (measured against the exact mixture over every combination of sector
%   factors in quadruple precision, up to 200 names and 4 sectors): every count within
%   1e-14 relative of the exact probability.
%
%   Example:
%     P = sector_default_pmf_c([0 0], [1 1], 0, [1 1], [1 1], log(2), 0)   % [5/8; 1/4; 1/8]
%
%   See also FACTOR_DEFAULT_PMF_C2, MIXED_DEFAULT_PMF3.
