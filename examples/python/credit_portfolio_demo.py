"""Default-count distribution and tranche losses of a credit portfolio, with cirjump.

A portfolio of 40 names over 5 years. Name i has its own jump-CIR intensity lambda_i and
a loading a_i on a common jump-CIR factor lambda_c, so its total default intensity is
lambda_i + a_i lambda_c. Given the common factor's integrated intensity
X = integral_0^T lambda_c dt, names default independently, name i with probability
1 - w_i exp(-a_i X), where w_i = E[exp(-integral lambda_i)].

1. w_i from the per-name survival curves of cirjump_quarterly_c (u = -1).
2. The density of X by Fourier inversion of its characteristic function (cirjump_cf_c
   at u = i s), cleaned with density_tidy_c; the same values rebuilt from a coarse grid
   with cirjump_logcf_c, a cubic spline and gridded_cf_c.
3. The default-count distribution by quadrature over X: mixed_default_pmf3, and again on
   a factor grid twice as fine, which shows the accuracy the quadrature reaches.
4. Expected tranche losses, 40% recovery.
5. A Monte Carlo simulation of the same model (every intensity path simulated) as a
   cross-check, within its standard errors.

Run:  python credit_portfolio_demo.py [--out-dir DIR] [--paths N] [--no-plot] [--quiet]
It writes default_counts.png (linear scale and log-scale tail, with the tranches'
attachment points) into DIR (default: the current folder); --help says more. The exit
status is 0 when quadrature and Monte Carlo agree.
"""

import argparse
import sys
import time
from pathlib import Path

import numpy as np
from scipy.interpolate import CubicSpline

import cirjump

N_NAMES, HORIZON, RECOVERY = 40, 5.0, 0.4
ATTACH = np.array([0.0, 0.03, 0.07, 0.10, 0.15, 0.30])
COMMON = dict(x0=0.04, kappa=0.6, theta=0.05, sigma=0.15, l=0.3, mu=0.05)


def portfolio(rng):
    """The names' parameters: spread deterministically, with random volatilities, jump
    rates, jump sizes and loadings."""
    n = N_NAMES
    k = np.arange(n) / (n - 1)
    return dict(
        x0=0.002 + 0.013 * k,
        kappa=0.3 + 0.7 * k[::-1],
        theta=0.005 + 0.015 * k,
        sigma=0.05 + 0.1 * rng.random(n),
        l=0.2 * rng.random(n),
        mu=0.01 + 0.04 * rng.random(n),
        a=0.1 + 0.4 * rng.random(n),
    )


def factor_density(T):
    """Density of X = integral_0^T lambda_c on a grid, by Fourier inversion."""
    c = COMMON
    params = (c["x0"], c["kappa"], c["theta"], c["sigma"], c["l"], c["mu"], T)
    ds, smax = 0.5, 8.0  # period 2 pi / ds = 12.6, far beyond X's range
    while abs(cirjump.cirjump_cf_c([1j * smax], *params)[0]) >= 1e-12 and smax < 2**20:
        smax *= 2
    s = np.arange(int(smax / ds) + 1) * ds
    phi = cirjump.cirjump_cf_c(1j * s, *params)
    # f(x) = (1/pi) integral_0^inf Re(exp(-i s x) phi(s)) ds, trapezoidal rule in s
    wt = np.full(s.size, ds)
    wt[[0, -1]] = ds / 2

    def invert(x):
        f = np.empty(x.size)
        for j0 in range(0, x.size, 200):  # in blocks to bound the memory
            arg = np.outer(x[j0:j0 + 200], s)
            f[j0:j0 + 200] = (np.cos(arg) @ (wt * phi.real)
                              + np.sin(arg) @ (wt * phi.imag)) / np.pi
        return f

    dx = 0.0025
    x = np.arange(1001) * dx
    f = invert(x)
    density = cirjump.density_tidy_c(f, dx)  # clip the ripples, one peak, unit mass
    # the same inversion on a grid of half the step, for the quadrature's accuracy
    x_fine = np.arange(2001) * (dx / 2)
    density_fine = cirjump.density_tidy_c(invert(x_fine), dx / 2)
    du = 1e-5
    pp = cirjump.cirjump_cf_c([du, -du], *params).real
    # the same characteristic function from 401 exponent values and two splines
    sc = np.linspace(0.0, 400.0, 401)
    psi = cirjump.cirjump_logcf_c(1j * sc, *params)
    re, im = CubicSpline(sc, psi.real), CubicSpline(sc, psi.imag)  # not-a-knot ends
    nfine = int(400 / ds)
    z = cirjump.gridded_cf_c(ds, nfine, re.x, re.c.T, im.x, im.c.T)
    return dict(x=x, dx=dx, density=density, x_fine=x_fine, density_fine=density_fine,
                ripple=f.min(), smax=smax, ns=s.size,
                mean=float(np.sum(x * density) * dx), mean_closed=(pp[0] - pp[1]) / (2 * du),
                spline_error=float(np.max(np.abs(z - phi[:nfine]))))


