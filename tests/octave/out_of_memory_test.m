## Results and scratch the process has no room for end with the documented identifiers,
## not with Octave's own allocation error (which has none). The calls run in a second
## octave-cli whose address space is capped at 8e6 KiB (ulimit -v), with the sizes chosen
## against that cap: Octave copies every result on return, so a 4 GiB result needs 8.

%!function lines = capped (calls)
%!  folder = getenv ("CIRJUMP_FOLDER");
%!  code = ["addpath ('" folder "');"];
%!  for k = 1:numel (calls)
%!    code = [code sprintf(["try, x = %s; printf ('ok %%s\\n', mat2str (size (x))); " ...
%!                          "catch e, printf ('%%s|%%s\\n', e.identifier, e.message); end;"], ...
%!                         calls{k})];
%!  endfor
%!  octave = fullfile (OCTAVE_HOME (), "bin", "octave-cli");
%!  [status, out] = system (sprintf (["ulimit -v 8000000 && '%s' --no-gui --norc --quiet " ...
%!                                    "--no-history --eval \"%s\" 2>/dev/null"], octave, code));
%!  assert (status, 0, out);
%!  lines = strsplit (strtrim (out), "\n");
%!  assert (numel (lines), numel (calls), out);
%!endfunction

%!test  # each result too large for the capped process, and one that fits
%! got = capped ({"grid_poly3_c2 (0.1, 2^31 - 1, [0 1], [1 2 3 4])", ...
%!                "grid_poly3_c2 (0.1, 2^29, [0 1], [1 2 3 4])", ...
%!                "grid_bin_index_c2 (0.1, 2^31 - 1, [0 1])", ...
%!                "gridded_cf_c (0.1, 2^30, [0 1], [0 0 0 0], [0 1], [0 0 0 0])", ...
%!                "grid_poly3_c2 (0.1, 2^24, [0 1], [1 2 3 4])"});
%! assert (got{1}, ["grid_poly3_c2:tooLarge|grid_poly3_c2: the result would be " ...
%!                  "1-by-2147483647 (17179869176 bytes), more than the host can give."]);
%! ## 4 GiB itself fits; Octave's copy of it does not.
%! assert (got{2}, ["grid_poly3_c2:tooLarge|grid_poly3_c2: the result would be " ...
%!                  "1-by-536870912 (4294967296 bytes), more than the host can give."]);
%! assert (got{3}, ["grid_bin_index_c2:tooLarge|grid_bin_index_c2: the result would be " ...
%!                  "2147483647-by-1 (8589934588 bytes), more than the host can give."]);
%! assert (got{4}, ["gridded_cf_c:tooLarge|gridded_cf_c: the result would be " ...
%!                  "1-by-1073741824 (17179869184 bytes), more than the host can give."]);
%! assert (got{5}, "ok [1 16777216]");

%!test  # scratch: gridded_cf_c's result and its copy fit, its scratch on top does not
%! got = capped ({"gridded_cf_c (0.1, 220e6, [0 1], [0 0 0 0], [0 1], [0 0 0 0])"});
%! assert (got{1}, ["gridded_cf_c:outOfMemory|gridded_cf_c: out of memory for " ...
%!                  "1760000000 bytes of scratch."]);
