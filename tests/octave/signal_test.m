% A signal that is no interrupt (here SIGUSR1, which Octave notes and ignores) arriving
% during a long call: the call notices it between blocks, lets Octave act on it, and
% starts again, so the result is the complete one, the same bits as undisturbed.
%!test
%! n = 60000; a = 0.5 * ones (1, n); w = 0.5 * ones (1, n);
%! want = factor_default_pmf_c2 (a, w, 0.3);
%! system (sprintf ('sleep 0.2; kill -USR1 %d', getpid ()), false, 'async');
%! warning ('off', 'all', 'local');
%! got = factor_default_pmf_c2 (a, w, 0.3);
%! assert (isequal (typecast (got, 'uint64'), typecast (want, 'uint64')));
%!test
%! u = 1i * linspace (0.1, 300, 3e6)';
%! [want_re, want_im] = cirjump_cf_c (real (u), imag (u), 0.02, 0.5, 0.03, 0.12, 0.2, 0.015, 5);
%! system (sprintf ('sleep 0.2; kill -USR1 %d', getpid ()), false, 'async');
%! warning ('off', 'all', 'local');
%! [re, im] = cirjump_cf_c (real (u), imag (u), 0.02, 0.5, 0.03, 0.12, 0.2, 0.015, 5);
%! assert (isequal (typecast ([re; im], 'uint64'), typecast ([want_re; want_im], 'uint64')));
