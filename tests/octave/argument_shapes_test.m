%!shared P, misuse
%! P = {0.02, 0.8, 0.03, 0.15, 0.4, 0.02, 5};
%! a = [0.5 1 2]; w = [0.99 0.98 0.97];
%! # Calls that would leave some of an argument unread: function, arguments, the
%! # argument the message must name and the shape it must report.
%! misuse = {
%!   "cirjump_cf_c",          {[0 0 0], [0 1 2], P{:}},                         "U_RE", "1-by-3"
%!   "cirjump_logcf_c",       {[0 0; 1 1], [0; 1; 2; 3], P{:}},                 "U_RE", "2-by-2"
%!   "cirjump_quarterly_c",   {[0.02 0.03], [0.8 0.8], [0.03 0.03], [0.15 0.15], ...
%!                             [0.4 0.4], [0.02 0.02], [5 5], [-1 -1]},          "X0", "1-by-2"
%!   "cirjump_timed_c",       {[0.02 0.03], 0.8, 0.03, 0.15, 0.4, 0.02, -1, [1 2]}, "X0", "1-by-2"
%!   "cirjump_timed_c",       {[0.02; 0.03], [0.8; 0.8], [0.03; 0.03], [0.15; 0.15], ...
%!                             [0.4; 0.4], [0.02; 0.02], [-1; -1], [1 2; 3 4; 5 6]}, "TIMES", "3-by-2"
%!   "gridded_cf_c",          {0.5, 4, [0 1; 2 3], [1 2 3 4], [0 1], [1 2 3 4]}, "BREAKS_RE", "2-by-2"
%!   "gridded_cf_c",          {0.5, 4, [0 1 2], [1 2 3 4 5 6 7 8], [0 1 2], ...
%!                             reshape(1:8, 4, 2)},                              "COEFS_IM", "4-by-2"
%!   "factor_default_pmf_c2", {a', w', 0.3},                                     "W", "3-by-1"
%!   "sector_default_pmf_c",  {a, w', 0.3, [1 1 2], [1 1 1], [0.1 0.2], [0 0]},  "W", "3-by-1"
%!   "sector_default_pmf_c",  {a, w, 0.3, [1 1 2], [1 1 1], [0.1; 0.2], [0 0]},  "YA", "2-by-1"
%!   "mixed_default_pmf3",    {a, w, (0:0.5:2)', ones(3, 4)},                   "BREAKS", "5-by-1"
%!   "mixed_default_pmf3",    {a, w, 0:0.5:2, ones(4, 3)},                      "DENS", "4-by-3"
%!   "mixed_default_pmf3",    {a, w, 0:0.5:2, ones(3, 5)},                      "DENS", "3-by-5"
%!   "grid_bin_index_c2",     {0.5, 4, [0 1; 2 3]},                             "BREAKS", "2-by-2"
%!   "grid_poly3_c2",         {0.5, 4, [0 1 2], (1:8)'(:, [1 1])},              "COEFS", "8-by-2"
%!   "grid_poly3_c2",         {0.5, 4, [0 1 2], 1:9},                           "COEFS", "1-by-9"
%!   "ordered_find_c",        {reshape(1:6, 2, 3), 1:6},                        "A", "2-by-3"
%!   "ordered_find_c",        {1:6, reshape(1:6, 3, 2)},                        "B", "3-by-2"
%!   "ordered_merge_c",       {[1 2; 3 4], 1:4},                                "A", "2-by-2"
%!   "preceding_index_c",     {1:3, [1 2; 3 4]},                                "QUERIES", "2-by-2"
%!   "active_bounds_c",       {reshape(1:6, 2, 3), 2, 5},                       "X", "2-by-3"
%!   "active_bounds_c",       {reshape(1:6, 2, 1, 3), 2, 5},                    "X", "2-by-1-by-3"
%!   "rank_positions",        {[1 2; 3 4], 2},                                  "SAMPLE", "2-by-2"
%!   "density_tidy_c",        {[1 2; 3 4], 0.1},                                "DENSITY", "2-by-2"
%! };

%!test  # shapes that would leave data unread raise badShape, naming the argument and shape
%! for k = 1:rows (misuse)
%!   [fn, args, name, shape] = misuse{k, :};
%!   try
%!     feval (fn, args{:});
%!     error ("%s accepted a %s %s", fn, shape, name);
%!   catch err
%!     check (err.identifier, [fn ":badShape"], sprintf ("%s %s", fn, name));
%!     check (strncmp (err.message, [fn ": " name " must be"], numel (fn) + numel (name) + 10), ...
%!            true, err.message);
%!     check (! isempty (strfind (err.message, ["it is " shape "."])), true, err.message);
%!   end_try_catch
%! endfor

%!test  # asking for more outputs than a function has raises tooManyOutputs
%! calls = sample_calls ();
%! for fn = function_names ()
%!   fn = fn{1};
%!   [args, n] = deal (calls.(fn){:});
%!   out = cell (1, n);
%!   [out{:}] = feval (fn, args{:});     # as many as it has: fine
%!   out = cell (1, n + 1);
%!   try
%!     [out{:}] = feval (fn, args{:});
%!     error ("%s gave %d outputs", fn, n + 1);
%!   catch err
%!     check (err.identifier, [fn ":tooManyOutputs"], fn);
%!     check (! isempty (strfind (err.message, sprintf ("%d outputs were requested", n + 1))), ...
%!            true, err.message);
%!   end_try_catch
%! endfor

%!test  # an input past the last raises tooManyInputs; the five with options, badOption
%! calls = sample_calls ();
%! with_options = {"cirjump_cf_c", "cirjump_logcf_c", "cirjump_quarterly_c", ...
%!                 "cirjump_timed_c", "mixed_default_pmf3"};
%! for fn = function_names ()
%!   fn = fn{1};
%!   [args, n] = deal (calls.(fn){:});
%!   out = cell (1, n);
%!   want = {"tooManyInputs", "badOption"}{1 + any (strcmp (fn, with_options))};
%!   for extra = {{0}, {"Accuracy"}, {"Accuracy", "full", 1}}
%!     try
%!       [out{:}] = feval (fn, args{:}, extra{1}{:});
%!       error ("%s took %d more inputs", fn, numel (extra{1}));
%!     catch err
%!       check (err.identifier, [fn ":" want], fn);
%!       check (strncmp (err.message, [fn ": "], numel (fn) + 2), true, err.message);
%!     end_try_catch
%!   endfor
%! endfor

%!test  # 'Accuracy', 'defined' is the default, in any case; 'full' is accepted by the five
%! calls = sample_calls ();
%! for fn = {"cirjump_cf_c", "cirjump_logcf_c", "cirjump_quarterly_c", "cirjump_timed_c", ...
%!           "mixed_default_pmf3"}
%!   fn = fn{1};
%!   [args, n] = deal (calls.(fn){:});
%!   plain = cell (1, n); same = plain; upper_case = plain; full = plain; twice = plain;
%!   [plain{:}] = feval (fn, args{:});
%!   [same{:}] = feval (fn, args{:}, "Accuracy", "defined");
%!   [upper_case{:}] = feval (fn, args{:}, "ACCURACY", "Defined");
%!   [full{:}] = feval (fn, args{:}, "accuracy", "FULL");
%!   [twice{:}] = feval (fn, args{:}, "Accuracy", "full", "Accuracy", "defined");
%!   for j = 1:n
%!     check (num2hex (same{j}), num2hex (plain{j}), fn);
%!     check (num2hex (upper_case{j}), num2hex (plain{j}), fn);
%!     check (num2hex (twice{j}), num2hex (plain{j}), fn);
%!     check (size (full{j}), size (plain{j}), fn);
%!     check (all (isfinite (full{j}(:))), true, fn);
%!   endfor
%! endfor

%!test  # vectors either way round, and empty arrays of any shape, are still accepted
%! [f1, p1] = ordered_find_c ([1 2 3], [2 3 4]);
%! [f2, p2] = ordered_find_c ([1; 2; 3], [2; 3; 4]);
%! assert ([f1 p1], [f2 p2]);
%! [f, p] = ordered_find_c (zeros (2, 0), zeros (0, 3));
%! assert (size (f), [0 1]);
%! # A either way round; X is its first element.
%! assert (factor_default_pmf_c2 ([0.5; 1], [0.9 0.8], [0.3 7]), ...
%!         factor_default_pmf_c2 ([0.5 1], [0.9 0.8], 0.3));
%! # Coefficients as a matrix or as the same values in one vector.
%! c = [1 2 3 4; 5 6 7 8];
%! assert (grid_poly3_c2 (0.5, 5, [0 1 2], c), grid_poly3_c2 (0.5, 5, [0; 1; 2], c(:)'));

%!test  # running_peak_c keeps every dimension of its argument
%! x = reshape ([3 1 4 1 5 9 2 6 5 3 5 8], 2, 3, 2);
%! p = running_peak_c (x);
%! assert (size (p), [2 3 2]);
%! assert (p(:, :), cummax (x(:, :), 2));
