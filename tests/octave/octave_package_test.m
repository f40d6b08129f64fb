%!test  # pkg install of the package archive into a temporary prefix; every function it
%!      # builds loads, shows its help and gives bit for bit the results of the CMake build
%! archive = getenv ("CIRJUMP_PACKAGE");
%! folder = getenv ("CIRJUMP_FOLDER");
%! check (exist (archive, "file"), 2, archive);
%! tmp = tempname (); mkdir (tmp);
%! unwind_protect
%!   pkg ("prefix", fullfile (tmp, "share"), fullfile (tmp, "arch"));
%!   pkg ("local_list", fullfile (tmp, "octave_packages"));
%!   setenv ("MAKEFLAGS", sprintf ("-j%d", nproc ()));
%!   pkg ("install", archive);
%!   rmpath (folder);
%!   pkg ("load", "cirjump");
%!   calls = sample_calls ();
%!   names = fieldnames (calls);
%!   built = names(cellfun (@(n) isfile (fullfile (folder, [n ".mex"])), names));
%!   assert (numel (built) > 0);
%!   from_pkg = struct ();
%!   for k = 1:numel (built)
%!     fn = built{k};
%!     check (exist (fn), 3, fn);
%!     assert (! isempty (strfind (which (fn), tmp)), which (fn));
%!     assert (! isempty (get_help_text (fn)), fn);
%!     [args, nout] = deal (calls.(fn){:});
%!     out = cell (1, nout);
%!     [out{:}] = feval (fn, args{:});
%!     from_pkg.(fn) = out;
%!   endfor
%!   pkg ("unload", "cirjump");
%!   addpath (folder);
%!   for k = 1:numel (built)
%!     fn = built{k};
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
%!   confirm_recursive_rmdir (false, "local");
%!   rmdir (tmp, "s");
%! end_unwind_protect
