%!test  # the demo runs from the installed folder, prints its tables, agrees with its
%!      # Monte Carlo simulation and writes the PNG plot
%! folder = getenv ("CIRJUMP_FOLDER");
%! addpath (fullfile (folder, "examples"));
%! out = evalc ("credit_portfolio_demo");
%! assert (! isempty (strfind (out, "Default-count distribution over 5 years")));
%! assert (! isempty (strfind (out, "Expected tranche loss")));
%! assert (! isempty (strfind (out, "agree within the simulation error")));
%! assert (isfile ("default_counts.png"));
%! info = imfinfo ("default_counts.png");
%! assert (info.Width > 100 && info.Height > 100);

