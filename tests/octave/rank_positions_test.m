%!test  # random sorted vectors against counting, c + 0.5 or 1
%! rand ("seed", 6);
%! for trial = 1:20
%!   s = sort (round (rand (1, randi (30)) * 100) / 10);
%!   q = sort (round (rand (1, randi (20)) * 120) / 10 - 1);
%!   c = sum (s(:)' < q(:) - 1e-10, 2);
%!   assert (rank_positions (s, q), max (c + 0.5, 1));
%! endfor

%!test  # table of cases: sample, queries, ranks
%! cases = {
%!   [1 2 3 4],   [0.5 1 2.5 4 10],   [1 1 2.5 3.5 4.5]
%!   1,           1 + 5e-11,          1
%!   1,           1 + 2e-10,          1.5
%!   [1 1 1 5],   2,                  3.5
%!   zeros(1, 0), [1 2],              [1 1]
%!   [1 2],       [5 6],              [2.5 2.5]
%! };
%! for k = 1:rows (cases)
%!   [s, q, expected] = cases{k, :};
%!   check (rank_positions (s, q), expected(:), sprintf ("case %d", k));
%! endfor
%! assert (size (rank_positions ([1 2], zeros (1, 0))), [0 1]);

%!error id=rank_positions:notEnoughInputs rank_positions ([1 2])
%!error id=rank_positions:notDouble rank_positions ([1 2], true)
