function [tranches, P, check] = credit_portfolio_demo (png)
% CREDIT_PORTFOLIO_DEMO  Default-count distribution and tranche losses of a portfolio.
%
%   [TRANCHES, P, CHECK] = credit_portfolio_demo ()
%   [TRANCHES, P, CHECK] = credit_portfolio_demo (PNG)
%
%   A portfolio of 40 names over 5 years. Name i has its own jump-CIR intensity
%   lambda_i and a loading a_i on a common jump-CIR factor lambda_c, so its total
%   default intensity is lambda_i + a_i*lambda_c. Given the common factor's
%   integrated intensity X = integral_0^T lambda_c dt, names default independently,
%   name i with probability 1 - w_i*exp(-a_i*X), where w_i = E[exp(-integral lambda_i)].
%
%   1. w_i from the per-name survival curves of CIRJUMP_QUARTERLY_C (u = -1).
%   2. The density of X by Fourier inversion of its characteristic function
%      (CIRJUMP_CF_C at u = i*s), cleaned with DENSITY_TIDY_C; the same values
%      rebuilt from a coarse grid with CIRJUMP_LOGCF_C, SPLINE and GRIDDED_CF_C.
%   3. The default-count distribution by quadrature over X: MIXED_DEFAULT_PMF3, and
%      again on a factor grid twice as fine, which shows the accuracy the quadrature
%      reaches.
%   4. Expected tranche losses, 40% recovery.
%   5. A Monte Carlo simulation of the same model (every intensity path simulated)
%      as a cross-check, within its standard errors.
%
%   It prints its tables and draws the distribution, with its tail on a log scale
%   (where the senior tranches are), into PNG (default: default_counts.png in the
%   current folder; "" for no plot). The outputs:
%     TRANCHES  one row per tranche: fields attach, detach (fractions of the portfolio
%               notional), quadrature, monte_carlo, std_error (expected loss, fraction
%               of the tranche notional, and the simulation's standard error) and
%               grid_change (how far the quadrature moves on the finer grid).
%     P         the 1-by-41 default-count distribution, P(k + 1) = P(N = k).
%     CHECK     the Monte Carlo frequencies (monte_carlo), their standard errors
%               under the model (std_error), the distribution on the finer grid
%               (finer_grid) and whether quadrature and simulation agree (agree).
%
%   The caller's variables, the random generators' states, the path, the warning
%   states and the open figures are as they were when it returns. Runs in GNU Octave
%   with the folder of the extensions on the path (or from the install folder's
%   examples/ folder).

  if (nargin < 1)
    png = fullfile (pwd (), "default_counts.png");
  end
  % What the demo changes outside its own variables is put back on the way out, also
  % when it fails (setting a generator's state also hands it back from its seeded form).
  generators = {@rand, @randn, @randg, @randp};
  states = cellfun (@(g) g ("state"), generators, "UniformOutput", false);
  saved_path = path ();
  unwind_protect
    [tranches, P, check] = run_demo (png);
  unwind_protect_cleanup
    for k = 1:numel (generators)
      generators{k} ("state", states{k});
    end
    path (saved_path);
  end_unwind_protect
  if (nargout == 0)
    clear tranches P check;                  % nothing echoed after the printed tables
  end
end

function [tranches, P, check] = run_demo (png)
  started = tic;
  if (exist ("cirjump_cf_c") != 3)
    % run from the install folder's examples/: the extensions are one folder up
    addpath (fileparts (fileparts (mfilename ("fullpath"))));
  end
  % reproducible portfolio and simulation: every generator the simulation draws from,
  % seeded (the older generators draw the Poisson and gamma variables far faster)
  rand ("seed", 2024); randn ("seed", 2024); randg ("seed", 2024); randp ("seed", 2024);

  %% The portfolio
  n = 40; T = 5; recovery = 0.4;
  k = (0:n-1)' / (n - 1);                    % spreads the names' parameters
  x0    = 0.002 + 0.013 * k;                 % idiosyncratic intensities
  kappa = 0.3 + 0.7 * flipud (k);
  theta = 0.005 + 0.015 * k;
  sigma = 0.05 + 0.1 * rand (n, 1);
  l     = 0.2 * rand (n, 1);                 % jump rates
  mu    = 0.01 + 0.04 * rand (n, 1);         % mean jump sizes
  a     = 0.1 + 0.4 * rand (n, 1);           % loadings on the common factor
  % the common factor
  c = struct ("x0", 0.04, "kappa", 0.6, "theta", 0.05, "sigma", 0.15, "l", 0.3, "mu", 0.05);

  %% 1. Idiosyncratic survival curves on quarterly grids to the maturity
  V = cirjump_quarterly_c (x0, kappa, theta, sigma, l, mu, T * ones (n, 1), -ones (n, 1));
  w = V(:, end)';                            % 5 years is the last grid point (20 quarters)
  printf ("Idiosyncratic survival E[exp(-int lambda_i)] (first names of %d):\n", n);
  printf ("  name    1y        2y        3y        4y        5y\n");
  for i = 1:5
    printf ("  %3d  %s\n", i, sprintf ("%9.6f ", V(i, 4:4:20)));
  end

  %% 2. Law of the common factor's integrated intensity X by Fourier inversion
  ds = 0.5;                                  % period 2*pi/ds = 12.6, far beyond X's range
  smax = 8;
  while (true)                               % go out until |phi| is negligible
    [re1, im1] = cirjump_cf_c (0, smax, c.x0, c.kappa, c.theta, c.sigma, c.l, c.mu, T);
    if (abs (complex (re1, im1)) < 1e-12 || smax >= 2^20) break; end
    smax *= 2;
  end
  s = (0:ds:smax)';
  [phr, phi_im] = cirjump_cf_c (zeros (size (s)), s, c.x0, c.kappa, c.theta, c.sigma, ...
                                c.l, c.mu, T);
  wt = ds * ones (size (s)); wt([1 end]) = ds / 2;
  dx = 0.0025; x = (0:dx:2.5)';
  f = invert_cf (x, s, wt, phr, phi_im);
  ripple = min (f);
  density = density_tidy_c (f, dx);          % clip the ripples, one peak, unit mass
  meanX = sum (x .* density) * dx;
  % closed-form check of the mean: d/du Phi at 0 from the Riccati solution
  du = 1e-5;
  [pp, ~] = cirjump_cf_c ([du; -du], [0; 0], c.x0, c.kappa, c.theta, c.sigma, c.l, c.mu, T);
  printf (["\nCommon factor: integral of lambda_c over %g years, density from %d values " ...
           "of its\n"], T, numel (s));
  printf (["characteristic function (|phi| < 1e-12 beyond s = %g): mean %.6f " ...
           "(closed form %.6f),\n"], smax, meanX, (pp(1) - pp(2)) / (2 * du));
  printf ("smallest raw value %.2e before density_tidy_c.\n", ripple);
  % the same characteristic function from 401 exponent values and two splines
  sc = linspace (0, 400, 401)';
  [lr, li] = cirjump_logcf_c (zeros (size (sc)), sc, c.x0, c.kappa, c.theta, c.sigma, ...
                              c.l, c.mu, T);
  ppr = spline (sc, lr'); ppi = spline (sc, li');
  nfine = floor (400 / ds);
  z = gridded_cf_c (ds, nfine, ppr.breaks, ppr.coefs, ppi.breaks, ppi.coefs);
  err = max (abs (z(:) - complex (phr(1:nfine), phi_im(1:nfine))));
  printf ("exp of the splined exponent (gridded_cf_c) matches it to %.1e on [0, 400).\n", err);

  %% 3. Default-count distribution: Gauss-Legendre quadrature over X, one interval per
  % density cell; then the same on a grid of half the step, from the same inversion
  P = count_distribution (x, density, a, w);
  xf = (0:dx/2:2.5)';
  densityFine = density_tidy_c (invert_cf (xf, s, wt, phr, phi_im), dx / 2);
  Pfine = count_distribution (xf, densityFine, a, w);
  gridChange = abs (P - Pfine);

  %% 4. Expected tranche losses
  lossPerDefault = (1 - recovery) / n;
  attach = [0 0.03 0.07 0.10 0.15 0.30];
  L = (0:n) * lossPerDefault;
  width = diff (attach);
  trancheLoss = @(PL) arrayfun (@(j) sum (PL .* min (max (L - attach(j), 0), width(j))) ...
                                     / width(j), 1:numel (width));
  ETL = trancheLoss (P);
  ETLfine = trancheLoss (Pfine);

  %% 5. Monte Carlo of the same model: every intensity simulated
  % Exact square-root-diffusion transitions (Poisson mixture of gamma variables) over
  % steps of dt; jumps at uniform times inside a step; integrals by the trapezoidal
  % rule, each jump adding its own share of the step.
  paths = 20000; steps = 25; dt = T / steps;
  lam = repmat (x0', paths, 1); lc = c.x0 * ones (paths, 1);
  Ii = zeros (paths, n); Ic = zeros (paths, 1);
  for step = 1:steps
    [nl, Ji, Ai] = add_jumps (cir_step (lam, kappa', theta', sigma', dt), kappa', l', mu', dt);
    Ii += (lam + nl - Ji) * dt / 2 + Ai; lam = nl;
    [nc, Jc, Ac] = add_jumps (cir_step (lc, c.kappa, c.theta, c.sigma, dt), c.kappa, c.l, ...
                              c.mu, dt);
    Ic += (lc + nc - Jc) * dt / 2 + Ac; lc = nc;
  end
  % name i defaults by T when a unit exponential clock runs out
  defaults = sum (-log (rand (paths, n)) < Ii + Ic * a', 2);
  Pmc = accumarray (defaults + 1, 1, [n + 1, 1])' / paths;
  % binomial error of each frequency under the model, so a rare count seen less often
  % than expected is not judged by its own (too small) frequency
  se = sqrt (P .* (1 - P) / paths);
  ETLmc = trancheLoss (Pmc);
  trancheOf = @(j) min (max (defaults * lossPerDefault - attach(j), 0), width(j)) / width(j);
  seETL = arrayfun (@(j) std (trancheOf (j)) / sqrt (paths), 1:numel (width));

  %% Results
  printf (["\nDefault-count distribution over %g years (%d names; Monte Carlo: %d paths, " ...
           "%d steps;\ngrid change: how far P moves when the factor grid step is " ...
           "halved)\n"], ...
          T, n, paths, steps);
  printf ("  defaults   P(N = k)    Monte Carlo   std. error   (P - MC)/se   grid change\n");
  show = find (P > 1e-4);
  zscore = (P - Pmc) ./ max (se, 1 / paths);
  for j = show
    printf ("  %8d   %9.6f   %11.6f   %10.6f   %+8.2f      %8.1e\n", j - 1, P(j), Pmc(j), ...
            se(j), zscore(j), gridChange(j));
  end
  printf ("  expected defaults: %.4f (Monte Carlo %.4f +- %.4f)\n", (0:n) * P', ...
          mean (defaults), std (defaults) / sqrt (paths));
  printf ("  mean integrated common intensity: %.5f (Monte Carlo %.5f +- %.5f)\n", meanX, ...
          mean (Ic), std (Ic) / sqrt (paths));
  printf ("\nExpected tranche loss, %% of tranche notional (recovery %g%%)\n", 100 * recovery);
  printf (["  tranche        quadrature   Monte Carlo   std. error   (Q - MC)/se   " ...
           "grid change\n"]);
  for j = 1:numel (ETL)
    printf ("  %4.1f%% - %4.1f%%   %9.4f%%   %10.4f%%   %9.4f%%   %+8.2f      %8.1e%%\n", ...
            100 * attach(j), 100 * attach(j+1), 100 * ETL(j), 100 * ETLmc(j), ...
            100 * seETL(j), (ETL(j) - ETLmc(j)) / max (seETL(j), eps), ...
            100 * abs (ETL(j) - ETLfine(j)));
  end
  worst = max (abs (zscore(show)));
  worstT = max (abs ((ETL - ETLmc) ./ max (seETL, eps)));
  agree = worst < 4.5 && worstT < 4.5;
  printf (["\nLargest deviation from the simulation: %.2f standard errors (counts with " ...
           "P > 1e-4),\n%.2f (tranches).\n"], worst, worstT);
  if (agree)
    printf (["Quadrature and Monte Carlo agree within the simulation error (4.5 standard " ...
             "errors,\ntime steps of the %d-step paths included).\n"], steps);
  else
    printf ("WARNING: quadrature and Monte Carlo differ by more than 4.5 standard errors.\n");
  end
  printf (["Accuracy of the quadrature, against a factor grid of half the step: %.1e per " ...
           "count at most,\n%.1e in total variation, %.1e of a tranche's notional at most " ...
           "(simulation standard\nerrors: %.0e and more).\n"], max (gridChange), ...
          sum (gridChange) / 2, max (abs (ETL - ETLfine)), min (se(show)));

  if (! isempty (png))
    plot_distribution (png, P, Pmc, se, show, attach, lossPerDefault, n, T, paths);
  end
  printf ("Done in %.1f s.\n", toc (started));

  tranches = struct ("attach", attach(1:end-1)', "detach", attach(2:end)', ...
                     "quadrature", ETL', "monte_carlo", ETLmc', "std_error", seETL', ...
                     "grid_change", abs (ETL - ETLfine)');
  check = struct ("monte_carlo", Pmc, "std_error", se, "finer_grid", Pfine, "agree", agree);
  if (! agree)
    error ("credit_portfolio_demo: quadrature and Monte Carlo disagree");
  end
end

function f = invert_cf (x, s, wt, phr, phi_im)
  % f(x) = (1/pi) * integral_0^inf Re(exp(-i s x) phi(s)) ds, trapezoidal rule in s,
  % in blocks of x to bound the memory
  f = zeros (size (x));
  for j0 = 1:200:numel (x)
    jj = j0:min (j0 + 199, numel (x));
    arg = x(jj) * s';
    f(jj) = (cos (arg) * (wt .* phr) + sin (arg) * (wt .* phi_im)) / pi;
  end
end

function P = count_distribution (x, density, a, w)
  % five-point Gauss-Legendre rule on every cell of x, the density linear in between
  z5 = [-sqrt(245 + 14*sqrt(70)), -sqrt(245 - 14*sqrt(70)), 0, ...
         sqrt(245 - 14*sqrt(70)),  sqrt(245 + 14*sqrt(70))]' / 21;
  breaks = x';
  nodes = breaks(1:end-1) + (z5 + 1) / 2 .* diff (breaks);
  dens = interp1 (x, density, nodes, "linear");
  P = mixed_default_pmf3 (a', w, breaks, dens);
end

function next = cir_step (lam, kappa, theta, sigma, dt)
  % lambda(t + dt) given lambda(t) for d lambda = kappa (theta - lambda) dt +
  % sigma sqrt(lambda) dW, drawn exactly: c times a noncentral chi-square with d degrees
  % of freedom and non-centrality nu, as a Poisson mixture of gamma variables.
  e = exp (-kappa * dt);
  c = sigma .^ 2 .* (1 - e) ./ (4 * kappa);
  d = 4 * kappa .* theta ./ sigma .^ 2;
  nu = lam .* e ./ c;
  next = c .* 2 .* randg (d / 2 + randp (nu / 2));
end

function [lam, added, area] = add_jumps (lam, kappa, l, mu, dt)
  % Compound Poisson jumps of exponential size (mean mu, rate l) at uniform times inside
  % one step of length dt. A jump of size J with time r left in the step has decayed to
  % J*exp(-kappa*r) at the step's end and has added J*(1 - exp(-kappa*r))/kappa to the
  % integral of lambda. Returns the new lambda, the total added and that area.
  k = randp (l * dt .* ones (size (lam)));
  added = zeros (size (lam)); area = added;
  for j = 1:max (k(:))
    jump = (k >= j) .* (-mu .* log (rand (size (lam))));
    r = rand (size (lam)) * dt;
    decay = exp (-kappa .* r);
    added += jump .* decay;
    area += jump .* (1 - decay) ./ kappa;
  end
  lam += added;
end

function plot_distribution (png, P, Pmc, se, show, attach, lossPerDefault, n, T, paths)
  toolkits = available_graphics_toolkits ();
  if (isempty (toolkits))
    printf ("\nNo graphics toolkit available: no plot written.\n");
    return;
  end
  quiet = {"Octave:gnuplot-graphics", "print:nogs"};
  warnings = cellfun (@(id) warning ("query", id), quiet);
  props = {"visible", "off"};
  if (any (strcmp (toolkits, "gnuplot")) && isempty (getenv ("DISPLAY")))
    props(end+1:end+2) = {"__graphics_toolkit__", "gnuplot"};   % draws without a display
  end
  unwind_protect
    for id = quiet
      warning ("off", id{1});
    end
    fig = figure (props{:});
    unwind_protect
      model = "jump-CIR factor model";
      mc = "Monte Carlo, 2 std. errors";
      % the body of the distribution, on a linear scale fitted to the data
      subplot (2, 1, 1);
      kk = 0:min (n, max (show));
      bar (kk, P(kk + 1), 0.8, "facecolor", [0.55 0.7 0.9]);
      hold on;
      errorbar (kk, Pmc(kk + 1), 2 * se(kk + 1), "k.");
      hold off;
      top = max ([P(kk + 1), Pmc(kk + 1) + 2 * se(kk + 1)]);
      axis ([-0.5, kk(end) + 0.5, 0, 1.05 * top]);
      xlabel (sprintf ("number of defaults in %g years", T)); ylabel ("probability");
      title (sprintf ("Defaults among %d names over %g years (Monte Carlo: %d paths)", ...
                      n, T, paths));
      legend ({model, mc}, "location", "northeast");
      % every count on a log scale: the tail, where the senior tranches attach
      subplot (2, 1, 2);
      kt = 0:n;
      lowest = -16;                              % decades shown
      semilogy (kt, P, "-o", "color", [0.2 0.4 0.75], "markersize", 3, ...
                "markerfacecolor", [0.2 0.4 0.75]);
      hold on;
      seen = Pmc > 0;
      semilogy (kt(seen), Pmc(seen), "kx", "markersize", 6);
      for j = 2:numel (attach)
        kd = attach(j) / lossPerDefault;
        semilogy ([kd kd], [10^lowest 1], "--", "color", [0.6 0.6 0.6]);
        text (kd + 0.3, 1e-8, sprintf ("%g%%", 100 * attach(j)), "color", [0.35 0.35 0.35]);
      end
      hold off;
      axis ([-0.5, n + 0.5, 10^lowest, 1]);
      decades = lowest:2:0;
      labels = arrayfun (@(e) sprintf ("1e%d", e), decades, "UniformOutput", false);
      labels{end} = "1";
      set (gca (), "ytick", 10 .^ decades, "yticklabel", labels);
      xlabel (["number of defaults (dashed: tranche attachment points, % of the " ...
              "notional lost)"]);
      ylabel ("probability, log scale");
      legend ({model, "Monte Carlo frequency"}, "location", "southwest");
      set (findall (fig, "-property", "fontsize"), "fontsize", 6);
      if (strcmp (get (fig, "__graphics_toolkit__"), "gnuplot"))
        print (fig, "-dpngcairo", "-S900,760", png);
      else
        print (fig, "-dpng", "-S900,760", png);
      end
    unwind_protect_cleanup
      close (fig);
    end_unwind_protect
  unwind_protect_cleanup
    warning (warnings);
  end_unwind_protect
  printf ("\nPlot of the default-count distribution: %s\n", png);
end
