%!function v = bits (varargin)
%! # Every output's bits, real and imaginary parts apart, as one column of integers.
%! v = [];
%! for k = 1:numel (varargin)
%!   x = varargin{k};
%!   v = [v; typecast(real (x(:)), "uint64"); typecast(imag (x(:)), "uint64")];
%! endfor
%!endfunction

%!function x = wide (n, lo, hi, seed)
%! # Wide-ranging values with zeros, the near-origin band, infinities and NaN mixed in.
%! rand ("seed", seed);
%! x = lo + (hi - lo) * rand (n, 1);
%! specials = [0; -0; 1e-10; -1e-10; 5e-11; 1e-300; Inf; -Inf; NaN; 1e300];
%! pick = rand (n, 1) < 1/16;
%! x(pick) = specials(1 + floor (10 * rand (nnz (pick), 1)));
%!endfunction

%!test  # with worker threads allowed every deliverable that shares out its work gives
%!      # the bits of the call on Octave's thread alone
%! rand ("seed", 3);
%! m = 1000;
%! x0 = 0.1 * rand (m, 1); kappa = 2 * rand (m, 1); theta = 0.1 * rand (m, 1);
%! sigma = 0.5 * rand (m, 1); sigma(1:11:end) = wide (numel (1:11:m), -1, 1, 4);
%! l = rand (m, 1); mu = 0.1 * rand (m, 1); u = -5 + 6 * rand (m, 1); u(1:7:end) = 0;
%! T = 0.5 + 0.25 * mod ((0:m-1)', 40) + 0.25 * rand (m, 1);
%! breaks = sort (rand (1, 1201)); breaks(1) = 0;
%! coefs = reshape (wide (4800, -3, 3, 5), 1200, 4);
%! a = 0.2 * rand (1, m); w = 1 - 0.05 * rand (1, m);
%! calls = {
%!   "cirjump_cf_c",        {wide(50001, -50, 50, 6), wide(50001, -400, 400, 7), 0.02, 0.5, ...
%!       0.03, 0.12, 0.2, 0.015, 5}, 2
%!   "cirjump_logcf_c",     {wide(50001, -50, 50, 8), wide(50001, -400, 400, 9), 0.001, ...
%!       0.05, 0.2, 1e-3, 1.5, 0.3, 30}, 2
%!   "cirjump_quarterly_c", {x0, kappa, theta, sigma, l, mu, T, u}, 1
%!   "cirjump_timed_c",     {x0, kappa, theta, sigma, l, mu, u, reshape(wide(40 * m, -1, 30, 10), m, 40)}, 1
%!   "grid_poly3_c2",       {1 / 200003, 200003, breaks, coefs}, 1
%!   "gridded_cf_c",        {1 / 100003, 100003, breaks, coefs, breaks([1:600 602:1201 601]), ...
%!       flipud(coefs)}, 1
%!   "mixed_default_pmf3",  {a, w, -2 + 0.3 * (0:50), rand(5, 50)}, 1
%! };
%! unwind_protect
%!   for c = 1:rows (calls)
%!     [name, args, nout] = calls{c, :};
%!     unsetenv ("CIRJUMP_NUM_THREADS");
%!     out = cell (1, nout);
%!     [out{:}] = feval (name, args{:});
%!     want = bits (out{:});
%!     for threads = {"1", "2", "3", "8", "0"}
%!       setenv ("CIRJUMP_NUM_THREADS", threads{1});
%!       [out{:}] = feval (name, args{:});
%!       assert (isequal (bits (out{:}), want), "%s with CIRJUMP_NUM_THREADS=%s", name, threads{1});
%!     endfor
%!   endfor
%! unwind_protect_cleanup
%!   unsetenv ("CIRJUMP_NUM_THREADS");
%! end_unwind_protect
