"""Docstrings of the functions, read by cirjump._core when it is imported.

Each starts with the call signature in the form CPython reads for built-in functions
(``name(args)`` then a ``--`` line), so that ``help()`` and ``inspect.signature`` show
the parameter names.
"""

_JCIR = """\
The intensity is a jump-CIR process
``d lambda = kappa (theta - lambda) dt + sigma sqrt(lambda) dW + dJ``,
``lambda(0) = x0``, where ``J`` adds jumps at rate ``l`` with exponential sizes of
mean ``mu``."""

_BITS = """\
The results are those of a fixed sequence of IEEE double operations (no fused
multiply-add), bit for bit the results of the MATLAB and Octave extension of the same
name."""

# The transforms' guarded results and full accuracy: their help texts' paragraph, put in
# where this mark stands when the package is built (_with_accuracy).
_GUARD = "@GUARDED@"

_CF_PARAMS = """\
x0, kappa, theta, sigma, l, mu, T : float
    Initial intensity, mean-reversion speed, long-run mean, volatility, jump rate,
    mean jump size and horizon in years. Each is one number (a one-element array is
    accepted)."""

_WORKERS = """\
workers : int or None, optional
    Keyword only: the most threads the call may use, the calling thread included, as
    ``scipy.fft`` counts them. ``None`` or 1 (the default) runs on the calling thread
    alone and starts no thread; ``-1`` allows one per hardware thread, ``-2`` all but
    one, and so on. The results are the same bits for every value, and a call too small
    to repay a thread's start stays on the calling thread. Keep 1 inside parallel pools
    (Dask workers, process pools), which already use every core. 0, or a negative value
    past the hardware threads, raises :class:`cirjump.Error` (``badWorkers``), anything
    but an integer :class:`cirjump.ArgumentTypeError` (``badWorkers``)."""

_ACCURACY = """\
accuracy : {'defined', 'full'}, optional
    Keyword only, as the MATLAB option ``'Accuracy'``: ``'defined'`` (the default) gives
    the results of the MATLAB call without the option, bit for bit; ``'full'`` the most
    accurate values the code gives for every element (see Notes).
    Any other str raises :class:`cirjump.Error`, anything but a str
    :class:`cirjump.ArgumentTypeError` (both ``badOption``)."""

_NOT_NUMBER = """\
cirjump.ArgumentTypeError
    ``notReal``, ``notDouble`` for complex or non-numeric arguments."""

_VECTOR_RAISES = f"""\
Raises
------
cirjump.Error
    ``badShape`` for a 2-D argument.
{_NOT_NUMBER}"""

DOCS = {}

DOCS["cirjump_cf_c"] = f"""\
cirjump_cf_c(u, x0, kappa, theta, sigma, l, mu, T, *, workers=None, accuracy='defined')
--

Transform of the integrated jump-CIR intensity at complex arguments.

Returns ``Phi(u) = E[exp(u * integral_0^T lambda(t) dt)]`` for each complex ``u``.

Parameters
----------
u : array_like, complex or real, 1-D
    Transform arguments. A real array is taken with imaginary parts 0. On the
    imaginary axis (``u = i s``) Phi is the characteristic function of the integrated
    intensity; ``u = -1`` gives ``E[exp(-integral lambda)]``.
{_CF_PARAMS}
{_WORKERS}
{_ACCURACY}

Returns
-------
phi : ndarray of complex128, shape (len(u),)
    Its real and imaginary parts are bit for bit the two outputs ``phi_re``,
    ``phi_im`` of the MATLAB call ``cirjump_cf_c(real(u), imag(u), ...)``.

Raises
------
cirjump.Error
    ``badShape`` for a 2-D ``u`` or a parameter with more than one element,
    ``emptyInput`` for an empty parameter.
cirjump.ArgumentTypeError
    ``notReal`` for a complex parameter, ``notDouble`` for a non-numeric argument.

See Also
--------
cirjump_logcf_c : The exponent Psi, unfolded, for spline fits.
gridded_cf_c : The transform on a fine grid from two splines of Psi.
cirjump_quarterly_c : The transform at real u, per name.

Notes
-----
{_JCIR}
``Phi = exp(alpha(u) + beta(u) x0)`` solves the model's Riccati equations in closed
form. Where both parts of ``u`` are below 1e-10 in magnitude the result is exactly
``1 + 0j``, unless ``(|u.real| + |u.imag|) (x0 T + (kappa theta + l mu) T**2 / 2)``
exceeds 1e-10: there ``1 + 0j`` would be off by more and the guard computes the element. ``sigma = 0`` is the model without diffusion: where the closed form would
divide by zero (``sigma**2`` is 0, or ``2 sigma**2 u`` vanishes against ``kappa**2``),
Phi is that model's own closed form. Other degenerate parameters give NaN in the
affected elements. With ``accuracy='full'`` only ``u = 0`` itself gives ``1 + 0j``
without computing.

{_GUARD}

{_BITS}

Examples
--------
>>> import numpy as np, cirjump
>>> s = np.arange(0.0, 2.5, 0.5)
>>> phi = cirjump.cirjump_cf_c(1j * s, 0.02, 0.8, 0.03, 0.15, 0.4, 0.02, 5.0)
>>> phi.dtype, phi[0]
(dtype('complex128'), (1+0j))
>>> print(np.round(phi, 6))
[1.      +0.j       0.995496+0.08755j  0.982058+0.174028j
 0.959906+0.258385j 0.929396+0.339619j]
"""

