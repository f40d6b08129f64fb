"""Default-count distributions of batches of portfolios, and a distribution object.

The functions take portfolios along leading axes: loadings and survival terms of shape
``(..., n)`` give distributions of shape ``(..., n + 1)``, every argument broadcasting
under NumPy's rules against the others' leading axes. One call runs the kernel once per
portfolio, with no Python loop, and ``workers=`` shares the portfolios out over threads.
Each portfolio's distribution has exactly the bits of the MATLAB-named function called
with that portfolio's arguments.

:class:`DefaultCountDistribution` holds such distributions with the methods of a
``scipy.stats`` discrete distribution and says what the band of the conditional
recursion leaves out.
"""

import math

import numpy as np

from . import _core
from ._layout import broadcast_shape, fail, labels, real, rows, trailing

__all__ = [
    "conditional_default_pmf",
    "sector_default_pmf",
    "unconditional_default_pmf",
    "DefaultCountDistribution",
]


def _portfolio(a, w, function):
    a = real(a, "a", function)
    w = real(w, "w", function)
    trailing(w, "w", function)
    if a.ndim == 0:  # one loading for every name
        a = a[None]
    names = broadcast_shape(function, a=a.shape[-1:], w=w.shape[-1:])
    return a, w, names[0]


def conditional_default_pmf(a, w, x, *, workers=None):
    """Default-count distributions given the common factor, batched.

    ``P[..., k] = P(N = k | x)`` for names that, given the factor value ``x``, default
    independently with probabilities ``1 - w[..., i] exp(-a[..., i] x)``.

    Parameters
    ----------
    a, w : array_like, shape (..., n)
        Factor loadings (a scalar: the same for every name) and factor-free survival
        terms; the last axis holds the names.
    x : array_like, shape (...)
        Factor values, broadcast against the leading axes of ``a`` and ``w``.
    workers : int or None, optional
        Keyword only: the most threads the call may use, as for ``mixed_default_pmf3``;
        the portfolios are shared out, each computed whole by one thread.

    Returns
    -------
    P : ndarray of float64, shape (..., n + 1)
        Element by element the bits of ``factor_default_pmf_c2(a[j], w[j], x[j])``.

    See Also
    --------
    factor_default_pmf_c2 : One portfolio.
    DefaultCountDistribution.conditional : The distributions as an object.

    Notes
    -----
    The recursion keeps the lowest ``L + 1`` counts only, ``L = floor(S + 8 + 8 sqrt(S))``
    with ``S`` the sum of the probabilities (cut to n): higher counts are exactly 0 and
    each row sums to ``P(N <= L)``. :class:`DefaultCountDistribution` reports ``L`` and
    the mass above it.

    Examples
    --------
    >>> import numpy as np, cirjump
    >>> a = [0.5, 1, 2]
    >>> w = [[0.99, 0.98, 0.97], [0.9, 0.9, 0.9]]   # two portfolios of three names
    >>> P = cirjump.conditional_default_pmf(a, w, [[0.3], [0.1]])  # two factor values each
    >>> P.shape
    (2, 2, 4)
    >>> bool((P[0, 0] == cirjump.factor_default_pmf_c2(a, w[0], 0.3)).all())
    True
    """
    fn = "conditional_default_pmf"
    a, w, n = _portfolio(a, w, fn)
    x = real(x, "x", fn)
    lead = broadcast_shape(fn, a=a.shape[:-1], w=w.shape[:-1], x=x.shape)
    out = _core._conditional_default_pmf(rows(a, lead, n), rows(w, lead, n), rows(x[..., None], lead, 1)[:, 0],
                                  workers=workers)
    return out.reshape(lead + (n + 1,))


