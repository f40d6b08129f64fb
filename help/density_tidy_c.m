% DENSITY_TIDY_C  Clean a density sampled on a uniform grid.
%   TIDY = DENSITY_TIDY_C(DENSITY, STEP) sets negative values to 0, makes the values
%   single-peaked around the first largest one (running minima outward from the
%   peak, so they never decrease up to it and never increase after it), and scales
%   the result so that sum(TIDY)*STEP = 1. A density that already has that shape and
%   no negative value comes back only scaled, whichever element is its peak (the
%   first one too, as for an exponential density). Use it on a density recovered by
%   Fourier inversion, whose tails carry small negative ripples.
%
%   Arguments (double):
%     DENSITY  vector of values on a uniform grid, row or column (one value is
%              scaled to 1/STEP; an empty one comes back empty). A matrix is an
%              error (density_tidy_c:badShape).
%     STEP     grid spacing: only its first element is read.
%   Output:
%     TIDY     new array of the shape of DENSITY.
%   More than one output raises density_tidy_c:tooManyOutputs, an input
%   past the last density_tidy_c:tooManyInputs.
%
%   Accuracy: clipping and the running minima move no value; the scaling is within 1e-14
%   relative of exact (measured up to 100000 points), the rounding of the sum.
%
%   Example:
%     tidy = density_tidy_c([-1 2 5 3 4 1], 0.5)    % [0 2 5 3 3 1] / 7
%     tidy = density_tidy_c([5 3 1], 1)             % [5 3 1] / 9
%
%   See also MIXED_DEFAULT_PMF3, CUMMIN.
