%!function r = binomial (n, p)
%! r = 1;
%! for k = 1:n
%!   r = conv (r, [1 - p, p]);
%! endfor
%! r = r(:);
%!endfunction

%!test  # against enumeration of every default pattern (no counts cut for n <= 8)
%! rand ("seed", 12);
%! for trial = 1:10
%!   n = randi (8);
%!   a = rand (1, n) * 2; w = 0.7 + 0.3 * rand (1, n); x = rand () * 2;
%!   P = factor_default_pmf_c2 (a, w, x);
%!   assert (size (P), [n + 1, 1]);
%!   assert (P, count_distribution (1 - w .* exp (-a * x)), 1e-14);
%! endfor

%!test  # the band keeps the lowest L + 1 counts exactly and zeroes the rest
%! P = factor_default_pmf_c2 (zeros (1, 30), 0.99 * ones (1, 30), 0);   # S = 0.3, L = 12
%! ref = binomial (30, 0.01);
%! assert (P(1:13), ref(1:13), -1e-12); assert (P(14:31), zeros (18, 1));
%! P = factor_default_pmf_c2 (zeros (1, 100), 0.7 * ones (1, 100), 1);  # S = 30, L = 81
%! ref = binomial (100, 0.3);
%! assert (P(1:82), ref(1:82), 1e-14); assert (P(83:101), zeros (19, 1));

%!test  # exact small cases
%! assert (factor_default_pmf_c2 ([0 0], [0.5 0.5], 3), [0.25; 0.5; 0.25]);
%! assert (factor_default_pmf_c2 (zeros (1, 0), zeros (1, 0), 1), 1);
%! assert (factor_default_pmf_c2 ([1 1 1], [1 1 1], 0), [1; 0; 0; 0]);
%! P = factor_default_pmf_c2 ([0 0.5 1], [0 0.9 0.8], 0.4);              # one certain default
%! Q = factor_default_pmf_c2 ([0.5 1], [0.9 0.8], 0.4);
%! assert (P, [0; Q], 1e-15);

%!error id=factor_default_pmf_c2:notEnoughInputs factor_default_pmf_c2 ([1 2], [1 1])
%!error id=factor_default_pmf_c2:notDouble factor_default_pmf_c2 ([1 2], [1 1], int8 (1))
%!error id=factor_default_pmf_c2:tooShort factor_default_pmf_c2 (1, [0.9 0.9], 0.5)
%!error id=factor_default_pmf_c2:emptyInput factor_default_pmf_c2 (1, 0.9, [])
