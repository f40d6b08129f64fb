"""Sorted-vector and grid utilities with NumPy's conventions.

Positions are ``intp`` and 0-based, with -1 for "none"; ``side=`` chooses between "at or
below" and "strictly below" as in :func:`numpy.searchsorted`; a range with nothing in it
is an empty slice; counts are integers only; the matching tolerances are the keyword
``atol=``, whose default is the tolerance the MATLAB-named functions use (1e-10 for
matching values, 3e-11 for placing grid points among breaks); the running maximum takes
``axis=``; cubic curves are ``scipy.interpolate.PPoly`` objects (or anything with the
breaks ``x`` and the coefficients ``c`` of one).

With the default tolerances and sorted data without NaN, each result is the
MATLAB-named function's, in these conventions.
"""

import operator

import numpy as np

from . import _core
from ._layout import ArgumentTypeError, fail, real

__all__ = [
    "preceding_index",
    "isin_sorted",
    "active_range",
    "grid_bin_index",
    "running_max",
    "ppoly_on_grid",
    "exp_ppoly_on_grid",
]

MATCH_ATOL = 1e-10  # matching values of sorted vectors
GRID_ATOL = 3e-11  # placing grid points among breaks


def _vector(value, name, function):
    v = real(value, name, function)
    if v.ndim > 1:
        raise fail(function, "badShape", f"{name} must be 1-D; it has {v.ndim} dimensions.")
    return v.reshape(-1)


def _tolerance(atol, function):
    try:
        t = float(atol)
    except (TypeError, ValueError):
        raise fail(function, "badOption", "atol must be a real number.",
                   ArgumentTypeError) from None
    if not t >= 0:
        raise fail(function, "badOption", f"atol must be at least 0; it is {atol!r}.")
    return t


def _count(count, function):
    """An integer count, 0 or more (not a float, not a bool)."""
    if isinstance(count, (bool, np.bool_)):
        raise fail(function, "badCount", "count must be an integer, not a bool.",
                   ArgumentTypeError)
    try:
        c = operator.index(count)
    except TypeError:
        raise fail(function, "badCount",
                   f"count must be an integer; it is {type(count).__name__}.",
                   ArgumentTypeError) from None
    if c < 0 or c > 2**31 - 1:
        raise fail(function, "badCount", f"count must be in 0 ... 2**31 - 1; it is {c}.")
    return c


def preceding_index(ref, queries, *, side="right"):
    """Position of the last reference value at or below each query, -1 for none.

    With ``side='left'`` the last value strictly below. This is
    ``searchsorted(ref, queries, side) - 1`` on sorted ``ref``, for queries in any order.

    Parameters
    ----------
    ref : array_like, 1-D
        Sorted reference values.
    queries : array_like
        Values to place; the result has their shape.
    side : {'right', 'left'}, optional
        ``'right'`` (the default): at or below; ``'left'``: strictly below.

    Returns
    -------
    ndarray of intp
        0-based positions in ``ref``, -1 where no value qualifies.

    See Also
    --------
    preceding_index_c : The MATLAB convention (the first position where none qualifies).
    numpy.searchsorted : The insertion points.

    Examples
    --------
    >>> import cirjump
    >>> cirjump.preceding_index([1, 2, 2, 3], [0, 1, 2, 2.5, 3, 9])
    array([-1,  0,  2,  2,  3,  3])
    >>> cirjump.preceding_index([1, 2, 2, 3], [2, 9], side="left")
    array([0, 3])
    """
    fn = "preceding_index"
    if side not in ("right", "left"):
        raise fail(fn, "badOption", f"side must be 'right' or 'left'; it is {side!r}.")
    r = _vector(ref, "ref", fn)
    q = real(queries, "queries", fn)
    flat = q.reshape(-1)
    order = np.argsort(flat, kind="stable")
    sq = flat[order]
    # The kernel counts "at or below"; strictly below q is at or below the double before q.
    probe = sq if side == "right" else np.nextafter(sq, -np.inf)
    pos = _core.preceding_index_c(r, probe) if r.size else np.full(sq.size, -1, np.intp)
    if r.size:
        # Where nothing is at or below, the kernel's walk stops at the first value.
        none = (r[np.maximum(pos, 0)] > sq) if side == "right" else (r[np.maximum(pos, 0)] >= sq)
        pos = np.where(none, -1, pos)
    out = np.empty(sq.size, np.intp)
    out[order] = pos
    return out.reshape(q.shape)


