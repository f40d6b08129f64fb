"""The Python interface: errors and their reasons, array-likes, memory orders and strides,
result types, NumPy's own functions as references, threads, docstrings, the built module."""

import concurrent.futures
import doctest
import inspect
import os
import random
import pydoc
import re
import subprocess
import tracemalloc
from pathlib import Path

import numpy as np
import pytest

import cirjump
from conftest import ROOT

E, T = cirjump.Error, cirjump.ArgumentTypeError
P = dict(x0=0.02, kappa=0.5, theta=0.03, sigma=0.1, l=0.2, mu=0.05, T=5.0)
NAMES3 = [np.full(3, v) for v in (0.02, 0.5, 0.03, 0.1, 0.2, 0.05)]
Z2 = np.array([-1.0, 1.0]) / np.sqrt(3.0)
BREAKS = np.arange(0.0, 10.01, 0.5)
DENS = np.exp(-(BREAKS[:-1] + (Z2[:, None] + 1) / 2 * 0.5))
C = np.zeros((2, 4))
C[:, 3] = 1.0

ERRORS = [
    # (call, class, reason, argument named in the message)
    (lambda: cirjump.running_peak_c(np.ones((2, 2, 2))), E, "badShape", "x"),
    (lambda: cirjump.ordered_find_c(np.ones((2, 3)), [1.0]), E, "badShape", "a"),
    (lambda: cirjump.density_tidy_c([1.0, 2.0], [0.1, 0.2]), E, "badShape", "step"),
    (lambda: cirjump.density_tidy_c([1.0, 2.0], []), E, "emptyInput", "step"),
    (lambda: cirjump.factor_default_pmf_c2([0.5], [0.9, 0.8], 0.3), E, "tooShort", "a"),
    (lambda: cirjump.factor_default_pmf_c2([0.5, 1, 2], [0.9, 0.8], 0.3), E, "badShape", "a"),
    (lambda: cirjump.cirjump_quarterly_c([0.02, 0.02], *[[v] for v in (0.5, 0.03, 0.1, 0.2, 0.05)],
                                         [1.0, 1.0], [-1.0, -1.0]), E, "tooShort", "kappa"),
    (lambda: cirjump.cirjump_quarterly_c(*NAMES3, [1.0, np.inf, 2.0], -np.ones(3)), E,
     "badMaturity", "T"),
    (lambda: cirjump.cirjump_timed_c(*NAMES3, -np.ones(3), np.ones((4, 2))), E, "badShape",
     "times"),
    (lambda: cirjump.cirjump_timed_c(*NAMES3, -np.ones(3), np.ones((2, 2))), E, "badShape",
     "times"),
    (lambda: cirjump.cirjump_timed_c(*NAMES3, -np.ones(3), np.ones(3)), E, "badShape", "times"),
    (lambda: cirjump.grid_poly3_c2(0.1, 5, [0.0], np.zeros((0, 4))), E, "tooShort", "breaks"),
    (lambda: cirjump.grid_poly3_c2(0.1, 5, [0.0, 1.0, 2.0], C[:1]), E, "tooShort", "coefs"),
    (lambda: cirjump.grid_poly3_c2(0.1, 5, [0.0, 1.0, 2.0], C.T), E, "badShape", "coefs"),
    (lambda: cirjump.grid_poly3_c2(0.1, np.nan, [0.0, 1.0, 2.0], C), E, "badCount", "count"),
    (lambda: cirjump.grid_bin_index_c2(0.1, 2.0**40, [0.0]), E, "badCount", "count"),
    (lambda: cirjump.gridded_cf_c(0.1, 5, [0, 1, 2], C, [0, 1], C), E, "tooShort", "breaks_im"),
    (lambda: cirjump.mixed_default_pmf3([1.0], [0.9], BREAKS, DENS[:, :5]), E, "badShape",
     "dens"),
    (lambda: cirjump.mixed_default_pmf3([1.0], [0.9], BREAKS, np.zeros((2, 0))), E, "tooShort",
     "dens"),
    (lambda: cirjump.mixed_default_pmf3([1.0], [0.9], BREAKS, np.hstack([DENS, DENS])), E,
     "badShape", "dens"),
    (lambda: cirjump.mixed_default_pmf3([1.0], [0.9], BREAKS, DENS[0]), E, "badShape", "dens"),
    (lambda: cirjump.sector_default_pmf_c([1, 1], [0.9, 0.9], 0.1, [1, 3], [1, 1], [0.1, 0.2],
                                          [0.3, 0.4]), E, "badSector", "sector"),
    (lambda: cirjump.sector_default_pmf_c([1, 1], [0.9, 0.9], 0.1, [2, 1], [1, 1], [0.1, 0.2],
                                          [0.3, 0.4]), E, "unsortedSector", "sector"),
    (lambda: cirjump.sector_default_pmf_c([1, 1], [0.9, 0.9], 0.1, [1, 2], [1, 1], [0.1, 0.2],
                                          [0.3]), E, "tooShort", "yb"),
    (lambda: cirjump.cirjump_cf_c(np.ones((2, 2), complex), **P), E, "badShape", "u"),
    (lambda: cirjump.cirjump_cf_c([1j], **{**P, "T": []}), E, "emptyInput", "T"),
    (lambda: cirjump.rank_positions([1.0, 2.0], [1 + 1j]), T, "notReal", "queries"),
    (lambda: cirjump.cirjump_cf_c([1j], **{**P, "mu": 0.05j}), T, "notReal", "mu"),
    (lambda: cirjump.running_peak_c("abc"), T, "notDouble", "x"),
    (lambda: cirjump.running_peak_c([object()]), T, "notDouble", "x"),
    (lambda: cirjump.active_bounds_c({1: 2}, 0, 1), T, "notDouble", "x"),
    (lambda: cirjump.cirjump_cf_c("u", **P), T, "notDouble", "u"),
    (lambda: cirjump.ordered_merge_c([1.0]), T, "notEnoughInputs", "b"),
    (lambda: cirjump.ordered_merge_c([1.0], [2.0], [3.0]), T, "tooManyInputs", ""),
    (lambda: cirjump.ordered_merge_c([1.0], c=[2.0]), T, "unknownKeyword", "c"),
    (lambda: cirjump.ordered_merge_c([1.0], a=[2.0]), T, "repeatedInput", "a"),
    (lambda: cirjump.cirjump_cf_c([1j], **P, accuracy="fast"), E, "badOption", "accuracy"),
    (lambda: cirjump.cirjump_timed_c(*NAMES3, -np.ones(3), np.ones((3, 2)), accuracy="Full"), E,
     "badOption", "accuracy"),
    (lambda: cirjump.mixed_default_pmf3([1.0], [0.9], BREAKS, DENS, accuracy=None), T,
     "badOption", "accuracy"),
    (lambda: cirjump.cirjump_quarterly_c(*NAMES3, np.ones(3), -np.ones(3), accuracy=b"full"), T,
     "badOption", "accuracy"),
    (lambda: cirjump.gridded_cf_c(0.1, 5, [0, 1, 2], C, [0, 1, 2], C, accuracy="full"), T,
     "unknownKeyword", "accuracy"),
]


