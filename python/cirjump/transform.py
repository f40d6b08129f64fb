"""Jump-CIR transforms whose arguments broadcast under NumPy's rules.

Every argument is an array-like; the result has the broadcast shape of all of them (0-d
for scalars, returned as a 0-d array). Each element has exactly the bits the MATLAB-named
function gives for that element's arguments (``cirjump_cf_c``, ``cirjump_logcf_c``,
``cirjump_timed_c``, ``cirjump_quarterly_c``). ``workers=`` and ``accuracy=`` are as
there.

The model: ``d lambda = kappa (theta - lambda) dt + sigma sqrt(lambda) dW + dJ``,
``lambda(0) = x0``, ``J`` with jumps at rate ``jump_rate`` of exponential sizes of mean
``jump_mean``.
"""

import numpy as np

from . import _core
from ._layout import broadcast_shape, complex_, fail, flat, real

__all__ = ["jump_cir_cf", "jump_cir_logcf", "jump_cir_mgf", "jump_cir_mgf_quarterly"]

_PARAMS = ("x0", "kappa", "theta", "sigma", "jump_rate", "jump_mean")


def _params(function, values):
    return [real(v, name, function) for name, v in zip(_PARAMS, values)]


def _complex(function, glue, u, params, T, workers, accuracy):
    uc = complex_(u, "u", function)
    ps = _params(function, params)
    t = real(T, "T", function)
    shape = broadcast_shape(function, u=uc.shape, **{n: p.shape for n, p in zip(_PARAMS, ps)},
                            T=t.shape)
    u_flat = flat(uc, shape)
    out = glue(u_flat.real, u_flat.imag, *(flat(p, shape) for p in ps), flat(t, shape),
               workers=workers, accuracy=accuracy)
    return out.reshape(shape)


def jump_cir_cf(u, x0, kappa, theta, sigma, jump_rate, jump_mean, T, *, workers=None,
                accuracy="defined"):
    """The transform of the integrated intensity for complex arguments, broadcast.

    ``E[exp(u * integral of lambda over [0, T])]`` for every element of the broadcast
    arguments: the characteristic function on the imaginary axis.

    Parameters
    ----------
    u : array_like, complex or real
        Transform arguments.
    x0, kappa, theta, sigma, jump_rate, jump_mean, T : array_like
        Model parameters and horizon; every argument broadcasts with the others.
    workers : int or None, optional
        Keyword only: the most threads the call may use.
    accuracy : {'defined', 'full'}, optional
        Keyword only, as for ``cirjump_cf_c``.

    Returns
    -------
    ndarray of complex128
        The broadcast shape of the arguments (0-d for scalars), each element the bits of
        ``cirjump_cf_c`` for that element's arguments.

    See Also
    --------
    cirjump_cf_c : The same transform of one parameter set at many ``u``.
    jump_cir_logcf : Its exponent.

    Examples
    --------
    >>> import numpy as np, cirjump
    >>> u = 1j * np.linspace(0, 5, 3)
    >>> kappa = np.array([[0.5], [1.0]])           # two speeds, one row each
    >>> phi = cirjump.jump_cir_cf(u, 0.02, kappa, 0.03, 0.1, 0.2, 0.05, 5.0)
    >>> phi.shape
    (2, 3)
    >>> bool((phi[1] == cirjump.cirjump_cf_c(u, 0.02, 1.0, 0.03, 0.1, 0.2, 0.05, 5.0)).all())
    True
    """
    return _complex("jump_cir_cf", _core._jump_cir_cf, u,
                    (x0, kappa, theta, sigma, jump_rate, jump_mean), T, workers, accuracy)


def jump_cir_logcf(u, x0, kappa, theta, sigma, jump_rate, jump_mean, T, *, workers=None,
                   accuracy="defined"):
    """The exponent of the complex transform, broadcast.

    ``alpha(u) + beta(u) x0`` with ``exp`` of it :func:`jump_cir_cf`; its imaginary part
    is not folded into ``(-pi, pi]``.

    Parameters
    ----------
    u : array_like, complex or real
        Transform arguments.
    x0, kappa, theta, sigma, jump_rate, jump_mean, T : array_like
        Model parameters and horizon; every argument broadcasts with the others.
    workers : int or None, optional
        Keyword only: the most threads the call may use.
    accuracy : {'defined', 'full'}, optional
        Keyword only, as for ``cirjump_logcf_c``.

    Returns
    -------
    ndarray of complex128
        The broadcast shape, each element the bits of ``cirjump_logcf_c``.

    See Also
    --------
    cirjump_logcf_c : The same exponent of one parameter set at many ``u``.

    Examples
    --------
    >>> import numpy as np, cirjump
    >>> psi = cirjump.jump_cir_logcf(2j, 0.02, 0.5, 0.03, 0.1, 0.2, 0.05, [1.0, 5.0])
    >>> psi.shape
    (2,)
    >>> bool(np.allclose(np.exp(psi), cirjump.jump_cir_cf(2j, 0.02, 0.5, 0.03, 0.1, 0.2,
    ...                                                    0.05, [1.0, 5.0])))
    True
    """
    return _complex("jump_cir_logcf", _core._jump_cir_logcf, u,
                    (x0, kappa, theta, sigma, jump_rate, jump_mean), T, workers, accuracy)


