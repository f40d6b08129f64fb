function [tv, rel] = demo_quadrature_accuracy (a, w, x, density, z, P, refine)
  % How far the quadrature of MIXED_DEFAULT_PMF3 is from converged: the same rule (nodes z
  % on [-1, 1]) over a grid REFINE times finer than the breaks X, with the density
  % interpolated linearly between its values at X exactly as for P. Returns the total
  % variation distance between the two distributions and the largest relative
  % difference over the counts of probability above 1e-10, and prints both. The floor
  % that both grids share (the Taylor polynomial for exp(-y) below 0.1, about 4e-7
  % relative per count) does not show here.
  fine = interp1 (1:numel (x), x(:)', linspace (1, numel (x), (numel (x) - 1) * refine + 1));
  nodes = fine(1:end-1) + (z(:) + 1) / 2 .* diff (fine);
  Pf = mixed_default_pmf3 (a(:)', w(:)', fine, interp1 (x(:), density(:), nodes, "linear"));
  tv = sum (abs (P - Pf)) / 2;
  keep = Pf > 1e-10;
  rel = max (abs (P(keep) ./ Pf(keep) - 1));
  printf (["  quadrature accuracy (against a grid %d times finer): total variation %.1e,\n" ...
           "  largest relative difference %.1e over counts with P > 1e-10\n"], refine, tv, rel);
end