def quadrature_inputs(x, density):
    """mixed_default_pmf3's grid: one interval per density cell, 5-point Gauss-Legendre."""
    r = np.sqrt(70.0)
    z5 = np.array([-np.sqrt(245 + 14 * r), -np.sqrt(245 - 14 * r), 0.0,
                   np.sqrt(245 - 14 * r), np.sqrt(245 + 14 * r)]) / 21
    breaks = x
    nodes = breaks[:-1] + (z5[:, None] + 1) / 2 * np.diff(breaks)
    return breaks, np.interp(nodes, x, density)


def tranche_losses(p, loss):
    width = np.diff(ATTACH)
    return np.array([np.sum(p * np.clip(loss - ATTACH[j], 0, width[j])) / width[j]
                     for j in range(width.size)])


def cir_step(rng, lam, kappa, theta, sigma, dt):
    """Exact square-root-diffusion transition: a Poisson mixture of gamma variables."""
    e = np.exp(-kappa * dt)
    c = sigma**2 * (1 - e) / (4 * kappa)
    d = 4 * kappa * theta / sigma**2
    return c * 2 * rng.gamma(d / 2 + rng.poisson(lam * e / c / 2))


def jumps(rng, lam, kappa, l, mu, dt):
    """Jumps inside a step at uniform times: the new intensity, the jumps' part of it and
    their share of the step's integral."""
    k = rng.poisson(l * dt * np.ones(lam.shape))
    added = np.zeros(lam.shape)
    area = np.zeros(lam.shape)
    for j in range(1, int(k.max(initial=0)) + 1):
        jump = (k >= j) * (-mu * np.log(rng.random(lam.shape)))
        decay = np.exp(-kappa * rng.random(lam.shape) * dt)
        added += jump * decay
        area += jump * (1 - decay) / kappa
    return lam + added, added, area


def monte_carlo(rng, names, T, paths=20000, steps=25):
    """Default counts by simulating every intensity path (trapezoidal integrals, each jump
    adding its own share of the step)."""
    c = COMMON
    dt = T / steps
    lam = np.tile(names["x0"], (paths, 1))
    lc = np.full(paths, c["x0"])
    ii = np.zeros((paths, N_NAMES))
    ic = np.zeros(paths)
    for _ in range(steps):
        nl, ji, ai = jumps(rng, cir_step(rng, lam, names["kappa"], names["theta"],
                                         names["sigma"], dt), names["kappa"], names["l"],
                           names["mu"], dt)
        ii += (lam + nl - ji) * dt / 2 + ai
        lam = nl
        nc, jc, ac = jumps(rng, cir_step(rng, lc, c["kappa"], c["theta"], c["sigma"], dt),
                           c["kappa"], c["l"], c["mu"], dt)
        ic += (lc + nc - jc) * dt / 2 + ac
        lc = nc
    # name i defaults by T when a unit exponential clock runs out
    defaults = np.sum(-np.log(rng.random((paths, N_NAMES))) < ii + np.outer(ic, names["a"]),
                      axis=1)
    return defaults, ic