def jump_cir_mgf(u, t, x0, kappa, theta, sigma, jump_rate, jump_mean, *, workers=None,
                 accuracy="defined"):
    """The transform of the integrated intensity for real arguments at given times.

    ``M(t) = E[exp(u * integral of lambda over [0, t])]`` for every element of the
    broadcast arguments; ``u = -1`` gives survival probabilities.

    Parameters
    ----------
    u, t : array_like
        Real transform arguments and times in years.
    x0, kappa, theta, sigma, jump_rate, jump_mean : array_like
        Model parameters; every argument broadcasts with the others.
    workers : int or None, optional
        Keyword only: the most threads the call may use.
    accuracy : {'defined', 'full'}, optional
        Keyword only, as for ``cirjump_timed_c``.

    Returns
    -------
    ndarray of float64
        The broadcast shape, each element the bits of ``cirjump_timed_c`` for that name
        at that time.

    See Also
    --------
    cirjump_timed_c : Names by times in one matrix.
    jump_cir_mgf_quarterly : On each name's quarterly grid.

    Examples
    --------
    >>> import numpy as np, cirjump
    >>> t = np.array([1.0, 2.0, 5.0])
    >>> x0 = np.array([[0.01], [0.02]])             # two names, three times each
    >>> S = cirjump.jump_cir_mgf(-1.0, t, x0, 0.5, 0.03, 0.1, 0.2, 0.05)
    >>> S.shape
    (2, 3)
    >>> bool((S == cirjump.cirjump_timed_c([0.01, 0.02], [0.5] * 2, [0.03] * 2, [0.1] * 2,
    ...                                    [0.2] * 2, [0.05] * 2, [-1.0] * 2,
    ...                                    np.tile(t, (2, 1)))).all())
    True
    """
    fn = "jump_cir_mgf"
    ps = _params(fn, (x0, kappa, theta, sigma, jump_rate, jump_mean))
    uv = real(u, "u", fn)
    tv = real(t, "t", fn)
    shape = broadcast_shape(fn, u=uv.shape, t=tv.shape, **{n: p.shape for n, p in zip(_PARAMS, ps)})
    out = _core._jump_cir_mgf(*(flat(p, shape) for p in ps), flat(uv, shape), flat(tv, shape),
                                 workers=workers, accuracy=accuracy)
    return out.reshape(shape)


def jump_cir_mgf_quarterly(u, x0, kappa, theta, sigma, jump_rate, jump_mean, T, *,
                           workers=None, accuracy="defined"):
    """The real-argument transform on each name's quarterly grid.

    The grid of a name is aligned on its maturity ``T``. The arguments broadcast to ``(..., m)``: the last axis holds a portfolio's ``m``
    names, leading axes are portfolios. Every portfolio gets the columns of the longest
    maturity of the batch; a portfolio's first columns (as many as its own longest
    maturity gives) are the bits of ``cirjump_quarterly_c`` for that portfolio, the
    further ones the same grids continued.

    Parameters
    ----------
    u : array_like
        Real transform arguments.
    x0, kappa, theta, sigma, jump_rate, jump_mean : array_like
        Model parameters.
    T : array_like
        Maturities in years.
    workers : int or None, optional
        Keyword only: the most threads the call may use.
    accuracy : {'defined', 'full'}, optional
        Keyword only, as for ``cirjump_quarterly_c``.

    Returns
    -------
    ndarray of float64, shape (..., m, columns)
        ``V[..., i, j]`` at the ``j``-th quarter of name ``i``'s grid.

    Raises
    ------
    cirjump.Error
        ``badShape`` for scalar arguments only (there are no names),
        ``badMaturity`` as for ``cirjump_quarterly_c``.

    See Also
    --------
    cirjump_quarterly_c : One portfolio of names.

    Examples
    --------
    >>> import numpy as np, cirjump
    >>> V = cirjump.jump_cir_mgf_quarterly(-1.0, [0.01, 0.02], 0.5, 0.03, 0.1, 0.2, 0.05,
    ...                                    [1.0, 0.6])
    >>> V.shape
    (2, 4)
    >>> bool((V == cirjump.cirjump_quarterly_c([0.01, 0.02], [0.5] * 2, [0.03] * 2,
    ...                                        [0.1] * 2, [0.2] * 2, [0.05] * 2,
    ...                                        [1.0, 0.6], [-1.0] * 2)).all())
    True
    """
    fn = "jump_cir_mgf_quarterly"
    ps = _params(fn, (x0, kappa, theta, sigma, jump_rate, jump_mean))
    uv = real(u, "u", fn)
    tv = real(T, "T", fn)
    shape = broadcast_shape(fn, u=uv.shape, T=tv.shape, **{n: p.shape for n, p in zip(_PARAMS, ps)})
    if len(shape) == 0:
        raise fail(fn, "badShape", "the arguments must broadcast to (..., names); all are scalars.")
    out = _core._jump_cir_mgf_quarterly(*(flat(p, shape) for p in ps), np.ascontiguousarray(
        flat(tv, shape)), flat(uv, shape), shape[-1], workers=workers, accuracy=accuracy)
    return out.reshape(shape + (out.shape[-1],))
