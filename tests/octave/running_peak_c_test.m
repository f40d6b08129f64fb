%!test  # random matrices against cummax along the rows
%! rand ("seed", 2);
%! for trial = 1:10
%!   x = randn (randi (6), randi (9));
%!   assert (running_peak_c (x), cummax (x, 2));
%! endfor

%!test  # table of cases, NaN handling of the strict comparison, signed zeros
%! cases = {
%!   [3 1 4 1 5; 2 7 1 8 2],   [3 3 4 4 5; 2 7 7 8 8]
%!   [3; 1; 2],                [3; 1; 2]
%!   [NaN 1 2],                [NaN NaN NaN]
%!   [1 NaN 0 2],              [1 1 1 2]
%!   zeros(0, 4),              zeros(0, 4)
%!   zeros(3, 0),              zeros(3, 0)
%! };
%! for k = 1:rows (cases)
%!   [x, expected] = cases{k, :};
%!   check (running_peak_c (x), expected, sprintf ("case %d", k));
%! endfor
%! p = running_peak_c ([-0 0]);
%! assert (1 / p(2), -Inf);                 # a tie keeps the earlier element

%!error id=running_peak_c:notEnoughInputs running_peak_c ()
%!error id=running_peak_c:notDouble running_peak_c (single ([1 2]))
%!error id=running_peak_c:sparseInput running_peak_c (sparse ([1 2]))
