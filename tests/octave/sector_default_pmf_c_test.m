%!function P = mixture (a, w, x, sector, c, ya, yb)
%! # Every combination of sector states (probability 2^-nsec each), each with the
%! # enumerated count distribution of its conditional probabilities.
%! nsec = numel (ya); n = numel (w);
%! P = zeros (n + 1, 1);
%! for s = 0:2^nsec - 1
%!   y = ya; second = bitget (s, 1:nsec) == 1; y(second) = yb(second);
%!   P += count_distribution (1 - w .* exp (-a * x - c .* y(sector))) / 2^nsec;
%! endfor
%!endfunction

%!test  # against enumeration over sector states and default patterns
%! rand ("seed", 13);
%! for trial = 1:8
%!   nsec = randi (3); sector = sort (randi (nsec, 1, randi (7)));
%!   n = numel (sector);
%!   a = rand (1, n); w = 0.6 + 0.4 * rand (1, n); c = rand (1, n);
%!   ya = rand (1, nsec); yb = -rand (1, nsec); x = rand ();
%!   P = sector_default_pmf_c (a, w, x, sector, c, ya, yb);
%!   assert (size (P), [n + 1, 1]);
%!   assert (P, mixture (a, w, x, sector, c, ya, yb), 1e-14);
%! endfor

%!test  # exact cases: halves, no sectors, an empty sector, equal sector values
%! assert (sector_default_pmf_c ([0 0], [1 1], 0, [1 1], [1 1], log (2), 0), [5/8; 1/4; 1/8], eps);
%! assert (sector_default_pmf_c ([1 1], [0.5 0.5], 0, [1 1], [1 1], zeros (1, 0), []), [1; 0; 0]);
%! assert (sector_default_pmf_c (zeros (1, 0), zeros (1, 0), 0, [], [], 1, 1), 1);
%! a = [0.2 0.4 0.6]; w = [0.9 0.8 0.95]; c = [1 2 0.5];
%! P = sector_default_pmf_c (a, w, 0.5, [1 1 3], c, [0.1 5 0.3], ...
%!     [0.2 -5 0.4]);   # sector 2 is empty
%! assert (P, mixture (a, w, 0.5, [1 1 3], c, [0.1 5 0.3], [0.2 -5 0.4]), 1e-14);
%! P = sector_default_pmf_c (a, w, 0.5, [1 2 2], c, [0.1 0.3], [0.1 0.3]);
%! assert (P, count_distribution (1 - w .* exp (-a * 0.5 - c .* [0.1 0.3 0.3])), 1e-14);

%!error id=sector_default_pmf_c:notEnoughInputs sector_default_pmf_c ([1 2], [1 1], 0, [1 1], ...
%!    [1 1], 0)
%!error id=sector_default_pmf_c:unsortedSector sector_default_pmf_c ([1 1], [1 1], 0, [2 1], ...
%!    [1 1], [0 0], [0 0])
%!error id=sector_default_pmf_c:badSector sector_default_pmf_c ([1 1], [1 1], 0, [1 3], [1 1], ...
%!    [0 0], [0 0])
%!error id=sector_default_pmf_c:badSector sector_default_pmf_c ([1 1], [1 1], 0, [1 1.5], ...
%!    [1 1], [0 0], [0 0])
%!error id=sector_default_pmf_c:tooShort sector_default_pmf_c ([1 1], [1 1], 0, [1 1], [1 1], ...
%!    [0 0], 0)
