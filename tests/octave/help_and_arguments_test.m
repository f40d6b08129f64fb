%!shared names, folder, built
%! names = {"cirjump_cf_c", "cirjump_logcf_c", "cirjump_quarterly_c", "cirjump_timed_c", ...
%!          "gridded_cf_c", "factor_default_pmf_c2", "sector_default_pmf_c", ...
%!          "mixed_default_pmf3", "grid_bin_index_c2", "grid_poly3_c2", "ordered_find_c", ...
%!          "ordered_merge_c", "preceding_index_c", "running_peak_c", "active_bounds_c", ...
%!          "rank_positions", "density_tidy_c"};
%! folder = getenv ("CIRJUMP_FOLDER");
%! built = names(cellfun (@(n) isfile (fullfile (folder, [n ".mex"])), names));

%!test  # Contents lists every function with a one-line summary
%! text = fileread (fullfile (folder, "Contents.m"));
%! for k = 1:numel (names)
%!   assert (! isempty (regexp (text, ["\\n%\\s+" names{k} "\\s+- \\S"], "once")), names{k});
%! endfor

%!test  # every function has its help beside its extension, naming the call and an example
%! for k = 1:numel (names)
%!   [text, format] = get_help_text (names{k});
%!   check (format, "plain text", names{k});
%!   assert (! isempty (strfind (text, ["= " upper(names{k}) "("])), names{k});
%!   assert (! isempty (strfind (text, "Example:")), names{k});
%! endfor

%!test  # a built function is the extension, not its help file, and help shows the text
%! assert (numel (built) > 0);
%! for k = 1:numel (built)
%!   check (exist (built{k}), 3, built{k});
%!   out = evalc (sprintf ("help %s", built{k}));
%!   assert (! isempty (strfind (out, upper (built{k}))), built{k});
%! endfor

%!test  # the example of every built function runs as written and prints its result
%! for k = 1:numel (built)
%!   text = get_help_text (built{k});
%!   block = regexp (text, "Example:\\n(.*?)(\\n\\s*\\n|$)", "tokens", "once"){1};
%!   needs = regexp (block, ...
%!       "\\<[a-z_0-9]+_c2?\\>|\\<mixed_default_pmf3\\>|\\<rank_positions\\>", "match");
%!   if (! all (cellfun (@(n) exist (n) == 3, intersect (needs, names))))
%!     continue;   # it also calls a function not built yet
%!   endif
%!   try
%!     out = evalc (block);
%!   catch err
%!     error ("example of %s fails: %s", built{k}, err.message);
%!   end_try_catch
%!   assert (! isempty (out), built{k});
%! endfor

%!test  # too few arguments and a wrong class are errors with the function's identifiers
%! for k = 1:numel (built)
%!   fn = built{k};
%!   try
%!     feval (fn);
%!     error ("%s accepted no arguments", fn);
%!   catch err
%!     assert (err.identifier, [fn ":notEnoughInputs"]);
%!     check (strncmp (err.message, [fn ": "], numel (fn) + 2), true, err.message);
%!     check (isempty (strfind (err.message(numel (fn) + 3:end), [fn ":"])), true, err.message);
%!   end_try_catch
%!   args = num2cell (ones (1, 9));
%!   args{1} = "a";
%!   try
%!     feval (fn, args{:});
%!     error ("%s accepted a char argument", fn);
%!   catch err
%!     assert (err.identifier, [fn ":notDouble"]);
%!   end_try_catch
%! endfor
