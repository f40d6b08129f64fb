% GRID_POLY3_C2  Evaluate a piecewise cubic on a uniform grid.
%   V = GRID_POLY3_C2(H, COUNT, BREAKS, COEFS) evaluates the piecewise cubic with
%   breaks BREAKS and coefficients COEFS at x_j = j*H, j = 0..COUNT-1: on piece k,
%   v = ((COEFS(k,1)*d + COEFS(k,2))*d + COEFS(k,3))*d + COEFS(k,4), d = x - BREAKS(k)
%   (the layout of MKPP, so it agrees with PPVAL). Points below the first break
%   extrapolate the first piece and points past the last break the last piece; a
%   point within 3e-11 below an inner break uses the piece starting there.
%
%   Arguments (double):
%     H       grid step (only its first element is read).
%     COUNT   number of grid points (only its first element is read, truncated
%             toward zero).
%     BREAKS  n >= 2 sorted breaks, row or column (a matrix is an error).
%     COEFS   (n-1)-by-4 coefficients, one row per piece, cubic first, or those
%             4*(n-1) values as one vector in the same order; any other shape is an
%             error (grid_poly3_c2:badShape), since it would be read from the wrong
%             places.
%   Output:
%     V       1-by-COUNT row of values.
%   More than one output raises grid_poly3_c2:tooManyOutputs, an input
%   past the last grid_poly3_c2:tooManyInputs.
%
%   Accuracy (measured against the same cubics in quadruple precision): within 2.1e-16
%   times the sum of the absolute values of the cubic's terms at the point, so relative
%   to the value only where the terms do not cancel.
%
%   Threads: CIRJUMP_NUM_THREADS, read at every call: unset or 1 starts no thread; N lets
%   a large call use up to N threads, 0 one per hardware thread; small calls stay on one.
%   Results are the same bits for every setting. Keep it 1 inside parallel pools (parfor
%   workers, Octave's parallel package). More in docs/threads.md.
%
%   Example:
%     pp = spline(0:4, [0 1 4 9 16]);
%     v = grid_poly3_c2(0.5, 9, pp.breaks, pp.coefs)
%
%   See also GRID_BIN_INDEX_C2, GRIDDED_CF_C, PPVAL, MKPP.
