# mypy: ignore-errors
# (tests, not part of the typed interface)
"""The jump-CIR transforms against the model's Riccati equations, integrated numerically
here, and against each other."""

import numpy as np

import cirjump

P = (0.04, 0.6, 0.05, 0.15, 0.3, 0.05, 5.0)  # x0, kappa, theta, sigma, l, mu, T


def riccati_exponent(u, x0, kappa, theta, sigma, l, mu, t, steps=4000):
    """alpha(t) + beta(t) x0 for every u, by classical Runge-Kutta on
    beta' = u - kappa beta + sigma^2 beta^2 / 2, alpha' = kappa theta beta
    + l (1 / (1 - mu beta) - 1), both 0 at 0."""
    u = np.asarray(u, complex)

    def rhs(y):
        a, b = y
        return np.array([kappa * theta * b + l * (1 / (1 - mu * b) - 1),
                         u - kappa * b + 0.5 * sigma**2 * b * b])

    y = np.zeros((2,) + u.shape, complex)
    h = t / steps
    for _ in range(steps):
        k1 = rhs(y)
        k2 = rhs(y + h / 2 * k1)
        k3 = rhs(y + h / 2 * k2)
        k4 = rhs(y + h * k3)
        y = y + h / 6 * (k1 + 2 * k2 + 2 * k3 + k4)
    return y[0] + y[1] * x0


U = np.concatenate([-np.linspace(0.01, 3, 4), 1j * np.linspace(0.5, 40, 5),
                    -1 + 1j * np.linspace(1, 30, 3), [0.5, 0.3 - 2j]])


def test_complex_transforms_solve_the_riccati_equations():
    want = riccati_exponent(U, *P)
    np.testing.assert_allclose(cirjump.cirjump_logcf_c(U, *P), want, rtol=0, atol=1e-10)
    np.testing.assert_allclose(cirjump.cirjump_cf_c(U, *P), np.exp(want), rtol=1e-10)


def test_per_name_transforms_solve_the_riccati_equations():
    names = [np.array([v, 2 * v]) for v in P[:6]]
    u = np.array([-1.0, -0.4])
    times = np.array([[0.7, 3.0, 5.0], [5.0, 1.3, 0.25]])
    got = cirjump.cirjump_timed_c(*names, u, times)
    for i in range(2):
        args = [v[i] for v in names]
        want = [np.exp(riccati_exponent(u[i], *args, t).real) for t in times[i]]
        np.testing.assert_allclose(got[i], want, rtol=1e-10)
    # The quarterly grid is the same closed form at g + 0.25 j, g = T - 0.25 floor(4 T).
    T = np.array([1.1, 2.0])
    V = cirjump.cirjump_quarterly_c(*names, T, u)
    assert V.shape == (2, 8)
    g = np.where(T - 0.25 * np.floor(4 * T) == 0, 0.25, T - 0.25 * np.floor(4 * T))
    grid = g[:, None] + 0.25 * np.arange(8)
    np.testing.assert_allclose(V, cirjump.cirjump_timed_c(*names, u, grid), rtol=1e-14)
    np.testing.assert_allclose(V[0, 4], cirjump.cirjump_timed_c(*names, u, T[:, None])[0, 0],
                               rtol=1e-14)  # T itself lies on its name's grid


def test_fixed_values():
    # The closed form's values to 17 digits, kept to 1e-13: a margin for another C
    # library's last bits of exp and log. The Riccati check above confirms them to 1e-11.
    p = (0.02, 0.8, 0.03, 0.15, 0.4, 0.02, 5.0)
    u = np.array([-1.0, 2j, -1 + 3j])
    want = np.array([-0.17288032133179015 + 0j,
                     -0.010551554662920277 + 0.350344765318754j,
                     -0.19472983570974098 + 0.5094182170446291j])
    np.testing.assert_allclose(cirjump.cirjump_logcf_c(u, *p), want, rtol=1e-13)
    np.testing.assert_allclose(cirjump.cirjump_cf_c(u, *p), np.exp(want), rtol=1e-13)
    np.testing.assert_allclose(want, riccati_exponent(u, *p), rtol=0, atol=1e-11)
    names = [np.array(v) for v in ([0.01, 0.02], [0.5, 0.8], [0.02, 0.03], [0.1, 0.15],
                                   [0.2, 0.4], [0.02, 0.02])]
    V = cirjump.cirjump_timed_c(*names, [-1.0, -1.0], [[0.5, 2.0], [1.0, 5.0]])
    np.testing.assert_allclose(V, [[0.9939860102576294, 0.9674962984201237],
                                   [0.9741868348888318, 0.8412382870981894]], rtol=1e-13)


def test_near_origin_and_real_u():
    u = np.array([0.0, 5e-11, -5e-11 + 5e-11j, 1e-9])
    phi = cirjump.cirjump_cf_c(u, *P)
    assert phi[:3].tolist() == [1 + 0j] * 3  # the band |re|, |im| < 1e-10 is exactly 1
    assert cirjump.cirjump_logcf_c(u, *P)[:3].tolist() == [0j] * 3
    assert phi[3] != 1
    # A real u is the complex u with imaginary part 0, to the bit.
    r = np.array([-2.0, -0.5, 0.25])
    assert (cirjump.cirjump_cf_c(r, *P).view(np.uint64).tolist()
            == cirjump.cirjump_cf_c(r + 0j, *P).view(np.uint64).tolist())


def test_exponent_is_not_folded():
    s = np.linspace(10, 400, 40)
    psi = cirjump.cirjump_logcf_c(1j * s, *P)
    assert psi.imag.max() > np.pi
    assert np.all(np.diff(psi.imag) > 0)  # grows smoothly with |s|
    np.testing.assert_allclose(np.exp(psi), cirjump.cirjump_cf_c(1j * s, *P), rtol=1e-12)


def test_gridded_transform_is_the_exponential_of_two_cubics():
    rng = np.random.default_rng(4)
    br = np.sort(rng.uniform(0, 2, 30))
    br[0], br[-1] = 0.0, 2.0
    bi = np.linspace(0.0, 2.0, 30)
    cr, ci = rng.uniform(-1, 1, (29, 4)), rng.uniform(-3, 3, (29, 4))
    h, count = 1 / 512, 1000
    z = cirjump.gridded_cf_c(h, count, br, cr, bi, ci)
    R = cirjump.grid_poly3_c2(h, count, br, cr)
    I = cirjump.grid_poly3_c2(h, count, bi, ci)
    assert z.dtype == np.complex128 and z.shape == (count,)
    np.testing.assert_allclose(z, np.exp(R) * (np.cos(I) + 1j * np.sin(I)), rtol=1e-14)
