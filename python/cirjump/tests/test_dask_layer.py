# mypy: ignore-errors
# (tests, not part of the typed interface)
"""cirjump.dask on Dask's synchronous scheduler (skipped without Dask): any chunking of
the portfolios gives the batch call's bits, the reductions are those of the
distributions. The cluster itself is tested by the project's suite."""

import numpy as np
import pytest

da = pytest.importorskip("dask.array")

import cirjump  # noqa: E402
import cirjump.dask as cd  # noqa: E402


def test_any_chunking_gives_the_batch_calls_bits():
    rng = np.random.default_rng(21)
    a = rng.uniform(0.1, 1.0, (3, 8, 30))
    w = rng.uniform(0.9, 0.999, (8, 30))
    x = rng.uniform(0.0, 2.0, (3, 8))
    breaks = np.linspace(0.0, 2.0, 6)
    dens = rng.uniform(0.0, 1.0, (4, 5))
    want_p = cirjump.conditional_default_pmf(a, w, x)
    want_m = cirjump.unconditional_default_pmf(a, w, breaks, dens)
    for chunks in ((1, 3, 30), (2, 8, 7), (3, 5, 30)):
        A = da.from_array(a, chunks=chunks)
        W = da.from_array(w, chunks=chunks[1:])
        P = cd.conditional_default_pmf(A, W, da.from_array(x, chunks=chunks[:2]))
        M = cd.unconditional_default_pmf(A, W, breaks, dens)
        assert P.shape == M.shape == (3, 8, 31)
        assert P.compute(scheduler="sync").tobytes() == want_p.tobytes()
        assert M.compute(scheduler="sync").tobytes() == want_m.tobytes()
    d = cirjump.DefaultCountDistribution(want_m)
    M = cd.unconditional_default_pmf(da.from_array(a, chunks=(1, 4, 30)), w, breaks, dens)
    assert M.numblocks == (3, 2, 1)  # a NumPy w beside a chunked a keeps a's chunks
    np.testing.assert_allclose(cd.expected_defaults(M).compute(scheduler="sync"), d.mean(),
                               rtol=1e-14)
    np.testing.assert_allclose(cd.tail_probability(M, 4).compute(scheduler="sync"),
                               want_m[..., 5:].sum(axis=-1), rtol=1e-14)
    np.testing.assert_allclose(
        cd.tranche_expected_loss(M, 0.03, 0.07, loss_given_default=0.6).compute(scheduler="sync"),
        d.tranche_expected_loss(0.03, 0.07, loss_given_default=0.6), rtol=1e-14)


def test_the_xarray_recipe_gives_the_batch_calls_bits():
    # The recipe of cirjump.dask's docstring and docs/python.md, as written there.
    xr = pytest.importorskip("xarray")
    rng = np.random.default_rng(22)
    n = 25
    a = xr.DataArray(rng.uniform(0.1, 1.0, (6, n)), dims=("portfolio", "name"))
    w = xr.DataArray(rng.uniform(0.9, 0.999, (6, n)), dims=("portfolio", "name"))
    x = xr.DataArray(rng.uniform(0.0, 2.0, 6), dims=("portfolio",))
    want = cirjump.conditional_default_pmf(a.values, w.values, x.values)
    for chunked in (False, True):
        args = [v.chunk({"portfolio": 4}) if chunked else v for v in (a, w, x)]
        P = xr.apply_ufunc(cirjump.conditional_default_pmf, *args,
                           input_core_dims=[["name"], ["name"], []],
                           output_core_dims=[["defaults"]], dask="parallelized",
                           output_dtypes=[float],
                           dask_gufunc_kwargs={"output_sizes": {"defaults": n + 1}})
        assert P.dims == ("portfolio", "defaults")
        assert P.compute(scheduler="sync").values.tobytes() == want.tobytes()
