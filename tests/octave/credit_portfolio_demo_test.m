%!test  # the demo, a function: prints its tables and the accuracy of its quadrature,
%!      # agrees with its Monte Carlo simulation, returns the tranche table and the
%!      # distribution, writes the PNG plot and leaves the caller's state as it was
%! folder = getenv ("CIRJUMP_FOLDER");
%! addpath (fullfile (folder, "examples"));
%! saved_path = path ();
%! states = {rand("state"), randn("state"), randg("state"), randp("state")};
%! quiet = warning ("query", "Octave:gnuplot-graphics");
%! figures = get (0, "children");
%! vars = who ();
%! out = evalc ("[tranches, P, result] = credit_portfolio_demo ();");
%! assert (sort (who ()), sort ([vars; {"out"; "P"; "result"; "tranches"; "vars"}]));
%! assert (path (), saved_path);
%! assert ({rand("state"), randn("state"), randg("state"), randp("state")}, states);
%! assert (warning ("query", "Octave:gnuplot-graphics"), quiet);
%! assert (get (0, "children"), figures);
%! for text = {"Default-count distribution over 5 years", "Expected tranche loss", ...
%!             "agree within the simulation error", ...
%!             "Accuracy of the quadrature, against a factor grid of half the step"}
%!   assert (! isempty (strfind (out, text{1})), text{1});
%! endfor
%! assert (isfile ("default_counts.png"));
%! info = imfinfo ("default_counts.png");
%! assert (info.Width > 100 && info.Height > 100);
%! % the distribution of 40 names, and the tranche table it implies: the tranches
%! % together lose E[min(L, 30%)] of the portfolio, and a more senior tranche loses less
%! assert (size (P), [1 41]);
%! assert (all (P >= 0) && abs (sum (P) - 1) < 1e-12);
%! assert (tranches.attach', [0 0.03 0.07 0.10 0.15]);
%! assert (tranches.detach', [0.03 0.07 0.10 0.15 0.30]);
%! L = (0:40) * 0.6 / 40;
%! width = tranches.detach - tranches.attach;
%! assert (sum (width .* tranches.quadrature), sum (P .* min (L, 0.3)), 1e-14);
%! assert (all (diff (tranches.quadrature) < 0) && tranches.quadrature(end) > 0);
%! % the simulation agrees and the finer grid moves little against its errors
%! assert (result.agree);
%! assert (size (result.finer_grid), [1 41]);
%! assert (max (abs (result.finer_grid - P)) < 0.01 * min (result.std_error(P > 1e-4)));
%! assert (all (tranches.grid_change < 0.01 * tranches.std_error));
