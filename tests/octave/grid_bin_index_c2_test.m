%!function idx = reference (h, count, breaks)
%! # The number of breaks b with b - 3e-11 < j*h, point by point.
%! x = (0:count - 1)' * h;
%! idx = int32 (sum ((breaks(:)' - 3e-11) < x, 2));
%!endfunction

%!test  # random sorted breaks against the count of passed breaks and against lookup
%! rand ("seed", 7);
%! for trial = 1:20
%!   breaks = sort (rand (1, randi (30)) * 12);
%!   h = 0.01 + rand () * 0.3; count = randi (80);
%!   idx = grid_bin_index_c2 (h, count, breaks);
%!   assert (class (idx), "int32"); assert (size (idx), [count 1]);
%!   assert (idx, reference (h, count, breaks));
%!   x = (0:count - 1)' * h;
%!   assert (idx, int32 (lookup (breaks - 3e-11, x, "")) - int32 (ismember (x, breaks - 3e-11)));
%! endfor

%!test  # the tolerance: table of (breaks, h, count, expected)
%! cases = {
%!   [0 1],          1,   1, 1         # a break at 0 is counted at x_0
%!   1e-11,          1,   1, 1         # less than 3e-11 above the point
%!   3e-11,          1,   1, 0         # exactly 3e-11: 0 > 0 is false
%!   4e-11,          1,   1, 0
%!   [0.5 1 1.5],    0.25, 9, [0 0 1 1 2 2 3 3 3]
%!   [1 1 1 2],      1,   3, [0 3 4]   # repeats are passed together
%!   [1 2],          -1,  4, [0 0 0 0] # a negative step never moves on
%!   [-2 -1],        0.5, 3, [2 2 2]
%!   [5 6],          0.1, 4, [0 0 0 0]
%!   zeros(0, 0),    1,   3, [0 0 0]
%!   [2^20 2^21],    2^20, 3, [0 0 1]  # the tolerance vanishes above 2^19
%!   [0.5 NaN 0.7 0.9], 0.25, 6, [0 0 1 1 1 1]   # a NaN break stops the pass
%!   [1 0.5 3],      0.5, 6, [0 0 2 2 2 2]       # unsorted: the 0.5 waits behind the 1
%! };
%! for k = 1:rows (cases)
%!   [breaks, h, count, expected] = cases{k, :};
%!   check (grid_bin_index_c2 (h, count, breaks), int32 (expected(:)), sprintf ("case %d", k));
%! endfor

%!test  # count truncates toward zero; NaN step gives 0; row and column breaks agree
%! assert (size (grid_bin_index_c2 (1, 10.9, [2 4])), [10 1]);
%! assert (size (grid_bin_index_c2 (1, 0.7, [2 4])), [0 1]);
%! assert (class (grid_bin_index_c2 (1, 0, [2 4])), "int32");
%! assert (grid_bin_index_c2 (NaN, 3, [-1 0 1]), int32 ([0; 0; 0]));
%! assert (grid_bin_index_c2 (0.3, 20, [0.5 1 2 4]), grid_bin_index_c2 (0.3, 20, [0.5; 1; 2; 4]));

%!error id=grid_bin_index_c2:notEnoughInputs grid_bin_index_c2 (1, 2)
%!error id=grid_bin_index_c2:badCount grid_bin_index_c2 (1, NaN, [1 2])
%!error id=grid_bin_index_c2:badCount grid_bin_index_c2 (1, 2^31, [1 2])
%!error id=grid_bin_index_c2:emptyInput grid_bin_index_c2 ([], 2, [1 2])