DOCS["cirjump_logcf_c"] = f"""\
cirjump_logcf_c(u, x0, kappa, theta, sigma, l, mu, T, *, workers=None, accuracy='defined')
--

Exponent of the jump-CIR integrated-intensity transform.

Returns ``Psi(u) = alpha(u) + beta(u) x0``, so that ``cirjump_cf_c(u, ...)`` is
``exp(Psi(u))``.

Parameters
----------
u : array_like, complex or real, 1-D
    Transform arguments (a real array has imaginary parts 0).
{_CF_PARAMS}
{_WORKERS}
{_ACCURACY}

Returns
-------
psi : ndarray of complex128, shape (len(u),)
    Real and imaginary parts bit for bit the outputs ``psi_re``, ``psi_im`` of the
    MATLAB call.

Raises
------
cirjump.Error
    ``badShape``, ``emptyInput`` as for :func:`cirjump_cf_c`.
cirjump.ArgumentTypeError
    ``notReal``, ``notDouble`` as for :func:`cirjump_cf_c`.

See Also
--------
cirjump_cf_c : ``exp(Psi)``, the transform itself.
gridded_cf_c : The exponential of splines fitted to Psi.

Notes
-----
{_JCIR}
Psi is assembled from its pieces, not taken as ``log(Phi)``: its imaginary part is not
folded into (-pi, pi] and grows smoothly with ``|u|``, which suits spline interpolation
(see :func:`gridded_cf_c`). Where both parts of ``u`` are below 1e-10 in magnitude Psi is
exactly ``0j`` (with ``accuracy='full'``, only at ``u = 0``), unless the guard computes
the element as in :func:`cirjump_cf_c`.

{_GUARD}

{_BITS}

Examples
--------
>>> import numpy as np, cirjump
>>> psi = cirjump.cirjump_logcf_c(1j * np.array([10.0, 100.0, 200.0]),
...                               0.02, 0.8, 0.03, 0.15, 0.4, 0.02, 5.0)
>>> print(np.round(psi, 6))
[-0.244284 +1.68994j  -5.275022 +8.8964j   -9.030471+12.905734j]
>>> bool(psi.imag[-1] > np.pi)    # not folded
True
"""

_PER_NAME = """\
x0 : array_like, 1-D
    Initial intensities, one per name; its length m is the number of names.
kappa, theta, sigma, l, mu : array_like, 1-D, length m
    Per-name mean-reversion speed, long-run mean, volatility (values not above 1e-5
    are used as 1e-5), jump rate and mean jump size."""

