"""bench_python.py OUTFILE [PROBE_DIR] [--rounds N] [--no-dask]: times every function of
the installed cirjump package against the vectorised NumPy code a competent NumPy user
would write for the same job, and against the NumPy/SciPy built-in doing that job where
one exists, each comparison in several interleaved rounds (min / median / max reported);
what workers= gives where NumPy is faster; NumPy's exp and log with and without its SIMD
loops; the per-call overhead beside numpy.searchsorted and a pybind11 binding of the same
kernel (when PROBE_DIR holds the built probe); calls from threads; and the Dask example's
throughput against the number of worker processes. Writes one markdown section to
OUTFILE. Run by scripts/bench.sh; never part of the tests."""

import argparse
import concurrent.futures
import os
import platform
import subprocess
import sys
import time
from pathlib import Path

import numpy as np
from scipy.interpolate import PPoly

import cirjump

ROUNDS = 7  # interleaved rounds per comparison (--rounds)


def best(f, min_total=0.5, min_runs=3, max_runs=200):
    """Fastest of several runs of f(): at least three and 0.5 s in all (one run when a
    single run takes longer than 2 s)."""
    t, total, k = np.inf, 0.0, 0
    while ((k < min_runs and total < 2) or total < min_total) and k < max_runs:
        s = time.perf_counter()
        f()
        e = time.perf_counter() - s
        t, total, k = min(t, e), total + e, k + 1
    return t


def sampler(f, min_time=0.05):
    """A function that times one sample of f(): the mean over enough calls to last about
    min_time (one call for slower functions)."""
    f()  # warm up: the result's first pages, lazy imports
    s = time.perf_counter()
    f()
    once = time.perf_counter() - s
    calls = max(1, int(min_time / max(once, 1e-9)))

    def sample():
        s = time.perf_counter()
        for _ in range(calls):
            f()
        return (time.perf_counter() - s) / calls
    return sample


def interleaved(*fs, n=None):
    """Per-round times of each function, all of them timed in every round, so that a
    change in the machine's load falls on each alike."""
    samplers = [sampler(f) for f in fs]
    out = [[] for _ in fs]
    for _ in range(n or ROUNDS):
        for k, sample in enumerate(samplers):
            out[k].append(sample())
    return [np.array(v) for v in out]


def spread(v, scale=1.0, fmt="{:.3g}"):
    """median (min-max) of the values, scaled."""
    v = np.asarray(v) * scale
    return f"{fmt.format(np.median(v))} ({fmt.format(v.min())}-{fmt.format(v.max())})"


def per_call(f, calls=20000, rounds=7):
    """Seconds per call of f(), the fastest of several rounds of many calls."""
    t = np.inf
    for _ in range(rounds):
        s = time.perf_counter()
        for _ in range(calls):
            f()
        t = min(t, (time.perf_counter() - s) / calls)
    return t


# ---- the NumPy code a user would write ------------------------------------------------

def cf_np(u, x0, kappa, theta, sigma, l, mu, T, take_log=False):
    u = np.asarray(u, complex)
    g = np.sqrt(kappa**2 - 2 * sigma**2 * u)
    c1 = (kappa + g) / (2 * u)
    d1 = (g - kappa) / (2 * u)
    c2 = 1 - mu / c1
    d2 = (d1 + mu) / c1
    E = np.exp(-g * T)
    D = c1 + d1 * E
    beta = (1 - E) / D
    alpha = (-(2 * kappa * theta / sigma**2) * np.log(D / (c1 + d1)) + kappa * theta * T / c1
             + l * T * (1 / c2 - 1)
             + l * (c2 * d1 / c1 - d2) / (-g * c2 * d2) * np.log((c2 + d2 * E) / (c2 + d2)))
    psi = alpha + beta * x0
    near = (np.abs(u.real) < 1e-10) & (np.abs(u.imag) < 1e-10)
    if take_log:
        psi[near] = 0
        return psi
    z = np.exp(psi)
    z[near] = 1
    return z


