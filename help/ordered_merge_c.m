% ORDERED_MERGE_C  Merge two sorted vectors, near-equal values taken once.
%   U = ORDERED_MERGE_C(A, B) merges the sorted vectors A and B into one sorted
%   column. A value of A and a value of B less than 1e-10 apart count as one value,
%   kept from A; repeats within one vector are all kept.
%
%   Arguments (double):
%     A   first sorted vector, row or column.
%     B   second sorted vector, row or column.
%   A matrix for either is an error (ordered_merge_c:badShape).
%   Output:
%     U   K-by-1 column, K = numel(A) + numel(B) minus the pairs taken as one.
%   More than one output raises ordered_merge_c:tooManyOutputs, an input
%   past the last ordered_merge_c:tooManyInputs.
%
%   Accuracy: values are copied, never computed. The 1e-10 allowance is absolute: beyond
%   about 1e6 in magnitude only equal values are merged; near zero, values within 1e-10
%   of each other are.
%
%   Example:
%     u = ordered_merge_c([1 2 4], [2 + 5e-11 3 5])'
%
%   See also ORDERED_FIND_C, UNION.
