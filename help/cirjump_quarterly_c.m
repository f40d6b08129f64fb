% CIRJUMP_QUARTERLY_C  Per-name jump-CIR transform on quarterly grids to maturity.
%   V = CIRJUMP_QUARTERLY_C(X0, KAPPA, THETA, SIGMA, L, MU, T, U) returns, for each
%   name i, M_i(t) = E[exp(U(i) * integral_0^t lambda_i(s) ds)] on a quarter-year grid
%   counted back from the name's maturity T(i). Each intensity is a jump-CIR process
%   d lambda = KAPPA*(THETA - lambda) dt + SIGMA*sqrt(lambda) dW + dJ, lambda(0) = X0,
%   with jumps at rate L of exponential size with mean MU; M = exp(alpha + beta*X0)
%   in closed form. U = -1 gives survival-type curves E[exp(-integral lambda)].
%
%   Arguments (double, one element per name):
%     X0      m-by-1 column of initial intensities; m, its number of rows, is the
%             number of names. A row or a matrix with more than one column is an
%             error (cirjump_quarterly_c:badShape); an m-by-0 X0 holds no names.
%     KAPPA, THETA, SIGMA, L, MU   at least m elements each: mean-reversion speed,
%             long-run mean, volatility (values not above 1e-5 are used as 1e-5),
%             jump rate, mean jump size.
%     T       at least m finite maturities in years (4*max(T) below 2^31).
%     U       at least m real transform arguments.
%   The per-name vectors may be rows or columns; elements past the first m are not
%   read.
%   Output:
%     V       m-by-ncols, ncols = ceil(4*max(T, 0)). V(i, j) is M_i at
%             t = g_i + 0.25*(j - 1), with g_i = T(i) - 0.25*floor(4*T(i)), or 0.25
%             when that is 0; so T(i) itself is on the grid of name i. Shorter names'
%             grids run on past their maturity. Rows with |U(i)| < 1e-10 are 1
%             wherever |U(i)|*(X0*t + (KAPPA*THETA + L*MU)*t^2/2) <= 1e-10, and
%             computed by the guard's form beyond.
%   More than one output raises cirjump_quarterly_c:tooManyOutputs.
%
%   Guarded results (the default): the defined steps' bits for every name whose steps
%   can be trusted to 1e-9 relative in V; a name with SIGMA (floored) small against
%   KAPPA*THETA or near the jump term's singular set SIGMA^2 = 2*MU*(KAPPA - U*MU) (for
%   U = -1 the defined steps gave survival probabilities of 0.41 for 0.74, or 12.7) is
%   computed by a cancellation-free formulation at the same floored SIGMA, decided from
%   its parameters alone. A U above KAPPA^2/(2*SIGMA^2) gives NaN, as the closed form's
%   square root does. Full accuracy, a trailing 'Accuracy', 'full', computes every name
%   by the cancellation-free form, with no floor on SIGMA (0 is the model without
%   diffusion), and a U above KAPPA^2/(2*SIGMA^2) gives the finite value below the
%   explosion time, Inf from it on; then only U = 0 itself gives its row of 1.
%   'Accuracy', 'defined' is the default.
%   Name and value are char row vectors compared without regard to case ('accuracy',
%   'FULL'; in MATLAB a string such as "full" is not char: use single quotes); a pair
%   given twice takes its last value. Anything else after the arguments (an unknown
%   name, a name without a value, another value, a name or value that is not char)
%   raises cirjump_quarterly_c:badOption, naming what it got.
%
%   Accuracy (measured against a quadruple-precision reference, -5 <= U <= -0.02, T up
%   to 30): relative error below 5e-12 for SIGMA >= 1e-2 and 1e-10 at most below (the
%   guard's margin); SIGMA = 0, used as 1e-5 by default, lies within 2e-7 of the model
%   without diffusion. Full accuracy: within 1e-15 relative.
%
%   Threads: CIRJUMP_NUM_THREADS, read at every call: unset or 1 starts no thread; N lets
%   a large call use up to N threads, 0 one per hardware thread; small calls stay on one.
%   Results are the same bits for every setting. Keep it 1 inside parallel pools (parfor
%   workers, Octave's parallel package). More in docs/threads.md.
%
%   Example:
%     x0 = [0.01; 0.02]; T = [1.1; 2];
%     V = cirjump_quarterly_c(x0, [0.5; 0.8], [0.02; 0.03], [0.1; 0.15], ...
%                             [0.2; 0.4], [0.02; 0.02], T, [-1; -1])
%
%   See also CIRJUMP_TIMED_C, CIRJUMP_CF_C.
