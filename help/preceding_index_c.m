% PRECEDING_INDEX_C  Position of the last reference value not above each query.
%   POSITION = PRECEDING_INDEX_C(REF, QUERIES) returns, for each sorted query q, the
%   1-based index of the last element of REF that is <= q (exact comparison, ties
%   give the last of the equal values), and 1 when every element of REF is above q.
%   Both vectors are walked once from their ends.
%
%   Arguments (double):
%     REF      n sorted reference values, row or column (with none, every
%              POSITION is 0).
%     QUERIES  q sorted query values, row or column.
%   A matrix for either is an error (preceding_index_c:badShape).
%   Output:
%     POSITION  q-by-1 column of whole numbers in 1..n.
%   More than one output raises preceding_index_c:tooManyOutputs, an input
%   past the last preceding_index_c:tooManyInputs.
%
%   Accuracy: exact; indices from exact comparisons of the values as given.
%
%   Example:
%     position = preceding_index_c([1 2 2 3], [0 1 2 2.5 3 9])'    % 1 1 3 3 4 4
%
%   See also RANK_POSITIONS, GRID_BIN_INDEX_C2, LOOKUP.