def isin_sorted(a, b, *, atol=MATCH_ATOL):
    """Which values of ``a`` have a value of sorted ``b`` within ``atol``, and where.

    ``numpy.isin`` with a tolerance, on sorted data. The value of ``b`` checked for ``a[j]`` is the first one not below ``a[j] - atol``;
    it matches when ``|a[j] - b[i]| < atol`` (strictly).

    Parameters
    ----------
    a : array_like
        Query values (any order and shape).
    b : array_like, 1-D
        Sorted reference values.
    atol : float, optional
        The tolerance, 1e-10 by default.

    Returns
    -------
    found : ndarray of bool
        Shape of ``a``.
    pos : ndarray of intp
        Position in ``b`` of the match, -1 where there is none.

    See Also
    --------
    ordered_find_c : The same matches at the tolerance 1e-10.

    Examples
    --------
    >>> import cirjump
    >>> found, pos = cirjump.isin_sorted([0.5, 2 + 5e-11, 3], [1, 2, 3])
    >>> found, pos
    (array([False,  True,  True]), array([-1,  1,  2]))
    """
    fn = "isin_sorted"
    t = _tolerance(atol, fn)
    av = real(a, "a", fn)
    bv = _vector(b, "b", fn)
    i = np.searchsorted(bv, av - t, side="left")
    inside = i < bv.size
    d = av - bv[np.minimum(i, max(bv.size - 1, 0))] if bv.size else np.zeros(av.shape)
    found = inside & (d < t) & (d > -t)
    return found, np.where(found, i, -1).astype(np.intp)


def active_range(x, lo, hi, *, atol=MATCH_ATOL):
    """The slice of sorted ``x`` within ``[lo - atol, hi + atol]``.

    An empty slice (at the first value not below ``lo - atol``) when no value is in
    range, so that ``x[active_range(x, lo, hi)]`` is always the values in range.

    Parameters
    ----------
    x : array_like, 1-D
        Sorted values.
    lo, hi : float
        The interval.
    atol : float, optional
        Widens the interval on both sides, 1e-10 by default.

    Returns
    -------
    slice
        ``slice(start, stop)`` with ``start <= stop``.

    See Also
    --------
    active_bounds_c : The first and last positions, MATLAB's way.

    Examples
    --------
    >>> import cirjump
    >>> x = [0.1, 0.2, 0.3, 0.4, 0.5]
    >>> cirjump.active_range(x, 0.2, 0.4)
    slice(1, 4, None)
    >>> cirjump.active_range(x, 0.15, 0.16)
    slice(1, 1, None)
    """
    fn = "active_range"
    t = _tolerance(atol, fn)
    xv = _vector(x, "x", fn)
    lo_t = float(lo) - t
    hi_t = float(hi) + t
    start = int(np.searchsorted(xv, lo_t, side="left"))
    stop = int(np.searchsorted(xv, hi_t, side="right"))
    return slice(start, max(start, stop))


def grid_bin_index(h, count, breaks, *, atol=GRID_ATOL):
    """The bin index of each point of a uniform grid among sorted breaks.

    For the grid point ``j * h``, ``j = 0 ... count - 1``, the number of breaks below it,
    each break lowered by ``atol``.

    Parameters
    ----------
    h : float
        The grid step.
    count : int
        The number of grid points: an integer, not a float or a bool.
    breaks : array_like, 1-D
        Sorted breaks.
    atol : float, optional
        The tolerance in favour of the break, 3e-11 by default.

    Returns
    -------
    ndarray of intp, shape (count,)
        Never decreasing along the grid (for a negative step every point has the first
        point's index, as in the MATLAB-named function).

    See Also
    --------
    grid_bin_index_c2 : The same counts as int32, the tolerance fixed at 3e-11.

    Examples
    --------
    >>> import cirjump
    >>> cirjump.grid_bin_index(0.5, 5, [0.0, 0.7, 1.5])
    array([1, 1, 2, 3, 3])
    """
    fn = "grid_bin_index"
    c = _count(count, fn)
    t = _tolerance(atol, fn)
    step = float(real(h, "h", fn))
    b = _vector(breaks, "breaks", fn)
    if np.isnan(step):  # every point NaN: no break is passed
        return np.zeros(c, np.intp)
    x = np.arange(c, dtype=np.float64) * step
    idx = np.searchsorted(b - t, x, side="left")
    return np.maximum.accumulate(idx).astype(np.intp) if c else idx.astype(np.intp)


def running_max(x, axis=-1):
    """The running maximum along an axis.

    ``numpy.maximum.accumulate`` except at NaN, which is passed over (the maximum
    carries on from the values before it; a NaN at the start stays), as in the
    MATLAB-named function.

    Parameters
    ----------
    x : array_like
        Values.
    axis : int, optional
        The axis the maximum runs along, the last by default.

    Returns
    -------
    ndarray of float64
        The shape of ``x``.

    See Also
    --------
    running_peak_c : Along the rows of a matrix.

    Examples
    --------
    >>> import cirjump
    >>> cirjump.running_max([[3, 1, 4, 1, 5], [2, 7, 1, 8, 2]])
    array([[3., 3., 4., 4., 5.],
           [2., 7., 7., 8., 8.]])
    >>> cirjump.running_max([[3, 1], [2, 7]], axis=0)
    array([[3., 1.],
           [3., 7.]])
    """
    fn = "running_max"
    v = real(x, "x", fn)
    if v.ndim == 0:
        return v.astype(np.float64, copy=True)
    try:
        moved = np.moveaxis(v, axis, -1)
    except np.AxisError as exc:
        raise fail(fn, "badShape", str(exc)) from None
    n = moved.shape[-1]
    rows = np.ascontiguousarray(moved).reshape(-1, n)
    out = _core.running_peak_c(rows) if rows.size else rows.copy()
    return np.moveaxis(out.reshape(moved.shape), -1, axis)


