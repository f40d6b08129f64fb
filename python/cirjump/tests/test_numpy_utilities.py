# mypy: ignore-errors
# (tests, not part of the typed interface)
"""The utilities with NumPy conventions against NumPy's own searchsorted,
maximum.accumulate and isin on sorted data, and against the MATLAB-named functions
(whose tolerances are the defaults) in the new conventions."""

import numpy as np
import pytest

import cirjump


def sorted_data(seed, n, spacing=1e-3):
    """Sorted values on a coarse grid with repeats, so exact ties are common."""
    rng = np.random.default_rng(seed)
    return np.sort(rng.integers(0, n, n) * spacing)


def test_preceding_index_is_searchsorted_minus_one():
    for seed in range(5):
        ref = sorted_data(seed, 50)
        q = np.concatenate([sorted_data(seed + 10, 60), [-1.0, ref[0], ref[-1], 1e9]])
        np.random.default_rng(seed).shuffle(q)  # any order
        for side in ("right", "left"):
            assert np.array_equal(cirjump.preceding_index(ref, q, side=side),
                                  np.searchsorted(ref, q, side=side) - 1)
        # Sorted queries, where the MATLAB-named function is defined, give its positions
        # except where nothing is at or below (there it says the first value, 0).
        sq = np.sort(q)
        plain = cirjump.preceding_index_c(ref, sq)
        ours = cirjump.preceding_index(ref, sq)
        assert np.array_equal(np.where(sq < ref[0], 0, ours), plain)
    assert cirjump.preceding_index([1, 2], [0.5]).tolist() == [-1]
    assert cirjump.preceding_index([], [[0.5, 1]]).tolist() == [[-1, -1]]
    assert cirjump.preceding_index([1.0], 1.0).shape == ()


def test_isin_sorted_is_isin_within_the_tolerance():
    rng = np.random.default_rng(4)
    b = np.unique(sorted_data(1, 200))  # values 1e-3 apart at least
    for atol in (1e-10, 1e-6, 3e-4):
        # b's values moved by less than atol (found there), values 4e-4 from any of b
        # (not found), and b's values themselves (np.isin's exact matches).
        idx = rng.integers(0, b.size, 100)
        a = np.concatenate([b[idx] + rng.uniform(-0.9, 0.9, 100) * atol, b[:50] + 4e-4, b[::3]])
        want_pos = np.concatenate([idx, np.full(50, -1), np.arange(0, b.size, 3)])
        order = np.argsort(a, kind="stable")
        a, want_pos = a[order], want_pos[order]
        found, pos = cirjump.isin_sorted(a, b, atol=atol)
        assert np.array_equal(pos, want_pos) and np.array_equal(found, want_pos >= 0)
        exact = np.isin(a, b)
        assert np.array_equal(found & exact, exact)
        if atol == 1e-10:  # the MATLAB-named function's own tolerance
            plain_found, plain_pos = cirjump.ordered_find_c(a, b)
            assert np.array_equal(found, plain_found) and np.array_equal(pos, plain_pos)


def test_active_range_is_a_slice_and_empty_when_nothing_is_in_range():
    x = np.array([0.1, 0.2, 0.3, 0.4, 0.5])
    cases = [  # lo, hi, atol, slice
        (0.2, 0.4, 1e-10, slice(1, 4)),
        (0.15, 0.16, 1e-10, slice(1, 1)),  # the MATLAB-named function gives (1, 1)
        (0.2 + 5e-11, 0.4 - 5e-11, 1e-10, slice(1, 4)),
        (0.2 + 5e-11, 0.4 - 5e-11, 1e-11, slice(2, 3)),
        (0.6, 0.9, 1e-10, slice(5, 5)),
        (-1, 0.0, 1e-10, slice(0, 0)),
        (0.4, 0.2, 1e-10, slice(3, 3)),
    ]
    for lo, hi, atol, want in cases:
        got = cirjump.active_range(x, lo, hi, atol=atol)
        assert got == want, (lo, hi, atol)
        inside = x[(x >= lo - atol) & (x <= hi + atol)]
        assert np.array_equal(x[got], inside)
    rng = np.random.default_rng(9)
    for _ in range(50):
        v = sorted_data(int(rng.integers(1000)), 30, 0.1)
        lo, hi = np.sort(rng.uniform(-0.5, 3.5, 2))
        got = cirjump.active_range(v, lo, hi)
        first, last = cirjump.active_bounds_c(v, lo, hi)
        if got.stop > got.start:  # something in range: the MATLAB-named bounds
            assert (got.start, got.stop - 1) == (first, last)