def mgf_np(x0, kappa, theta, sigma, l, mu, u, t):
    col = lambda v: np.asarray(v)[:, None]
    x0, kappa, theta, l, mu, u = map(col, (x0, kappa, theta, l, mu, u))
    s = np.maximum(col(sigma), 1e-5)
    gamma = np.sqrt(kappa**2 - 2 * s**2 * u)
    c1 = (gamma + kappa) / (2 * u)
    d1 = (gamma - kappa) / (2 * u)
    c2 = 1 - mu / c1
    d2 = (mu + d1) / c1
    A1 = -2 * kappa * theta / s**2
    A2 = l * (c2 * d1 / c1 - d2) / (-gamma * c2 * d2)
    A3 = l / c2 - l + kappa * theta / c1
    E = np.exp(-gamma * t)
    D = c1 + d1 * E
    beta = (1 - E) / D
    alpha = A1 * np.log(D / (c1 + d1)) + A2 * np.log((c2 + d2 * E) / (c2 + d2)) + A3 * t
    return np.exp(alpha + beta * x0)


def quarterly_np(x0, kappa, theta, sigma, l, mu, T, u):
    ncols = int(np.ceil(4 * max(0.0, T.max())))
    gs = T - 0.25 * np.floor(4 * T)
    gs[gs == 0] = 0.25
    V = mgf_np(x0, kappa, theta, sigma, l, mu, u, gs[:, None] + 0.25 * np.arange(ncols))
    V[np.abs(u) < 1e-10] = 1
    return V


def bin_np(h, count, b):
    """The number of breaks b with b - 3e-11 < x_j at every grid point x_j = j h: each
    break counted once at the first point past it (one search of the breaks into the
    sorted grid), then a running sum over the grid."""
    x = np.arange(count) * h
    first = np.searchsorted(x, b - 3e-11, side="right")
    return np.cumsum(np.bincount(first, minlength=count + 1)[:count]).astype(np.int32)


def pp_np(h, count, b, c):
    x = np.arange(count) * h
    k = np.clip(bin_np(h, count, b), 1, b.size - 1) - 1
    d = x - b[k]
    return ((c[k, 0] * d + c[k, 1]) * d + c[k, 2]) * d + c[k, 3]


def gridded_np(h, count, br, cr, bi, ci):
    im = pp_np(h, count, bi, ci)
    return np.exp(pp_np(h, count, br, cr)) * (np.cos(im) + 1j * np.sin(im))


def gridded_ppoly(h, count, br, cr, bi, ci):
    x = np.arange(count) * h
    im = PPoly(ci.T, bi)(x)
    return np.exp(PPoly(cr.T, br)(x)) * (np.cos(im) + 1j * np.sin(im))


def cond_loss_np(p):
    n = p.size
    S = p.sum()
    L = min(n, int(S + 8 + 8 * np.sqrt(S)))
    d = np.zeros(n + 1)
    d[0] = 1
    for j in range(n):
        top = min(L, j + 1)
        q = p[j]
        d[1:top + 1] = (1 - q) * d[1:top + 1] + q * d[:top]
        d[0] *= 1 - q
    return d


def factor_np(a, w, x):
    return cond_loss_np(1 - w * np.exp(-x * a))


def factor_convolve(a, w, x):
    d = np.ones(1)
    for q in 1 - w * np.exp(-x * a):
        d = np.convolve(d, [1 - q, q])
    return d


def sector_np(a, w, x, sector, c, ya, yb):
    n = a.size
    d = np.zeros(n + 1)
    d[0] = 1
    s = sector.astype(int) - 1
    pa = 1 - w * np.exp(-x * a - ya[s] * c)
    pb = 1 - w * np.exp(-x * a - yb[s] * c)
    done = 0
    for g in range(ya.size):
        ta, tb = d.copy(), d.copy()
        for i in np.flatnonzero(s == g):
            k = done + 1
            ta[1:k + 1] = ta[1:k + 1] * (1 - pa[i]) + ta[:k] * pa[i]
            ta[0] *= 1 - pa[i]
            tb[1:k + 1] = tb[1:k + 1] * (1 - pb[i]) + tb[:k] * pb[i]
            tb[0] *= 1 - pb[i]
            done += 1
        d = (ta + tb) / 2
    return d