def _cubic(pp, name, function):
    """Breaks and (pieces, 4) coefficients of a piecewise polynomial of degree <= 3."""
    try:
        x = np.asarray(pp.x, dtype=np.float64)
        c = np.asarray(pp.c)
    except AttributeError:
        raise fail(function, "badShape", f"{name} must be a PPoly (with x and c).",
                   ArgumentTypeError) from None
    if c.dtype.kind == "c" or c.ndim != 2:
        raise fail(function, "badShape", f"{name} must be a real PPoly of one curve; its c is "
                   f"{c.dtype} with shape {c.shape}.")
    if c.shape[0] > 4:
        raise fail(function, "badShape", f"{name} must be of degree 3 at most; it is "
                   f"{c.shape[0] - 1}.")
    c = np.asarray(c, dtype=np.float64)
    coefs = np.zeros((c.shape[1], 4))
    coefs[:, 4 - c.shape[0]:] = c.T  # highest degree first, as PPoly keeps them
    return x, coefs


def ppoly_on_grid(pp, h, count, *, workers=None):
    """A cubic ``PPoly`` at the points of a uniform grid.

    The grid points are ``j * h``, ``j = 0 ... count - 1``; points below the first break
    take the first piece. The curve is read from ``pp.x`` and ``pp.c`` (degree 3 at most).

    Parameters
    ----------
    pp : scipy.interpolate.PPoly
        The curve (or any object with its ``x`` and ``c``).
    h : float
        The grid step.
    count : int
        The number of grid points: an integer, not a float or a bool.
    workers : int or None, optional
        Keyword only: the most threads the call may use.

    Returns
    -------
    ndarray of float64, shape (count,)
        The curve's values, the bits of ``grid_poly3_c2(h, count, pp.x, pp.c.T)``.

    See Also
    --------
    grid_poly3_c2 : The same with breaks and a coefficient matrix.

    Examples
    --------
    >>> import numpy as np, cirjump
    >>> from scipy.interpolate import CubicSpline
    >>> pp = CubicSpline([0, 1, 2, 3], [0, 1, 8, 27])
    >>> v = cirjump.ppoly_on_grid(pp, 0.5, 6)
    >>> bool(np.allclose(v, pp(0.5 * np.arange(6))))
    True
    """
    fn = "ppoly_on_grid"
    c = _count(count, fn)
    x, coefs = _cubic(pp, "pp", fn)
    return _core.grid_poly3_c2(h, c, x, coefs, workers=workers)


def exp_ppoly_on_grid(real_part, imag_part, h, count, *, workers=None):
    """The exponential of a complex cubic curve at the points of a uniform grid.

    ``exp(R(x) + i I(x))`` at ``x = j * h``, ``j = 0 ... count - 1``, for cubic ``PPoly``
    objects ``R`` and ``I`` with the same number of breaks.

    Parameters
    ----------
    real_part, imag_part : scipy.interpolate.PPoly
        The curves ``R`` and ``I``.
    h : float
        The grid step.
    count : int
        The number of grid points: an integer, not a float or a bool.
    workers : int or None, optional
        Keyword only: the most threads the call may use.

    Returns
    -------
    ndarray of complex128, shape (count,)
        The bits of ``gridded_cf_c`` with the curves' breaks and coefficients.

    See Also
    --------
    gridded_cf_c : The same with breaks and coefficient matrices.

    Examples
    --------
    >>> import numpy as np, cirjump
    >>> from scipy.interpolate import PPoly
    >>> R = PPoly(np.array([[0.0], [0.0], [-1.0], [0.0]]), [0.0, 10.0])   # R(x) = -x
    >>> I = PPoly(np.array([[0.0], [0.0], [2.0], [0.0]]), [0.0, 10.0])    # I(x) = 2x
    >>> z = cirjump.exp_ppoly_on_grid(R, I, 0.25, 4)
    >>> bool(np.allclose(z, np.exp((-1 + 2j) * 0.25 * np.arange(4))))
    True
    """
    fn = "exp_ppoly_on_grid"
    c = _count(count, fn)
    xr, cr = _cubic(real_part, "real_part", fn)
    xi, ci = _cubic(imag_part, "imag_part", fn)
    return _core.gridded_cf_c(h, c, xr, cr, xi, ci, workers=workers)
