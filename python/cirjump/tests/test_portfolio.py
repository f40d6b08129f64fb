# mypy: ignore-errors
# (tests, not part of the typed interface)
"""Batches of portfolios and the default-count distribution object: every portfolio of a
batch against the MATLAB-named call, the object's methods against brute-force sums over
every default pattern, and the band's cut against the binomial tail."""

import itertools
import math

import numpy as np
import pytest

import cirjump


def enumerate_patterns(p):
    """(count, probability) of each of the 2^n default patterns."""
    for pattern in itertools.product((0, 1), repeat=len(p)):
        yield sum(pattern), math.prod(q if d else 1 - q for q, d in zip(p, pattern))


def test_batches_are_the_plain_calls_portfolio_by_portfolio():
    rng = np.random.default_rng(3)
    a = rng.uniform(0.1, 2.0, (4, 1, 7))
    w = rng.uniform(0.8, 0.999, (3, 7))
    x = rng.uniform(0.0, 3.0, (4, 3))
    breaks = np.linspace(0.0, 5.0, 6)
    dens = rng.uniform(0.0, 1.0, (4, 1, 3, 5))  # a density per leading portfolio row
    sector = np.array([0, 0, 1, 1, 1, 3, 3])
    c, ya, yb = rng.uniform(0, 1, 7), rng.uniform(-1, 1, 4), rng.uniform(-1, 1, 4)
    for workers in (None, 3):
        P = cirjump.conditional_default_pmf(a, w, x, workers=workers)
        M = cirjump.unconditional_default_pmf(a, w, breaks, dens, workers=workers)
        S = cirjump.sector_default_pmf(a, w, x, sector, c, ya, yb, workers=workers)
        assert P.shape == M.shape == S.shape == (4, 3, 8)
        for i, j in itertools.product(range(4), range(3)):
            assert P[i, j].tobytes() == cirjump.factor_default_pmf_c2(
                a[i, 0], w[j], x[i, j]).tobytes()
            assert M[i, j].tobytes() == cirjump.mixed_default_pmf3(
                a[i, 0], w[j], breaks, dens[i, 0]).tobytes()
            assert S[i, j].tobytes() == cirjump.sector_default_pmf_c(
                a[i, 0], w[j], x[i, j], sector + 1, c, ya, yb).tobytes()


def test_batch_shapes_and_refusals():
    P = cirjump.conditional_default_pmf(0.5, [0.9, 0.8], 1.0)  # scalar x: 0-d batch
    assert P.shape == (3,)
    assert cirjump.conditional_default_pmf(np.ones((0, 2)), [0.9, 0.8], 1.0).shape == (0, 3)
    cases = [
        (lambda: cirjump.conditional_default_pmf([1, 2, 3], [0.9, 0.8], 1.0), "badShape"),
        (lambda: cirjump.conditional_default_pmf(1, 0.9, 1.0), "badShape"),
        (lambda: cirjump.conditional_default_pmf(1, [0.9], np.ones(2) + 1j), "notDouble"),
        (lambda: cirjump.sector_default_pmf(1, [1, 1], 0, [0, 2], 1, [0, 0], [0, 0]),
         "badSector"),
        (lambda: cirjump.sector_default_pmf(1, [1, 1], 0, [1, 0], 1, [0, 0], [0, 0]),
         "unsortedSector"),
        (lambda: cirjump.sector_default_pmf(1, [1, 1], 0, [0.0, 1.0], 1, [0, 0], [0, 0]),
         "badSector"),
        (lambda: cirjump.unconditional_default_pmf(1, [1], [0, 1, 2], np.ones((2, 3))),
         "badShape"),
    ]
    for call, reason in cases:
        with pytest.raises(cirjump.Error) as err:
            call()
        assert err.value.reason == reason


