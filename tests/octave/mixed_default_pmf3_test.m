%!shared rules
%! # Gauss-Legendre nodes and weights from their closed forms.
%! r30 = sqrt (30); r70 = sqrt (70);
%! rules = {[], ...
%!   {[-1 1] / sqrt(3), [1 1]}, ...
%!   {[-1 0 1] * sqrt(15) / 5, [5 8 5] / 9}, ...
%!   {[-sqrt(525 + 70*r30), -sqrt(525 - 70*r30), sqrt(525 - 70*r30), sqrt(525 + 70*r30)] / 35, ...
%!    [18 - r30, 18 + r30, 18 + r30, 18 - r30] / 36}, ...
%!   {[-sqrt(245 + 14*r70), -sqrt(245 - 14*r70), 0, sqrt(245 - 14*r70), ...
%!       sqrt(245 + 14*r70)] / 21, ...
%!    [322 - 13*r70, 322 + 13*r70, 512, 322 + 13*r70, 322 - 13*r70] / 900}};

%!function t = nodes (breaks, z)
%! h = diff (breaks);
%! t = breaks(1:end-1) + (z(:) + 1) * 0.5 .* h;
%!endfunction

%!test  # against adaptive integration of the enumerated conditional distribution
%! a = [0.8 1.2 0.5 2]; w = [0.99 0.97 0.98 0.995];
%! f = @(x) x .* exp (-x);                        # factor density (Gamma(2, 1))
%! breaks = 0:0.05:30;                           # fine enough for the 2-point rule
%! ref = zeros (1, 5);
%! for k = 0:4
%!   g = @(x) arrayfun (@(t) count_distribution (1 - w .* exp (-a * t))(k + 1), x) .* f (x);
%!   ref(k + 1) = integral (g, 0, 30, "AbsTol", 1e-13, "RelTol", 1e-11);
%! endfor
%! ref /= sum (ref);
%! for npts = 2:5
%!   P = mixed_default_pmf3 (a, w, breaks, f (nodes (breaks, rules{npts}{1})));
%!   assert (size (P), [1 5]);
%!   assert (sum (P), 1, 1e-14);
%!   assert (P, ref, 2e-7);                         # Taylor branch: about 1e-7 near a*x = 0.1
%! endfor

%!test  # one interval and one rule summed by hand with exp in place of the Taylor branch
%! a = [0.5 3]; w = [0.9 0.8]; breaks = [1 2];
%! [z, om] = deal (rules{3}{:});
%! t = nodes (breaks, z); dens = [0.2; 0.5; 0.3];
%! ref = zeros (3, 1);
%! for i = 1:3
%!   ref += om(i) * 0.5 * dens(i) * count_distribution (1 - w .* exp (-a * t(i)));
%! endfor
%! assert (mixed_default_pmf3 (a, w, breaks, dens), (ref / sum (ref))', 1e-15);

%!test  # no factor dependence: the count distribution of 1 - w
%! w = [0.9 0.8 0.7];
%! P = mixed_default_pmf3 (zeros (1, 3), w, [0 1 2], ones (4, 2));
%! assert (P, count_distribution (1 - w)', 1e-15);
%! assert (mixed_default_pmf3 (zeros (1, 0), zeros (1, 0), [0 1], [1; 1]), 1);

%!test  # unsupported rules, no interval, zero density: NaN everywhere
%! for dens = {ones(1, 2), ones(6, 2), zeros(3, 2)}
%!   assert (all (isnan (mixed_default_pmf3 ([1 1], [0.9 0.9], [0 1 2], dens{1}))));
%! endfor
%! assert (all (isnan (mixed_default_pmf3 ([1 1], [0.9 0.9], 1, zeros (3, 0)))));

%!error id=mixed_default_pmf3:notEnoughInputs mixed_default_pmf3 ([1 2], [1 1], [0 1])
%!error id=mixed_default_pmf3:notDouble mixed_default_pmf3 ([1 2], [1 1], [0 1], single ([1; 1]))
%!error id=mixed_default_pmf3:badShape mixed_default_pmf3 ([1 2], [1 1], [0 1 2], ones (3, 1))
%!error id=mixed_default_pmf3:tooShort mixed_default_pmf3 (1, [1 1], [0 1], ones (3, 1))
