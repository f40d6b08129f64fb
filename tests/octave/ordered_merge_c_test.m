%!test  # random sorted vectors against union where no two values are near
%! rand ("seed", 5);
%! for trial = 1:20
%!   a = unique (round (rand (1, randi (30)) * 500)) / 10;
%!   b = unique (round (rand (1, randi (30)) * 500)) / 10;
%!   u = ordered_merge_c (a, b);
%!   assert (u, union (a, b)');
%! endfor

%!test  # near-equal pairs are taken once, from A; table of cases
%! cases = {
%!   [1 2],            [2 + 0.5e-10, 3],   [1; 2; 3]
%!   [1 1],            1,                  [1; 1]
%!   [1 1],            [1 1],              [1; 1]
%!   1,                1 + 2e-10,          [1; 1 + 2e-10]
%!   1 + 0.9e-10,      [1, 1 + 0.5e-10],   [1 + 0.9e-10; 1 + 0.5e-10]
%!   [],               [3 4],              [3; 4]
%!   [1; 2],           [],                 [1; 2]
%!   [],               [],                 zeros(0, 1)
%!   [1 NaN],          [0 2 3],            [0; 1; 2; 3; NaN]
%! };
%! for k = 1:rows (cases)
%!   [a, b, expected] = cases{k, :};
%!   u = ordered_merge_c (a, b);
%!   check (size (u), size (expected), sprintf ("case %d", k));
%!   check (u, expected, sprintf ("case %d", k));
%! endfor
%! u = ordered_merge_c ([1 2], [2 + 0.5e-10, 3]);
%! assert (u(2) == 2);                                     # the value of A is kept
%! assert (ordered_merge_c ([1 3 5], [2 4]'), ordered_merge_c ([1; 3; 5], [2 4]));

%!error id=ordered_merge_c:notEnoughInputs ordered_merge_c ([1 2])
%!error id=ordered_merge_c:notDouble ordered_merge_c (int32 ([1 2]), [3 4])