ACCURACY_CALLS = {
    "cirjump_cf_c": lambda **k: cirjump.cirjump_cf_c(1j * np.linspace(0, 50, 11), **P, **k),
    "cirjump_logcf_c": lambda **k: cirjump.cirjump_logcf_c(np.linspace(-3, 0, 7), **P, **k),
    "cirjump_quarterly_c": lambda **k: cirjump.cirjump_quarterly_c(
        *NAMES3, [1.0, 2.5, 4.0], -np.ones(3), **k),
    "cirjump_timed_c": lambda **k: cirjump.cirjump_timed_c(
        *NAMES3, -np.ones(3), np.arange(12.0).reshape(3, 4), **k),
    "mixed_default_pmf3": lambda **k: cirjump.mixed_default_pmf3(
        [0.05, 0.1, 0.02], [0.99, 0.98, 0.97], BREAKS, DENS, **k),
}


@pytest.mark.parametrize("name", sorted(ACCURACY_CALLS))
def test_accuracy_keyword(name):
    """accuracy='defined' is the default, bit for bit; 'full' gives results of the same
    shape; for the quadrature, which takes exp(-a x) from a polynomial where a x < 0.1,
    they differ (every a x here is below 1)."""
    call = ACCURACY_CALLS[name]
    plain = call()
    np.testing.assert_array_equal(call(accuracy="defined").view(np.uint64), plain.view(np.uint64))
    full = call(accuracy="full")
    assert full.shape == plain.shape and full.dtype == plain.dtype
    assert np.all(np.isfinite(full))
    if name == "mixed_default_pmf3":
        assert not np.array_equal(full, plain)
        np.testing.assert_allclose(full, plain, rtol=1e-6)