DOCS["cirjump_quarterly_c"] = f"""\
cirjump_quarterly_c(x0, kappa, theta, sigma, l, mu, T, u, *, workers=None, accuracy='defined')
--

Per-name jump-CIR transform on quarter-year grids counted back from each maturity.

Returns ``M_i(t) = E[exp(u_i * integral_0^t lambda_i(s) ds)]`` for every name ``i``.

Parameters
----------
{_PER_NAME}
T : array_like, 1-D, length m
    Maturities in years; the largest must be finite (4 max(T) below 2**31).
u : array_like, 1-D, length m
    Real transform arguments; ``u = -1`` gives survival-type curves.
{_WORKERS}
{_ACCURACY}

Returns
-------
V : ndarray of float64, shape (m, ncols), Fortran-ordered
    ``ncols = ceil(4 max(T, 0))``. ``V[i, j]`` is ``M_i`` at ``t = g_i + 0.25 j``
    (``j`` 0-based) with ``g_i = T[i] - 0.25 floor(4 T[i])``, or 0.25 when that is 0,
    so ``T[i]`` itself is on the grid of name ``i``; shorter names' grids run on past
    their maturity. Rows with ``|u[i]| < 1e-10`` are 1 wherever
    ``|u[i]| (x0[i] t + (kappa[i] theta[i] + l[i] mu[i]) t**2 / 2) <= 1e-10``, and
    computed by the guard's form beyond.

Raises
------
cirjump.Error
    ``badShape`` for a 2-D argument or a per-name vector longer than ``x0``,
    ``tooShort`` for one shorter, ``badMaturity`` when the largest maturity is not
    finite or too large.
{_NOT_NUMBER}

See Also
--------
cirjump_timed_c : The same closed form at times of your choosing.
cirjump_cf_c : The transform of one intensity at complex u.

Notes
-----
{_JCIR}
``M = exp(alpha + beta x0)`` in closed form. In the default mode a real ``u`` above
``kappa**2 / (2 s**2)`` (``s`` the floored volatility) gives NaN, as the closed form's
square root does; with ``accuracy='full'`` it gives the finite value below the
explosion time and ``inf`` from it on. The guard decides per name.

{_GUARD}

{_BITS}

Examples
--------
>>> import numpy as np, cirjump
>>> V = cirjump.cirjump_quarterly_c([0.01, 0.02], [0.5, 0.8], [0.02, 0.03], [0.1, 0.15],
...                                 [0.2, 0.4], [0.02, 0.02], [1.1, 2.0], [-1.0, -1.0])
>>> V.shape
(2, 8)
>>> print(np.round(V, 6))
[[0.998956 0.995989 0.992566 0.988749 0.984592 0.980143 0.975444 0.970532]
 [0.994548 0.988323 0.981491 0.974187 0.966519 0.958575 0.950425 0.942127]]
"""

DOCS["cirjump_timed_c"] = f"""\
cirjump_timed_c(x0, kappa, theta, sigma, l, mu, u, times, *, workers=None, accuracy='defined')
--

Per-name jump-CIR transform at given times.

Returns ``M_i(t) = E[exp(u_i * integral_0^t lambda_i(s) ds)]`` at ``t = times[i, j]``:
the closed form of :func:`cirjump_quarterly_c` at times of your choosing. Note the
order: ``u`` comes seventh and the times eighth.

Parameters
----------
{_PER_NAME}
u : array_like, 1-D, length m
    Real transform arguments. There is no band around 0: only ``u = 0`` itself, where
    the closed form would divide 0 by 0, gives its value 1.
times : array_like, 2-D, shape (m, n)
    Times in years, one row per name, in either memory order; they need not be sorted
    or positive.
{_WORKERS}
{_ACCURACY}

Returns
-------
V : ndarray of float64, shape (m, n)
    ``V[i, j] = M_i(times[i, j])``; a time of 0 gives exactly 1. Same memory order as
    ``times``.

Raises
------
cirjump.Error
    ``badShape`` for a 1-D ``times`` or one whose rows are not one per name, a 2-D
    per-name argument or a per-name vector longer than ``x0``; ``tooShort`` for one
    shorter, or for ``times`` with columns but no rows.
{_NOT_NUMBER}

See Also
--------
cirjump_quarterly_c : The same closed form on quarter-year grids.

Notes
-----
{_JCIR}
In the default mode a real ``u`` above ``kappa**2 / (2 s**2)`` (``s`` the floored
volatility) gives NaN; with ``accuracy='full'`` it gives the finite value below the
explosion time and ``inf`` from it on. The guard decides per name.

{_GUARD}

{_BITS}

Examples
--------
>>> import numpy as np, cirjump
>>> times = np.array([[0, 0.5, 1, 2], [0, 1, 3, 5]])
>>> V = cirjump.cirjump_timed_c([0.01, 0.02], [0.5, 0.8], [0.02, 0.03], [0.1, 0.15],
...                             [0.2, 0.4], [0.02, 0.02], [-1.0, -1.0], times)
>>> print(np.round(V, 6))
[[1.       0.993986 0.986292 0.967496]
 [1.       0.974187 0.908238 0.841238]]
"""

_GRID = """\
h : float
    Grid step; each point is the one product ``j * h``.
count : float or int
    Number of grid points, truncated toward zero (a negative count gives none)."""