def sector_default_pmf(a, w, x, sector, c, ya, yb, *, workers=None):
    """Default-count distributions with two-point sector factors mixed out, batched.

    The sector version of :func:`conditional_default_pmf`. Name ``i`` of sector ``s`` defaults, given ``x`` and its sector's factor ``y``, with
    probability ``1 - w[i] exp(-a[i] x - c[i] y)``; ``y`` is ``ya[s]`` or ``yb[s]`` with
    probability 1/2 each, independently across sectors. Exact convolution, no band.

    Parameters
    ----------
    a, w : array_like, shape (..., n)
        Loadings on the common factor (a scalar: the same for every name) and survival
        terms.
    x : array_like, shape (...)
        Common factor values.
    sector : array_like of int, shape (..., n)
        0-based sector label of each name, ascending along the names (a sector's names
        are contiguous), each below the number of sectors.
    c : array_like, shape (..., n)
        Loadings on the own sector's factor (a scalar: the same for every name).
    ya, yb : array_like, shape (..., nsec)
        The two values of each sector's factor.
    workers : int or None, optional
        Keyword only: the most threads the call may use.

    Returns
    -------
    P : ndarray of float64, shape (..., n + 1)
        Element by element the bits of ``sector_default_pmf_c`` with the labels plus 1.

    Raises
    ------
    cirjump.Error
        ``badSector`` for a label outside ``0 ... nsec - 1`` (a non-integer dtype is an
        :class:`cirjump.ArgumentTypeError`), ``unsortedSector`` for labels that go down.

    See Also
    --------
    sector_default_pmf_c : One portfolio, 1-based sector numbers.

    Examples
    --------
    >>> import numpy as np, cirjump
    >>> P = cirjump.sector_default_pmf([0, 0], [1, 1], 0.0, [0, 0], [1, 1],
    ...                                [np.log(2)], [0.0])
    >>> print(P)
    [0.625 0.25  0.125]
    """
    fn = "sector_default_pmf"
    a, w, n = _portfolio(a, w, fn)
    x = real(x, "x", fn)
    sector = labels(sector, "sector", fn)
    c = real(c, "c", fn)
    c = c[None] if c.ndim == 0 else c
    ya = real(ya, "ya", fn)
    yb = real(yb, "yb", fn)
    for name, v in (("sector", sector), ("c", c), ("ya", ya), ("yb", yb)):
        trailing(v, name, fn)
    broadcast_shape(fn, a=(n,), sector=sector.shape[-1:], c=c.shape[-1:])
    nsec = broadcast_shape(fn, ya=ya.shape[-1:], yb=yb.shape[-1:])[0]
    lead = broadcast_shape(fn, a=a.shape[:-1], w=w.shape[:-1], x=x.shape,
                           sector=sector.shape[:-1], c=c.shape[:-1], ya=ya.shape[:-1],
                           yb=yb.shape[:-1])
    # The compiled side takes the labels as the MATLAB function's sector numbers 1, 2, ...
    numbers = rows(sector.astype(np.float64) + 1.0, lead, n)
    out = _core._sector_default_pmf(
        rows(a, lead, n), rows(w, lead, n), rows(x[..., None], lead, 1)[:, 0],
        numbers, rows(c, lead, n), rows(ya, lead, nsec), rows(yb, lead, nsec),
        workers=workers)
    return out.reshape(lead + (n + 1,))


