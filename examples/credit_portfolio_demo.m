% CREDIT_PORTFOLIO_DEMO  Default-count distribution and tranche losses of a portfolio.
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
%   3. The default-count distribution by quadrature over X: MIXED_DEFAULT_PMF3.
%   4. Expected tranche losses, 40% recovery.
%   5. A Monte Carlo simulation of the same model (every intensity path simulated)
%      as a cross-check, within its standard errors.
%
%   Run from Octave or MATLAB with the folder of the extensions on the path:
%     credit_portfolio_demo
%   It writes default_counts.png into the current folder.

here = fileparts (mfilename ("fullpath"));
addpath (here);                              % demo_cir_step, demo_jumps
if (exist ("cirjump_cf_c") != 3)
  addpath (fileparts (here));                % the installed folder holds the extensions
end
started = tic;
% reproducible portfolio and simulation: every generator the simulation draws from
rand ("seed", 2024); randn ("seed", 2024); randg ("seed", 2024); randp ("seed", 2024);

%% The portfolio
n = 40; T = 5; recovery = 0.4;
k = (0:n-1)' / (n - 1);                      % spreads the names' parameters
x0    = 0.002 + 0.013 * k;                   % idiosyncratic intensities
kappa = 0.3 + 0.7 * flipud (k);
theta = 0.005 + 0.015 * k;
sigma = 0.05 + 0.1 * rand (n, 1);
l     = 0.2 * rand (n, 1);                   % jump rates
mu    = 0.01 + 0.04 * rand (n, 1);           % mean jump sizes
a     = 0.1 + 0.4 * rand (n, 1);             % loadings on the common factor
% the common factor
c = struct ("x0", 0.04, "kappa", 0.6, "theta", 0.05, "sigma", 0.15, "l", 0.3, "mu", 0.05);

%% 1. Idiosyncratic survival curves on quarterly grids to the maturity
V = cirjump_quarterly_c (x0, kappa, theta, sigma, l, mu, T * ones (n, 1), -ones (n, 1));
w = V(:, end)';                              % 5 years is the last grid point (20 quarters)
printf ("Idiosyncratic survival E[exp(-int lambda_i)] (first names of %d):\n", n);
printf ("  name    1y        2y        3y        4y        5y\n");
for i = 1:5
  printf ("  %3d  %s\n", i, sprintf ("%9.6f ", V(i, 4:4:20)));
end

%% 2. Law of the common factor's integrated intensity X by Fourier inversion
ds = 0.5;                                    % period 2*pi/ds = 12.6, far beyond X's range
smax = 8;
while (true)                                 % go out until |phi| is negligible
  [re1, im1] = cirjump_cf_c (0, smax, c.x0, c.kappa, c.theta, c.sigma, c.l, c.mu, T);
  if (abs (complex (re1, im1)) < 1e-12 || smax >= 2^20) break; end
  smax *= 2;
end
s = (0:ds:smax)';
[phr, phi_im] = cirjump_cf_c (zeros (size (s)), s, c.x0, c.kappa, c.theta, c.sigma, c.l, c.mu, T);
% f(x) = (1/pi) * integral_0^inf Re(exp(-i s x) phi(s)) ds, trapezoidal rule in s
wt = ds * ones (size (s)); wt([1 end]) = ds / 2;
dx = 0.0025; x = (0:dx:2.5)';
f = zeros (size (x));
for j0 = 1:200:numel (x)                     % in blocks to bound the memory
  jj = j0:min (j0 + 199, numel (x));
  arg = x(jj) * s';
  f(jj) = (cos (arg) * (wt .* phr) + sin (arg) * (wt .* phi_im)) / pi;
end
ripple = min (f);
density = density_tidy_c (f, dx);            % clip the ripples, one peak, unit mass
meanX = sum (x .* density) * dx;
% closed-form check of the mean: d/du Phi at 0 from the Riccati solution
du = 1e-5;
[pp, ~] = cirjump_cf_c ([du; -du], [0; 0], c.x0, c.kappa, c.theta, c.sigma, c.l, c.mu, T);
printf ("\nCommon factor: integral of lambda_c over %g years, density from %d values of its\n", ...
    T, numel (s));
