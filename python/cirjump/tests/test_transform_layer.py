# mypy: ignore-errors
# (tests, not part of the typed interface)
"""The broadcast transforms: shapes under NumPy's rules, 0-d results for scalars, each
element the plain call's bits (the property tests draw many more cases), refusals."""

import numpy as np
import pytest

import cirjump

P = dict(x0=0.02, kappa=0.5, theta=0.03, sigma=0.1, jump_rate=0.2, jump_mean=0.05)


def test_shapes_follow_numpys_rules():
    kappa = np.array([[0.5], [1.0], [2.0]])  # (3, 1)
    u = 1j * np.linspace(0, 4, 5)  # (5,)
    p = dict(P, kappa=kappa)
    cases = [  # call, expected shape
        (lambda: cirjump.jump_cir_cf(1j, **P, T=1.0), ()),
        (lambda: cirjump.jump_cir_cf(u, **p, T=1.0), (3, 5)),
        (lambda: cirjump.jump_cir_logcf(u, **p, T=[[[1.0]], [[2.0]]]), (2, 3, 5)),
        (lambda: cirjump.jump_cir_mgf(-1.0, [1.0, 2.0], **P), (2,)),
        (lambda: cirjump.jump_cir_mgf(-1.0, np.ones((0, 2)), **P), (0, 2)),
        (lambda: cirjump.jump_cir_mgf_quarterly(-1.0, **p, T=[0.5, 1.0]), (3, 2, 4)),
    ]
    for call, shape in cases:
        out = call()
        assert isinstance(out, np.ndarray) and out.shape == shape
    # Each element, the plain call with that element's arguments.
    got = cirjump.jump_cir_cf(u, **p, T=1.0)
    for i, k in enumerate(kappa[:, 0]):
        want = cirjump.cirjump_cf_c(u, P["x0"], k, P["theta"], P["sigma"], P["jump_rate"],
                                    P["jump_mean"], 1.0)
        assert got[i].tobytes() == want.tobytes()


def test_refusals():
    cases = [
        (lambda: cirjump.jump_cir_cf([1j, 2j], **dict(P, kappa=[1.0, 2.0, 3.0]), T=1.0),
         "badShape", cirjump.Error),
        (lambda: cirjump.jump_cir_cf(1j, **dict(P, kappa=1 + 1j), T=1.0), "notDouble",
         cirjump.ArgumentTypeError),
        (lambda: cirjump.jump_cir_mgf(-1.0, "a", **P), "notDouble", cirjump.ArgumentTypeError),
        (lambda: cirjump.jump_cir_mgf_quarterly(-1.0, **P, T=1.0), "badShape", cirjump.Error),
        (lambda: cirjump.jump_cir_mgf_quarterly(-1.0, **P, T=[1.0, np.inf]), "badMaturity",
         cirjump.Error),
        (lambda: cirjump.jump_cir_cf(1j, **P, T=1.0, workers=0), "badWorkers", cirjump.Error),
        (lambda: cirjump.jump_cir_cf(1j, **P, T=1.0, accuracy="best"), "badOption",
         cirjump.Error),
    ]
    for call, reason, cls in cases:
        with pytest.raises(cls) as err:
            call()
        assert err.value.reason == reason


def test_the_layers_examples_run():
    import doctest
    import importlib

    names = ["cirjump.portfolio", "cirjump.utilities", "cirjump.transform"]
    try:
        import dask.array  # noqa: F401
        names.append("cirjump.dask")
    except ImportError:
        pass
    try:
        import scipy.interpolate  # noqa: F401
    except ImportError:  # the PPoly examples need SciPy
        names.remove("cirjump.utilities")
    for name in names:
        result = doctest.testmod(importlib.import_module(name),
                                 optionflags=doctest.NORMALIZE_WHITESPACE)
        assert result.failed == 0 and result.attempted > 0, name