@pytest.mark.parametrize("call,cls,reason,arg", ERRORS)
def test_errors(call, cls, reason, arg):
    with pytest.raises(cls) as e:
        call()
    msg = str(e.value)
    assert e.value.reason == reason, msg
    assert msg.startswith(e.value.function + ": "), msg
    assert re.search(r"\b%s\b" % re.escape(arg), msg.split(": ", 1)[1]), msg
    assert isinstance(e.value, ValueError if cls is E else TypeError)
    assert isinstance(e.value, cirjump.Error)


HOSTILE = [0.0, -1.0, np.nan, np.inf, -np.inf, 2.0**31, 1e300, 3, [], [1.0], [3, 1, 2],
           [[1, 2], [3, 4]], np.zeros((0, 4)), np.zeros((3, 0)), np.ones((2, 4)), np.ones((5, 4)),
           np.linspace(0, 1, 5), np.ones((2, 2, 2)), np.array([np.nan, 1, 2]), np.ones((4, 3)),
           np.ones((3, 4), order="F"), np.arange(10.0)[::2], np.ones(3, np.float32), [True],
           [2**40], "x", None, 1j, [1j, 2], object()]


def test_hostile_arguments_raise_the_packages_errors():
    # Any mix of odd values, shapes and types: a result or cirjump.Error, never a crash or
    # another exception.
    rng = random.Random(17)
    for _ in range(3000):
        fn = getattr(cirjump, rng.choice(cirjump.FUNCTIONS))
        n = len(inspect.signature(fn).parameters)
        k = n if rng.random() < 0.9 else rng.randint(0, n + 1)
        args = [rng.choice(HOSTILE) for _ in range(k)]
        try:
            fn(*args)
        except cirjump.Error:
            pass


def bits(x):
    return np.ascontiguousarray(x).view(np.uint64 if np.asarray(x).dtype.itemsize == 8 else np.uint8)


def test_array_likes_give_the_float64_bits():
    s = [1, 2, 2, 3, 7]
    q = [0, 2, 5, 9]
    want = cirjump.rank_positions(np.array(s, float), np.array(q, float))
    for sample, queries in [(s, q), (tuple(s), tuple(q)), (np.array(s, np.int32), np.array(q)),
                            (np.array(s, np.float32), np.array(q, np.uint8)),
                            (np.array(s, float)[::-1][::-1], q)]:
        assert bits(cirjump.rank_positions(sample, queries)).tolist() == bits(want).tolist()
    assert cirjump.rank_positions(queries=q, sample=s).tolist() == want.tolist()
    # Scalars as Python numbers, NumPy scalars or one-element arrays.
    d = [0.5, 2.0, 1.0]
    for step in (0.5, np.float32(0.5), np.array([0.5]), np.array([[0.5]]), 1 / 2):
        assert cirjump.density_tidy_c(d, step).tolist() == cirjump.density_tidy_c(d, 0.5).tolist()


class _ArrayLike:
    """An array-like that is not an ndarray (as pandas and xarray objects are)."""

    def __init__(self, values):
        self.values = values

    def __array__(self, dtype=None):
        return np.asarray(self.values, dtype=dtype)


def test_real_u_is_complex_u_with_zero_imaginary_part():
    u = np.array([-2.0, -0.5, 0.0, 2.0**-37, 0.25])  # exact in complex64 too
    for fn in (cirjump.cirjump_cf_c, cirjump.cirjump_logcf_c):
        want = fn(u.astype(complex), **P)
        for given in (u, u.tolist(), u.astype(np.complex64), u[::-1][::-1], _ArrayLike(u + 0j)):
            got = fn(given, **P)
            assert got.dtype == np.complex128
            assert bits(got.view(float)).tolist() == bits(want.view(float)).tolist()