_CUBIC = """\
    (n - 1, 4) coefficients, one row per piece, cubic first, in the local coordinate
    ``x - breaks[k]``: the layout of ``scipy.interpolate.PPoly(c.T, breaks)`` and of
    MATLAB's ``mkpp``. Either memory order."""

DOCS["gridded_cf_c"] = f"""\
gridded_cf_c(h, count, breaks_re, coefs_re, breaks_im, coefs_im, *, workers=None)
--

Complex exponential of two piecewise cubics on a uniform grid.

Evaluates a real-part curve R and an imaginary-part curve I at ``x_j = j h``,
``j = 0 ... count - 1``, and returns ``exp(R(x_j)) (cos I(x_j) + i sin I(x_j))``.

Parameters
----------
{_GRID}
breaks_re : array_like, 1-D
    n >= 2 sorted breaks of R.
coefs_re : array_like, 2-D
{_CUBIC}
breaks_im : array_like, 1-D, length n
    Sorted breaks of I (same count as ``breaks_re``, values may differ).
coefs_im : array_like, 2-D, shape (n - 1, 4)
    Coefficients of I.
{_WORKERS}

Returns
-------
z : ndarray of complex128, shape (count,)
    Never narrowed to real, even when every imaginary part is 0.

Raises
------
cirjump.Error
    ``tooShort`` for fewer than two breaks, fewer than 4 (n - 1) coefficients or too
    few imaginary breaks, ``badShape`` for other shapes, ``badCount`` for a count that is NaN or
    outside the 32-bit range.
{_NOT_NUMBER}

See Also
--------
cirjump_logcf_c : The exponent values to fit the two curves to.
grid_poly3_c2 : One piecewise cubic on a uniform grid.
grid_bin_index_c2 : The bin pass the evaluation starts from.

Notes
-----
Fit R and I to the outputs of :func:`cirjump_logcf_c` (for example with
``scipy.interpolate.CubicSpline``) to get transform values on a fine grid for Fourier
inversion at the cost of two spline evaluations. Points below the first break use the
first piece; a point within 3e-11 below a break uses the piece starting there. No grid
point may lie beyond the last break less 3e-11. {_BITS}

Examples
--------
>>> import numpy as np, cirjump
>>> c = np.array([[0.0, 0.0, -1.0, 0.0], [0.0, 0.0, -1.0, -1.0]])   # R(x) = -x
>>> k = np.array([[0.0, 0.0, 0.0, 0.0], [0.0, 0.0, 0.0, 0.0]])      # I(x) = 0
>>> z = cirjump.gridded_cf_c(0.5, 5, [0.0, 1.0, 2.0], c, [0.0, 1.0, 2.0], k)
>>> z.dtype
dtype('complex128')
>>> print(np.round(z.real, 6))
[1.       0.606531 0.367879 0.22313  0.135335]
"""

_PORTFOLIO = """\
a : array_like, 1-D, length n
    Factor loadings, one per name.
w : array_like, 1-D
    Factor-free survival terms; its length n is the number of names."""

_PMF_RAISES = """\
cirjump.Error
    ``tooShort`` when ``a`` (or another per-name vector) is shorter than ``w``,
    ``badShape`` when it is longer or 2-D"""

DOCS["factor_default_pmf_c2"] = f"""\
factor_default_pmf_c2(a, w, x)
--

Default-count distribution given the common factor.

Returns ``P[k] = P(N = k | x)``, ``k = 0 ... n``, for n names that, given the factor
value ``x``, default independently with probabilities ``p_i = 1 - w[i] exp(-a[i] x)``.

Parameters
----------
{_PORTFOLIO}
x : float
    Factor value.

Returns
-------
P : ndarray of float64, shape (n + 1,)
    Probabilities indexed by the count of defaults.

Raises
------
{_PMF_RAISES}.
{_NOT_NUMBER}

See Also
--------
mixed_default_pmf3 : The distribution integrated over the factor.
sector_default_pmf_c : With two-point sector factors mixed out.

Notes
-----
The recursion keeps only the lowest L + 1 counts, ``L = floor(S + 8 + 8 sqrt(S))`` with
``S = sum(p)`` (cut to n); higher counts are exactly 0, so ``P.sum()`` is
``P(N <= L)``. {_BITS}

Examples
--------
>>> import numpy as np, cirjump
>>> P = cirjump.factor_default_pmf_c2([0.5, 1, 2], [0.99, 0.98, 0.97], 0.3)
>>> print(np.round(P, 6))
[0.329324 0.470753 0.180972 0.018951]
"""

