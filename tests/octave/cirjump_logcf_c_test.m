%!shared P
%! P = {0.02, 0.8, 0.03, 0.15, 0.4, 0.02, 5};

%!test  # against the Riccati exponent, unfolded: large |u| leaves (-pi, pi]
%! u = [-1; 0.2; 2i; -0.5+3i; 10i; 100i; 200i; -200i];
%! [re, im] = cirjump_logcf_c (real (u), imag (u), P{:});
%! for k = 1:numel (u)
%!   psi = riccati_exponent (u(k), P{1:6}, P{7});
%!   check (abs (complex (re(k), im(k)) - psi) < 1e-10 * max (1, abs (psi)), true, ...
%!       sprintf ("u = %g%+gi", real (u(k)), imag (u(k))));
%! endfor
%! assert (im(7) > pi); assert (im(8) < -pi);
%! assert (abs (complex (re(7), im(7)) - conj (complex (re(8), im(8)))) < 1e-12);

%!test  # its exponential is the transform
%! u = [-1; 2i; -0.5+3i; 40i; 1e-10];
%! [re, im] = cirjump_logcf_c (real (u), imag (u), P{:});
%! [cr, ci] = cirjump_cf_c (real (u), imag (u), P{:});
%! z = exp (complex (re, im));
%! assert (abs (z - complex (cr, ci)) <= 4 * eps * abs (z));

%!test  # near-origin band: exactly 0; T = 0: within rounding of 0; no jumps
%! [re, im] = cirjump_logcf_c ([0; 5e-11; 1e-10], [0; -5e-11; 0], P{:});
%! assert ([re(1:2) im(1:2)], zeros (2)); assert (re(3) != 0);
%! [re, im] = cirjump_logcf_c (-1, 2, 0.02, 0.8, 0.03, 0.15, 0.4, 0.02, 0);
%! assert (abs (complex (re, im)) < 1e-14);
%! [a, b] = cirjump_logcf_c (-1, 2, 0.02, 0.8, 0.03, 0.15, 0, 0.02, 5);
%! [c, d] = cirjump_logcf_c (-1, 2, 0.02, 0.8, 0.03, 0.15, 0.4, 0, 5);
%! assert (abs (complex (a - c, b - d)) < 1e-14);

%!test  # shapes follow the rows of U_RE
%! [re, im] = cirjump_logcf_c (zeros (0, 1), [], P{:});
%! assert (size (re), [0 1]); assert (size (im), [0 1]);
%! [re, im] = cirjump_logcf_c ([-1; -2], [0 0], P{:});
%! assert (size (re), [2 1]);
%!error id=cirjump_logcf_c:badShape cirjump_logcf_c ([-1 -2], [0 0], 0.02, 0.8, 0.03, 0.15, ...
%!    0.4, 0.02, 5)

%!error id=cirjump_logcf_c:notEnoughInputs cirjump_logcf_c (-1, 0)
%!error id=cirjump_logcf_c:tooShort cirjump_logcf_c ([-1; -2; -3], [0; 0], 0.02, 0.8, 0.03, ...
%!    0.15, 0.4, 0.02, 5)
%!error id=cirjump_logcf_c:notDouble cirjump_logcf_c (-1, 0, 0.02, 0.8, 0.03, 0.15, 0.4, 0.02, ...
%!    int32 (5))