def test_grid_bin_index_counts_and_integer_count():
    rng = np.random.default_rng(2)
    for _ in range(20):
        breaks = np.sort(rng.uniform(-1, 10, 15))
        h = float(rng.uniform(0.01, 0.5))
        got = cirjump.grid_bin_index(h, 40, breaks)
        assert got.dtype == np.intp
        assert np.array_equal(got, cirjump.grid_bin_index_c2(h, 40, breaks))
        x = np.arange(40) * h
        assert np.array_equal(got, np.searchsorted(breaks - 3e-11, x, side="left"))
    b = np.array([0.0, 1e-11, 1.0])
    assert cirjump.grid_bin_index(1.0, 2, b).tolist() == [2, 3]
    assert cirjump.grid_bin_index(1.0, 2, b, atol=0.0).tolist() == [0, 2]
    assert cirjump.grid_bin_index(-1.0, 3, b).tolist() == [2, 2, 2]
    for bad, kind in ((2.7, cirjump.ArgumentTypeError), (True, cirjump.ArgumentTypeError),
                      (-1, cirjump.Error)):
        with pytest.raises(kind) as err:
            cirjump.grid_bin_index(1.0, bad, b)
        assert err.value.reason == "badCount"


def test_running_max_is_maximum_accumulate_along_any_axis():
    rng = np.random.default_rng(5)
    x = rng.normal(size=(3, 4, 5))
    for axis in (0, 1, 2, -1):
        assert np.array_equal(cirjump.running_max(x, axis=axis),
                              np.maximum.accumulate(x, axis=axis))
    # NaN is passed over, as the MATLAB-named function does; a leading NaN stays.
    assert np.array_equal(cirjump.running_max([1, np.nan, 0, 2]), [1, 1, 1, 2])
    assert np.all(np.isnan(cirjump.running_max([np.nan, 1, 2])))
    m = rng.normal(size=(4, 6))
    assert cirjump.running_max(m).tobytes() == cirjump.running_peak_c(m).tobytes()


def test_cubic_curves_from_ppoly_objects():
    interpolate = pytest.importorskip("scipy.interpolate")
    x = np.array([0.0, 0.7, 1.5, 3.0])
    pp = interpolate.CubicSpline(x, np.sin(x))
    v = cirjump.ppoly_on_grid(pp, 0.25, 12)
    assert v.tobytes() == cirjump.grid_poly3_c2(0.25, 12, pp.x, pp.c.T).tobytes()
    np.testing.assert_allclose(v, pp(0.25 * np.arange(12)), rtol=0, atol=1e-14)
    lin = interpolate.PPoly(np.array([[2.0, -1.0], [1.0, 3.0]]), [0.0, 1.0, 2.0])
    np.testing.assert_allclose(cirjump.ppoly_on_grid(lin, 0.5, 4), lin([0, 0.5, 1, 1.5]),
                               rtol=0, atol=1e-15)
    im = interpolate.CubicSpline(x, np.cos(x))
    z = cirjump.exp_ppoly_on_grid(pp, im, 0.25, 12)
    assert z.tobytes() == cirjump.gridded_cf_c(0.25, 12, pp.x, pp.c.T, im.x, im.c.T).tobytes()
    with pytest.raises(cirjump.Error):
        cirjump.ppoly_on_grid(interpolate.PPoly(np.ones((5, 1)), [0, 1]), 0.1, 3)
