% GRIDDED_CF_C  Complex exponential of two piecewise cubics on a uniform grid.
%   Z = GRIDDED_CF_C(H, COUNT, BREAKS_RE, COEFS_RE, BREAKS_IM, COEFS_IM) evaluates a
%   real-part curve R and an imaginary-part curve I at x_j = j*H, j = 0..COUNT-1, and
%   returns Z(j+1) = exp(R(x_j)) * (cos(I(x_j)) + i*sin(I(x_j))). Fit R and I to the
%   outputs of CIRJUMP_LOGCF_C (for example with SPLINE) to get transform values on a
%   fine grid for Fourier inversion at the cost of two spline evaluations.
%
%   Arguments (double):
%     H          grid step (only its first element is read).
%     COUNT      number of grid points (only its first element is read,
%                truncated toward zero).
%     BREAKS_RE  n >= 2 sorted breaks of R, row or column (a matrix is an error).
%     COEFS_RE   (n-1)-by-4 coefficients of R, one row per piece, cubic first, in
%                the local coordinate x - BREAKS_RE(k) (the layout of MKPP/UNMKPP),
%                or those 4*(n-1) values as one vector in the same order; any other
%                shape is an error (gridded_cf_c:badShape).
%     BREAKS_IM  n sorted breaks of I (same count as BREAKS_RE, values may differ).
%     COEFS_IM   (n-1)-by-4 coefficients of I, with the same rule.
%   Output:
%     Z          1-by-COUNT complex row. Points below the first break extrapolate
%                the first piece and points past the last break the last piece; a
%                point within 3e-11 below an inner break uses the piece starting
%                there.
%                Octave returns a real row when every imaginary part is zero.
%   More than one output raises gridded_cf_c:tooManyOutputs, an input
%   past the last gridded_cf_c:tooManyInputs.
%
%   Accuracy (measured against the same curves evaluated in quadruple precision):
%   relative error below 3e-16 for |I| <= 1 and 6e-15 for |R| <= 30, |I| <= 40; it grows
%   like eps*(|R| + |I|), the rounding of the curve values. How well the curves stand
%   for the transform is the fit's, outside this function.
%
%   Threads: CIRJUMP_NUM_THREADS, read at every call: unset or 1 starts no thread; N lets
%   a large call use up to N threads, 0 one per hardware thread; small calls stay on one.
%   Results are the same bits for every setting. Keep it 1 inside parallel pools (parfor
%   workers, Octave's parallel package). More in docs/threads.md.
%
%   Example:
%     s = linspace(0, 60, 13);
%     [re, im] = cirjump_logcf_c(zeros(13, 1), s', 0.02, 0.8, 0.03, 0.15, 0.4, 0.02, 5);
%     ppr = spline(s, re'); ppi = spline(s, im');
%     z = gridded_cf_c(0.5, 101, ppr.breaks, ppr.coefs, ppi.breaks, ppi.coefs);
%     z(1:3)
%
%   See also CIRJUMP_LOGCF_C, GRID_POLY3_C2, GRID_BIN_INDEX_C2.