DOCS["sector_default_pmf_c"] = f"""\
sector_default_pmf_c(a, w, x, sector, c, ya, yb)
--

Default-count distribution with two-point sector factors mixed out.

Returns ``P[k] = P(N = k | x)``, ``k = 0 ... n``, when name ``i`` of sector ``s``
defaults, given ``x`` and its sector factor ``y``, with probability
``1 - w[i] exp(-a[i] x - c[i] y)``, and each sector's factor is ``ya[s-1]`` or
``yb[s-1]`` with probability 1/2, independently across sectors.

Parameters
----------
{_PORTFOLIO}
x : float
    Common factor value.
sector : array_like, 1-D, length n
    Sector numbers: whole numbers 1 ... len(ya), ascending (names sorted by sector).
    These are numbers, not positions, and keep the values of the MATLAB call.
c : array_like, 1-D, length n
    Loadings on the name's own sector factor.
ya, yb : array_like, 1-D, one value per sector
    The two values of each sector's factor.

Returns
-------
P : ndarray of float64, shape (n + 1,)

Raises
------
{_PMF_RAISES}; ``tooShort``/``badShape`` when ``yb`` differs in length from ``ya``;
    ``badSector`` for a sector number that is not a whole number in 1 ... len(ya),
    ``unsortedSector`` for numbers out of ascending order.
{_NOT_NUMBER}

See Also
--------
factor_default_pmf_c2 : Without sector factors.

Notes
-----
The sector factors are mixed out exactly (no truncation): one conditional distribution
per sector for each factor value, convolved across sectors. {_BITS}

Examples
--------
>>> import numpy as np, cirjump
>>> P = cirjump.sector_default_pmf_c([0, 0], [1, 1], 0, [1, 1], [1, 1], [np.log(2)], [0])
>>> P.tolist()        # 5/8, 1/4, 1/8
[0.625, 0.25, 0.125]
"""

DOCS["mixed_default_pmf3"] = f"""\
mixed_default_pmf3(a, w, breaks, dens, *, workers=None, accuracy='defined')
--

Unconditional default-count distribution by Gauss-Legendre quadrature over the factor.

Returns ``P[k] = P(N = k)``, ``k = 0 ... n``, when, given the common factor ``x``,
name ``i`` defaults with probability ``1 - w[i] exp(-a[i] x)``, integrated over the
factor's density f.

Parameters
----------
{_PORTFOLIO}
breaks : array_like, 1-D, length G
    Increasing breakpoints of the factor grid.
dens : array_like, 2-D, shape (npts, G - 1)
    ``dens[i, j]`` is f at Gauss-Legendre node i (ascending) of interval j, that is at
    ``breaks[j] + (z_i + 1) / 2 (breaks[j + 1] - breaks[j])``; npts is 2 to 5. Either
    memory order.
{_WORKERS}
{_ACCURACY}

Returns
-------
P : ndarray of float64, shape (n + 1,)
    Scaled to sum to 1. All NaN when npts is not 2 ... 5, when there is no interval,
    or when every density value is 0.

Raises
------
{_PMF_RAISES}; ``badShape`` when ``dens`` has elements but is not 2-D or has not one
    column per interval, ``tooShort`` when it has rows but no columns.
{_NOT_NUMBER}

See Also
--------
factor_default_pmf_c2 : The conditional distribution at each node.
density_tidy_c : Clean a factor density recovered by Fourier inversion.

Notes
-----
The conditional distribution at each node is that of :func:`factor_default_pmf_c2`
(same truncation); for ``a[i] x < 0.1`` ``exp(-a[i] x)`` is taken from its fourth-order
Taylor polynomial (error below ``(a[i] x)**5 / 120`` for ``0 <= a[i] x``);
``accuracy='full'`` takes ``exp`` itself there. The quadrature error is that of the
npts-point rule on each interval. {_BITS}

Examples
--------
>>> import numpy as np, cirjump
>>> z = np.array([-1.0, 1.0]) / np.sqrt(3.0)          # 2-point rule nodes
>>> b = np.arange(0.0, 10.25, 0.5)                    # factor grid
>>> t = b[:-1] + (z[:, None] + 1) / 2 * 0.5           # nodes of every interval
>>> P = cirjump.mixed_default_pmf3([0.5, 1, 1.5], [0.99, 0.98, 0.97], b, np.exp(-t))
>>> print(np.round(P, 6))
[0.234516 0.275195 0.283788 0.206502]
"""

