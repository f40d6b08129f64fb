%!shared P, rel
%! P = {0.02, 0.8, 0.03, 0.15, 0.4, 0.02, 5};   % x0 kappa theta sigma l mu T
%! rel = 1e-10;

%!test  # against the Riccati equations integrated numerically, over the complex plane
%! u = [-1; -0.3; 0.2; 2i; -0.5+3i; 10i; 40i; 1e-10];
%! [re, im] = cirjump_cf_c (real (u), imag (u), P{:});
%! assert (size (re), [8 1]); assert (size (im), [8 1]);
%! for k = 1:numel (u)
%!   phi = exp (riccati_exponent (u(k), P{1:6}, P{7}));
%!   check (abs (complex (re(k), im(k)) - phi) <= rel * abs (phi), true, sprintf ("u = %g%+gi", ...
%!       real (u(k)), imag (u(k))));
%! endfor

%!test  # other parameter sets, including no jumps and a long horizon
%! for Q = {{0.05, 0.3, 0.05, 0.3, 0, 0, 2}, {0, 1.5, 0.01, 0.05, 1, 0.01, 10}, {0.01, 0.1, ...
%!     0.02, 0.2, 0.1, 0.1, 0.5}}
%!   Q = Q{1}; u = [-2; 1i; -1+1i];
%!   [re, im] = cirjump_cf_c (real (u), imag (u), Q{:});
%!   for k = 1:numel (u)
%!     phi = exp (riccati_exponent (u(k), Q{1:6}, Q{7}));
%!     assert (abs (complex (re(k), im(k)) - phi) <= rel * abs (phi));
%!   endfor
%! endfor

%!test  # a real negative u gives a value in (0, 1) with a zero imaginary part
%! [re, im] = cirjump_cf_c ([-1; -5], [0; 0], P{:});
%! assert (all (re > 0 & re < 1)); assert (abs (im) < 1e-15);

%!test  # near-origin band: exactly 1 + 0i; just outside, the formulas run
%! [re, im] = cirjump_cf_c ([0; -0; 9e-11; -9e-11; 1e-10; 0], [0; 0; -9e-11; 9e-11; 0; 1e-10], ...
%!     P{:});
%! assert (re(1:4), ones (4, 1)); assert (im(1:4), zeros (4, 1));
%! assert (any ([re(5) - 1, im(5)] != 0)); assert (any ([re(6) - 1, im(6)] != 0));
%! assert (abs (complex (re(5:6), im(5:6)) - 1) < 1e-8);

%!test  # l = 0 and mu = 0 both remove the jumps
%! u = [-1; 3i];
%! [a, b] = cirjump_cf_c (real (u), imag (u), 0.02, 0.8, 0.03, 0.15, 0, 0.02, 5);
%! [c, d] = cirjump_cf_c (real (u), imag (u), 0.02, 0.8, 0.03, 0.15, 0.4, 0, 5);
%! assert (abs (complex (a, b) - complex (c, d)) < 1e-14);
%! phi = exp (riccati_exponent (u(2), 0.02, 0.8, 0.03, 0.15, 0, 0, 5));
%! assert (abs (complex (a(2), b(2)) - phi) < 1e-10);

%!test  # T = 0 gives 1 to rounding; x0 = 0 gives exp(alpha) alone; sigma = 0 is the model without diffusion
%! [re, im] = cirjump_cf_c (-1, 0.5, 0.02, 0.8, 0.03, 0.15, 0.4, 0.02, 0);
%! assert (abs (complex (re, im) - 1) < 1e-14);
%! [re, im] = cirjump_cf_c (-1, 0.5, 0, 0.8, 0.03, 0.15, 0.4, 0.02, 5);
%! assert (abs (complex (re, im) - exp (riccati_exponent (-1 + 0.5i, 0, 0.8, 0.03, 0.15, 0.4, ...
%!     0.02, 5))) < 1e-10);
%! [re, im] = cirjump_cf_c ([-1; 0; 0], [0; 0; 2], 0.02, 0.8, 0.03, 0, 0.4, 0.02, 5);
%! assert ([re(2) im(2)], [1 0]);
%! phi = exp ([riccati_exponent(-1, 0.02, 0.8, 0.03, 0, 0.4, 0.02, 5); ...
%!             riccati_exponent(2i, 0.02, 0.8, 0.03, 0, 0.4, 0.02, 5)]);
%! assert (abs (complex (re([1 3]), im([1 3])) - phi) < 1e-9);
%! assert (abs (complex (re(3), im(3))) <= 1);

%!test  # shapes: M rows of U_RE, a column; U_IM either way round; empty gives 0-by-1
%! [re, im] = cirjump_cf_c ([-1; -2; -3], [0 0.5 1], P{:});
%! [r1, i1] = cirjump_cf_c ([-1; -2; -3], [0; 0.5; 1], P{:});
%! assert ([re im], [r1 i1]);
%! [re, im] = cirjump_cf_c (zeros (0, 1), zeros (0, 1), P{:});
%! assert (size (re), [0 1]); assert (size (im), [0 1]);
%! [re, im] = cirjump_cf_c (zeros (3, 0), [], P{:});
%! assert (size (re), [0 1]);

%!test  # only real parts of the arguments are read; an argument is not changed
%! u_re = [-1; 0.1]; u_im = [2; 3]; x0 = complex (0.02, 7);
%! [a, b] = cirjump_cf_c (complex (u_re, 5), u_im, x0, P{2:end});
%! [c, d] = cirjump_cf_c (u_re, u_im, 0.02, P{2:end});
%! assert ([a b], [c d]); assert (u_re, [-1; 0.1]);

%!test  # no output requested still answers in ans
%! cirjump_cf_c (-1, 0, P{:});
%! assert (ans > 0 && ans < 1);

%!error id=cirjump_cf_c:notEnoughInputs cirjump_cf_c (-1, 0, 0.02, 0.8, 0.03, 0.15, 0.4, 0.02)
%!error id=cirjump_cf_c:tooShort cirjump_cf_c ([-1; -2], 0, 0.02, 0.8, 0.03, 0.15, 0.4, 0.02, 5)
%!error id=cirjump_cf_c:emptyInput cirjump_cf_c (-1, 0, [], 0.8, 0.03, 0.15, 0.4, 0.02, 5)
%!error id=cirjump_cf_c:notDouble cirjump_cf_c (-1, 0, 0.02, single (0.8), 0.03, 0.15, 0.4, 0.02, 5)
%!error id=cirjump_cf_c:sparseInput cirjump_cf_c (sparse (-1), 0, 0.02, 0.8, 0.03, 0.15, 0.4, ...
%!    0.02, 5)
%!error <cirjump_cf_c: U_IM must have at least 2 elements, one per row of U_RE; it is 1-by-1.>
%! cirjump_cf_c ([-1; -2], 0, 0.02, 0.8, 0.03, 0.15, 0.4, 0.02, 5)
%!error <cirjump_cf_c: U_RE must be an M-by-1 column \(one real part of u per result\); it is 1-by-3.>
%! cirjump_cf_c ([-1 -2 -3], [0 0 0], 0.02, 0.8, 0.03, 0.15, 0.4, 0.02, 5)
