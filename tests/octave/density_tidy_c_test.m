%!function y = reference (d, step)
%! # Clip, then running minima outward from the first largest value (cummin from the
%! # peak in both directions); then scale by the reciprocal of sum * step.
%! y = max (d(:)', 0); y(isnan (d(:)')) = NaN;
%! [~, p] = max ([0, y]);  p = max (p - 1, 1);
%! if (! any (y > 0)) p = 1; endif
%! y(1:p) = fliplr (cummin (fliplr (y(1:p))));
%! y(p:end) = cummin (y(p:end));
%! y = (1 / (sum (y) * step)) * y;
%!endfunction

%!test  # random densities with negative ripples against cummin envelopes
%! rand ("seed", 8);
%! for trial = 1:30
%!   n = 2 + randi (40);
%!   d = exp (-((1:n) - rand () * n).^2 / 20) + 0.05 * randn (1, n);
%!   step = 0.1 + rand ();
%!   t = density_tidy_c (d, step);
%!   assert (t, reference (d, step));
%!   assert (sum (t) * step, 1, 1e-13);
%!   assert (density_tidy_c (d', step), t');
%! endfor

%!test  # table of envelopes before scaling
%! cases = {
%!   [-1 2 5 3 4 1],   [0 2 5 3 3 1]
%!   [1 3 2 3 1],      [1 3 2 2 1]
%!   [4 3 2 1],        [4 3 2 1]
%!   [4 1 2],          [4 1 1]
%!   [5 3 1],          [5 3 1]
%!   [1 2 4 3],        [1 2 4 3]
%! };
%! for k = 1:rows (cases)
%!   [d, env] = cases{k, :};
%!   check (density_tidy_c (d, 0.5), (1 / (sum (env) * 0.5)) * env, sprintf ("case %d", k));
%! endfor

%!test  # single-peaked densities come back only scaled, the peak first included
%! h = 0.1; x = 0:h:30;
%! for d = {exp(-x), x .* exp(-x), [5 3 1], [1 3 3 2 0 0], [0 0 2 2]}
%!   d = d{1};
%!   assert (density_tidy_c (d, h), (1 / (sum (d) * h)) * d);
%! endfor
%! rand ("seed", 21);
%! for trial = 1:40
%!   n = 2 + randi (60);  p = 1;  if (mod (trial, 3)) p = randi (n); endif
%!   d = zeros (1, n);  d(p) = 1 + rand ();
%!   d(p-1:-1:1) = d(p) * cumprod (rand (1, p - 1) .^ (rand () < 0.5));
%!   d(p+1:n) = d(p) * cumprod (rand (1, n - p) .^ (rand () < 0.5));
%!   assert (density_tidy_c (d, 0.5), (1 / (sum (d) * 0.5)) * d);
%! endfor

%!test  # a row or a column, each in its own shape; all-zero gives NaN
%! t = density_tidy_c ([1; 2; -1], 1);
%! assert (size (t), [3 1]);
%! assert (t, reference ([1 2 -1], 1)(:));
%! assert (all (isnan (density_tidy_c ([0 -1 0], 1))));

%!error <density_tidy_c: DENSITY must be a row or a column vector \(density values on a uniform grid\); it is 3-by-2.>
%! density_tidy_c ([1 4; 2 3; -1 5], 1)

%!error id=density_tidy_c:notEnoughInputs density_tidy_c ([1 2])
%!error id=density_tidy_c:emptyInput density_tidy_c ([1 2], [])