DOCS["grid_bin_index_c2"] = f"""\
grid_bin_index_c2(h, count, breaks)
--

Place the points of a uniform grid among sorted breaks.

For the grid points ``x_j = j h``, ``j = 0 ... count - 1``, returns the number of breaks
``b`` with ``b - 3e-11 < x_j``.

Parameters
----------
{_GRID}
breaks : array_like, 1-D
    n sorted breaks (repeats allowed).

Returns
-------
idx : ndarray of int32, shape (count,)
    Counts in 0 ... n, not positions: 0 below the first break, k when ``x_j`` lies after
    the k-th break, n above the last. They keep the values of the MATLAB call (like
    ``numpy.searchsorted(breaks - 3e-11, x, side='left')`` for points clear of the
    breaks). Never decreasing.

Raises
------
cirjump.Error
    ``badShape`` for a 2-D ``breaks``, ``badCount`` for a count that is NaN or outside
    the 32-bit range.
{_NOT_NUMBER}

See Also
--------
grid_poly3_c2 : Evaluate a piecewise cubic on the same grid.
numpy.searchsorted : The same placement for points clear of the breaks.

Notes
-----
The tolerance 3e-11 favours a break that a point reaches to within rounding. One
forward pass. {_BITS}

Examples
--------
>>> import cirjump
>>> cirjump.grid_bin_index_c2(0.25, 9, [0.5, 1, 1.5]).tolist()
[0, 0, 1, 1, 2, 2, 3, 3, 3]
"""

DOCS["grid_poly3_c2"] = f"""\
grid_poly3_c2(h, count, breaks, coefs, *, workers=None)
--

Evaluate a piecewise cubic on a uniform grid.

Evaluates the cubic at ``x_j = j h``, ``j = 0 ... count - 1``: on piece k,
``((c[k,0] d + c[k,1]) d + c[k,2]) d + c[k,3]`` with ``d = x - breaks[k]``.

Parameters
----------
{_GRID}
breaks : array_like, 1-D
    n >= 2 sorted breaks.
coefs : array_like, 2-D
{_CUBIC}
{_WORKERS}

Returns
-------
v : ndarray of float64, shape (count,)

Raises
------
cirjump.Error
    ``tooShort`` for fewer than two breaks or fewer than 4 (n - 1) coefficients,
    ``badShape`` for other shapes of ``coefs`` or a 2-D ``breaks``, ``badCount`` for a
    count that is NaN or outside the 32-bit range.
{_NOT_NUMBER}

See Also
--------
gridded_cf_c : The complex exponential of two such cubics.
grid_bin_index_c2 : Where each grid point falls among the breaks.
scipy.interpolate.PPoly : The same curve, evaluated with another grouping.

Notes
-----
Points below the first break extrapolate the first piece; a point within 3e-11 below a
break uses the piece starting there. No grid point may lie beyond the last break less
3e-11. Agrees with ``scipy.interpolate.PPoly`` up to its different grouping of the
operations. {_BITS}

Examples
--------
>>> import numpy as np, cirjump
>>> c = np.array([[0, 1, 0, 0], [0, 1, 2, 1], [0, 1, 4, 4], [0, 1, 6, 9]], float)   # x**2
>>> cirjump.grid_poly3_c2(0.5, 9, [0, 1, 2, 3, 4], c).tolist()
[0.0, 0.25, 1.0, 2.25, 4.0, 6.25, 9.0, 12.25, 16.0]
"""

DOCS["ordered_find_c"] = f"""\
ordered_find_c(a, b)
--

Find sorted values in a sorted vector, to within 1e-10.

Tells for each value of ``a`` whether ``b`` holds a value within 1e-10 of it, and where.

Parameters
----------
a : array_like, 1-D
    Query values, sorted ascending.
b : array_like, 1-D
    Reference values, sorted ascending.

Returns
-------
found : ndarray of bool, shape (len(a),)
    True where ``|a[j] - b[i]| < 1e-10`` for some ``i`` the pass reaches.
pos : ndarray of intp, shape (len(a),)
    0-based positions in ``b`` (the first match reached), -1 where not found.

{_VECTOR_RAISES}

See Also
--------
ordered_merge_c : The tolerant union of two sorted vectors.
numpy.isin : Exact membership.

Notes
-----
One forward pass over both vectors. For values further apart than 1e-10 ``found`` is
``numpy.isin(a, b)``. {_BITS}

Examples
--------
>>> import cirjump
>>> found, pos = cirjump.ordered_find_c([1, 2.5, 3, 4], [1, 2, 3 + 5e-11, 5])
>>> found.tolist(), pos.tolist()
([True, False, True, False], [0, -1, 2, -1])
"""

