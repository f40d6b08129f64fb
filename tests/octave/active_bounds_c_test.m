%!function [first, last] = reference (x, lo, hi)
%! first = find (x >= lo - 1e-10, 1);
%! if (isempty (first)) first = 0; last = 0; return; endif
%! last = find (x(first + 1:end) <= hi + 1e-10, 1, "last");
%! if (isempty (last)) last = first; else last += first; endif
%!endfunction

%!test  # random sorted vectors and intervals against find
%! rand ("seed", 4);
%! for trial = 1:40
%!   x = sort (round (rand (1, randi (20)) * 50) / 10);
%!   lo = round (rand () * 60) / 10 - 0.5; hi = lo + round (rand () * 30) / 10 - 0.5;
%!   [f, l] = active_bounds_c (x, lo, hi);
%!   [rf, rl] = reference (x, lo, hi);
%!   check ([f l], [rf rl], sprintf ("lo %g hi %g", lo, hi));
%! endfor

%!test  # table of cases: x, lo, hi, first, last
%! cases = {
%!   [0.1 0.2 0.3 0.4 0.5], 0.2,         0.4,          2, 4
%!   [1 2 3],               2 + 5e-11,   3,            2, 3
%!   [1 2 3],               1,           2 - 5e-11,    1, 2
%!   [1 1 2 2 3],           1,           2,            1, 4
%!   [1 2 3],               1.5,         1.7,          2, 2
%!   [1 2 3],               2.5,         0,            3, 3
%!   [1 2 3],               4,           5,            0, 0
%!   zeros(1, 0),           0,           1,            0, 0
%!   zeros(0, 1),           0,           1,            0, 0
%!   7,                     1,           2,            1, 1
%!   [1 2 3],               NaN,         2,            0, 0
%!   [1 2 3],               1,           NaN,          1, 1
%! };
%! for k = 1:rows (cases)
%!   [x, lo, hi, f, l] = cases{k, :};
%!   [first, last] = active_bounds_c (x, lo, hi);
%!   check ([first last], [f l], sprintf ("case %d", k));
%! endfor

%!error id=active_bounds_c:notEnoughInputs active_bounds_c ([1 2], 1)
%!error id=active_bounds_c:emptyInput active_bounds_c ([1 2], [], 1)