printf (["characteristic function (|phi| < 1e-12 beyond s = %g): mean %.6f " ...
         "(closed form %.6f),\n"], ...
        smax, meanX, (pp(1) - pp(2)) / (2 * du));
printf ("smallest raw value %.2e before density_tidy_c.\n", ripple);
% the same characteristic function from 401 exponent values and two splines
sc = linspace (0, 400, 401)';
[lr, li] = cirjump_logcf_c (zeros (size (sc)), sc, c.x0, c.kappa, c.theta, c.sigma, c.l, c.mu, T);
ppr = spline (sc, lr'); ppi = spline (sc, li');
nfine = floor (400 / ds);
z = gridded_cf_c (ds, nfine, ppr.breaks, ppr.coefs, ppi.breaks, ppi.coefs);
err = max (abs (z(:) - complex (phr(1:nfine), phi_im(1:nfine))));
printf ("exp of the splined exponent (gridded_cf_c) matches it to %.1e on [0, 400).\n", err);

%% 3. Default-count distribution: Gauss-Legendre quadrature over X
z5 = [-sqrt(245 + 14*sqrt(70)), -sqrt(245 - 14*sqrt(70)), 0, ...
       sqrt(245 - 14*sqrt(70)),  sqrt(245 + 14*sqrt(70))]' / 21;