def unconditional_default_pmf(a, w, breaks, dens, *, workers=None, accuracy="defined"):
    """Default-count distributions integrated over the factor, batched.

    Gauss-Legendre quadrature of :func:`conditional_default_pmf` over the factor grid
    ``breaks`` with the factor density ``dens`` at the nodes, normalised to sum to 1.

    Parameters
    ----------
    a, w : array_like, shape (..., n)
        Factor loadings and survival terms; the last axis holds the names.
    breaks : array_like, shape (..., G)
        Breakpoints of the factor grid.
    dens : array_like, shape (..., npts, G - 1)
        The density at node ``i`` (of the ``npts``-point rule, 2 to 5) of interval ``j``,
        as ``mixed_default_pmf3`` takes it; leading axes broadcast with the others'.
    workers : int or None, optional
        Keyword only: the most threads the call may use (portfolios shared out).
    accuracy : {'defined', 'full'}, optional
        Keyword only, as for ``mixed_default_pmf3``.

    Returns
    -------
    P : ndarray of float64, shape (..., n + 1)
        Element by element the bits of ``mixed_default_pmf3`` for each portfolio.

    See Also
    --------
    mixed_default_pmf3 : One portfolio.
    DefaultCountDistribution.unconditional : The distributions as an object.

    Examples
    --------
    >>> import numpy as np, cirjump
    >>> breaks = np.linspace(0.0, 4.0, 9)
    >>> nodes = breaks[:-1] + 0.25 * (1 + np.array([[-1], [1]]) / np.sqrt(3))
    >>> dens = np.exp(-nodes)                      # exponential factor, 2-point rule
    >>> w = np.full((1000, 125), 0.99)             # 1000 portfolios of 125 names
    >>> P = cirjump.unconditional_default_pmf(0.01, w, breaks, dens)
    >>> P.shape, bool(np.allclose(P.sum(axis=-1), 1))
    ((1000, 126), True)
    """
    fn = "unconditional_default_pmf"
    a, w, n = _portfolio(a, w, fn)
    breaks = real(breaks, "breaks", fn)
    dens = real(dens, "dens", fn)
    trailing(breaks, "breaks", fn)
    trailing(dens, "dens", fn, 2)
    nbreaks = breaks.shape[-1]
    npts, intervals = dens.shape[-2:]
    if nbreaks > 1 and intervals != nbreaks - 1:
        raise fail(fn, "badShape", f"dens must be (..., points, {nbreaks - 1}), one column "
                   f"per interval of breaks; its last axes are ({npts}, {intervals}).")
    lead = broadcast_shape(fn, a=a.shape[:-1], w=w.shape[:-1], breaks=breaks.shape[:-1],
                           dens=dens.shape[:-2])
    # The kernel reads node i of interval j at i + npts * j: the intervals' rows.
    cells = npts * (nbreaks - 1) if nbreaks > 1 else 0
    kdens = np.swapaxes(dens, -1, -2)
    kdens = kdens.reshape(kdens.shape[:-2] + (-1,)) if cells else np.zeros(kdens.shape[:-2] + (0,))
    out = _core._unconditional_default_pmf(rows(a, lead, n), rows(w, lead, n), rows(breaks, lead, nbreaks),
                                 rows(kdens, lead, cells), npts, workers=workers,
                                 accuracy=accuracy)
    return out.reshape(lead + (n + 1,))


def _conditional_band(a, w, x):
    """The highest count the conditional recursion keeps, as it computes it."""
    a, w, x = np.broadcast_arrays(*(np.asarray(v, dtype=np.float64) for v in (a, w, x)))
    p = 1.0 - w * np.exp(-x * a)
    s = np.zeros(p.shape[:-1])
    for i in range(p.shape[-1]):  # in index order from 0.0, as the recursion adds them
        s = s + p[..., i]
    with np.errstate(invalid="ignore"):
        k = (s + 8.0) + 8.0 * np.sqrt(s)
        ok = (k > -2147483649.0) & (k < 2147483648.0)
        kk = np.where(ok, np.trunc(np.where(ok, k, 0.0)), -1).astype(np.int64)
    n = p.shape[-1]
    return np.where((kk < 0) | (kk > n), n, kk).astype(np.intp)