DOCS["ordered_merge_c"] = f"""\
ordered_merge_c(a, b)
--

Merge two sorted vectors, near-equal values taken once.

Returns the sorted union of ``a`` and ``b`` in one pass over both, where a
value of ``b`` less than 1e-10 from a value of ``a`` is left out.

Parameters
----------
a, b : array_like, 1-D
    Sorted vectors.

Returns
-------
u : ndarray of float64, shape (K,)
    Sorted; a value of ``a`` and a value of ``b`` less than 1e-10 apart count as one,
    kept from ``a``; repeats within one vector are all kept. K is
    ``len(a) + len(b)`` minus the pairs taken as one.

{_VECTOR_RAISES}

See Also
--------
ordered_find_c : Tolerant membership in a sorted vector.
numpy.union1d : The exact union.

Notes
-----
One pass over both vectors. For vectors without repeats whose values are further apart
than 1e-10 it is ``numpy.union1d(a, b)``. {_BITS}

Examples
--------
>>> import cirjump
>>> cirjump.ordered_merge_c([1, 2, 4], [2 + 5e-11, 3, 5]).tolist()
[1.0, 2.0, 3.0, 4.0, 5.0]
"""

DOCS["preceding_index_c"] = f"""\
preceding_index_c(ref, queries)
--

Position of the last reference value not above each query.

For each sorted query ``q``, returns the 0-based position of the last element
of ``ref`` that is ``<= q``: the interval of a sorted grid the query falls in.

Parameters
----------
ref : array_like, 1-D
    n sorted reference values.
queries : array_like, 1-D
    Sorted query values.

Returns
-------
position : ndarray of intp, shape (len(queries),)
    0-based position of the last element of ``ref`` that is ``<= q`` (exact
    comparison; ties give the last of the equal values), and 0 when every element of
    ``ref`` is above ``q``; -1 for every query when ``ref`` is empty.

{_VECTOR_RAISES}

See Also
--------
rank_positions : Half-integer positions with a 1e-10 allowance.
numpy.searchsorted : ``searchsorted(ref, q, side='right') - 1``, cut at 0.

Notes
-----
Both vectors are walked once from their ends. Equal to
``numpy.maximum(numpy.searchsorted(ref, queries, side='right') - 1, 0)``. {_BITS}

Examples
--------
>>> import cirjump
>>> cirjump.preceding_index_c([1, 2, 2, 3], [0, 1, 2, 2.5, 3, 9]).tolist()
[0, 0, 2, 2, 3, 3]
"""

DOCS["running_peak_c"] = f"""\
running_peak_c(x)
--

Running maximum along each row.

Each row of the result never decreases: its element ``c`` is the largest of the
row's first ``c + 1`` values.

Parameters
----------
x : array_like, 1-D or 2-D
    A matrix (either memory order), or a vector, which runs along its length.

Returns
-------
peak : ndarray of float64, same shape and memory order as ``x``
    ``peak[i, c] = max(x[i, :c + 1])``.

Raises
------
cirjump.Error
    ``badShape`` for more than two dimensions.
{_NOT_NUMBER}

See Also
--------
numpy.maximum.accumulate : The same without the NaN rules.

Notes
-----
A NaN after the first column is passed over; a NaN in the first column stays to the end
of its row. Without NaN it is ``numpy.maximum.accumulate(x, axis=-1)``. {_BITS}

Examples
--------
>>> import cirjump
>>> cirjump.running_peak_c([[3, 1, 4, 1, 5], [2, 7, 1, 8, 2]]).tolist()
[[3.0, 3.0, 4.0, 4.0, 5.0], [2.0, 7.0, 7.0, 8.0, 8.0]]
"""

