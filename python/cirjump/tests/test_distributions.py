# mypy: ignore-errors
# (tests, not part of the typed interface)
"""The default-count distributions against brute-force enumeration of every default
pattern, exact values, and each other."""

import itertools

import numpy as np

import cirjump


def enumerate_counts(p):
    """P(N = k) for independent defaults with probabilities p, over all 2^n patterns."""
    out = np.zeros(len(p) + 1)
    for pattern in itertools.product((0, 1), repeat=len(p)):
        out[sum(pattern)] += np.prod([q if d else 1 - q for q, d in zip(p, pattern)])
    return out


def test_factor_distribution_is_the_enumeration():
    rng = np.random.default_rng(8)
    a, w = rng.uniform(0.2, 2.0, 9), rng.uniform(0.8, 0.999, 9)
    for x in (0.0, 0.3, 2.5):
        got = cirjump.factor_default_pmf_c2(a, w, x)
        np.testing.assert_allclose(got, enumerate_counts(1 - w * np.exp(-a * x)), rtol=0,
                                   atol=1e-15)


def test_factor_distribution_is_cut_past_its_band():
    # L = floor(S + 8 + 8 sqrt(S)) with S = sum(p): counts above L are exactly 0.
    n = 200
    a, w = np.full(n, 1.0), np.full(n, 0.999)
    x = 0.001
    p = 1 - w * np.exp(-a * x)
    S = p.sum()
    L = int(np.floor(S + 8 + 8 * np.sqrt(S)))
    P = cirjump.factor_default_pmf_c2(a, w, x)
    assert P.shape == (n + 1,) and L < n
    assert np.all(P[L + 1:] == 0) and P[L] > 0
    binom = np.array([np.exp(sum(np.log(np.arange(n - k + 1, n + 1))) -
                             sum(np.log(np.arange(1, k + 1)))) for k in range(L + 1)])
    np.testing.assert_allclose(P[:L + 1], binom * p[0] ** np.arange(L + 1) *
                               (1 - p[0]) ** (n - np.arange(L + 1)), rtol=1e-11)


def test_sector_distribution_is_the_enumeration():
    a = np.array([0.3, 0.5, 1.0, 0.2, 0.8, 1.2])
    w = np.array([0.99, 0.97, 0.95, 0.98, 0.9, 0.96])
    c = np.array([0.5, 1.0, 0.7, 0.2, 0.4, 1.5])
    sector = np.array([1, 1, 2, 2, 2, 3])
    ya, yb = np.array([-0.5, 0.1, 0.3]), np.array([0.4, 0.9, -0.2])
    x = 0.4
    want = np.zeros(a.size + 1)
    for state in itertools.product((0, 1), repeat=3):  # every draw of the sector factors
        y = np.where(np.array(state) == 0, ya, yb)[sector - 1]
        want += enumerate_counts(1 - w * np.exp(-a * x - c * y)) / 8
    got = cirjump.sector_default_pmf_c(a, w, x, sector, c, ya, yb)
    np.testing.assert_allclose(got, want, rtol=0, atol=1e-15)
    # Exact: two names that default for sure in one sector state only.
    half = cirjump.sector_default_pmf_c([0, 0], [1, 1], 0, [1, 1], [1, 1], [np.log(2)], [0])
    assert half.tolist() == [0.625, 0.25, 0.125]


def test_quadrature_is_the_weighted_sum_of_conditional_distributions():
    rng = np.random.default_rng(2)
    a, w = rng.uniform(0.5, 1.5, 12), rng.uniform(0.9, 0.999, 12)
    breaks = np.linspace(1.0, 6.0, 11)  # a x >= 0.5: the exponential, not its Taylor form
    for npts in (2, 3, 4, 5):
        z, om = np.polynomial.legendre.leggauss(npts)
        half = np.diff(breaks) / 2
        nodes = breaks[:-1] + (z[:, None] + 1) * half
        dens = np.exp(-nodes) * (1 + np.sin(nodes))
        want = sum(om[i] * half[j] * dens[i, j] * cirjump.factor_default_pmf_c2(a, w, nodes[i, j])
                   for i in range(npts) for j in range(breaks.size - 1))
        got = cirjump.mixed_default_pmf3(a, w, breaks, dens)
        assert got.shape == (13,)
        np.testing.assert_allclose(got, want / want.sum(), rtol=1e-12, atol=1e-16)
        assert abs(got.sum() - 1) < 1e-14


def test_fixed_quadrature_values_and_its_nan_cases():
    z = np.array([-1.0, 1.0]) / np.sqrt(3.0)
    b = np.arange(0.0, 10.25, 0.5)
    dens = np.exp(-(b[:-1] + (z[:, None] + 1) / 2 * 0.5))
    P = cirjump.mixed_default_pmf3([0.5, 1, 1.5], [0.99, 0.98, 0.97], b, dens)
    np.testing.assert_allclose(P, [0.23451611881381104, 0.27519476374106383,
                                   0.2837875578516923, 0.20650155959343286], rtol=1e-13)
    # All NaN: a rule of 6 points, or every density value 0.
    assert np.isnan(cirjump.mixed_default_pmf3([1.0], [0.9], b, np.ones((6, b.size - 1)))).all()
    assert np.isnan(cirjump.mixed_default_pmf3([1.0], [0.9], b, 0 * dens)).all()
