% RANK_POSITIONS  Half-integer positions of sorted queries within a sorted sample.
%   RANKS = RANK_POSITIONS(SAMPLE, QUERIES) returns, for each sorted query q,
%   c + 0.5 where c is the number of sample values below q - 1e-10, and 1 when c is
%   0. Such positions serve for empirical quantiles of the sample.
%
%   Arguments (double):
%     SAMPLE   n sorted sample values, row or column.
%     QUERIES  q query values, row or column, sorted ascending: an unsorted query
%              gets no smaller a position than the queries before it.
%   A matrix for either is an error (rank_positions:badShape).
%   Output:
%     RANKS    q-by-1 column, each 1 or one of 1.5, 2.5, ..., n + 0.5.
%   More than one output raises rank_positions:tooManyOutputs, an input
%   past the last rank_positions:tooManyInputs.
%
%   Accuracy: exact half-integer positions from exact comparisons with an absolute
%   allowance of 1e-10 (below the spacing of doubles beyond about 1e6 in magnitude).
%
%   Example:
%     ranks = rank_positions([1 2 3 4], [0.5 1 2.5 4 10])'    % 1 1 2.5 3.5 4.5
%
%   See also PRECEDING_INDEX_C, ORDERED_FIND_C.