DOCS["active_bounds_c"] = f"""\
active_bounds_c(x, lo, hi)
--

First and last positions of a sorted vector inside [lo, hi].

Returns the 0-based positions of the first element at or above ``lo`` and the
last at or below ``hi``, each with an allowance of 1e-10, as two ints.

Parameters
----------
x : array_like, 1-D
    Sorted vector.
lo, hi : float
    Ends of the interval.

Returns
-------
first : int
    0-based position of the first element with ``x >= lo - 1e-10``; -1 if none.
last : int
    Position of the last element at or after ``first`` with ``x <= hi + 1e-10``,
    searched from the end; ``first`` when none qualifies, -1 when ``first`` is -1.

Raises
------
cirjump.Error
    ``badShape`` for a 2-D ``x`` or an interval end with more than one element,
    ``emptyInput`` for an empty one.
{_NOT_NUMBER}

See Also
--------
preceding_index_c : Positions of many queries in a sorted vector.
numpy.searchsorted : Two calls give the same bounds for values clear of lo and hi.

Notes
-----
{_BITS}

Examples
--------
>>> import cirjump
>>> cirjump.active_bounds_c([0.1, 0.2, 0.3, 0.4, 0.5], 0.2, 0.4)
(1, 3)
"""

DOCS["rank_positions"] = f"""\
rank_positions(sample, queries)
--

Half-integer positions of sorted queries within a sorted sample.

For each sorted query ``q``, returns ``c + 0.5`` with c the number of sample
values below ``q`` (to within 1e-10), the positions empirical quantiles are read at.

Parameters
----------
sample : array_like, 1-D
    n sorted sample values.
queries : array_like, 1-D
    Sorted query values.

Returns
-------
ranks : ndarray of float64, shape (len(queries),)
    ``c + 0.5`` where c is the number of sample values below ``q - 1e-10``, and 1 when c
    is 0. These are ranks, not positions: they keep the values of the MATLAB call.

{_VECTOR_RAISES}

See Also
--------
preceding_index_c : 0-based positions, exact comparisons.
numpy.searchsorted : The count c for queries clear of the sample values.

Notes
-----
Such positions serve for empirical quantiles of the sample. For queries clear of the
sample values by more than 1e-10, c is ``numpy.searchsorted(sample, q)``. {_BITS}

Examples
--------
>>> import cirjump
>>> cirjump.rank_positions([1, 2, 3, 4], [0.5, 1, 2.5, 4, 10]).tolist()
[1.0, 1.0, 2.5, 3.5, 4.5]
"""

DOCS["density_tidy_c"] = f"""\
density_tidy_c(density, step)
--

Clean a density sampled on a uniform grid.

Sets negative values to 0, makes the values single-peaked around the first largest one
and scales them so that ``sum(tidy) * step = 1``.

Parameters
----------
density : array_like, 1-D
    Values on a uniform grid (one value is scaled to 1/step; an empty one comes back
    empty).
step : float
    Grid spacing.

Returns
-------
tidy : ndarray of float64, shape (len(density),)
    A new array; ``density`` is not written.

Raises
------
cirjump.Error
    ``badShape`` for a 2-D ``density`` or a ``step`` with more than one element,
    ``emptyInput`` for an empty ``step``.
{_NOT_NUMBER}

See Also
--------
mixed_default_pmf3 : Integrates over a factor density such as this one.
cirjump_cf_c : The transform a density is recovered from.

Notes
-----
Running minima outward from the peak, so the values never decrease up to it and never
increase after it. A density that already has that shape and no negative value comes
back only scaled, whichever element is its peak (the first one too, as for an
exponential density). Use it on a density recovered by Fourier inversion, whose tails
carry small negative ripples. {_BITS}

Examples
--------
>>> import numpy as np, cirjump
>>> t = cirjump.density_tidy_c([-1, 2, 5, 3, 4, 1], 0.5)
>>> bool((t == np.array([0, 2, 5, 3, 3, 1]) * (1 / 7)).all())
True
>>> cirjump.density_tidy_c([5, 3, 1], 1.0).tolist() == [5 / 9, 3 / 9, 1 / 9]
True
"""


def _with_accuracy(docs):
    """Each docstring's Notes end with the Accuracy paragraph of the function's help text,
    and a transform's carry its paragraph on guarded results (cirjump/_accuracy.py,
    written when the package is built)."""
    import textwrap

    try:
        from ._accuracy import ACCURACY, GUARDED
    except ImportError:  # the source tree, not a built package
        for name, doc in docs.items():
            docs[name] = doc.replace("\n\n" + _GUARD, "")
        return
    for name, doc in docs.items():
        guard = GUARDED.get(name)
        doc = doc.replace(_GUARD, textwrap.fill(guard, width=88) if guard else "")
        docs[name] = doc
        text = ACCURACY.get(name)
        if text:
            para = textwrap.fill(text, width=88)
            docs[name] = doc.replace("\n\nExamples\n--------", "\n\n" + para + "\n\nExamples\n--------", 1)


_with_accuracy(DOCS)
