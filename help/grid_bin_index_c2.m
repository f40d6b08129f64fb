% GRID_BIN_INDEX_C2  Place the points of a uniform grid among sorted breaks.
%   IDX = GRID_BIN_INDEX_C2(H, COUNT, BREAKS) returns, for the grid points
%   x_j = j*H, j = 0..COUNT-1, the number of breaks b with b - 3e-11 < x_j: 0 below
%   the first break, k when x_j lies in bin k (after break k, 1-based), n above the
%   last break. The tolerance 3e-11 favours a break that a point reaches to within
%   rounding. One forward pass; IDX never decreases.
%
%   Arguments (double):
%     H       grid step (only its first element is read). Each point is one
%             product j*H.
%     COUNT   number of grid points (only its first element is read, truncated
%             toward zero).
%     BREAKS  n sorted breaks, row or column (repeats allowed); a matrix is an
%             error (grid_bin_index_c2:badShape).
%   Output:
%     IDX     COUNT-by-1 int32 column of bin indices in 0..n.
%   More than one output raises grid_bin_index_c2:tooManyOutputs, an input
%   past the last grid_bin_index_c2:tooManyInputs.
%
%   Accuracy: exact. Each grid point is the one product j*H rounded to double, and each
%   break is compared with its 3e-11 allowance as stated; no other rounding enters.
%
%   Example:
%     idx = grid_bin_index_c2(0.25, 9, [0.5 1 1.5])'
%
%   See also GRID_POLY3_C2, PRECEDING_INDEX_C, LOOKUP.