Z5, OM5 = np.polynomial.legendre.leggauss(5)


def mixed_np(a, w, breaks, dens):
    """The quadrature with the banded recursion run for all nodes at once (a row of d per
    node); each node's counts past its own band are set to 0 at the end, as they never
    feed the counts below them."""
    npts = dens.shape[0]
    z, om = np.polynomial.legendre.leggauss(npts)
    half = 0.5 * np.diff(breaks)
    nodes = (breaks[:-1] + (z[:, None] + 1) * half).reshape(-1)
    y = nodes[:, None] * a
    sv = np.exp(-y)
    sm = y < 0.1
    ys = y[sm]
    sv[sm] = ((1 - ys) + ys**2 * 0.5) - ys**3 / 6 + ys**4 / 24
    p = 1 - w * sv
    n = a.size
    S = p.sum(axis=1)
    L = np.minimum(n, np.floor(S + 8 + 8 * np.sqrt(S))).astype(int)
    d = np.zeros((nodes.size, n + 1))
    d[:, 0] = 1
    band = int(L.max())
    for j in range(n):
        top = min(band, j + 1)
        q = p[:, j:j + 1]
        d[:, 1:top + 1] = (1 - q) * d[:, 1:top + 1] + q * d[:, :top]
        d[:, 0] *= 1 - q[:, 0]
    d[np.arange(n + 1) > L[:, None]] = 0
    out = (om[:, None] * half * dens).reshape(-1) @ d
    return out / out.sum()


def find_np(a, b):
    i = np.searchsorted(b, a - 1e-10, side="right")
    ok = i < b.size
    d = np.full(a.size, np.inf)
    d[ok] = a[ok] - b[i[ok]]
    found = (d < 1e-10) & (d > -1e-10)
    return found, np.where(found, i, -1)


def merge_np(a, b):
    u = np.concatenate([a, b])
    order = np.argsort(u, kind="stable")
    u, from_b = u[order], order >= a.size
    # a value of a and one of b less than 1e-10 apart: the one from b goes
    pair = (np.diff(u) < 1e-10) & (from_b[:-1] != from_b[1:])
    drop = np.zeros(u.size, bool)
    drop[:-1] |= pair & from_b[:-1]
    drop[1:] |= pair & from_b[1:]
    return u[~drop]


def preceding_np(ref, q):
    return np.maximum(np.searchsorted(ref, q, side="right") - 1, 0)


def peak_np(x):
    p = x.copy()
    for c in range(1, x.shape[1]):
        np.maximum(p[:, c - 1], x[:, c], out=p[:, c])
    return p


def bounds_np(x, lo, hi):
    """Two binary searches of the sorted vector."""
    first = int(np.searchsorted(x, lo - 1e-10))
    if first == x.size:
        return -1, -1
    return first, max(first, int(np.searchsorted(x, hi + 1e-10, side="right")) - 1)


def rank_np(s, q):
    c = np.searchsorted(s, q - 1e-10, side="left")
    return np.where(c == 0, 1.0, c + 0.5)


def tidy_np(d, step):
    y = np.maximum(d, 0)
    p = int(np.argmax(y))
    y[:p + 1] = np.minimum.accumulate(y[:p + 1][::-1])[::-1]
    y[p:] = np.minimum.accumulate(y[p:])
    return y / (y.sum() * step)


# ---- the measurements -----------------------------------------------------------------

