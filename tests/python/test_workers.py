"""workers=: every result bit the same for every worker count, on inputs large enough to
be shared out, special values and every memory order included; the count's errors."""

import numpy as np
import pytest

import cirjump

E, T = cirjump.Error, cirjump.ArgumentTypeError
COUNTS = (2, 3, 8, -1, -2, 1000)


def bits(x):
    return np.ascontiguousarray(x).view(np.uint8).tobytes()


def wide(rng, n, lo, hi):
    """Uniform values with zeros, the near-origin band, tiny and huge values, infinities
    and NaN mixed in."""
    x = rng.uniform(lo, hi, n)
    specials = np.array([0.0, -0.0, 1e-10, -1e-10, 5e-11, 1e-300, np.inf, -np.inf, np.nan,
                         1e300])
    pick = rng.random(n) < 1 / 16
    x[pick] = rng.choice(specials, pick.sum())
    return x


def calls():
    rng = np.random.default_rng(16)
    m = 1000
    names = [rng.uniform(0, 0.1, m), rng.uniform(0, 2, m), rng.uniform(0, 0.1, m),
             np.where(np.arange(m) % 11 == 0, wide(rng, m, -1, 1), rng.uniform(0, 0.5, m)),
             rng.uniform(0, 1, m), rng.uniform(0, 0.1, m)]
    u = np.where(np.arange(m) % 7 == 0, 0.0, rng.uniform(-5, 1, m))
    T = 0.5 + 0.25 * (np.arange(m) % 40) + rng.uniform(0, 0.25, m)
    times = wide(rng, 40 * m, -1, 30).reshape(m, 40)
    breaks = np.sort(rng.random(1201))
    breaks[0] = 0.0
    coefs = wide(rng, 4800, -3, 3).reshape(1200, 4)
    shuffled = breaks.copy()
    shuffled[100:110] = shuffled[100:110][::-1]
    # Parts set one by one: 1j * inf would put a NaN into the real part.
    u_complex = np.empty(50001, complex)
    u_complex.real, u_complex.imag = wide(rng, 50001, -50, 50), wide(rng, 50001, -400, 400)
    return {
        "cf": (cirjump.cirjump_cf_c, (u_complex, 0.02, 0.5, 0.03, 0.12, 0.2, 0.015, 5.0)),
        "logcf": (cirjump.cirjump_logcf_c, (wide(rng, 50001, -50, 50), 0.001, 0.05, 0.2, 1e-3, 1.5,
                                            0.3, 30.0)),
        "quarterly": (cirjump.cirjump_quarterly_c, (*names, T, u)),
        "timed, C order": (cirjump.cirjump_timed_c, (*names, u, times)),
        "timed, Fortran order": (cirjump.cirjump_timed_c, (*names, u, np.asfortranarray(times))),
        "timed, few names": (cirjump.cirjump_timed_c, (*[v[:3] for v in names], u[:3],
                                                       wide(rng, 3 * 3000, -1, 30).reshape(3, 3000))),
        "poly3": (cirjump.grid_poly3_c2, (1 / 200003, 200003, breaks, coefs)),
        "poly3, unsorted breaks": (cirjump.grid_poly3_c2, (0.9 / 200003, 200003, shuffled, coefs)),
        "gridded": (cirjump.gridded_cf_c, (1 / 100003, 100003, breaks, coefs, shuffled,
                                           coefs[::-1])),
        "mixed": (cirjump.mixed_default_pmf3, (rng.uniform(0, 0.2, m), rng.uniform(0.95, 1, m),
                                               -2 + 0.3 * np.arange(51), rng.random((5, 50)))),
    }


CALLS = calls()


@pytest.mark.parametrize("label", list(CALLS))
def test_every_worker_count_gives_the_same_bits(label):
    f, args = CALLS[label]
    want = f(*args)
    assert bits(f(*args, workers=1)) == bits(want)
    assert bits(f(*args, workers=None)) == bits(want)
    for k in COUNTS:
        got = f(*args, workers=k)
        assert got.shape == want.shape and got.dtype == want.dtype
        assert bits(got) == bits(want), "workers=%d" % k


class Refuses:
    """An object whose __index__ raises, as a NumPy array of one element does."""

    def __index__(self):
        raise RuntimeError("no index")


@pytest.mark.parametrize("workers,cls", [(0, E), (-10**6, E), (10**30, None), (-10**30, E),
                                         (1.5, T), (True, T), ("2", T), (np.int64(2), None),
                                         (np.array(2), None), (np.uint8(3), None),
                                         (np.array([2]), T), (np.array(2.0), T),
                                         (np.array([[2]]), T), (np.array(True), T),
                                         (np.float64(2.0), T),
                                         (2 + 0j, T), (Refuses(), T), ([2], T)])
def test_worker_count_is_checked(workers, cls):
    u = np.linspace(-1, 1, 5) * 1j
    call = lambda: cirjump.cirjump_cf_c(u, 0.02, 0.5, 0.03, 0.12, 0.2, 0.015, 5.0, workers=workers)
    if cls is None:
        assert bits(call()) == bits(cirjump.cirjump_cf_c(u, 0.02, 0.5, 0.03, 0.12, 0.2, 0.015, 5.0))
        return
    with pytest.raises(cls) as e:
        call()
    assert e.value.reason == "badWorkers"
    assert "workers" in str(e.value)


def test_only_functions_that_share_out_work_take_workers():
    with pytest.raises(T) as e:
        cirjump.running_peak_c(np.ones((2, 3)), workers=2)
    assert e.value.reason == "unknownKeyword"