def test_memory_orders_and_strides():
    rng = np.random.default_rng(5)
    x = rng.normal(size=(7, 9))
    want = np.maximum.accumulate(x, axis=1)  # no NaN: NumPy's own running maximum
    for given in (x, np.asfortranarray(x), x[:, ::-1][:, ::-1], x.T.copy().T,
                  np.asfortranarray(np.repeat(x, 2, axis=0))[::2]):
        got = cirjump.running_peak_c(given)
        assert got.shape == x.shape
        assert bits(got).tolist() == bits(want).tolist()
    # Per-name times, each name a row, in either order or strided.
    t = rng.uniform(0.1, 6.0, size=(3, 11))
    u = np.array([-1.0, -0.3, -2.0])
    want = cirjump.cirjump_timed_c(*NAMES3, u, np.asfortranarray(t))
    for given in (t, t[:, ::-1][:, ::-1], np.repeat(t, 2, axis=1)[:, ::2]):
        assert bits(cirjump.cirjump_timed_c(*NAMES3, u, given)).tolist() == bits(want).tolist()
    # One name alone gives the row it gives among others.
    one = cirjump.cirjump_timed_c(*[v[:1] for v in NAMES3], u[:1], t[:1])
    assert bits(one[0]).tolist() == bits(want[0]).tolist()
    # Coefficient and density tables in C order give the Fortran-order bits.
    c = rng.normal(size=(20, 4))
    br = np.linspace(0.0, 2.0, 21)
    assert (bits(cirjump.grid_poly3_c2(0.01, 300, br, c)).tolist() ==
            bits(cirjump.grid_poly3_c2(0.01, 300, br[::-1][::-1], np.asfortranarray(c))).tolist())
    a, w = np.linspace(0.5, 1.5, 30), np.linspace(0.99, 0.9, 30)
    assert (bits(cirjump.mixed_default_pmf3(a, w, BREAKS, DENS)).tolist() ==
            bits(cirjump.mixed_default_pmf3(a[::-1][::-1], w, BREAKS,
                                            np.asfortranarray(DENS))).tolist())


def test_result_types_and_shapes():
    assert cirjump.cirjump_cf_c([0.0], **P).dtype == np.complex128
    z = cirjump.gridded_cf_c(0.1, 4, [0, 1, 2], np.zeros((2, 4)), [0, 1, 2], np.zeros((2, 4)))
    assert z.dtype == np.complex128 and z.tolist() == [1, 1, 1, 1]  # never narrowed to real
    assert cirjump.grid_bin_index_c2(0.5, 4, [0.2, 0.9]).dtype == np.int32
    found, pos = cirjump.ordered_find_c([1.0, 2.0, 9.0], [2.0, 3.0])
    assert found.dtype == bool and pos.dtype == np.intp
    assert found.tolist() == [False, True, False] and pos.tolist() == [-1, 0, -1]
    assert cirjump.ordered_find_c([1.0], [])[1].tolist() == [-1]
    assert cirjump.preceding_index_c([], [1.0, 2.0]).tolist() == [-1, -1]
    assert cirjump.active_bounds_c([], 0.0, 1.0) == (-1, -1)
    v = cirjump.cirjump_quarterly_c(*NAMES3, [1.0, 0.3, 2.0], -np.ones(3))
    assert v.shape == (3, 8) and v.flags.f_contiguous
    assert cirjump.cirjump_quarterly_c([], [], [], [], [], [], [], []).shape == (0, 0)
    assert cirjump.running_peak_c(np.zeros((0, 3))).shape == (0, 3)
    assert cirjump.ordered_merge_c([], []).shape == (0,)


