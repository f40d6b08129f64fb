% ORDERED_FIND_C  Find sorted values in a sorted vector, to within 1e-10.
%   [FOUND, POS] = ORDERED_FIND_C(A, B) tells for each value of A whether B holds a
%   value within 1e-10 of it and at which position: FOUND(j) = 1 and POS(j) = i when
%   |A(j) - B(i)| < 1e-10 for the first such i reached, else FOUND(j) = 0, POS(j) = 0.
%   One forward pass over both vectors, which must be sorted ascending.
%
%   Arguments (double):
%     A   query values, sorted, row or column (any shape with a 0 dimension is empty).
%     B   reference values, sorted, row or column.
%   A matrix for either is an error (ordered_find_c:badShape).
%   Outputs:
%     FOUND  numel(A)-by-1 column of 1 and 0.
%     POS    numel(A)-by-1 column of 1-based positions in B, 0 where not found.
%   More than two outputs raise ordered_find_c:tooManyOutputs, an input
%   past the last ordered_find_c:tooManyInputs.
%
%   Accuracy: exact comparisons with an absolute allowance of 1e-10. Beyond about 1e6 in
%   magnitude that is below the spacing of doubles, so only equal values match; values
%   closer than 1e-10 match however small they are.
%
%   Example:
%     [found, pos] = ordered_find_c([1 2.5 3 4], [1 2 3 + 5e-11 5])
%
%   See also ORDERED_MERGE_C, ISMEMBER.
