%!shared x0, kappa, theta, sigma, l, mu
%! x0 = [0.01; 0.03; 0.02]; kappa = [0.5; 1.2; 0.3]; theta = [0.02; 0.04; 0.01];
%! sigma = [0.1; 0.2; 0.05]; l = [0.2; 0.5; 0]; mu = [0.02; 0.01; 0.05];

%!test  # every grid point against the Riccati equations, grids aligned on maturities
%! T = [1.1; 2; 0.6]; u = [-1; -0.5; 0.3];
%! V = cirjump_quarterly_c (x0, kappa, theta, sigma, l, mu, T, u);
%! assert (size (V), [3 8]);
%! starts = [0.1; 0.25; 0.1];
%! for i = 1:3
%!   t = starts(i) + 0.25 * (0:7);
%!   ref = exp (riccati_exponent (u(i), x0(i), kappa(i), theta(i), sigma(i), l(i), mu(i), t));
%!   check (abs (V(i, :)' - ref) <= 1e-10 * abs (ref), true (8, 1), sprintf ("name %d", i));
%! endfor
%! assert (V(1, 5), exp (riccati_exponent (-1, x0(1), kappa(1), theta(1), sigma(1), l(1), ...
%!     mu(1), 1.1)), -1e-10);

%!test  # column counts and grid starts from the maturities
%! one = @(T) cirjump_quarterly_c (0.02, 0.5, 0.02, 0.1, 0.2, 0.02, T, -1);
%! assert (columns (one (2.0)), 8); assert (columns (one (1.1)), ...
%!     5); assert (columns (one (0.25)), 1);
%! V = one (2.0);
%! assert (V, cirjump_timed_c (0.02, 0.5, 0.02, 0.1, 0.2, 0.02, -1, 0.25:0.25:2));
%! V = one (1.1);
%! assert (V, cirjump_timed_c (0.02, 0.5, 0.02, 0.1, 0.2, 0.02, -1, (1.1 - 1.0) + 0.25 * (0:4)));

%!test  # empty and non-positive maturities
%! assert (size (cirjump_quarterly_c (zeros (0, 1), [], [], [], [], [], [], [])), [0 0]);
%! assert (size (cirjump_quarterly_c (x0, kappa, theta, sigma, l, mu, [0; -1; -2], -ones (3, ...
%!     1))), [3 0]);

%!test  # the band around u = 0 gives rows of ones; 1e-10 itself goes through the formula
%! V = cirjump_quarterly_c (x0, kappa, theta, sigma, l, mu, [1; 1; 1], [0; -9e-11; 1e-10]);
%! assert (V(1:2, :), ones (2, 4)); assert (all (V(3, :) != 1));

%!test  # sigma at or below 1e-5 is used as 1e-5 (the caller's value is kept)
%! s = [0; -0.3; 1e-5];
%! V = cirjump_quarterly_c (x0, kappa, theta, s, l, mu, [2; 2; 2], -[1; 1; 1]);
%! W = cirjump_quarterly_c (x0, kappa, theta, 1e-5 * ones (3, 1), l, mu, [2; 2; 2], -[1; 1; 1]);
%! assert (V, W); assert (s, [0; -0.3; 1e-5]);
%! ref = exp (riccati_exponent (-1, x0(1), kappa(1), theta(1), 1e-5, l(1), mu(1), 0.25:0.25:2));
%! assert (V(1, :)', ref, -1e-6);   # -2*kappa*theta/s^2 is huge: the closed form cancels

%!test  # no jumps: l = 0 equals mu = 0
%! V = cirjump_quarterly_c (x0, kappa, theta, sigma, zeros (3, 1), mu, [3; 3; 3], -[1; 1; 1]);
%! W = cirjump_quarterly_c (x0, kappa, theta, sigma, l, zeros (3, 1), [3; 3; 3], -[1; 1; 1]);
%! assert (V, W, -1e-14);

%!error id=cirjump_quarterly_c:notEnoughInputs cirjump_quarterly_c (0.02, 0.5, 0.02, 0.1, 0.2, ...
%!    0.02, 1)
%!error id=cirjump_quarterly_c:tooShort cirjump_quarterly_c ([0.02; 0.03], [0.5; 0.5], ...
%!    [0.02; 0.02], 0.1, [0.2; 0.2], [0.02; 0.02], [1; 1], [-1; -1])
%!error id=cirjump_quarterly_c:notDouble cirjump_quarterly_c (0.02, 0.5, 0.02, 0.1, 0.2, 0.02, ...
%!    1, true)
%!error id=cirjump_quarterly_c:badMaturity cirjump_quarterly_c (0.02, 0.5, 0.02, 0.1, 0.2, ...
%!    0.02, Inf, -1)
%!error id=cirjump_quarterly_c:badMaturity cirjump_quarterly_c ([0.02; 0.02], [0.5; 0.5], ...
%!    [0.02; 0.02], [0.1; 0.1], [0.2; 0.2], [0.02; 0.02], [1; NaN], [-1; -1])