def test_distribution_methods_are_the_brute_force_sums():
    rng = np.random.default_rng(11)
    a, w = rng.uniform(0.2, 2.0, (2, 8)), rng.uniform(0.6, 0.99, (2, 8))
    x = np.array([0.5, 1.5])
    d = cirjump.DefaultCountDistribution.conditional(a, w, x)
    assert d.batch_shape == (2,) and d.n == 8 and np.all(d.band == 8) and np.all(d.left_out == 0)
    ks = np.arange(-2, 11)
    for b in range(2):
        p = 1 - w[b] * np.exp(-a[b] * x[b])
        patterns = list(enumerate_patterns(p))
        pmf = np.array([sum(q for n, q in patterns if n == k) for k in ks])
        cdf = np.array([sum(q for n, q in patterns if n <= k) for k in ks])
        sf = np.array([sum(q for n, q in patterns if n > k) for k in ks])
        mean = sum(n * q for n, q in patterns)
        var = sum((n - mean) ** 2 * q for n, q in patterns)
        tranche = sum(q * min(max(n / 8 * 0.6 - 0.1, 0), 0.2) for n, q in patterns) / 0.2
        e3 = sum(q * n ** 3 for n, q in patterns if 2 <= n <= 5)
        tol = dict(rtol=1e-12, atol=1e-15)
        np.testing.assert_allclose(d.pmf(ks[:, None])[:, b], pmf, **tol)
        np.testing.assert_allclose(d.cdf(ks[:, None])[:, b], cdf, **tol)
        np.testing.assert_allclose(d.sf(ks[:, None])[:, b], sf, **tol)
        np.testing.assert_allclose(d.mean()[b], mean, **tol)
        np.testing.assert_allclose(d.var()[b], var, **tol)
        np.testing.assert_allclose(d.expect(lambda k: k ** 3, lb=2, ub=5)[b], e3, **tol)
        np.testing.assert_allclose(
            d.tranche_expected_loss(0.1, 0.3, loss_given_default=0.6)[b], tranche, **tol)
        # ppf: the smallest k whose brute-force cdf reaches q
        for q in (1e-9, 0.05, 0.5, 0.95, 0.999999):
            want = min(k for k in range(9) if sum(v for n, v in patterns if n <= k) >= q)
            assert d.ppf(q)[b] == want
    assert np.all(d.ppf(0) == -1) and np.all(np.isnan(d.ppf(np.array([-0.1, 1.1, np.nan])[:, None])))
    assert np.all(d.pmf(2.5) == 0) and np.all(d.ppf(1) == 8)


def test_what_the_band_leaves_out_is_the_binomial_tail():
    # 30 names of probability 0.01: the band keeps the counts 0 ... 12.
    d = cirjump.DefaultCountDistribution.conditional(np.zeros(30), np.full(30, 0.99), 0.0)
    assert d.band == 12
    tail = sum(math.comb(30, k) * 0.01 ** k * 0.99 ** (30 - k) for k in range(13, 31))
    assert np.all(d.table[13:] == 0)
    # 1 - cdf(30) is the tail (1e-18) up to the rounding of the sum, a few 1e-16.
    assert abs(float(d.left_out) - tail) < 1e-15
    assert d.sf(12) == d.left_out and d.sf(30) == 0 and d.cdf(30) == np.cumsum(d.table)[-1]
    r = d.renormalized()
    np.testing.assert_allclose(r.table.sum(), 1.0, rtol=1e-15)
    # A table cut at count 1 that misses 0.25: no quantile inside what it misses, short of 1.
    cut = cirjump.DefaultCountDistribution([0.5, 0.25, 0, 0], band=1)
    assert cut.left_out == 0.25 and cut.sf(1) == 0.25 and cut.sf(3) == 0 and cut.sf(-1) == 1
    assert cut.ppf(0.75) == 1 and np.isnan(cut.ppf(0.8)) and cut.ppf(1.0) == 3


def test_sector_and_unconditional_objects():
    d = cirjump.DefaultCountDistribution.sector([0, 0], [1, 1], 0.0, [0, 0], [1, 1],
                                                [np.log(2)], [0.0])
    assert d.table.tolist() == [0.625, 0.25, 0.125] and d.left_out == 0
    assert d.mean() == 0.5 and d.var() == 0.625 * 0.25 + 0.25 * 0.25 + 0.125 * 2.25
    breaks = np.linspace(0, 2, 5)
    dens = np.ones((3, 4))
    u = cirjump.DefaultCountDistribution.unconditional(0.3, np.full(5, 0.95), breaks, dens)
    assert u.table.tobytes() == cirjump.mixed_default_pmf3(
        np.full(5, 0.3), np.full(5, 0.95), breaks, dens).tobytes()
    assert u.left_out == 0 and u.ppf(1.0) <= 5