class DefaultCountDistribution:
    """Distributions of the number of defaults N of a batch of portfolios.

    The distributions of :func:`conditional_default_pmf` and the other batch functions,
    with what the computation left out. The methods are those of a ``scipy.stats`` discrete distribution, broadcasting their
    arguments against the batch shape. Build one with :meth:`conditional`,
    :meth:`sector` or :meth:`unconditional`, or from a table of probabilities.

    Parameters
    ----------
    table : array_like, shape (..., n + 1)
        ``table[..., k] = P(N = k)``.
    band : array_like of int, shape (...), optional
        The highest count the table holds (``n`` when omitted); the probabilities above
        it were left out by the computation, their total is :attr:`left_out`.

    Attributes
    ----------
    table : ndarray, shape (..., n + 1)
        The probabilities, as computed (read-only).
    n : int
        The number of names.
    batch_shape : tuple
        The leading shape, one distribution per element.
    band : ndarray of intp, shape (...)
        The highest count the table holds. For :meth:`conditional` it is the
        recursion's ``L`` computed again in NumPy, whose ``exp`` may differ from the C
        library's in the last bit: that moves ``L`` only where ``S + 8 + 8 sqrt(S)`` lies
        within rounding of a whole number.
    left_out : ndarray of float64, shape (...)
        ``1 - cdf(n)`` where the band cut the distribution (at least 0), else 0:
        the probability of more than ``band`` defaults, which the table does not hold
        (up to the rounding of the sum, a few 1e-16: the band is set so that this
        probability is tiny, and the table is exact inside it).

    See Also
    --------
    conditional_default_pmf, sector_default_pmf, unconditional_default_pmf

    Notes
    -----
    ``pmf``, ``cdf``, ``mean``, ``var`` and ``expect`` use the table as it is: where
    ``left_out`` is not 0 they describe the part at or below the band (use
    :meth:`renormalized` for the distribution given ``N <= band``). ``sf(k)`` adds
    ``left_out`` for ``k < n``: for ``k < band`` it is ``P(N > k)``, above the band an
    upper bound. ``ppf(q)`` is NaN for ``q`` above ``cdf(band)`` and below 1 on a cut
    table, where the quantile lies in the part left out.

    Examples
    --------
    >>> import numpy as np, cirjump
    >>> d = cirjump.DefaultCountDistribution.conditional([0.5] * 30, [0.99] * 30, 0.0)
    >>> int(d.band), bool(d.left_out < 1e-15)
    (12, True)
    >>> print(round(float(d.mean()), 12), int(d.ppf(0.99)))
    0.3 2
    >>> print(np.round(d.pmf([0, 1, 13]), 6))
    [0.7397   0.224152 0.      ]
    """

    def __init__(self, table, *, band=None):
        fn = "DefaultCountDistribution"
        t = real(table, "table", fn)
        trailing(t, "table", fn)
        if t.shape[-1] < 1:
            raise fail(fn, "badShape", "table must hold at least the count 0.")
        self.table = np.array(t, dtype=np.float64)
        self.table.flags.writeable = False
        self.n = self.table.shape[-1] - 1
        self.batch_shape = self.table.shape[:-1]
        if band is None:
            self.band = np.full(self.batch_shape, self.n, dtype=np.intp)
        else:
            self.band = np.broadcast_to(np.asarray(band, dtype=np.intp), self.batch_shape).copy()
        self._cum = np.cumsum(self.table, axis=-1)
        self.left_out = np.where(self.band < self.n, np.maximum(1.0 - self._cum[..., -1], 0.0),
                                 0.0)
        # P(N > k) from the top, so that small tail probabilities keep their digits.
        above = np.cumsum(self.table[..., ::-1], axis=-1)[..., ::-1]
        self._above = np.concatenate([above[..., 1:], np.zeros(self.batch_shape + (1,))], -1)

    @classmethod
    def conditional(cls, a, w, x, *, workers=None):
        """The distributions given the common factor, with their band.

        The table is :func:`conditional_default_pmf`; :attr:`band` is the recursion's
        ``L`` for each portfolio and :attr:`left_out` the mass above it.

        Parameters
        ----------
        a, w : array_like, shape (..., n)
            Factor loadings and survival terms.
        x : array_like, shape (...)
            Factor values.
        workers : int or None, optional
            Keyword only: the most threads the call may use.

        Returns
        -------
        DefaultCountDistribution
            One distribution per portfolio.

        See Also
        --------
        conditional_default_pmf : The table alone.
        """
        table = conditional_default_pmf(a, w, x, workers=workers)
        return cls(table, band=_conditional_band(a, w, np.asarray(x, dtype=np.float64)[..., None]))

    @classmethod
    def sector(cls, a, w, x, sector, c, ya, yb, *, workers=None):
        """The distributions with two-point sector factors mixed out.

        The table is :func:`sector_default_pmf`, an exact convolution: nothing is left
        out.

        Parameters
        ----------
        a, w : array_like, shape (..., n)
            Loadings on the common factor and survival terms.
        x : array_like, shape (...)
            Common factor values.
        sector : array_like of int, shape (..., n)
            0-based sector labels, ascending.
        c : array_like, shape (..., n)
            Loadings on the sector factors.
        ya, yb : array_like, shape (..., nsec)
            The two values of each sector's factor.
        workers : int or None, optional
            Keyword only: the most threads the call may use.

        Returns
        -------
        DefaultCountDistribution
            One distribution per portfolio.

        See Also
        --------
        sector_default_pmf : The table alone.
        """
        return cls(sector_default_pmf(a, w, x, sector, c, ya, yb, workers=workers))

    @classmethod
    def unconditional(cls, a, w, breaks, dens, *, workers=None, accuracy="defined"):
        """The distributions integrated over the factor.

        The table is :func:`unconditional_default_pmf`, normalised to sum to 1: what the
        bands dropped is spread over the counts, so nothing is reported left out.

        Parameters
        ----------
        a, w : array_like, shape (..., n)
            Factor loadings and survival terms.
        breaks : array_like, shape (..., G)
            Breakpoints of the factor grid.
        dens : array_like, shape (..., npts, G - 1)
            The factor density at the quadrature nodes.
        workers : int or None, optional
            Keyword only: the most threads the call may use.
        accuracy : {'defined', 'full'}, optional
            Keyword only, as for ``mixed_default_pmf3``.

        Returns
        -------
        DefaultCountDistribution
            One distribution per portfolio.

        See Also
        --------
        unconditional_default_pmf : The table alone.
        """
        return cls(unconditional_default_pmf(a, w, breaks, dens, workers=workers,
                                             accuracy=accuracy))

    # ---- helpers ----
    def _at(self, k, values, below, above):
        """values[..., floor(k)] broadcast with the batch; `below` for k < 0, `above`
        for k > n, NaN for NaN k."""
        k = np.asarray(k, dtype=np.float64)
        shape = np.broadcast_shapes(k.shape, self.batch_shape)
        k = np.broadcast_to(k, shape)
        vals = np.broadcast_to(values, shape + (values.shape[-1],))
        f = np.floor(np.where(np.isfinite(k), k, 0.0))
        idx = np.clip(f, 0, values.shape[-1] - 1).astype(np.intp)
        out = np.take_along_axis(vals, idx[..., None], axis=-1)[..., 0]
        out = np.where(k < 0, below, np.where(k > values.shape[-1] - 1, above, out))
        return np.where(np.isnan(k), np.nan, out)[()]

    def renormalized(self):
        """The distribution given ``N <= band``.

        The table divided by its sum, with nothing left out.

        Returns
        -------
        DefaultCountDistribution
            The conditional distributions.

        See Also
        --------
        left_out : What the division spreads over the counts.
        """
        return DefaultCountDistribution(self.table / self.table.sum(axis=-1, keepdims=True))

    def support(self):
        """The counts a distribution can take.

        Every portfolio of the batch has the same names count ``n``.

        Returns
        -------
        tuple of int
            ``(0, n)``.

        See Also
        --------
        pmf : The probabilities of these counts.
        """
        return 0, self.n

    def pmf(self, k):
        """The probability of exactly ``k`` defaults.

        0 for counts outside ``0 ... n`` and for non-integer ``k``; NaN for NaN.

        Parameters
        ----------
        k : array_like
            Counts, broadcast against the batch shape.

        Returns
        -------
        float or ndarray
            ``P(N = k)``, the table's entries.

        See Also
        --------
        cdf : The cumulative probabilities.
        """
        k = np.asarray(k, dtype=np.float64)
        out = self._at(k, self.table, 0.0, 0.0)
        return np.where(np.floor(k) == k, out, np.where(np.isnan(k), np.nan, 0.0))[()]

    def logpmf(self, k):
        """The logarithm of the probability of exactly ``k`` defaults.

        ``-inf`` where :meth:`pmf` is 0.

        Parameters
        ----------
        k : array_like
            Counts, broadcast against the batch shape.

        Returns
        -------
        float or ndarray
            ``log P(N = k)``.

        See Also
        --------
        pmf : The probabilities.
        """
        with np.errstate(divide="ignore"):
            return np.log(self.pmf(k))

    def cdf(self, k):
        """The probability of at most ``k`` defaults.

        Summed from the count 0 (``numpy.cumsum`` of the table).

        Parameters
        ----------
        k : array_like
            Counts, broadcast against the batch shape; non-integers count as their floor.

        Returns
        -------
        float or ndarray
            ``P(N <= k)``.

        See Also
        --------
        sf : The complement, summed from the top.
        """
        return self._at(k, self._cum, 0.0, self._cum[..., -1])

    def sf(self, k):
        """The probability of more than ``k`` defaults.

        Summed from the top, so that small tail probabilities keep their digits, plus
        :attr:`left_out` for ``k < n``.

        Parameters
        ----------
        k : array_like
            Counts, broadcast against the batch shape.

        Returns
        -------
        float or ndarray
            ``P(N > k)``.

        See Also
        --------
        cdf : The cumulative probabilities.
        """
        k = np.asarray(k, dtype=np.float64)
        out = self._at(k, self._above, 1.0, 0.0)
        shape = np.broadcast_shapes(k.shape, self.batch_shape)
        lo = np.broadcast_to(self.left_out, shape)
        add = np.where((k >= 0) & (k < self.n), lo, 0.0)
        return (out + add)[()]

    def ppf(self, q):
        """The quantiles: the smallest count ``k`` with ``cdf(k) >= q``.

        As float, ``-1`` at ``q = 0`` as in ``scipy.stats``; NaN outside ``[0, 1]`` and
        where the quantile lies in the part the band left out.

        Parameters
        ----------
        q : array_like
            Probabilities, broadcast against the batch shape.

        Returns
        -------
        float or ndarray
            The counts.

        See Also
        --------
        isf : The quantiles from the top.
        """
        q = np.asarray(q, dtype=np.float64)
        shape = np.broadcast_shapes(q.shape, self.batch_shape)
        qb = np.broadcast_to(q, shape)
        cum = np.broadcast_to(self._cum, shape + (self.n + 1,))
        with np.errstate(invalid="ignore"):
            k = (cum < qb[..., None]).sum(axis=-1).astype(np.float64)
        left = np.broadcast_to(self.left_out, shape)
        top = k > self.n  # q above what the table holds
        k = np.where(top & ((left == 0) | (qb == 1)), self.n, np.where(top, np.nan, k))
        k = np.where(qb == 0, -1.0, k)
        return np.where((qb >= 0) & (qb <= 1), k, np.nan)[()]

    def isf(self, q):
        """The inverse of the survival function.

        ``ppf(1 - q)``.

        Parameters
        ----------
        q : array_like
            Tail probabilities.

        Returns
        -------
        float or ndarray
            The counts.

        See Also
        --------
        ppf : The quantiles.
        """
        return self.ppf(1.0 - np.asarray(q, dtype=np.float64))

    def expect(self, func=None, lb=None, ub=None, conditional=False):
        """The expectation of a function of the number of defaults.

        ``sum(func(k) * P(N = k))`` over the counts ``lb <= k <= ub`` of the table.

        Parameters
        ----------
        func : callable, optional
            Takes the array of counts ``0 ... n`` and returns values broadcast against
            ``(..., n + 1)``; the identity by default.
        lb, ub : float, optional
            The counts summed over, all by default.
        conditional : bool, optional
            Divide by the probability of those counts.

        Returns
        -------
        float or ndarray
            Shape :attr:`batch_shape`.

        See Also
        --------
        mean : The expectation of the count.
        """
        k = np.arange(self.n + 1, dtype=np.float64)
        values = k if func is None else np.asarray(func(k), dtype=np.float64)
        mask = np.ones(self.n + 1, dtype=bool)
        if lb is not None:
            mask &= k >= lb
        if ub is not None:
            mask &= k <= ub
        p = np.where(mask, self.table, 0.0)
        out = (p * values).sum(axis=-1)
        if conditional:
            out = out / p.sum(axis=-1)
        return out[()]

    def mean(self):
        """The expected number of defaults.

        ``sum(k * P(N = k))`` over the table.

        Returns
        -------
        float or ndarray
            Shape :attr:`batch_shape`.

        See Also
        --------
        var : The variance.
        """
        return self.expect()

    def var(self):
        """The variance of the number of defaults.

        ``sum((k - mean)**2 * P(N = k))`` over the table.

        Returns
        -------
        float or ndarray
            Shape :attr:`batch_shape`.

        See Also
        --------
        std : Its square root.
        """
        m = np.asarray(self.mean())[..., None]
        k = np.arange(self.n + 1, dtype=np.float64)
        return ((k - m) ** 2 * self.table).sum(axis=-1)[()]

    def std(self):
        """The standard deviation of the number of defaults.

        The square root of :meth:`var`.

        Returns
        -------
        float or ndarray
            Shape :attr:`batch_shape`.

        See Also
        --------
        var : The variance.
        """
        return np.sqrt(self.var())

    def tranche_expected_loss(self, attachment, detachment, *, loss_given_default=1.0):
        """The expected loss of a tranche, as a fraction of the tranche's size.

        ``E[min(max(L - A, 0), D - A)] / (D - A)`` with the portfolio loss
        ``L = N * loss_given_default / n`` (names of equal notional), over the table: the
        part :attr:`left_out` leaves out is not counted.

        Parameters
        ----------
        attachment, detachment : array_like
            ``A`` and ``D``, fractions of the portfolio notional, ``0 <= A < D``;
            broadcast with the batch.
        loss_given_default : float, optional
            Keyword only: the loss of one default as a fraction of its notional.

        Returns
        -------
        float or ndarray
            The expected tranche losses.

        See Also
        --------
        expect : Any expectation of the count.
        """
        fn = "tranche_expected_loss"
        att = real(attachment, "attachment", fn)
        det = real(detachment, "detachment", fn)
        if np.any(~(att >= 0)) or np.any(~(det > att)):
            raise fail(fn, "badShape", "the tranche needs 0 <= attachment < detachment.")
        if self.n == 0:
            return np.zeros(np.broadcast_shapes(att.shape, det.shape, self.batch_shape))[()]
        loss = np.arange(self.n + 1, dtype=np.float64) * (loss_given_default / self.n)
        a = att[..., None]
        d = det[..., None]
        hit = np.clip(loss - a, 0.0, None)
        hit = np.minimum(hit, d - a)
        return ((hit * self.table).sum(axis=-1) / (d - a)[..., 0])[()]

    def __repr__(self):
        return (f"DefaultCountDistribution(n={self.n}, batch_shape={self.batch_shape}, "
                f"max left_out={float(np.max(self.left_out, initial=0.0)):.3g})")
