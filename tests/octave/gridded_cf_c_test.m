%!test  # exp of two cubic splines against ppval, each curve with its own breaks
%! sr = linspace (0, 60, 13); si = [0 3 8 15 22 30 36 41 47 52 56 58 60];
%! [re, ~] = cirjump_logcf_c (zeros (13, 1), sr', 0.02, 0.8, 0.03, 0.15, 0.4, 0.02, 5);
%! [~, im] = cirjump_logcf_c (zeros (13, 1), si', 0.02, 0.8, 0.03, 0.15, 0.4, 0.02, 5);
%! ppr = spline (sr, re'); ppi = spline (si, im');
%! z = gridded_cf_c (0.25, 201, ppr.breaks, ppr.coefs, ppi.breaks', ppi.coefs);
%! x = (0:200) * 0.25;
%! ref = exp (complex (ppval (ppr, x), ppval (ppi, x)));
%! assert (size (z), [1 201]);
%! assert (abs (z - ref) <= 1e-13 * abs (ref));

%!test  # constant curves
%! z = gridded_cf_c (1, 3, [0 5], [0 0 0 0.5], [0 5], [0 0 0 0]);
%! assert (real (z), exp (0.5) * ones (1, 3)); assert (imag (z), zeros (1, 3));
%! z = gridded_cf_c (1, 3, [0 5], [0 0 0 0.5], [0 5], [0 0 0 pi / 2]);
%! assert (real (z), exp (0.5) * cos (pi / 2) * ones (1, 3)); assert (all (real (z) != 0));
%! assert (imag (z), exp (0.5) * ones (1, 3));

%!test  # zero curves give 1 + 0i; an empty grid gives 1-by-0
%! z = gridded_cf_c (0.5, 4, [0 1 3], zeros (2, 4), [0 2 3], zeros (2, 4));
%! assert (real (z), ones (1, 4)); assert (imag (z), zeros (1, 4));
%! assert (size (gridded_cf_c (0.5, 0, [0 1], zeros (1, 4), [0 1], zeros (1, 4))), [1 0]);

%!error id=gridded_cf_c:notEnoughInputs gridded_cf_c (1, 2, [0 1], [1 2 3 4], [0 1])
%!error id=gridded_cf_c:tooShort gridded_cf_c (1, 2, [0 1 2], zeros (2, 4), [0 1], zeros (2, 4))
%!error id=gridded_cf_c:tooShort gridded_cf_c (1, 2, [0 1 2], zeros (2, 4), [0 1 2], zeros (1, 4))
