%!test  # random sorted vectors against lookup (last reference value <= query, at least 1)
%! rand ("seed", 9);
%! for trial = 1:20
%!   ref = sort (round (rand (1, randi (30)) * 100) / 10);
%!   q = sort ([round(rand (1, randi (30)) * 120) / 10 - 1, ref(randi (numel (ref), 1, 3))]);
%!   pos = preceding_index_c (ref, q);
%!   assert (pos, max (lookup (ref, q), 1)');
%! endfor

%!test  # table of cases: ref, queries, positions
%! cases = {
%!   [1 2 2 3],  [0 1 2 2.5 3 9],  [1 1 3 3 4 4]
%!   5,          [1 5 9],          [1 1 1]
%!   [1 2],      2,                2
%!   [1 2 3],    [2.5 1.5],        [1 1]        # unsorted: never above the later result
%!   [1 2 3],    [NaN 2.5],        [2 2]
%! };
%! for k = 1:rows (cases)
%!   [ref, q, expected] = cases{k, :};
%!   check (preceding_index_c (ref, q), expected(:), sprintf ("case %d", k));
%! endfor
%! assert (size (preceding_index_c ([1 2], [])), [0 1]);
%! assert (preceding_index_c ([1; 2; 3], [2 3]), preceding_index_c ([1 2 3], [2; 3]));

%!error id=preceding_index_c:notEnoughInputs preceding_index_c ([1 2])
%!error id=preceding_index_c:notDouble preceding_index_c ({1}, [1 2])