def run(out_dir=".", paths=20000, plot=True, quiet=False):
    """Runs the demo; returns the distribution, its inputs and the checks."""
    say = (lambda *a: None) if quiet else print
    started = time.time()
    rng = np.random.default_rng(2024)  # reproducible portfolio and simulation
    n, T = N_NAMES, HORIZON
    names = portfolio(rng)

    # 1. Idiosyncratic survival curves on quarterly grids to the maturity
    V = cirjump.cirjump_quarterly_c(names["x0"], names["kappa"], names["theta"],
                                    names["sigma"], names["l"], names["mu"], np.full(n, T),
                                    -np.ones(n))
    w = V[:, -1].copy()  # 5 years is the last grid point (20 quarters)
    say(f"Idiosyncratic survival E[exp(-int lambda_i)] (first names of {n}):")
    say("  name    1y        2y        3y        4y        5y")
    for i in range(5):
        say("  %3d  %s" % (i + 1, " ".join("%9.6f" % v for v in V[i, 3:20:4])))

    # 2. Law of the common factor's integrated intensity
    fd = factor_density(T)
    say(f"\nCommon factor: integral of lambda_c over {T:g} years, density from {fd['ns']} "
        f"values of its")
    say(f"characteristic function (|phi| < 1e-12 beyond s = {fd['smax']:g}): mean "
        f"{fd['mean']:.6f} (closed form {fd['mean_closed']:.6f}),")
    say(f"smallest raw value {fd['ripple']:.2e} before density_tidy_c.")
    say(f"exp of the splined exponent (gridded_cf_c) matches it to {fd['spline_error']:.1e} "
        f"on [0, 400).")

    # 3. Default-count distribution: Gauss-Legendre quadrature over X
    breaks, dens = quadrature_inputs(fd["x"], fd["density"])
    P = cirjump.mixed_default_pmf3(names["a"], w, breaks, dens)
    P_fine = cirjump.mixed_default_pmf3(names["a"], w,
                                        *quadrature_inputs(fd["x_fine"], fd["density_fine"]))
    grid_change = np.abs(P - P_fine)

    # 4. Expected tranche losses
    loss = np.arange(n + 1) * (1 - RECOVERY) / n
    etl = tranche_losses(P, loss)
    etl_fine = tranche_losses(P_fine, loss)

    # 5. Monte Carlo of the same model
    defaults, ic = monte_carlo(rng, names, T, paths=paths)
    pmc = np.bincount(defaults, minlength=n + 1) / paths
    se = np.sqrt(P * (1 - P) / paths)  # binomial error of each frequency under the model
    etl_mc = tranche_losses(pmc, loss)
    width = np.diff(ATTACH)
    se_etl = np.array([np.std(np.clip(defaults * (1 - RECOVERY) / n - ATTACH[j], 0, width[j])
                              / width[j], ddof=1) / np.sqrt(paths) for j in range(width.size)])

    say(f"\nDefault-count distribution over {T:g} years ({n} names; Monte Carlo: {paths} "
        f"paths, 25 steps)")
    say("  defaults   P(N = k)    Monte Carlo   std. error   (P - MC)/se")
    show = np.flatnonzero(P > 1e-4)
    z = (P - pmc) / np.maximum(se, 1 / paths)
    for j in show:
        say("  %8d   %9.6f   %11.6f   %10.6f   %+8.2f" % (j, P[j], pmc[j], se[j], z[j]))
    say("  expected defaults: %.4f (Monte Carlo %.4f +- %.4f)" % (
        np.arange(n + 1) @ P, defaults.mean(), defaults.std(ddof=1) / np.sqrt(paths)))
    say("  mean integrated common intensity: %.5f (Monte Carlo %.5f +- %.5f)" % (
        fd["mean"], ic.mean(), ic.std(ddof=1) / np.sqrt(paths)))
    say(f"\nExpected tranche loss, % of tranche notional (recovery {100 * RECOVERY:g}%)")
    say("  tranche        quadrature   Monte Carlo   std. error   (Q - MC)/se   grid change")
    eps = np.finfo(float).eps
    zt = (etl - etl_mc) / np.maximum(se_etl, eps)
    for j in range(etl.size):
        say("  %4.1f%% - %4.1f%%   %9.4f%%   %10.4f%%   %9.4f%%   %+8.2f      %8.1e%%" % (
            100 * ATTACH[j], 100 * ATTACH[j + 1], 100 * etl[j], 100 * etl_mc[j],
            100 * se_etl[j], zt[j], 100 * abs(etl[j] - etl_fine[j])))
    worst, worst_t = float(np.max(np.abs(z[show]))), float(np.max(np.abs(zt)))
    agree = worst < 4.5 and worst_t < 4.5
    say(f"\nLargest deviation: {worst:.2f} standard errors (counts with P > 1e-4), "
        f"{worst_t:.2f} (tranches).")
    say("Quadrature and Monte Carlo agree within the simulation error (4.5 standard errors)."
        if agree else
        "WARNING: quadrature and Monte Carlo differ by more than 4.5 standard errors.")
    say("Accuracy of the quadrature, against a factor grid of half the step: %.1e per count "
        "at most,\n%.1e in total variation, %.1e of a tranche's notional at most (simulation "
        "standard\nerrors: %.0e and more)." % (grid_change.max(), grid_change.sum() / 2,
                                              np.max(np.abs(etl - etl_fine)), se[show].min()))

    png = None
    if plot:
        png = plot_counts(Path(out_dir), P, pmc, se, show, n, T, paths)
        say(f"\nPlot of the default-count distribution: {png}")
    say(f"Done in {time.time() - started:.1f} s.")
    return dict(P=P, a=names["a"], w=w, breaks=breaks, dens=dens, agree=agree, png=png,
                tranche_losses=etl, finer_grid=P_fine)


