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
    a = da.broadcast_to(a, shape).rechunk({len(shape) - 1: -1})
    w = da.broadcast_to(w, shape).rechunk({len(shape) - 1: -1})
    # The chunks of the one cut finer (a NumPy array broadcast is one chunk), so that a
    # chunked book stays chunked beside a shared row.
    finer = a if np.prod(a.numblocks) >= np.prod(w.numblocks) else w
    return a.rechunk(finer.chunks), w.rechunk(finer.chunks)


def _conditional_block(a, w, x):
    return portfolio.conditional_default_pmf(a, w, x)


def _unconditional_block(a, w, breaks, dens, accuracy):
    return portfolio.unconditional_default_pmf(a, w, breaks, dens, accuracy=accuracy)


def conditional_default_pmf(a, w, x):
    """Default-count distributions given the factor, over Dask arrays of portfolios.

    :func:`cirjump.conditional_default_pmf` on each chunk of portfolios.

    Parameters
    ----------
    a, w : dask.array.Array or array_like, shape (..., n)
        Loadings and survival terms; the names axis is taken in one chunk.
    x : dask.array.Array or array_like, shape (...)
        Factor values, rechunked like the portfolios.

    Returns
    -------
    dask.array.Array, shape (..., n + 1)
        Not computed; each element the bits of ``factor_default_pmf_c2``.

    See Also
    --------
    cirjump.conditional_default_pmf : The same on NumPy arrays.

    Examples
    --------
    >>> import numpy as np, dask.array as da, cirjump, cirjump.dask
    >>> w = da.from_array(np.full((1000, 125), 0.99), chunks=(100, -1))
    >>> P = cirjump.dask.conditional_default_pmf(0.5, w, 1.0)
    >>> P.shape, P.chunks[0][:2]
    ((1000, 126), (100, 100))
    """
    a, w = _portfolios(a, w)
    lead = a.shape[:-1]
    x = da.broadcast_to(da.asarray(x), lead).rechunk(a.chunks[:-1])
    ind = _LETTERS[:len(lead)]
    n = a.shape[-1]
    return da.blockwise(_conditional_block, ind + "Z", a, ind + "N", w, ind + "N", x, ind,
                        new_axes={"Z": n + 1}, concatenate=True, dtype=np.float64,
                        meta=np.empty((0,) * (len(lead) + 1)))


def unconditional_default_pmf(a, w, breaks, dens, *, accuracy="defined"):
    """Default-count distributions integrated over the factor, over Dask arrays.

    :func:`cirjump.unconditional_default_pmf` on each chunk of portfolios, with one factor
    grid for all.

    Parameters
    ----------
    a, w : dask.array.Array or array_like, shape (..., n)
        Loadings and survival terms; the names axis is taken in one chunk.
    breaks : array_like, shape (G,)
        Breakpoints of the factor grid.
    dens : array_like, shape (npts, G - 1)
        The density at the quadrature nodes.
    accuracy : {'defined', 'full'}, optional
        Keyword only, as for ``mixed_default_pmf3``.

    Returns
    -------
    dask.array.Array, shape (..., n + 1)
        Not computed; each element the bits of ``mixed_default_pmf3``.

    See Also
    --------
    cirjump.unconditional_default_pmf : The same on NumPy arrays.

    Examples
    --------
    >>> import numpy as np, dask.array as da, cirjump, cirjump.dask
    >>> w = da.from_array(np.full((1000, 125), 0.99), chunks=(250, -1))
    >>> P = cirjump.dask.unconditional_default_pmf(0.5, w, [0.0, 1.0, 2.0], np.ones((2, 2)))
    >>> m = cirjump.dask.expected_defaults(P).compute()
    >>> m.shape
    (1000,)
    """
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
    """The expected number of defaults of each portfolio.

    ``sum(k * P[..., k])`` over the last axis, one number per portfolio.

    Parameters
    ----------
    P : dask.array.Array or ndarray, shape (..., n + 1)
        Distributions.

    Returns
    -------
    dask.array.Array or ndarray, shape (...)
        The expectations (a Dask array for a Dask array).

    See Also
    --------
    cirjump.DefaultCountDistribution.mean : The same of a NumPy table.

    Examples
    --------
    >>> import numpy as np, cirjump.dask
    >>> print(cirjump.dask.expected_defaults(np.array([0.25, 0.5, 0.25])))
    1.0
    """
    return (P * _counts(P)).sum(axis=-1)


def tail_probability(P, k):
    """The probability of more than ``k`` defaults of each portfolio.

    ``P(N > k)``, summed from ``k + 1`` up.

    Parameters
    ----------
    P : dask.array.Array or ndarray, shape (..., n + 1)
        Distributions.
    k : int
        The count.

    Returns
    -------
    dask.array.Array or ndarray, shape (...)
        The tail probabilities.

    See Also
    --------
    cirjump.DefaultCountDistribution.sf : The same of a NumPy table.

    Examples
    --------
    >>> import numpy as np, cirjump.dask
    >>> print(cirjump.dask.tail_probability(np.array([0.25, 0.5, 0.25]), 0))
    0.75
    """
    return P[..., k + 1:].sum(axis=-1)


def tranche_expected_loss(P, attachment, detachment, *, loss_given_default=1.0):
    """The expected loss of a tranche of each portfolio, as a fraction of the tranche.

    :meth:`cirjump.DefaultCountDistribution.tranche_expected_loss` over the last axis.

    Parameters
    ----------
    P : dask.array.Array or ndarray, shape (..., n + 1)
        Distributions.
    attachment, detachment : float
        The tranche, as fractions of the portfolio notional.
    loss_given_default : float, optional
        Keyword only: the loss of one default as a fraction of its notional, 1 by default.

    Returns
    -------
    dask.array.Array or ndarray, shape (...)
        The expected tranche losses.

    See Also
    --------
    cirjump.DefaultCountDistribution.tranche_expected_loss : The same of a NumPy table.

    Examples
    --------
    >>> import numpy as np, cirjump.dask
    >>> print(cirjump.dask.tranche_expected_loss(np.array([0.5, 0.5]), 0.0, 0.5))
    0.5
    """
    n = P.shape[-1] - 1
    loss = _counts(P) * (loss_given_default / max(n, 1))
    hit = np.minimum(np.clip(loss - attachment, 0.0, None), detachment - attachment)
    return (P * hit).sum(axis=-1) / (detachment - attachment)
