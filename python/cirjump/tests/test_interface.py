# mypy: ignore-errors
# (tests, not part of the typed interface; some calls are wrong on purpose)
"""The package's interface: errors and their reasons, result types and shapes, threads
and workers=, docstrings and stubs."""

import ast
import concurrent.futures
import doctest
import inspect
from pathlib import Path

import numpy as np
import pytest

import cirjump

from cirjump import ArgumentTypeError as T, Error as E
P = dict(x0=0.02, kappa=0.5, theta=0.03, sigma=0.1, l=0.2, mu=0.05, T=5.0)
NAMES3 = [np.full(3, v) for v in (0.02, 0.5, 0.03, 0.1, 0.2, 0.05)]
Z2 = np.array([-1.0, 1.0]) / np.sqrt(3.0)
BREAKS = np.arange(0.0, 10.01, 0.5)
DENS = np.exp(-(BREAKS[:-1] + (Z2[:, None] + 1) / 2 * 0.5))
C = np.zeros((2, 4))

ERRORS = [
    # (call, class, reason)
    (lambda: cirjump.running_peak_c(np.ones((2, 2, 2))), E, "badShape"),
    (lambda: cirjump.ordered_find_c(np.ones((2, 3)), [1.0]), E, "badShape"),
    (lambda: cirjump.density_tidy_c([1.0, 2.0], []), E, "emptyInput"),
    (lambda: cirjump.factor_default_pmf_c2([0.5], [0.9, 0.8], 0.3), E, "tooShort"),
    (lambda: cirjump.factor_default_pmf_c2([0.5, 1, 2], [0.9, 0.8], 0.3), E, "badShape"),
    (lambda: cirjump.cirjump_quarterly_c(*NAMES3, [1.0, np.inf, 2.0], -np.ones(3)), E,
     "badMaturity"),
    (lambda: cirjump.cirjump_timed_c(*NAMES3, -np.ones(3), np.ones(3)), E, "badShape"),
    (lambda: cirjump.grid_poly3_c2(0.1, 5, [0.0], np.zeros((0, 4))), E, "tooShort"),
    (lambda: cirjump.grid_poly3_c2(0.1, np.nan, [0.0, 1.0, 2.0], C), E, "badCount"),
    (lambda: cirjump.mixed_default_pmf3([1.0], [0.9], BREAKS, DENS[:, :5]), E, "badShape"),
    (lambda: cirjump.sector_default_pmf_c([1, 1], [0.9, 0.9], 0.1, [1, 3], [1, 1], [0.1, 0.2],
                                          [0.3, 0.4]), E, "badSector"),
    (lambda: cirjump.sector_default_pmf_c([1, 1], [0.9, 0.9], 0.1, [2, 1], [1, 1], [0.1, 0.2],
                                          [0.3, 0.4]), E, "unsortedSector"),
    (lambda: cirjump.cirjump_cf_c([1j], **{**P, "T": []}), E, "emptyInput"),
    (lambda: cirjump.cirjump_cf_c([1j], **{**P, "mu": 0.05j}), T, "notReal"),
    (lambda: cirjump.running_peak_c("abc"), T, "notDouble"),
    (lambda: cirjump.ordered_merge_c([1.0]), T, "notEnoughInputs"),
    (lambda: cirjump.ordered_merge_c([1.0], [2.0], [3.0]), T, "tooManyInputs"),
    (lambda: cirjump.ordered_merge_c([1.0], c=[2.0]), T, "unknownKeyword"),
    (lambda: cirjump.cirjump_cf_c([1j], **P, workers=0), E, "badWorkers"),
    (lambda: cirjump.cirjump_cf_c([1j], **P, workers=1.5), T, "badWorkers"),
    (lambda: cirjump.running_peak_c(np.ones((2, 3)), workers=2), T, "unknownKeyword"),
]


@pytest.mark.parametrize("call,cls,reason", ERRORS)
def test_errors(call, cls, reason):
    with pytest.raises(cls) as e:
        call()
    assert e.value.reason == reason
    assert str(e.value).startswith(e.value.function + ": ")
    assert isinstance(e.value, TypeError if cls is T else ValueError)


def test_result_types_and_shapes():
    assert cirjump.cirjump_cf_c([0.0], **P).dtype == np.complex128
    z = cirjump.gridded_cf_c(0.1, 4, [0, 1, 2], C, [0, 1, 2], C)
    assert z.dtype == np.complex128 and z.tolist() == [1 + 0j] * 4  # never narrowed to real
    assert cirjump.grid_bin_index_c2(0.5, 4, [0.2, 0.9]).dtype == np.int32
    found, pos = cirjump.ordered_find_c([1.0, 2.0], [2.0])
    assert found.dtype == bool and pos.dtype == np.intp
    assert cirjump.preceding_index_c([1.0], [2.0]).dtype == np.intp
    v = cirjump.cirjump_quarterly_c(*NAMES3, [1.0, 0.3, 2.0], -np.ones(3))
    assert v.shape == (3, 8) and v.flags.f_contiguous
    t = np.ones((3, 5))
    assert cirjump.cirjump_timed_c(*NAMES3, -np.ones(3), t).flags.c_contiguous
    assert cirjump.cirjump_timed_c(*NAMES3, -np.ones(3), np.asfortranarray(t)).flags.f_contiguous
    assert cirjump.cirjump_quarterly_c([], [], [], [], [], [], [], []).shape == (0, 0)
    assert cirjump.running_peak_c(np.zeros((0, 3))).shape == (0, 3)
    assert cirjump.ordered_merge_c([], []).shape == (0,)
    assert isinstance(cirjump.active_bounds_c([1.0], 0, 2)[0], int)


def bits(x):
    return np.ascontiguousarray(x).view(np.uint8).tobytes()