def plot_counts(out_dir, P, pmc, se, show, n, T, paths):
    import matplotlib

    matplotlib.use("Agg")  # draws without a display
    import matplotlib.pyplot as plt
    from matplotlib.ticker import MaxNLocator

    out_dir.mkdir(parents=True, exist_ok=True)
    kk = np.arange(0, min(n, int(show.max())) + 1)
    per_default = (1 - RECOVERY) / n  # share of the notional one default loses
    fig, (lin, log) = plt.subplots(2, 1, figsize=(9, 7.6))
    # The body of the distribution, on a linear scale fitted to the data.
    lin.bar(kk, P[kk], 0.8, color=(0.55, 0.7, 0.9), label="jump-CIR factor model")
    lin.errorbar(kk, pmc[kk], 2 * se[kk], fmt="k.", label="Monte Carlo, 2 std. errors")
    top = max(P[kk].max(), (pmc[kk] + 2 * se[kk]).max())
    lin.set_xlim(-0.5, kk[-1] + 0.5)
    lin.set_ylim(0, 1.05 * top)
    lin.set_xlabel(f"number of defaults in {T:g} years")
    lin.set_ylabel("probability")
    lin.set_title(f"Defaults among {n} names over {T:g} years (Monte Carlo: {paths} paths)",
                  fontsize=10)
    lin.legend(loc="upper right", fontsize=8)
    # Every count on a log scale: the tail, where the senior tranches attach.
    lowest = -16
    k_all = np.arange(n + 1)
    shown = P > 0
    log.semilogy(k_all[shown], P[shown], "o-", ms=3, color=(0.2, 0.4, 0.75),
                 label="jump-CIR factor model")
    seen = pmc > 0
    log.semilogy(k_all[seen], pmc[seen], "kx", ms=6, label="Monte Carlo frequency")
    for a in ATTACH[1:]:
        kd = a / per_default
        log.axvline(kd, ls="--", color=(0.6, 0.6, 0.6), lw=1)
        log.text(kd + 0.3, 1e-8, f"{100 * a:g}%", color=(0.35, 0.35, 0.35), fontsize=8)
    log.set_xlim(-0.5, n + 0.5)
    log.set_ylim(10.0**lowest, 1)
    decades = np.arange(lowest, 1, 2)
    log.set_yticks(10.0**decades, [f"1e{e}" if e else "1" for e in decades])
    log.set_xlabel("number of defaults (dashed: tranche attachment points, % of the "
                   "notional lost)")
    log.set_ylabel("probability, log scale")
    log.legend(loc="lower left", fontsize=8)
    for ax in (lin, log):
        ax.xaxis.set_major_locator(MaxNLocator(integer=True))  # default counts are whole
    fig.tight_layout()
    png = out_dir / "default_counts.png"
    fig.savefig(png, dpi=100)
    plt.close(fig)
    return png


def main(argv=None):
    parser = argparse.ArgumentParser(
        description="Default-count distribution and expected tranche losses of a 40-name "
                    "credit portfolio over 5 years with cirjump, checked against a Monte "
                    "Carlo simulation of the same model.")
    parser.add_argument("-o", "--out-dir", default=".", type=Path,
                        help="folder for default_counts.png (default: the current folder; "
                             "made if missing)")
    parser.add_argument("--paths", type=int, default=20000,
                        help="Monte Carlo paths (default: %(default)s)")
    parser.add_argument("--no-plot", action="store_true", help="draw no plot")
    parser.add_argument("-q", "--quiet", action="store_true", help="print nothing")
    args = parser.parse_args(argv)
    if args.paths < 2:
        parser.error("--paths must be at least 2")
    result = run(args.out_dir, paths=args.paths, plot=not args.no_plot, quiet=args.quiet)
    return 0 if result["agree"] else 1


if __name__ == "__main__":
    sys.exit(main())
