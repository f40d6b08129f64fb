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
%   Where both |U_RE| and |U_IM| are below 1e-10, Phi is exactly 1 + 0i. SIGMA = 0
%   and other degenerate parameters give NaN in the affected elements.
%   More than two outputs raise cirjump_cf_c:tooManyOutputs.
%
%   Example:
%     s = (0:0.5:2)';
%     [re, im] = cirjump_cf_c(zeros(size(s)), s, 0.02, 0.8, 0.03, 0.15, 0.4, 0.02, 5);
%     [s, re, im]
%
%   See also CIRJUMP_LOGCF_C, CIRJUMP_QUARTERLY_C, GRIDDED_CF_C.
