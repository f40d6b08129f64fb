% CIRJUMP_LOGCF_C  Exponent of the jump-CIR integrated-intensity transform.
%   [PSI_RE, PSI_IM] = CIRJUMP_LOGCF_C(U_RE, U_IM, X0, KAPPA, THETA, SIGMA, L, MU, T)
%   returns Psi(u) = alpha(u) + beta(u)*X0, the exponent of the transform of
%   CIRJUMP_CF_C, so that Phi(u) = exp(Psi(u)). The model is the jump-CIR intensity
%   dX = KAPPA*(THETA - X) dt + SIGMA*sqrt(X) dW + dJ, X(0) = X0, with jumps at rate
%   L of exponential size with mean MU, integrated over [0, T]. Psi is assembled from
%   its pieces, not taken as log(Phi): its imaginary part is not reduced to (-pi, pi]
%   and grows smoothly with |u|, which suits interpolation by splines.
%
%   Arguments (double; only real parts are read):
%     U_RE   M-by-1 column, real parts of u; M = number of rows = number of results.
%            A row or a matrix with more than one column is an error
%            (cirjump_logcf_c:badShape).
%     U_IM   at least M elements, imaginary parts of u.
%     X0, KAPPA, THETA, SIGMA, L, MU, T   scalars, as for CIRJUMP_CF_C: only the
%            first element of each is read, the rest is ignored.
%   Outputs:
%     PSI_RE, PSI_IM   M-by-1 real columns, real and imaginary parts of Psi(u).
%   Where both |U_RE| and |U_IM| are below 1e-10, Psi is exactly 0 + 0i, unless
%   (|U_RE| + |U_IM|)*(X0*T + (KAPPA*THETA + L*MU)*T^2/2) exceeds 1e-10 (the guard then
%   computes it, as in CIRJUMP_CF_C). SIGMA = 0
%   is the model without diffusion, as for CIRJUMP_CF_C; exp(Psi) is CIRJUMP_CF_C's
%   value in the default mode.
%   More than two outputs raise cirjump_logcf_c:tooManyOutputs.
%
%   Guarded results (the default) and full accuracy as for CIRJUMP_CF_C: the defined
%   steps' bits where they can be trusted to 1e-9 absolute in Psi, a cancellation-free
%   form elsewhere (small SIGMA against KAPPA*THETA, the jump term's singular set
%   SIGMA^2 = 2*MU*(KAPPA - u*MU), acos angles near 0, the imaginary axis within 1e-3 of
%   the origin), decided from the arguments alone; a trailing 'Accuracy', 'full' takes
%   that form everywhere (within 2e-15 relative in Psi; only u = 0 skips it).
%   'Accuracy', 'defined' is the default.
%   Name and value are char row vectors compared without regard to case ('accuracy',
%   'FULL'; in MATLAB a string such as "full" is not char: use single quotes); a pair
%   given twice takes its last value. Anything else after the arguments (an unknown
%   name, a name without a value, another value, a name or value that is not char)
%   raises cirjump_logcf_c:badOption, naming what it got.
%
%   Accuracy (measured against a quadruple-precision reference over the parameter ranges
%   of CIRJUMP_CF_C): absolute error in Psi within 1e-10 at every point measured; the
%   relative error is small where Psi is not: 2e-9 on the imaginary axis at phase
%   2*SIGMA^2*|s|/KAPPA^2 >= 1, 7e-11 on the real axis -5 <= u <= -0.02, up to 3e-7 at
%   phase 1e-4..1, and Re Psi <= 0 on the imaginary axis. Small real u in the default
%   mode keeps the defined steps' cancellation in (g - KAPPA)/(2u), harmless in absolute
%   terms but up to 2e-4 relative for |u| between 1e-9 and 1e-4: take moments or
%   cumulants from 'Accuracy', 'full'.
%
%   Threads: CIRJUMP_NUM_THREADS, read at every call: unset or 1 starts no thread; N lets
%   a large call use up to N threads, 0 one per hardware thread; small calls stay on one.
%   Results are the same bits for every setting. Keep it 1 inside parallel pools (parfor
%   workers, Octave's parallel package). More in docs/threads.md.
%
%   Example:
%     s = [10; 100; 200];
%     [re, im] = cirjump_logcf_c(zeros(3, 1), s, 0.02, 0.8, 0.03, 0.15, 0.4, 0.02, 5);
%     [s, re, im]      % im exceeds pi: not folded
%
%   See also CIRJUMP_CF_C, GRIDDED_CF_C.
