% ACTIVE_BOUNDS_C  First and last positions of a sorted vector inside [LO, HI].
%   [FIRST, LAST] = ACTIVE_BOUNDS_C(X, LO, HI) returns FIRST, the 1-based index of
%   the first element of the sorted vector X with X >= LO - 1e-10 (0 if none), and
%   LAST, the index of the last element after FIRST with X <= HI + 1e-10, searched
%   from the end (LAST = FIRST when none qualifies, 0 when FIRST is 0).
%
%   Arguments (double):
%     X      sorted vector, row or column; a matrix is an error
%            (active_bounds_c:badShape).
%     LO     lower end of the interval: only its first element is read.
%     HI     upper end of the interval: only its first element is read.
%   Outputs:
%     FIRST, LAST   scalars.
%   More than two outputs raise active_bounds_c:tooManyOutputs, an input
%   past the last active_bounds_c:tooManyInputs.
%
%   Accuracy: exact comparisons with an absolute allowance of 1e-10 on LO and HI; beyond
%   about 1e6 in magnitude the allowance is below the spacing of doubles and the bounds
%   are taken as given.
%
%   Example:
%     [first, last] = active_bounds_c([0.1 0.2 0.3 0.4 0.5], 0.2, 0.4)   % 2, 4
%
%   See also ORDERED_FIND_C, FIND.