def test_array_likes_and_memory_orders_give_the_same_bits():
    s, q = [1, 2, 2, 3, 7], [0, 2, 5, 9]
    want = bits(cirjump.rank_positions(np.array(s, float), np.array(q, float)))
    for sample in (s, tuple(s), np.array(s, np.int32), np.array(s, np.float32),
                   np.array(s, float)[::-1][::-1]):
        assert bits(cirjump.rank_positions(sample, q)) == want
    c = np.random.default_rng(1).normal(size=(20, 4))
    br = np.linspace(0.0, 2.0, 21)
    assert (bits(cirjump.grid_poly3_c2(0.01, 150, br, c))
            == bits(cirjump.grid_poly3_c2(0.01, 150, br, np.asfortranarray(c))))


def test_arguments_are_not_written():
    d = np.array([-1.0, 2.0, 5.0, 3.0])
    d.flags.writeable = False  # read in place: a write would fault
    out = cirjump.density_tidy_c(d, 0.5)
    assert d.tolist() == [-1.0, 2.0, 5.0, 3.0] and not np.shares_memory(out, d)


def test_concurrent_calls_agree_with_serial_ones():
    rng = np.random.default_rng(3)
    jobs = []
    for k in range(32):
        n = 50 + 10 * k
        a, w = rng.uniform(0.2, 2.0, n), rng.uniform(0.9, 0.999, n)
        jobs.append((cirjump.mixed_default_pmf3, (a, w, BREAKS, DENS)))
        u = rng.uniform(-20, 5, 200) + 1j * rng.uniform(-60, 60, 200)
        jobs.append((cirjump.cirjump_cf_c, (u, *P.values())))
    serial = [bits(f(*args)) for f, args in jobs]
    with concurrent.futures.ThreadPoolExecutor(max_workers=8) as pool:
        for _ in range(2):
            assert [bits(r) for r in pool.map(lambda j: j[0](*j[1]), jobs)] == serial


def _large_calls():
    rng = np.random.default_rng(16)
    m = 300
    names = [rng.uniform(0, 0.1, m), rng.uniform(0, 2, m), rng.uniform(0, 0.1, m),
             rng.uniform(0, 0.5, m), rng.uniform(0, 1, m), rng.uniform(0, 0.1, m)]
    u = rng.uniform(-5, 1, m)
    breaks = np.sort(rng.random(401))
    coefs = rng.uniform(-3, 3, (400, 4))
    return {
        "cf": (cirjump.cirjump_cf_c, (rng.uniform(-5, 1, 4000) + 1j * rng.uniform(-50, 50, 4000),
                                      *P.values())),
        "logcf": (cirjump.cirjump_logcf_c, (rng.uniform(-5, 1, 4000), *P.values())),
        "quarterly": (cirjump.cirjump_quarterly_c, (*names, 0.5 + 10 * rng.random(m), u)),
        "timed": (cirjump.cirjump_timed_c, (*names, u, rng.uniform(0, 30, (m, 40)))),
        "poly3": (cirjump.grid_poly3_c2, (1 / 300007, 300007, breaks, coefs)),
        "gridded": (cirjump.gridded_cf_c, (1 / 20011, 20011, breaks, coefs, breaks, coefs[::-1])),
        "mixed": (cirjump.mixed_default_pmf3, (rng.uniform(0, 0.2, m), rng.uniform(0.95, 1, m),
                                               -2 + 0.3 * np.arange(51), rng.random((5, 50)))),
    }


@pytest.mark.parametrize("label,call", list(_large_calls().items()))
def test_every_worker_count_gives_the_same_bits(label, call):
    f, args = call
    want = bits(f(*args))
    for k in (None, 1, 2, 4, -1):
        assert bits(f(*args, workers=k)) == want, f"workers={k}"


@pytest.mark.parametrize("name", cirjump.FUNCTIONS)
def test_docstring_sections_and_examples(name):
    fn = getattr(cirjump, name)
    doc = fn.__doc__ or ""
    for section in ("Parameters", "Returns", "Raises", "Notes", "Examples"):
        assert f"\n{section}\n---" in doc, f"{name}: no {section} section"
    finder = doctest.DocTestFinder()
    runner = doctest.DocTestRunner(optionflags=doctest.NORMALIZE_WHITESPACE)
    tests = finder.find(fn, name, globs={"np": np, "cirjump": cirjump})
    assert tests and tests[0].examples
    for t in tests:
        runner.run(t)
    assert runner.summarize(verbose=False).failed == 0


def test_every_function_has_its_accuracy_paragraph():
    # Quoted from the help texts when the package is built (wheel and editable alike).
    from cirjump._accuracy import ACCURACY

    assert sorted(ACCURACY) == sorted(cirjump.FUNCTIONS)
    for name in cirjump.FUNCTIONS:
        if ACCURACY[name]:
            assert ACCURACY[name].split()[-1] in getattr(cirjump, name).__doc__, name


def test_stub_matches_the_functions():
    stub = Path(cirjump.__file__).with_name("__init__.pyi")
    tree = ast.parse(stub.read_text(encoding="utf-8"))
    stubbed = {f.name: [a.arg for a in f.args.args + f.args.kwonlyargs] for f in tree.body
               if isinstance(f, ast.FunctionDef)}
    for name in cirjump.FUNCTIONS:
        assert stubbed.get(name) == list(inspect.signature(getattr(cirjump, name)).parameters)
    layer = cirjump.portfolio.__all__ + cirjump.utilities.__all__ + cirjump.transform.__all__
    assert sorted(cirjump.__all__) == sorted(list(cirjump.FUNCTIONS) + ["Error",
                                                                        "ArgumentTypeError"]
                                             + layer)
    assert isinstance(cirjump.__version__, str) and cirjump.__version__[0].isdigit()