def test_against_numpy_built_ins():
    rng = np.random.default_rng(11)
    a = np.sort(rng.uniform(0, 1, 500))
    b = np.sort(rng.uniform(0, 1, 700))
    # Values far apart compared with the 1e-10 tolerance: the tolerant results are exact.
    assert cirjump.ordered_merge_c(a, b).tolist() == np.union1d(a, b).tolist()
    q = np.sort(rng.uniform(-0.1, 1.1, 300))
    ref_pos = np.searchsorted(a, q, side="right") - 1
    assert cirjump.preceding_index_c(a, q).tolist() == np.maximum(ref_pos, 0).tolist()
    c = np.searchsorted(a, q, side="left")
    assert cirjump.rank_positions(a, q).tolist() == np.where(c == 0, 1.0, c + 0.5).tolist()
    found, pos = cirjump.ordered_find_c(np.sort(np.r_[a[::3], q]), a)
    assert found.tolist() == np.isin(np.sort(np.r_[a[::3], q]), a).tolist()


def test_arguments_are_not_written():
    d = np.array([-1.0, 2.0, 5.0, 3.0, 4.0, 1.0])
    d.flags.writeable = False  # read in place: a write would fault
    keep = d.copy()
    out = cirjump.density_tidy_c(d, 0.5)
    assert d.tolist() == keep.tolist()
    assert not np.shares_memory(out, d)
    assert out.tolist() == (np.array([0, 2, 5, 3, 3, 1]) * (1.0 / 7.0)).tolist()


def _peak_bytes(call):
    """Peak of the memory NumPy and Python allocate during call (NumPy reports its array
    data to tracemalloc)."""
    tracemalloc.start()
    try:
        call()
        return tracemalloc.get_traced_memory()[1]
    finally:
        tracemalloc.stop()


def test_contiguous_float64_is_read_in_place():
    big = np.linspace(0.0, 1.0, 1 << 20)  # 8 MiB
    q = np.array([0.25, 0.5])
    dens = np.asfortranarray(np.ones((2, big.size - 1)))
    for call in (lambda: cirjump.rank_positions(big, q),
                 lambda: cirjump.active_bounds_c(big, 0.2, 0.3),
                 lambda: cirjump.mixed_default_pmf3([1.0], [0.9], big, dens)):
        assert _peak_bytes(call) < big.nbytes // 8
    # A 2-D result the size of its argument, and no more, in either memory order.
    mat = big.reshape(1024, 1024)
    fmat = np.asfortranarray(mat)
    for m in (mat, fmat):
        assert _peak_bytes(lambda: cirjump.running_peak_c(m)) < 1.2 * m.nbytes
    # The measure sees a conversion: float32 is copied to float64.
    small = big.astype(np.float32)
    assert _peak_bytes(lambda: cirjump.rank_positions(small, q)) >= big.nbytes


def test_concurrent_calls_agree_with_serial_ones():
    rng = np.random.default_rng(3)
    jobs = []
    for k in range(64):
        n = 50 + 10 * k
        a, w = rng.uniform(0.2, 2.0, n), rng.uniform(0.9, 0.999, n)
        jobs.append((cirjump.mixed_default_pmf3, (a, w, BREAKS, DENS)))
        u = rng.uniform(-20, 5, 200) + 1j * rng.uniform(-60, 60, 200)
        jobs.append((cirjump.cirjump_cf_c, (u, *P.values())))
    serial = [f(*args) for f, args in jobs]
    with concurrent.futures.ThreadPoolExecutor(max_workers=8) as pool:
        for _ in range(3):
            parallel = list(pool.map(lambda j: j[0](*j[1]), jobs))
            for s, p in zip(serial, parallel):
                assert bits(s.view(float)).tolist() == bits(p.view(float)).tolist()


@pytest.mark.parametrize("name", cirjump.FUNCTIONS)
def test_docstring_examples(name):
    fn = getattr(cirjump, name)
    doc = fn.__doc__ or ""
    for section in ("Parameters", "Returns", "Raises", "Notes", "Examples"):
        assert "\n%s\n---" % section in doc, f"{name}: no {section} section"
    tests = doctest.DocTestFinder().find(fn, name, globs={"np": np, "cirjump": cirjump})
    assert tests and tests[0].examples, f"{name}: no example"
    runner = doctest.DocTestRunner(optionflags=doctest.NORMALIZE_WHITESPACE)
    for t in tests:
        runner.run(t)
    assert runner.summarize(verbose=False).failed == 0


