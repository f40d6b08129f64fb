% CIRJUMP_CF_C  Transform of the integrated jump-CIR intensity at complex arguments.
%   [PHI_RE, PHI_IM] = CIRJUMP_CF_C(U_RE, U_IM, X0, KAPPA, THETA, SIGMA, L, MU, T)
%   returns Phi(u) = E[exp(u * integral_0^T X(t) dt)] for each complex argument
%   u = U_RE + i*U_IM, where dX = KAPPA*(THETA - X) dt + SIGMA*sqrt(X) dW + dJ,
%   X(0) = X0, and J adds jumps at rate L with exponential sizes of mean MU.
%   Phi = exp(alpha(u) + beta(u)*X0) solves the model's Riccati equations in
%   closed form. On the imaginary axis (u = i*s) Phi is the characteristic function
%   of the integrated intensity; u = -1 gives E[exp(-integral_0^T X dt)].
%
%   Arguments (double; only real parts are read):
%     U_RE   M-by-1 column, real parts of u. M, its number of rows, is the number
%            of results; a row or a matrix with more than one column is an error
%            (cirjump_cf_c:badShape), an M-by-0 one gives no results.
%     U_IM   at least M elements, imaginary parts of u.
%     X0, KAPPA, THETA, SIGMA, L, MU, T   scalars: only the first element of each
%            is read, the rest is ignored (not an error). They are the initial
%            intensity, mean-reversion speed, long-run mean, volatility, jump rate,
%            mean jump size, horizon in years.
%   Outputs:
%     PHI_RE, PHI_IM   M-by-1 real columns, real and imaginary parts of Phi(u).
%   Where both |U_RE| and |U_IM| are below 1e-10, Phi is 1 + 0i (default), unless
%   (|U_RE| + |U_IM|)*(X0*T + (KAPPA*THETA + L*MU)*T^2/2) exceeds 1e-10: there 1 + 0i
%   would be off by more and the guard computes the element. SIGMA = 0 is
%   the model without diffusion, X' = KAPPA*(THETA - X) plus jumps, computed by the
%   cancellation-free form below (as are subnormal SIGMA and a 2*SIGMA^2*u that vanishes
%   against KAPPA^2), finite and of modulus at most 1 on the imaginary axis. Other
%   degenerate parameters give NaN in the affected elements.
%   More than two outputs raise cirjump_cf_c:tooManyOutputs.
%
%   Guarded results (the default): the defined steps' bits wherever they can be
%   trusted to 1e-9 in the exponent. Elsewhere a cancellation-free formulation of the
%   same model takes over, chosen from the arguments alone (the same elements on every
%   build): SIGMA small against KAPPA*THETA, the jump term's singular set
%   SIGMA^2 = 2*MU*(KAPPA - u*MU) (for u = -1 the defined steps gave 0.41 for 0.74 at
%   KAPPA = MU = 0.05, SIGMA = 0.1), logarithm angles within the resolution of acos
%   (small phase 2*SIGMA^2*|s|/KAPPA^2 on the imaginary axis), SIGMA = 0 and the
%   imaginary axis within 1e-3 of the origin. Realistic parameters (SIGMA >= 0.01) keep
%   their bits almost everywhere: all of the real axis, about 95 % of the plane, all but
%   0.02 % of the imaginary axis at phase >= 1 (docs/accuracy.md).
%   Measured over the regions of docs/accuracy.md: within 1e-10 of the model in log Phi at
%   every point, and |Phi| <= 1 on the imaginary axis.
%   Full accuracy: a trailing name-value pair, CIRJUMP_CF_C(..., 'Accuracy', 'full'),
%   takes the cancellation-free form for every element (within 2e-15 relative in log
%   Phi, SIGMA = 0 the model without diffusion); only u = 0 itself then skips it.
%   'Accuracy', 'defined' is the default.
%   Name and value are char row vectors compared without regard to case ('accuracy',
%   'FULL'; in MATLAB a string such as "full" is not char: use single quotes); a pair
%   given twice takes its last value. Anything else after the arguments (an unknown
%   name, a name without a value, another value, a name or value that is not char)
%   raises cirjump_cf_c:badOption, naming what it got.
%   Accuracy (measured against a quadruple-precision reference over X0 0.001-0.2, KAPPA
%   0.05-3, THETA 0.001-0.1, SIGMA 0.01-0.5, L 0-2, MU 0-0.3, T 0.25-30): relative error
%   below 2e-13 on the real axis (-5 <= u <= -0.02), 5e-12 on the imaginary axis at
%   phase >= 1, and 1e-10 at most anywhere else (the guard's margin), SIGMA = 0 and
%   tiny SIGMA included.
%
%   Threads: CIRJUMP_NUM_THREADS, read at every call: unset or 1 starts no thread; N lets
%   a large call use up to N threads, 0 one per hardware thread; small calls stay on one.
%   Results are the same bits for every setting. Keep it 1 inside parallel pools (parfor
%   workers, Octave's parallel package). More in docs/threads.md.
%
%   Example:
%     s = (0:0.5:2)';
%     [re, im] = cirjump_cf_c(zeros(size(s)), s, 0.02, 0.8, 0.03, 0.15, 0.4, 0.02, 5);
%     [s, re, im]
%
%   See also CIRJUMP_LOGCF_C, CIRJUMP_QUARTERLY_C, GRIDDED_CF_C.
