%!shared x0, kappa, theta, sigma, l, mu
%! x0 = [0.01; 0.03]; kappa = [0.5; 1.2]; theta = [0.02; 0.04];
%! sigma = [0.1; 0.2]; l = [0.2; 0.5]; mu = [0.02; 0.01];

%!test  # every entry against the Riccati equations; times unsorted, one row per name
%! u = [-1; 0.4];
%! times = [3 0.5 7 1.25; 0.1 10 2 4];
%! V = cirjump_timed_c (x0, kappa, theta, sigma, l, mu, u, times);
%! assert (size (V), [2 4]);
%! for i = 1:2
%!   ref = exp (riccati_exponent (u(i), x0(i), kappa(i), theta(i), sigma(i), l(i), mu(i), ...
%!       times(i, :)));
%!   assert (abs (V(i, :)' - ref) <= 1e-10 * abs (ref), true (4, 1));
%! endfor

%!test  # time 0 gives exactly 1; shapes m-by-n, including empty ones
%! V = cirjump_timed_c (x0, kappa, theta, sigma, l, mu, [-1; -2], [0 1; 0 2]);
%! assert (V(:, 1), [1; 1]);
%! assert (size (cirjump_timed_c (x0, kappa, theta, sigma, l, mu, [-1; -1], zeros (2, 0))), [2 0]);
%! assert (size (cirjump_timed_c (zeros (0, 1), [], [], [], [], [], [], zeros (0, 3))), [0 3]);

%!test  # u = 0, where the closed form has 0/0, answers the true value E[exp(0)] = 1
%! V = cirjump_timed_c (0.02, 0.5, 0.02, 0.1, 0.2, 0.02, 0, [0 1 7]);
%! assert (V, [1 1 1]);

%!test  # sigma 0 is used as 1e-5; negative times run through the same formula
%! V = cirjump_timed_c (0.02, 0.5, 0.02, 0, 0.2, 0.02, -1, [1 -1]);
%! W = cirjump_timed_c (0.02, 0.5, 0.02, 1e-5, 0.2, 0.02, -1, [1 -1]);
%! assert (V, W); assert (V(2) > 1);

%!error id=cirjump_timed_c:notEnoughInputs cirjump_timed_c (0.02, 0.5, 0.02, 0.1, 0.2, 0.02, -1)
%!error id=cirjump_timed_c:badShape cirjump_timed_c ([0.02; 0.03], [0.5; 0.5], [0.02; 0.02], ...
%!    [0.1; 0.1], [0.2; 0.2], [0.02; 0.02], [-1; -1], [1 2])
