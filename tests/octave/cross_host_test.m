%!test  # the same calls give the same bits through Octave and through the MATLAB-ABI
%!      # test host (.mexa64): outputs, classes, shapes, and identifiers of errors
%! replay = getenv ("CIRJUMP_REPLAY");
%! calls = sample_calls ();
%! # the rows with options take sample_calls' inputs
%! P = {0.02, 0.8, 0.03, 0.15, 0.4, 0.02, 5};
%! x0 = [0.01; 0.03]; per = @(v) v * [1; 1];
%! b = 0:0.5:10; t = b(1:end-1) + ([-1; 1] / sqrt (3) + 1) / 2 * 0.5;
%! extra = {
%!   "cirjump_cf_c",        {[NaN; 0; 1e-10; -0], [0; NaN; 0; 0], 0.02, 0.8, 0.03, 0, 0.4, ...
%!       0.02, 5}, 2
%!   "cirjump_cf_c",        {complex([-1; 2], [3; 4]), [0; 1], 0.02, 0.8, 0.03, 0.15, 0.4, ...
%!       0.02, 5}, 2
%!   "cirjump_cf_c",        {zeros(0, 1), [], 0.02, 0.8, 0.03, 0.15, 0.4, 0.02, 5}, 2
%!   "cirjump_cf_c",        {[-1; -2], 0, 0.02, 0.8, 0.03, 0.15, 0.4, 0.02, 5}, 2
%!   "cirjump_logcf_c",     {zeros(3, 1), [100; 200; -300], 0.02, 0.8, 0.03, 0.15, 0.4, 0.02, 5}, 2
%!   "cirjump_quarterly_c", {[0.01; 0.02], [0.5; 0.5], [0.02; 0.02], [0; -1], [0.2; 0.2], ...
%!       [0.02; 0.02], [0; 1.1], [0; 1e-10]}, 1
%!   "cirjump_timed_c",     {[0.01; 0.02], [0.5; 0.5], [0.02; 0.02], [0.1; 0], [0.2; 0.2], ...
%!       [0.02; 0.02], [0; -1], [0 -1 3; 7 0 NaN]}, 1
%!   "grid_bin_index_c2",   {NaN, 4, [0 1]}, 1
%!   "grid_bin_index_c2",   {0.5, 10.9, [0 3e-11 1 1 NaN 2]}, 1
%!   "grid_poly3_c2",       {0.25, 0, [0 1], [1 2 3 4]}, 1
%!   "gridded_cf_c",        {0.5, 4, [0 1 3], zeros(2, 4), [0 2 3], zeros(2, 4)}, 1
%!   "factor_default_pmf_c2", {zeros(1, 30), 0.99 * ones(1, 30), 0}, 1
%!   "sector_default_pmf_c", {[0 0], [1 1], 0, [1 1], [1 1], log(2), 0}, 1
%!   "mixed_default_pmf3",  {[1 1], [0.9 0.9], [0 1 2], ones(6, 2)}, 1
%!   "ordered_find_c",      {[1 NaN 2], [1 2 NaN 3]}, 2
%!   "ordered_merge_c",     {[1 NaN], [0 2 3]}, 1
%!   "preceding_index_c",   {[1 2 2 3], [NaN 0 9]}, 1
%!   "running_peak_c",      {[NaN 1 2; 1 NaN 0; -0 0 -1]}, 1
%!   "active_bounds_c",     {[1 2 3], NaN, 2}, 2
%!   "rank_positions",      {zeros(1, 0), [1 2]}, 1
%!   "density_tidy_c",      {[0 -1 0], 1}, 1
%!   "density_tidy_c",      {[1 4; 2 3; -1 5], 0}, 1
%!   "grid_poly3_c2",       {1, 2, 5, [1 2 3 4]}, 1
%!   "mixed_default_pmf3",  {[1 2], [1 1], [0 1 2], ones(3, 1)}, 1
%!   # Arguments read in part, and dens without elements beside breaks (docs/python.md's table
%!   # of Python differences has the Python outcome of each)
%!   "mixed_default_pmf3",  {[.5 .5], [.9 .9], [0 1 2], zeros(0, 0)}, 1
%!   "mixed_default_pmf3",  {[.5 .5], [.9 .9], [0 1 2], zeros(0, 5)}, 1
%!   "mixed_default_pmf3",  {[.5 .5 9], [.9 .9], [0 1 2], ones(2, 2)}, 1
%!   "cirjump_quarterly_c", {0.02, [0.5 9], [0.03 9], [0.1 9], [0.2 9], [0.05 9], [1 99], ...
%!       [-1 9]}, 1
%!   "cirjump_timed_c",     {0.02, [0.5; 0.5], [0.03 1], 0.1, 0.2, 0.05, [-1 5], [1 2]}, 1
%!   "factor_default_pmf_c2", {[0.5 1 9], [0.9 0.8], [0.3 5]}, 1
%!   "factor_default_pmf_c2", {[0.5 1; 2 0.1], [0.9 0.8 0.7 0.6], 0.3}, 1
%!   "gridded_cf_c",        {[0.5 9], [3 7], [0 1 2], ones(2, 4), [0 1 2 3], ones(2, 4)}, 1
%!   "active_bounds_c",     {[1 2 3], [2 -9], [2; 9]}, 2
%!   "cirjump_cf_c",        {[-1; -2], [0; 0; 7], [0.02 9], 0.8, 0.03, 0.15, 0.4, 0.02, ...
%!       [5; 1]}, 2
%!   "cirjump_cf_c",        {[-1; 0.5], [0; 3], P{:}, "Accuracy", "full"}, 2
%!   "cirjump_logcf_c",     {[-1; 0.5], [0; 30], P{:}, "accuracy", "DEFINED"}, 2
%!   "cirjump_quarterly_c", {x0, per(0.5), per(0.02), per(0.1), per(0.2), per(0.02), ...
%!       [1.1; 2], -[1; 1], "Accuracy", "full"}, 1
%!   "cirjump_timed_c",     {x0, per(0.5), per(0.02), per(0.1), per(0.2), per(0.02), ...
%!       -[1; 1], [0.5 1; 2 3], "Accuracy", "full"}, 1
%!   "mixed_default_pmf3",  {[0.5 1 1.5], [0.99 0.98 0.97], b, exp(-t), "Accuracy", "full"}, 1
%!   "mixed_default_pmf3",  {[0.5 1 1.5], [0.99 0.98 0.97], b, exp(-t), "Accuracy", "fast"}, 1
%!   "cirjump_cf_c",        {[-1; 0.5], [0; 3], P{:}, "Accuracy"}, 2
%!   "cirjump_timed_c",     {x0, per(0.5), per(0.02), per(0.1), per(0.2), per(0.02), ...
%!       -[1; 1], [0.5 1; 2 3], 1}, 1
%!   "running_peak_c",      {[3 1 4], "Accuracy", "full"}, 1
%!   "density_tidy_c",      {[1 2 1], 0.5, 3}, 1
%! };
%! names = function_names ()';
%! todo = [names, cellfun(@(n) calls.(n){1}, names, "uniformoutput", false), ...
%!         cellfun(@(n) calls.(n){2}, names, "uniformoutput", false); extra];
%! infile = [tempname() ".in"]; outfile = [tempname() ".out"];
%! fid = fopen (infile, "w");
%! for k = 1:rows (todo)
%!   [fn, args, nout] = deal (todo{k, :});
%!   fprintf (fid, "%s %d %d\n", fn, nout, numel (args));
%!   for j = 1:numel (args)
%!     v = args{j};
%!     if (ischar (v))
%!       fprintf (fid, "%d %d char", rows (v), columns (v));
%!       fprintf (fid, " %d", double (v));
%!       fprintf (fid, "\n");
%!       continue;
%!     endif
%!     fprintf (fid, "%d %d %d", rows (v), columns (v), iscomplex (v));
%!     fprintf (fid, " %s", cellstr (num2hex (real (v(:))')){:});
%!     if (iscomplex (v)) fprintf (fid, " %s", cellstr (num2hex (imag (v(:))')){:}); endif
%!     fprintf (fid, "\n");
%!   endfor
%! endfor
%! fclose (fid);
%! [status, msg] = system (sprintf ("'%s' '%s' '%s'", replay, infile, outfile));
%! assert (status, 0, msg);
%! lines = strsplit (strtrim (fileread (outfile)), "\n");
%! delete (infile); delete (outfile);
%! at = 1;
%! for k = 1:rows (todo)
%!   [fn, args, nout] = deal (todo{k, :});
%!   head = strsplit (lines{at}); at += 1;
%!   label = sprintf ("call %d (%s)", k, fn);
%!   check (head{1}, fn, label);
%!   try
%!     out = cell (1, nout);
%!     [out{:}] = feval (fn, args{:});
%!     id = "";
%!   catch err
%!     id = err.identifier;
%!   end_try_catch
%!   if (strcmp (head{2}, "error"))
%!     check (id, head{3}, label);
%!     continue;
%!   endif
%!   check (id, "", label);
%!   for j = 1:nout
%!     f = strsplit (lines{at}); at += 1;
%!     v = out{j};
%!     cls = str2double (f{1}); m = str2double (f{2}); n = str2double (f{3});
%!     check (size (v), [m n], [label " size"]);
%!     check (class (v), {"double", "int32"}{1 + (cls == 12)}, label);
%!     if (m * n == 0) continue; endif
%!     if (cls == 12)
%!       check (double (v(:))', str2double (f(5:end)), label);
%!       continue;
%!     endif
%!     re = f(5:4 + m * n); im = f(5 + m * n:end);
%!     check (cellstr (num2hex (real (v(:)))), re(:), [label " real part"]);
%!     if (str2double (f{4}) && ! iscomplex (v))
%!       # Octave narrows a complex result whose imaginary parts are all zero
%!       check (all (cellfun (@(h) any (strcmp (h, {"0000000000000000", "8000000000000000"})), ...
%!           im)), true, label);
%!     elseif (iscomplex (v))
%!       check (cellstr (num2hex (imag (v(:)))), im(:), [label " imaginary part"]);
%!     endif
%!   endfor
%! endfor

