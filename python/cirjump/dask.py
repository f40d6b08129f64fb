"""The batch functions over Dask arrays: chunks of portfolios computed where they lie.

Portfolios are the leading axes of ``a`` and ``w`` (names on the last axis, in one chunk);
each chunk of portfolios is one task running :func:`cirjump.conditional_default_pmf` or
:func:`cirjump.unconditional_default_pmf` on its block, so a result stays on the cluster
as a Dask array of shape ``(..., n + 1)`` until something is computed from it. The factor
grid travels once, as one key of the graph that every task reads. Everything a task
runs is in this module, importable on any worker that has the package installed, so the
same code runs on a ``LocalCluster`` or on a cluster of other machines.

The reductions most callers want from a book of portfolios are here too
(:func:`expected_defaults`, :func:`tail_probability`, :func:`tranche_expected_loss`):
each is one small array per chunk, which is all a client needs to gather.

Every element has the bits of the MATLAB-named function for its portfolio, whatever the
chunks. Needs ``dask.array`` (``python3-dask`` on Debian); ``distributed`` for clusters.

An xarray recipe (the batch functions broadcast, so ``vectorize`` is not needed)::

    P = xr.apply_ufunc(cirjump.conditional_default_pmf, a, w, x,
                       input_core_dims=[["name"], ["name"], []],
                       output_core_dims=[["defaults"]], dask="parallelized",
                       output_dtypes=[float],
                       dask_gufunc_kwargs={"output_sizes": {"defaults": n + 1}})
"""

import numpy as np

import dask.array as da

from . import portfolio

__all__ = [
    "conditional_default_pmf",
    "unconditional_default_pmf",
    "expected_defaults",
    "tail_probability",
    "tranche_expected_loss",
]

_LETTERS = "abcdefghijklm"


def _portfolios(a, w):
    """a and w as Dask arrays of one shape (..., n), the names in one chunk."""
    a = da.asarray(a)
    w = da.asarray(w)
    if w.ndim < 1:
        raise ValueError("w must have the names on its last axis")
    if a.ndim == 0:
        a = a[None]
    shape = np.broadcast_shapes(a.shape, w.shape)
    w = da.broadcast_to(w, shape).rechunk({len(shape) - 1: -1})
    a = da.broadcast_to(a, shape).rechunk(w.chunks)
    return a, w


def _conditional_block(a, w, x):
    return portfolio.conditional_default_pmf(a, w, x)


def _unconditional_block(a, w, breaks, dens, accuracy):
    return portfolio.unconditional_default_pmf(a, w, breaks, dens, accuracy=accuracy)


def conditional_default_pmf(a, w, x):
    """:func:`cirjump.conditional_default_pmf` over Dask arrays (``x`` chunked like the
    portfolios, or anything that broadcasts to them). Returns a Dask array."""
    a, w = _portfolios(a, w)
    lead = a.shape[:-1]
    x = da.broadcast_to(da.asarray(x), lead).rechunk(a.chunks[:-1])
    ind = _LETTERS[:len(lead)]
    n = a.shape[-1]
    return da.blockwise(_conditional_block, ind + "Z", a, ind + "N", w, ind + "N", x, ind,
                        new_axes={"Z": n + 1}, concatenate=True, dtype=np.float64,
                        meta=np.empty((0,) * (len(lead) + 1)))


def unconditional_default_pmf(a, w, breaks, dens, *, accuracy="defined"):
    """:func:`cirjump.unconditional_default_pmf` over Dask arrays of portfolios, one
    factor grid (``breaks``, ``dens``: NumPy arrays) for all. Returns a Dask array."""
    a, w = _portfolios(a, w)
    lead = a.shape[:-1]
    breaks = np.asarray(breaks, dtype=np.float64)
    dens = np.asarray(dens, dtype=np.float64)
    # One key each, read by every task, instead of a copy inside each task.
    b = da.from_array(breaks, chunks=breaks.shape, name=False)
    d = da.from_array(dens, chunks=dens.shape, name=False)
    ind = _LETTERS[:len(lead)]
    n = a.shape[-1]
    return da.blockwise(_unconditional_block, ind + "Z", a, ind + "N", w, ind + "N", b, "G",
                        d, "PQ", accuracy, None, new_axes={"Z": n + 1}, concatenate=True,
                        dtype=np.float64, meta=np.empty((0,) * (len(lead) + 1)))


def _counts(P):
    return np.arange(P.shape[-1], dtype=np.float64)


def expected_defaults(P):
    """``sum(k * P[..., k])`` per portfolio of a (Dask) array of distributions."""
    return (P * _counts(P)).sum(axis=-1)


def tail_probability(P, k):
    """``P(N > k)`` per portfolio, summed from the top."""
    return P[..., k + 1:].sum(axis=-1)


def tranche_expected_loss(P, attachment, detachment, *, loss_given_default=1.0):
    """:meth:`cirjump.DefaultCountDistribution.tranche_expected_loss` per portfolio of a
    (Dask) array of distributions."""
    n = P.shape[-1] - 1
    loss = _counts(P) * (loss_given_default / max(n, 1))
    hit = np.minimum(np.clip(loss - attachment, 0.0, None), detachment - attachment)
    return (P * hit).sum(axis=-1) / (detachment - attachment)
