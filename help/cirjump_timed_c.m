% CIRJUMP_TIMED_C  Per-name jump-CIR transform at given times.
%   V = CIRJUMP_TIMED_C(X0, KAPPA, THETA, SIGMA, L, MU, U, TIMES) returns, for each
%   name i and time TIMES(i, j), M_i(t) = E[exp(U(i) * integral_0^t lambda_i(s) ds)]
%   for the jump-CIR intensity d lambda = KAPPA*(THETA - lambda) dt +
%   SIGMA*sqrt(lambda) dW + dJ, lambda(0) = X0, with jumps at rate L of exponential
%   size with mean MU: the closed form of CIRJUMP_QUARTERLY_C at times you choose.
%   Note the order: U comes seventh and the times eighth.
%
%   Arguments (double, one element per name unless stated):
%     X0      m-by-1 column of initial intensities; m = number of rows = names.
%             A row or a matrix with more than one column is an error
%             (cirjump_timed_c:badShape); an m-by-0 X0 holds no names.
%     KAPPA, THETA, SIGMA, L, MU   at least m elements each (SIGMA values not above
%             1e-5 are used as 1e-5).
%     U       at least m real transform arguments. There is no band around 0:
%             only U = 0 itself, where the closed form would divide 0 by 0, gives
%             its true value 1.
%     TIMES   m-by-n matrix of times in years, one row per name; n = its columns.
%             Times need not be sorted or positive. Another row count is an
%             error (cirjump_timed_c:badShape).
%   The per-name vectors may be rows or columns; elements past the first m are not
%   read.
%   Output:
%     V       m-by-n, V(i, j) = M_i(TIMES(i, j)); a time of 0 gives exactly 1.
%   More than one output raises cirjump_timed_c:tooManyOutputs.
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
%   explosion time, Inf from it on; U = 0 gives its row of 1 in both modes.
%   'Accuracy', 'defined' is the default.
%   Name and value are char row vectors compared without regard to case ('accuracy',
%   'FULL'; in MATLAB a string such as "full" is not char: use single quotes); a pair
%   given twice takes its last value. Anything else after the arguments (an unknown
%   name, a name without a value, another value, a name or value that is not char)
%   raises cirjump_timed_c:badOption, naming what it got.
%
%   Accuracy (against a quadruple-precision reference, -5 <= U <= -0.02, times 0.01 to
%   30): relative error below 3e-13 for SIGMA >= 1e-2 and 1e-10 at most below (the
%   guard's margin); SIGMA = 0, used as 1e-5 by default, lies within 2e-7 of the model
%   without diffusion. Full accuracy: within 1e-15 relative.
%
%   Threads: CIRJUMP_NUM_THREADS, read at every call: unset or 1 starts no thread; N lets
%   a large call use up to N threads, 0 one per hardware thread; small calls stay on one.
%   Results are the same bits for every setting. Keep it 1 inside parallel pools (parfor
%   workers, Octave's parallel package). More in docs/threads.md.
%
%   Example:
%     times = [0 0.5 1 2; 0 1 3 5];
%     V = cirjump_timed_c([0.01; 0.02], [0.5; 0.8], [0.02; 0.03], [0.1; 0.15], ...
%                         [0.2; 0.4], [0.02; 0.02], [-1; -1], times)
%
%   See also CIRJUMP_QUARTERLY_C.
