%!function [found, pos] = reference (a, b)
%! # For sorted vectors with no two reference values within 2e-10: the first
%! # reference value within 1e-10 of each query.
%! found = zeros (numel (a), 1); pos = found;
%! for j = 1:numel (a)
%!   i = find (abs (a(j) - b) < 1e-10, 1);
%!   if (! isempty (i)) found(j) = 1; pos(j) = i; endif
%! endfor
%!endfunction

%!test  # random sorted vectors sharing values, some nudged within and beyond 1e-10
%! rand ("seed", 3);
%! for trial = 1:20
%!   b = unique (round (rand (1, randi (40)) * 1000)) / 10;
%!   pick = b(rand (size (b)) < 0.5);
%!   nudge = [0, 0.5e-10, -0.5e-10, 2e-10, -2e-10](randi (5, size (pick)));
%!   a = sort ([pick + nudge, round(rand (1, 5) * 1000) / 10 + 0.05]);
%!   [found, pos] = ordered_find_c (a, b);
%!   [rf, rp] = reference (a, b);
%!   assert ([found pos], [rf rp]);
%! endfor

%!test  # table of cases: a, b, found, pos
%! cases = {
%!   [1 2 3],        [1 2 3],          [1 1 1], [1 2 3]
%!   [2 2 2],        [1 2 3],          [1 1 1], [2 2 2]     # repeated queries
%!   2,              [1 2 2 3],        1, 2                 # repeated references: the first
%!   1,              [1 - 0.4e-10, 1 + 0.4e-10], 1, 1       # two within the tolerance: the lower
%!   [0 0.5],        [1 2],            [0 0], [0 0]
%!   [5 6],          [1 2],            [0 0], [0 0]
%!   [3 1],          [1 3],            [1 0], [2 0]         # unsorted: 1 is behind the position
%!   [1 2],          [1 NaN 2],        [1 0], [1 0]         # a NaN reference stops the pass
%! };
%! for k = 1:rows (cases)
%!   [a, b, f, p] = cases{k, :};
%!   [found, pos] = ordered_find_c (a, b);
%!   check ([found pos], [f(:) p(:)], sprintf ("case %d", k));
%! endfor

%!test  # empty arguments: 0-by-1 outputs, or zeros when only the reference is empty
%! [f, p] = ordered_find_c (zeros (1, 0), [1 2]);
%! assert (size (f), [0 1]); assert (size (p), [0 1]);
%! [f, p] = ordered_find_c ([1; 2], zeros (0, 3));
%! assert ([f p], zeros (2, 2));
%! [f, p] = ordered_find_c ([1; 3], [2 3]);   # a column and a row
%! assert ([f p], [0 0; 1 2]);

%!error id=ordered_find_c:badShape ordered_find_c ([1 2; 3 4], [2 3])

%!error id=ordered_find_c:notEnoughInputs ordered_find_c ([1 2])
%!error id=ordered_find_c:notDouble ordered_find_c ([1 2], "ab")