def test_help_lists_every_function():
    # The package has exactly the functions the Linux build makes.
    build = Path(os.environ.get("CIRJUMP_LINUX_BUILD", ROOT / "out" / "linux"))
    built = sorted(p.stem for p in (build / "mex").glob("*.mexa64"))
    assert built, f"no deliverables in {build / 'mex'}: build the linux preset first"
    assert sorted(cirjump.FUNCTIONS) == built
    text = pydoc.render_doc(cirjump, renderer=pydoc.plaintext)
    functions = "\n" + text.split("\nFUNCTIONS\n", 1)[1]
    for name in cirjump.FUNCTIONS:
        assert "\n    %s(" % name in functions, name


def test_stub_matches_the_functions():
    import ast

    tree = ast.parse(Path(cirjump.__file__).with_name("__init__.pyi").read_text())
    stubbed = {f.name: [a.arg for a in f.args.args + f.args.kwonlyargs] for f in tree.body
               if isinstance(f, ast.FunctionDef)}
    for name in cirjump.FUNCTIONS:
        assert stubbed.get(name) == list(inspect.signature(getattr(cirjump, name)).parameters), name


def _versions(path):
    out = subprocess.run(["objdump", "-T", str(path)], check=True, capture_output=True,
                         text=True).stdout
    return {tuple(int(x) for x in v.split(".")) for v in re.findall(r"GLIBC_([0-9.]+)", out)}


def test_extension_needs_only_the_c_library_and_exports_its_entry():
    so = Path(cirjump._core.__file__)
    dyn = subprocess.run(["readelf", "-d", str(so)], check=True, capture_output=True,
                         text=True).stdout
    # libpthread.so.0: where a glibc before 2.34 keeps the worker threads' functions.
    assert sorted(re.findall(r"NEEDED.*\[(.*)\]", dyn)) == ["libc.so.6", "libm.so.6",
                                                              "libpthread.so.0"]
    exported = subprocess.run(["objdump", "-T", str(so)], check=True, capture_output=True,
                              text=True).stdout
    defined = [l.split()[-1] for l in exported.splitlines() if " g " in l and "*UND*" not in l]
    assert defined == ["PyInit__core"]


def test_extension_needs_no_glibc_newer_than_2_17():
    assert max(_versions(Path(cirjump._core.__file__))) <= (2, 17)


def _riccati_exponent(u, x0, kappa, theta, sigma, l, mu, T):
    """alpha(T) + beta(T) x0 from the model's Riccati equations, integrated numerically:
    beta' = u - kappa beta + sigma^2 beta^2 / 2, alpha' = kappa theta beta
    + l (1 / (1 - mu beta) - 1), both 0 at 0."""
    from scipy.integrate import solve_ivp

    def rhs(t, y):
        b = y[1]
        return [kappa * theta * b + l * (1 / (1 - mu * b) - 1),
                u - kappa * b + 0.5 * sigma**2 * b * b]

    sol = solve_ivp(rhs, (0.0, T), [0j, 0j], method="DOP853", rtol=1e-13, atol=1e-15)
    alpha, beta = sol.y[:, -1]
    return alpha + beta * x0


def test_transforms_solve_the_riccati_equations():
    p = (0.04, 0.6, 0.05, 0.15, 0.3, 0.05, 5.0)
    u = np.concatenate([-np.linspace(0.01, 3, 4), 1j * np.linspace(0.5, 100, 5),
                        -1 + 1j * np.linspace(1, 60, 3)])
    want = np.array([_riccati_exponent(v, *p) for v in u])
    np.testing.assert_allclose(cirjump.cirjump_logcf_c(u, *p), want, rtol=0, atol=1e-11)
    np.testing.assert_allclose(cirjump.cirjump_cf_c(u, *p), np.exp(want), rtol=1e-11)
    # The per-name closed form at real u, at the names' own times.
    names = [np.array([v, v]) for v in p[:6]]
    times = np.array([[0.7, 3.0], [5.0, 1.3]])
    u2 = np.array([-1.0, -0.4])
    got = cirjump.cirjump_timed_c(*names, u2, times)
    want = [[np.exp(_riccati_exponent(u2[i], *p[:6], t).real) for t in times[i]] for i in range(2)]
    np.testing.assert_allclose(got, want, rtol=1e-11)