breaks = x';                                 % one interval per density cell
nodes = breaks(1:end-1) + (z5 + 1) / 2 .* diff (breaks);
dens = interp1 (x, density, nodes, "linear");
P = mixed_default_pmf3 (a', w, breaks, dens);

%% 4. Expected tranche losses
lossPerDefault = (1 - recovery) / n;
attach = [0 0.03 0.07 0.10 0.15 0.30];
L = (0:n) * lossPerDefault;
trancheLoss = @(PL) arrayfun (@(j) sum (PL .* min (max (L - attach(j), 0), ...
    attach(j+1) - attach(j))) ...
                                   / (attach(j+1) - attach(j)), 1:numel (attach) - 1);
ETL = trancheLoss (P);

%% 5. Monte Carlo of the same model: every intensity simulated
% Exact square-root-diffusion transitions (Poisson mixture of gamma variables) over
% steps of dt; jumps at uniform times inside a step; integrals by the trapezoidal rule,
% each jump adding its own share of the step.
paths = 20000; steps = 25; dt = T / steps;
lam = repmat (x0', paths, 1); lc = c.x0 * ones (paths, 1);
Ii = zeros (paths, n); Ic = zeros (paths, 1);
for step = 1:steps
  [nl, Ji, Ai] = demo_jumps (demo_cir_step (lam, kappa', theta', sigma', dt), kappa', l', mu', dt);
  Ii += (lam + nl - Ji) * dt / 2 + Ai; lam = nl;
  [nc, Jc, Ac] = demo_jumps (demo_cir_step (lc, c.kappa, c.theta, c.sigma, dt), c.kappa, c.l, ...
      c.mu, dt);
  Ic += (lc + nc - Jc) * dt / 2 + Ac; lc = nc;
end
% name i defaults by T when a unit exponential clock runs out
defaults = sum (-log (rand (paths, n)) < Ii + Ic * a', 2);
Pmc = accumarray (defaults + 1, 1, [n + 1, 1])' / paths;
% binomial error of each frequency under the model, so a rare count seen less often than
% expected is not judged by its own (too small) frequency
se = sqrt (P .* (1 - P) / paths);
ETLmc = trancheLoss (Pmc);
seETL = arrayfun (@(j) std (min (max (defaults * lossPerDefault - attach(j), 0), ...
                                   attach(j+1) - attach(j)) / (attach(j+1) - attach(j))) ...
                       / sqrt (paths), 1:numel (attach) - 1);

%% Results
printf (["\nDefault-count distribution over %g years (%d names; Monte Carlo: %d paths, " ...
         "%d steps)\n"], ...
        T, n, paths, steps);
printf ("  defaults   P(N = k)    Monte Carlo   std. error   (P - MC)/se\n");
show = find (P > 1e-4);
zscore = (P - Pmc) ./ max (se, 1 / paths);
for j = show
  printf ("  %8d   %9.6f   %11.6f   %10.6f   %+8.2f\n", j - 1, P(j), Pmc(j), se(j), zscore(j));
end
printf ("  expected defaults: %.4f (Monte Carlo %.4f +- %.4f)\n", (0:n) * P', mean (defaults), ...
        std (defaults) / sqrt (paths));
printf ("  mean integrated common intensity: %.5f (Monte Carlo %.5f +- %.5f)\n", meanX, ...
        mean (Ic), std (Ic) / sqrt (paths));
printf ("\nExpected tranche loss, %% of tranche notional (recovery %g%%)\n", 100 * recovery);
printf ("  tranche        quadrature   Monte Carlo   std. error   (Q - MC)/se\n");
for j = 1:numel (ETL)
  printf ("  %4.1f%% - %4.1f%%   %9.4f%%   %10.4f%%   %9.4f%%   %+8.2f\n", 100 * attach(j), ...
          100 * attach(j+1), 100 * ETL(j), 100 * ETLmc(j), 100 * seETL(j), ...
          (ETL(j) - ETLmc(j)) / max (seETL(j), eps));
end
worst = max (abs (zscore(show)));
worstT = max (abs ((ETL - ETLmc) ./ max (seETL, eps)));
agree = worst < 4.5 && worstT < 4.5;
printf ("\nLargest deviation: %.2f standard errors (counts with P > 1e-4), %.2f (tranches).\n", ...
        worst, worstT);
if (agree)
  printf ("Quadrature and Monte Carlo agree within the simulation error (4.5 standard errors,\n");
  printf ("time steps of the %d-step paths included).\n", steps);
else
  printf ("WARNING: quadrature and Monte Carlo differ by more than 4.5 standard errors.\n");
end

%% Plot
png = fullfile (pwd (), "default_counts.png");
toolkits = available_graphics_toolkits ();
if (isempty (toolkits))
  printf ("\nNo graphics toolkit available: no plot written.\n");
else
  warning ("off", "Octave:gnuplot-graphics"); warning ("off", "print:nogs");
  if (any (strcmp (toolkits, "gnuplot")) && isempty (getenv ("DISPLAY")))
    graphics_toolkit ("gnuplot");               % draws without a display
  end
  fig = figure ("visible", "off");
  kk = 0:min (n, max (show));
  bar (kk, P(kk + 1), 0.8, "facecolor", [0.55 0.7 0.9]);
  hold on;
  errorbar (kk, Pmc(kk + 1), 2 * se(kk + 1), "k.");
  hold off;
  axis ([-0.5, kk(end) + 0.5, 0, 2.0 * max(P)]);
  xlabel (sprintf ("number of defaults in %g years", T)); ylabel ("probability");
  title (sprintf ("%d names, jump-CIR intensities, common factor", n));
  legend ({"quadrature: mixed_default_pmf3", "Monte Carlo, 2 standard errors"}, ...
          "interpreter", "none", "location", "northeast");
  set (findall (fig, "-property", "fontsize"), "fontsize", 9);
  if (strcmp (graphics_toolkit (), "gnuplot"))
    print (fig, "-dpngcairo", "-S900,560", png);
  else
    print (fig, "-dpng", "-S900,560", png);
  end
  close (fig);
  printf ("\nPlot of the default-count distribution: %s\n", png);
end
printf ("Done in %.1f s.\n", toc (started));
if (! agree)
  error ("credit_portfolio_demo: quadrature and Monte Carlo disagree");
end