def measure_functions():
    rng = np.random.default_rng(7)
    rows = []

    def measure(name, size, fext, fnp, fb=None, bname=""):
        calls = [fext, fnp] + ([fb] if fb is not None else [])
        times = interleaved(*calls)
        te, tn = times[0], times[1]
        tb = times[2] if fb is not None else None
        rows.append((name, size, te, tn, tb, bname))
        print(f"{name:24s} {size:34s} ext {np.median(te):9.3g} s  numpy {np.median(tn):9.3g} s"
              f"  NumPy/ext {spread(tn / te)}", flush=True)

    P = (0.02, 0.5, 0.03, 0.12, 0.2, 0.015, 5.0)
    M = 10**5
    u = -2 * rng.random(M) + 1j * (200 * rng.random(M) - 100)
    measure("cirjump_cf_c", "10^5 arguments", lambda: cirjump.cirjump_cf_c(u, *P),
            lambda: cf_np(u, *P))
    measure("cirjump_logcf_c", "10^5 arguments", lambda: cirjump.cirjump_logcf_c(u, *P),
            lambda: cf_np(u, *P, take_log=True))

    m = 1000
    x0 = 0.005 + 0.045 * rng.random(m)
    kappa = 0.1 + 0.9 * rng.random(m)
    theta = 0.01 + 0.04 * rng.random(m)
    sigma = 0.05 + 0.15 * rng.random(m)
    l = 0.3 * rng.random(m)
    mu = 0.03 * rng.random(m)
    T = 1 + 9 * rng.random(m)
    uu = -0.5 - 1.5 * rng.random(m)
    times = 10 * rng.random((m, 40))
    measure("cirjump_quarterly_c", "1000 names x 40 quarters",
            lambda: cirjump.cirjump_quarterly_c(x0, kappa, theta, sigma, l, mu, T, uu),
            lambda: quarterly_np(x0, kappa, theta, sigma, l, mu, T, uu))
    measure("cirjump_timed_c", "1000 names x 40 times",
            lambda: cirjump.cirjump_timed_c(x0, kappa, theta, sigma, l, mu, uu, times),
            lambda: mgf_np(x0, kappa, theta, sigma, l, mu, uu, times))

    count, nb = 10**5, 1000
    h = 1 / count
    br = np.sort(rng.random(nb)); br[0], br[-1] = 0, 2
    cr = 0.2 * rng.random((nb - 1, 4)) - 0.1
    bi = np.sort(rng.random(nb)); bi[0], bi[-1] = 0, 2
    ci = 6 * rng.random((nb - 1, 4)) - 3
    measure("gridded_cf_c", "10^5 points, 1000 breaks",
            lambda: cirjump.gridded_cf_c(h, count, br, cr, bi, ci),
            lambda: gridded_np(h, count, br, cr, bi, ci),
            lambda: gridded_ppoly(h, count, br, cr, bi, ci), "scipy PPoly")

    n = 1000
    a = 0.005 + 0.015 * rng.random(n)
    w = 0.98 + 0.019 * rng.random(n)
    x = 1.0
    sector = 1.0 + np.floor(np.arange(n) * 10 / n)
    c = 0.05 + 0.25 * rng.random(n)
    ya, yb = -rng.random(10), rng.random(10)
    breaks = np.linspace(0, 8, 51)
    dens = np.exp(-(breaks[:-1] + (Z5[:, None] + 1) * 0.5 * (breaks[1] - breaks[0])))
    measure("factor_default_pmf_c2", "1000 names", lambda: cirjump.factor_default_pmf_c2(a, w, x),
            lambda: factor_np(a, w, x), lambda: factor_convolve(a, w, x),
            "numpy.convolve, one call per name")
    measure("sector_default_pmf_c", "1000 names, 10 sectors",
            lambda: cirjump.sector_default_pmf_c(a, w, x, sector, c, ya, yb),
            lambda: sector_np(a, w, x, sector, c, ya, yb))
    agree = np.abs(mixed_np(a, w, breaks, dens) - cirjump.mixed_default_pmf3(a, w, breaks, dens))
    assert agree.max() < 1e-14, agree.max()  # the same distribution, summed in another order
    measure("mixed_default_pmf3", "1000 names, 5 points x 50 intervals",
            lambda: cirjump.mixed_default_pmf3(a, w, breaks, dens),
            lambda: mixed_np(a, w, breaks, dens))

    N = 10**6
    h = 1 / N
    b = np.sort(rng.random(N // 10))
    bc = b.copy(); bc[-1] = 2
    coefs = 2 * rng.random((N // 10 - 1, 4)) - 1
    assert (bin_np(h, N, b) == cirjump.grid_bin_index_c2(h, N, b)).all()
    measure("grid_bin_index_c2", "10^6 points, 10^5 breaks",
            lambda: cirjump.grid_bin_index_c2(h, N, b), lambda: bin_np(h, N, b),
            lambda: np.searchsorted(b - 3e-11, np.arange(N) * h), "numpy.searchsorted")
    measure("grid_poly3_c2", "10^6 points, 10^5 breaks",
            lambda: cirjump.grid_poly3_c2(h, N, bc, coefs), lambda: pp_np(h, N, bc, coefs),
            lambda: PPoly(coefs.T, bc)(np.arange(N) * h), "scipy PPoly")
    ref = np.sort(rng.random(N))
    q = ref.copy()
    q[0::2] = rng.random(N // 2)
    q[1::2] += 5e-11
    q = np.sort(q)
    measure("ordered_find_c", "10^6 in 10^6", lambda: cirjump.ordered_find_c(q, ref),
            lambda: find_np(q, ref), lambda: np.isin(q, ref), "numpy.isin (exact)")
    measure("ordered_merge_c", "10^6 and 10^6", lambda: cirjump.ordered_merge_c(q, ref),
            lambda: merge_np(q, ref), lambda: np.union1d(q, ref), "numpy.union1d (exact)")
    q2 = np.sort(rng.random(N))
    measure("preceding_index_c", "10^6 in 10^6", lambda: cirjump.preceding_index_c(ref, q2),
            lambda: preceding_np(ref, q2), lambda: np.searchsorted(ref, q2, side="right"),
            "numpy.searchsorted")
    X = rng.random((1000, 1000))
    measure("running_peak_c", "1000 x 1000", lambda: cirjump.running_peak_c(X),
            lambda: peak_np(X), lambda: np.maximum.accumulate(X, axis=1),
            "numpy.maximum.accumulate")
    assert bounds_np(ref, 0.25, 0.75) == cirjump.active_bounds_c(ref, 0.25, 0.75)
    measure("active_bounds_c", "10^6, interval in the middle half",
            lambda: cirjump.active_bounds_c(ref, 0.25, 0.75), lambda: bounds_np(ref, 0.25, 0.75))
    measure("rank_positions", "10^6 in 10^6", lambda: cirjump.rank_positions(ref, q2),
            lambda: rank_np(ref, q2), lambda: ref.searchsorted(q2 - 1e-10),
            "ndarray.searchsorted")
    dd = rng.random(N) - 0.1 + 4 * np.exp(-50 * (np.arange(1, N + 1) / N - 0.4) ** 2)
    measure("density_tidy_c", "10^6", lambda: cirjump.density_tidy_c(dd, 1 / N),
            lambda: tidy_np(dd, 1 / N))
    return rows


def measure_workers():
    """The transforms where NumPy's SIMD exp and log outrun the kernels' one-at-a-time C
    library calls, with workers= allowed, against the same NumPy code."""
    rng = np.random.default_rng(8)
    m = 1000
    names = (0.005 + 0.045 * rng.random(m), 0.1 + 0.9 * rng.random(m),
             0.01 + 0.04 * rng.random(m), 0.05 + 0.15 * rng.random(m), 0.3 * rng.random(m),
             0.03 * rng.random(m))
    T = 1 + 9 * rng.random(m)
    uu = -0.5 - 1.5 * rng.random(m)
    times = 10 * rng.random((m, 40))
    u = -2 * rng.random(10**5) + 1j * (200 * rng.random(10**5) - 100)
    P = (0.02, 0.5, 0.03, 0.12, 0.2, 0.015, 5.0)
    cases = [
        ("cirjump_quarterly_c", "1000 names x 40 quarters",
         lambda k: cirjump.cirjump_quarterly_c(*names, T, uu, workers=k),
         lambda: quarterly_np(*names, T, uu)),
        ("cirjump_timed_c", "1000 names x 40 times",
         lambda k: cirjump.cirjump_timed_c(*names, uu, times, workers=k),
         lambda: mgf_np(*names, uu, times)),
        ("cirjump_cf_c", "10^5 arguments", lambda k: cirjump.cirjump_cf_c(u, *P, workers=k),
         lambda: cf_np(u, *P)),
    ]
    counts = (1, 2, 4, 8)
    out = []
    for name, size, ext, ref in cases:
        t = interleaved(ref, *[(lambda k=k: ext(k)) for k in counts])
        out.append((name, size, t[0], dict(zip(counts, t[1:]))))
    return counts, out


SIMD_PROBE = """
import time, numpy as np
x = np.random.default_rng(1).uniform(-5, 5, 40000); y = np.abs(x) + 0.1
def t(f, a):
    b = np.empty_like(a); f(a, out=b); r = []
    for _ in range(7):
        s = time.perf_counter()
        for _ in range(200): f(a, out=b)
        r.append((time.perf_counter() - s) / 200)
    return min(r)
print(t(np.exp, x), t(np.log, y))
"""


def measure_simd():
    """NumPy's exp and log on 40,000 values, as installed and with its SIMD loops off
    (NPY_DISABLE_CPU_FEATURES, read when NumPy is imported, so in a process of its own)."""
    import numpy.core._multiarray_umath as um

    dispatch = [f for f in um.__cpu_dispatch__ if um.__cpu_features__.get(f)]
    out = {}
    for label, env in (("as installed", {}),
                       ("SIMD loops off", {"NPY_DISABLE_CPU_FEATURES": " ".join(dispatch)})):
        r = subprocess.run([sys.executable, "-c", SIMD_PROBE], env={**os.environ, **env},
                           capture_output=True, text=True, check=True)
        out[label] = [float(v) for v in r.stdout.split()]
    return dispatch, out


def load_probe(probe_dir):
    if not probe_dir:
        return None
    sys.path.insert(0, str(probe_dir))
    try:
        import pybind11_probe
        return pybind11_probe
    except ImportError:
        return None
    finally:
        sys.path.pop(0)


def measure_overhead(probe):
    s = np.sort(np.random.default_rng(1).random(10))
    q = np.sort(np.random.default_rng(2).random(10))
    ref_big = np.sort(np.random.default_rng(3).random(10**6))
    q_big = np.sort(np.random.default_rng(4).random(10**6))
    rows = [("cirjump.rank_positions, 10 in 10", per_call(lambda: cirjump.rank_positions(s, q))),
            ("numpy.searchsorted, 10 in 10", per_call(lambda: np.searchsorted(s, q))),
            ("ndarray.searchsorted (the method), 10 in 10", per_call(lambda: s.searchsorted(q)))]
    if probe is not None:
        rows.append(("rank_positions bound with pybind11, 10 in 10",
                     per_call(lambda: probe.rank_positions(s, q))))
    rows.append(("cirjump.active_bounds_c, 10 elements (scalar results)",
                 per_call(lambda: cirjump.active_bounds_c(s, 0.2, 0.8))))
    rows.append(("cirjump.cirjump_cf_c, 1 argument (eight arguments parsed)",
                 per_call(lambda: cirjump.cirjump_cf_c([0.5j], 0.02, 0.5, 0.03, 0.12, 0.2,
                                                       0.015, 5.0), calls=5000)))
    # The kernel's own time for 10 queries, from a 10^6-query call.
    kernel10 = best(lambda: cirjump.rank_positions(ref_big, q_big)) / 10**6 * 10
    return rows, kernel10


def measure_threads():
    rng = np.random.default_rng(5)
    a = rng.uniform(0.1, 1.0, 1000)
    w = rng.uniform(0.95, 0.999, 1000)
    breaks = np.linspace(0, 8, 51)
    dens = np.exp(-(breaks[:-1] + (Z5[:, None] + 1) * 0.5 * (breaks[1] - breaks[0])))
    calls = 64
    out = []
    for threads in (1, 2, 4, 8):
        with concurrent.futures.ThreadPoolExecutor(max_workers=threads) as pool:
            run = lambda: list(pool.map(lambda _: cirjump.mixed_default_pmf3(a, w, breaks, dens),
                                        range(calls)))
            run()
            out.append((threads, calls / best(run, min_total=1.0)))
    return out


def measure_dask(example_dir):
    sys.path.insert(0, str(example_dir))
    import dask_portfolios as ex
    from dask.distributed import Client

    breaks, dens = ex.factor_grid()
    a, w = ex.portfolios(960)
    s = time.perf_counter()
    serial = ex.distributions(a, w, breaks, dens)
    out = [("serial loop", 1, a.shape[0] / (time.perf_counter() - s), True)]
    for workers in (1, 2, 4, 8):
        with ex.local_cluster(workers) as cluster, Client(cluster) as client:
            ex.on_cluster(client, a[:workers], w[:workers], breaks, dens, batch=1)
            t = np.inf
            for _ in range(3):
                s = time.perf_counter()
                got = ex.on_cluster(client, a, w, breaks, dens, batch=40)
                t = min(t, time.perf_counter() - s)
            same = got.view(np.uint64).tolist() == serial.view(np.uint64).tolist()
            out.append(("Dask LocalCluster", workers, a.shape[0] / t, same))
    return out


def main(argv=None):
    global ROUNDS
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("outfile")
    parser.add_argument("probe_dir", nargs="?")
    parser.add_argument("--rounds", type=int, default=ROUNDS)
    parser.add_argument("--no-dask", action="store_true")
    args = parser.parse_args(argv)
    ROUNDS = args.rounds
    root = Path(__file__).resolve().parents[2]
    rows = measure_functions()
    counts, workers = measure_workers()
    dispatch, simd = measure_simd()
    probe = load_probe(args.probe_dir)
    overhead, kernel10 = measure_overhead(probe)
    threads = measure_threads()
    dask_rows = [] if args.no_dask else measure_dask(root / "examples" / "python")

    where = (Path(sys.prefix).relative_to(root) if Path(sys.prefix).is_relative_to(root)
             else sys.prefix)
    blas = ", ".join(f"{k}={os.environ[k]}" for k in ("OPENBLAS_CORETYPE", "OPENBLAS_L2_SIZE")
                     if k in os.environ) or "no OpenBLAS variables"
    lines = ["## Python: the package against the NumPy code a user would write", ""]
    lines.append(
        f"Python {platform.python_version()}, NumPy {np.__version__} (SIMD loops for "
        f"{', '.join(dispatch)}; {blas}), cirjump installed in `{where}`, on "
        f"{os.cpu_count()} cores shared with other work (load average "
        f"{os.getloadavg()[0]:.1f} at the end of the comparisons). Each comparison runs "
        f"{ROUNDS} interleaved rounds (in each, every contender is timed over at least 50 ms "
        "of calls); the table gives the median and, in brackets, the smallest and largest "
        "of the rounds. `NumPy / ext` above 1 means the package is that many times faster "
        "than the vectorised NumPy code, taken round by round; `ext / built-in` at or below "
        "1.5 meets the built-in target.")
    lines += ["", "| Function | Size | cirjump ms | vectorised NumPy ms | NumPy / ext | built-in "
              "| built-in ms | ext / built-in |", "|---|---|---:|---:|---:|---|---:|---:|"]
    ratios, builtin_ratios = [], []
    for name, size, te, tn, tb, bn in rows:
        ratios.append(tn / te)
        if tb is None:
            bcol = btime = bratio = "–"
        else:
            bcol, btime, bratio = bn, spread(tb, 1e3), spread(te / tb, fmt="{:.2f}")
            builtin_ratios.append((name, float(np.median(te / tb))))
        lines.append(f"| {name} | {size} | {spread(te, 1e3)} | {spread(tn, 1e3)} | "
                     f"{spread(tn / te, fmt='{:.2f}')} | {bcol} | {btime} | {bratio} |")
    gm = np.exp(np.mean(np.log(np.array(ratios)), axis=0))  # one per round
    medians = [(float(np.median(r)), row[0]) for r, row in zip(ratios, rows)]
    slower = [f"{n} ({m:.2f})" for m, n in sorted(medians) if m < 1]
    lines += ["", f"Geometric mean of `NumPy / ext` over the {len(rows)} functions, round by "
              f"round: {spread(gm, fmt='{:.2f}')} (target at least 3). Smallest median: "
              f"{min(medians)[0]:.2f} ({min(medians)[1]}; target: none below 1)."]
    lines.append("NumPy is faster (median below 1): " + (", ".join(slower) if slower else "none") +
                 ". There both forms make the same exp, log and sqrt calls per element; "
                 "NumPy's come from its SIMD loops (see below), several values per instruction "
                 "with results that may differ in the last bit, while the kernels call the C "
                 "library one element at a time in their defined order, the price of results "
                 "defined to the last bit.")
    over = [f"{n} {r:.2f}" for n, r in builtin_ratios if r > 1.5]
    lines.append("Against the built-ins: " + (
        "every function within 1.5 times." if not over else
        "slower than 1.5 times the built-in: " + ", ".join(over) + "."))

    lines += ["", "### workers= where NumPy is faster", "",
              "The same calls with worker threads allowed (`workers=k`), against the same "
              "single-threaded NumPy code, interleaved as above; ms, median (min-max).", "",
              "| Function | Size | NumPy | " + " | ".join(f"workers={k}" for k in counts) +
              f" | NumPy / ext at {counts[-1]} |",
              "|---|---|---:|" + "---:|" * len(counts) + "---:|"]
    for name, size, tn, te in workers:
        lines.append(f"| {name} | {size} | {spread(tn, 1e3)} | " +
                     " | ".join(spread(te[k], 1e3) for k in counts) +
                     f" | {spread(tn / te[counts[-1]], fmt='{:.2f}')} |")
    (e1, l1), (e0, l0) = simd["as installed"], simd["SIMD loops off"]
    lines += ["", "### NumPy's exp and log", "",
              "On 40,000 doubles, µs per call, best of 7 rounds of 200, each in a process of "
              "its own; `NPY_DISABLE_CPU_FEATURES` turns off the loops NumPy dispatches to at "
              "run time.", "", "| NumPy | np.exp | np.log |", "|---|---:|---:|",
              f"| as installed | {1e6 * e1:.1f} | {1e6 * l1:.1f} |",
              f"| SIMD loops off | {1e6 * e0:.1f} | {1e6 * l0:.1f} |"]

    lines += ["", "### Per-call overhead", "", "| Call | µs per call |", "|---|---:|"]
    for what, t in overhead:
        lines.append(f"| {what} | {1e6 * t:.2f} |")
    call10 = overhead[0][1]
    lines += ["", f"A 10-element call costs {1e6 * call10:.2f} µs in all, kernel included (the "
              f"kernel's share is at most about {1e9 * kernel10:.0f} ns, the time of 10 queries in "
              "a 10^6-query call, which runs from main memory), against a target of about 2 µs "
              "above the kernel. The package's calls go through the host layer's CPython "
              "back end (vectorcall arguments, NumPy's C API, CPython's stable ABI)."]
    pb = [t for what, t in overhead if "pybind11" in what]
    if pb:
        lines[-1] += (" The pybind11 binding of the same kernel (array_t arguments, the GIL "
                      f"released) takes {pb[0] / call10:.1f} times as long per call.")
    lines += ["", "### Calls from threads (the GIL is released while a kernel runs)", "",
              "mixed_default_pmf3, 1000 names with loadings 0.1 to 1 (nearly every count "
              "computed), 5 points x 50 intervals, 64 calls through a thread pool:", "",
              "| threads | calls per second | against 1 thread |", "|---:|---:|---:|"]
    for k, r in threads:
        lines.append(f"| {k} | {r:.0f} | {r / threads[0][1]:.2f} |")
    if dask_rows:
        lines += ["", "### Dask: many portfolios on a local cluster", "",
                  "`examples/python/dask_portfolios.py`: 960 portfolios of 125 names "
                  "(mixed_default_pmf3, 100 intervals x 5 points), batches of 40 portfolios per "
                  "task, single-threaded worker processes; fastest of three runs after a "
                  "warm-up.", "",
                  "| engine | workers | portfolios per second | identical to the serial loop |",
                  "|---|---:|---:|---|"]
        for engine, k, r, same in dask_rows:
            lines.append(f"| {engine} | {k} | {r:.0f} | {'yes' if same else 'NO'} |")
    Path(args.outfile).write_text("\n".join(lines) + "\n")
    print("\n".join(lines))


if __name__ == "__main__":
    main()
