%!shared names, folder
%! names = function_names ();
%! folder = getenv ("CIRJUMP_FOLDER");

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

%!test  # a function is the extension, not its help file, and help shows the text
%! for k = 1:numel (names)
%!   check (exist (names{k}), 3, names{k});
%!   out = evalc (sprintf ("help %s", names{k}));
%!   assert (! isempty (strfind (out, upper (names{k}))), names{k});
%! endfor

%!test  # the example of every function runs as written and prints its result
%! for k = 1:numel (names)
%!   text = get_help_text (names{k});
%!   block = regexp (text, "Example:\\n(.*?)(\\n\\s*\\n|$)", "tokens", "once"){1};
%!   try
%!     out = evalc (block);
%!   catch err
%!     error ("example of %s fails: %s", names{k}, err.message);
%!   end_try_catch
%!   assert (! isempty (out), names{k});
%! endfor

%!test  # too few arguments and a wrong class are errors with the function's identifiers
%! calls = sample_calls ();
%! for k = 1:numel (names)
%!   fn = names{k};
%!   try
%!     feval (fn);
%!     error ("%s accepted no arguments", fn);
%!   catch err
%!     assert (err.identifier, [fn ":notEnoughInputs"]);
%!     check (strncmp (err.message, [fn ": "], numel (fn) + 2), true, err.message);
%!     check (isempty (strfind (err.message(numel (fn) + 3:end), [fn ":"])), true, err.message);
%!   end_try_catch
%!   args = num2cell (ones (1, numel (calls.(fn){1})));
%!   args{1} = "a";
%!   try
%!     feval (fn, args{:});
%!     error ("%s accepted a char argument", fn);
%!   catch err
%!     assert (err.identifier, [fn ":notDouble"]);
%!   end_try_catch
%! endfor
