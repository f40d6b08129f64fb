% RUNNING_PEAK_C  Running maximum along each row.
%   PEAK = RUNNING_PEAK_C(X) returns the running maximum of each row of X across its
%   columns: PEAK(i, c) = max(X(i, 1:c)). A NaN after the first column is passed
%   over; a NaN in the first column stays to the end of its row. A column vector
%   comes back unchanged.
%
%   Arguments (double):
%     X      m-by-n matrix. An array of more dimensions runs each row across all
%            the dimensions after the first, in memory order.
%   Output:
%     PEAK   array of the size of X (every dimension kept).
%   More than one output raises running_peak_c:tooManyOutputs, an input
%   past the last running_peak_c:tooManyInputs.
%
%   Accuracy: exact; every value is copied from X.
%
%   Example:
%     peak = running_peak_c([3 1 4 1 5; 2 7 1 8 2])
%
%   See also CUMMAX.
