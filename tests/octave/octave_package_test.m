%!function bytes = file_bytes (name)
%!  % the bytes of a file, or false where there is none
%!  bytes = false;
%!  fid = fopen (name, "r");
%!  if (fid >= 0)
%!    bytes = fread (fid, Inf, "uint8=>uint8")';
%!    fclose (fid);
%!  endif
%!endfunction

%!test  # pkg install of the package archive into a temporary folder; pkg describe, the
%!      # function overview and the demo after pkg load; every function it builds loads,
%!      # shows its help and gives bit for bit the results of the CMake build; the
%!      # user's package lists are left as they were
%! archive = getenv ("CIRJUMP_PACKAGE");
%! folder = getenv ("CIRJUMP_FOLDER");
%! check (exist (archive, "file"), 2, archive);
%! lists = {pkg("local_list"), pkg("global_list")};
%! before = cellfun (@file_bytes, lists, "UniformOutput", false);
%! env = {"MAKEFLAGS", "TMPDIR"};
%! saved_env = cellfun (@getenv, env, "UniformOutput", false);
%! saved_path = path ();
%! tmp = tempname (); mkdir (tmp);
%! unwind_protect
%!   % As root pkg installs globally and writes the global list: both lists, the install
%!   % prefixes and pkg's own scratch folders all go into tmp.
%!   pkg ("prefix", fullfile (tmp, "share"), fullfile (tmp, "arch"));
%!   pkg ("local_list", fullfile (tmp, "local_packages"));
%!   pkg ("global_list", fullfile (tmp, "global_packages"));
%!   mkdir (fullfile (tmp, "scratch"));
%!   setenv ("TMPDIR", fullfile (tmp, "scratch"));
%!   setenv ("MAKEFLAGS", sprintf ("-j%d", nproc ()));
%!   pkg ("install", archive);
%!   rmpath (folder);
%!   pkg ("load", "cirjump");
%!   % what a user looks at first
%!   installed = pkg ("list");
%!   assert (numel (installed), 1);
%!   assert (installed{1}.name, "cirjump");
%!   assert (installed{1}.license, "MIT");
%!   assert (! isempty (strfind (installed{1}.dir, tmp)), installed{1}.dir);
%!   described = evalc ("pkg describe -verbose cirjump");
%!   for text = {"Package name:", "cirjump", "Depends on:", "octave >= 7.3.0", ...
%!               "Status:", "Loaded", "mixed_default_pmf3", "credit_portfolio_demo"}
%!     assert (! isempty (strfind (described, text{1})), text{1});
%!   endfor
%!   overview = evalc ("help cirjump_mex");
%!   check (exist ("credit_portfolio_demo"), 2, "credit_portfolio_demo");
%!   assert (! isempty (strfind (which ("credit_portfolio_demo"), tmp)));
%!   assert (! isempty (get_help_text ("credit_portfolio_demo")));
%!   calls = sample_calls ();
%!   names = function_names ();
%!   from_pkg = struct ();
%!   for k = 1:numel (names)
%!     fn = names{k};
%!     check (exist (fn), 3, fn);
%!     assert (! isempty (strfind (which (fn), tmp)), which (fn));
%!     assert (! isempty (get_help_text (fn)), fn);
%!     assert (! isempty (regexp (overview, ['\<' fn '\>'], "once")), fn);
%!     [args, nout] = deal (calls.(fn){:});
%!     out = cell (1, nout);
%!     [out{:}] = feval (fn, args{:});
%!     from_pkg.(fn) = out;
%!   endfor
%!   pkg ("unload", "cirjump");
%!   addpath (folder);
%!   for k = 1:numel (names)
%!     fn = names{k};
%!     assert (isempty (strfind (which (fn), tmp)), which (fn));
%!     [args, nout] = deal (calls.(fn){:});
%!     out = cell (1, nout);
%!     [out{:}] = feval (fn, args{:});
%!     for j = 1:nout
%!       check (class (out{j}), class (from_pkg.(fn){j}), fn);
%!       check (size (out{j}), size (from_pkg.(fn){j}), fn);
%!       check (isequaln (out{j}, from_pkg.(fn){j}), true, fn);
%!     endfor
%!   endfor
%! unwind_protect_cleanup
%!   path (saved_path);
%!   for k = 1:numel (env)
%!     if (isempty (saved_env{k}))
%!       unsetenv (env{k});
%!     else
%!       setenv (env{k}, saved_env{k});
%!     endif
%!   endfor
%!   % pkg keeps its prefixes and lists in locked persistent variables, and setting a
%!   % list back would create its file: clearing pkg gives back its defaults instead
%!   munlock ("pkg");
%!   clear ("pkg");
%!   confirm_recursive_rmdir (false, "local");
%!   rmdir (tmp, "s");
%! end_unwind_protect
%! assert ({pkg("local_list"), pkg("global_list")}, lists);
%! for k = 1:numel (lists)
%!   assert (isequal (file_bytes (lists{k}), before{k}), lists{k});
%! endfor
%! assert (! exist (tmp, "dir"));
