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
%   Where both |U_RE| and |U_IM| are below 1e-10, Phi is exactly 1 + 0i. SIGMA = 0 is
%   the model without diffusion, X' = KAPPA*(THETA - X) plus jumps: where the closed
%   form above would divide by zero, because SIGMA^2 is 0 (subnormal SIGMA included) or
%   because 2*SIGMA^2*u vanishes against KAPPA^2 in its square root, Phi is that model's
%   own closed form, finite and of modulus at most 1 on the imaginary axis. Other
%   degenerate parameters give NaN in the affected elements.
%   More than two outputs raise cirjump_cf_c:tooManyOutputs.
%
%   Option: [PHI_RE, PHI_IM] = CIRJUMP_CF_C(..., T, 'Accuracy', 'full')
%   computes every element with the most accurate form of the transform the code
%   has, in place of the defined steps.
%   'Accuracy', 'defined', the default, gives the defined results, bit for bit those of
%   the call without the option. Name and value are char row vectors, compared
%   without regard to case ('accuracy', 'FULL'; in MATLAB a string such as "full" is
%   not char: use single quotes). A pair given twice takes its last value. Anything
%   else after the arguments (an unknown name, a name without a value, another value,
%   a name or value that is not char) raises cirjump_cf_c:badOption,
%   naming what it got.
%
%   Accuracy (measured against a quadruple-precision reference over X0 0.001-0.2, KAPPA
%   0.05-3, THETA 0.001-0.1, SIGMA 0.01-0.5, L 0-2, MU 0-0.3, T 0.25-30): relative error
%   below 2e-13 on the real axis (-5 <= u <= -0.02) and 2e-12 on the imaginary axis
%   where the phase 2*SIGMA^2*|s|/KAPPA^2 is at least 1; 1e-10 down to phase 1e-2. Below
%   that the angle of the logarithm, taken from acos, loses digits: up to 4e-7 by phase
%   1e-4 and 3e-5 below 1e-6, absolute as much as relative since |Phi| is near 1 there.
%   Fourier inversion meets this only in the narrow band |s| < 1e-2*KAPPA^2/(2*SIGMA^2);
%   do not take moments or cumulants from values there (nor from CIRJUMP_LOGCF_C for |s|
%   below about 1e-4). SIGMA = 0: within 1e-14 of the model. A SIGMA far below the
%   realistic range (1e-160 to 1e-6) with U_IM > 0 is computed by the closed form as it
%   stands and can be far off (|Phi| up to 10^3 was seen); pass SIGMA = 0 for a model
%   without diffusion.
%
%   Threads: CIRJUMP_NUM_THREADS, read at every call: unset or 1 starts no thread; N lets
%   a large call use up to N threads, 0 one per hardware thread; small calls stay on one.
%   Results are the same bits for every setting. Keep it 1 inside parallel pools (parfor
%   workers, Octave's parallel package). More in the README's section "Worker threads".
%
%   Example:
%     s = (0:0.5:2)';
%     [re, im] = cirjump_cf_c(zeros(size(s)), s, 0.02, 0.8, 0.03, 0.15, 0.4, 0.02, 5);
%     [s, re, im]
%
%   See also CIRJUMP_LOGCF_C, CIRJUMP_QUARTERLY_C, GRIDDED_CF_C.
