# mypy: ignore-errors
# (tests, not part of the typed interface)
"""The sorted-vector and curve utilities: exact values their definitions give, and
NumPy's own functions where they do the same job."""

import numpy as np
import pytest

import cirjump

EXACT = [
    # (function, arguments, expected results)
    ("grid_bin_index_c2", (0.25, 9, [0.5, 1, 1.5]), [0, 0, 1, 1, 2, 2, 3, 3, 3]),
    ("grid_bin_index_c2", (0.5, 3, [1.0 - 1e-11]), [0, 0, 1]),  # within 3e-11: reached
    ("grid_bin_index_c2", (0.5, -3, [1.0]), []),
    ("grid_poly3_c2", (0.5, 9, [0, 1, 2, 3, 4],
                       [[0, 1, 0, 0], [0, 1, 2, 1], [0, 1, 4, 4], [0, 1, 6, 9]]),
     [0.0, 0.25, 1.0, 2.25, 4.0, 6.25, 9.0, 12.25, 16.0]),
    ("ordered_find_c", ([1, 2.5, 3, 4], [1, 2, 3 + 5e-11, 5]),
     ([True, False, True, False], [0, -1, 2, -1])),
    ("ordered_merge_c", ([1, 2, 4], [2 + 5e-11, 3, 5]), [1.0, 2.0, 3.0, 4.0, 5.0]),
    ("ordered_merge_c", ([1, 1, 2], [1]), [1.0, 1.0, 2.0]),  # repeats within a vector kept
    ("preceding_index_c", ([1, 2, 2, 3], [0, 1, 2, 2.5, 3, 9]), [0, 0, 2, 2, 3, 3]),
    ("preceding_index_c", ([], [1.0, 2.0]), [-1, -1]),
    ("running_peak_c", ([[3, 1, 4, 1, 5], [2, 7, 1, 8, 2]],),
     [[3, 3, 4, 4, 5], [2, 7, 7, 8, 8]]),
    ("running_peak_c", ([1.0, np.nan, 0.5, 2.0],), [1.0, 1.0, 1.0, 2.0]),  # NaN passed over
    ("active_bounds_c", ([0.1, 0.2, 0.3, 0.4, 0.5], 0.2, 0.4), (1, 3)),
    ("active_bounds_c", ([0.1, 0.2], 0.5, 0.9), (-1, -1)),
    ("active_bounds_c", ([], 0.0, 1.0), (-1, -1)),
    ("rank_positions", ([1, 2, 3, 4], [0.5, 1, 2.5, 4, 10]), [1.0, 1.0, 2.5, 3.5, 4.5]),
    ("density_tidy_c", ([-1, 2, 5, 3, 4, 1], 0.5), list(np.array([0, 2, 5, 3, 3, 1]) * (1 / 7))),
    ("density_tidy_c", ([], 0.5), []),
]


def _plain(r):
    if isinstance(r, tuple):
        return tuple(_plain(v) for v in r)
    return r.tolist() if isinstance(r, np.ndarray) else r


@pytest.mark.parametrize("name,args,want", EXACT, ids=[e[0] for e in EXACT])
def test_exact_values(name, args, want):
    got = getattr(cirjump, name)(*args)
    if isinstance(want, tuple):
        assert _plain(got) == tuple(_plain(w) for w in want)
    else:
        assert _plain(got) == want


def test_nan_in_the_first_column_stays():
    peak = cirjump.running_peak_c([[np.nan, 1.0, 2.0], [1.0, np.nan, 3.0]])
    assert np.isnan(peak[0]).all() and peak[1].tolist() == [1.0, 1.0, 3.0]


def test_against_numpy():
    rng = np.random.default_rng(11)
    a = np.sort(rng.uniform(0, 1, 500))
    b = np.sort(rng.uniform(0, 1, 700))
    q = np.sort(rng.uniform(-0.1, 1.1, 300))
    # Values far apart beside the 1e-10 tolerance: the tolerant results are exact.
    assert cirjump.ordered_merge_c(a, b).tolist() == np.union1d(a, b).tolist()
    assert (cirjump.preceding_index_c(a, q).tolist()
            == np.maximum(np.searchsorted(a, q, side="right") - 1, 0).tolist())
    c = np.searchsorted(a, q)
    assert cirjump.rank_positions(a, q).tolist() == np.where(c == 0, 1.0, c + 0.5).tolist()
    mixed = np.sort(np.r_[a[::3], q])
    found, pos = cirjump.ordered_find_c(mixed, a)
    assert found.tolist() == np.isin(mixed, a).tolist()
    assert (a[pos[found]] == mixed[found]).all() and (pos[~found] == -1).all()
    x = rng.normal(size=(7, 9))
    assert cirjump.running_peak_c(x).tolist() == np.maximum.accumulate(x, axis=1).tolist()
    h, count = 1 / 997, 3000
    assert (cirjump.grid_bin_index_c2(h, count, a).tolist()
            == np.searchsorted(a - 3e-11, np.arange(count) * h).tolist())
    first, last = cirjump.active_bounds_c(a, 0.25, 0.75)
    assert (first, last) == (np.searchsorted(a, 0.25), np.searchsorted(a, 0.75, "right") - 1)


def test_density_tidy_is_single_peaked_with_unit_mass():
    rng = np.random.default_rng(9)
    x = np.linspace(0, 1, 2001)
    d = np.exp(-50 * (x - 0.4) ** 2) + 0.01 * rng.normal(size=x.size)
    t = cirjump.density_tidy_c(d, x[1])
    p = int(np.argmax(d))
    assert (t >= 0).all() and abs(t.sum() * x[1] - 1) < 1e-14
    assert (np.diff(t[:p + 1]) >= 0).all() and (np.diff(t[p:]) <= 0).all()
