"""Argument handling shared by the NumPy-native modules: conversion with the package's
errors, broadcasting, and the row layout the compiled side reads (rows of contiguous
elements, a row stride of 0 for one row shared by every portfolio)."""

import math

import numpy as np

from ._core import ArgumentTypeError, Error


def fail(function, reason, message, cls=Error):
    """An exception of the package: ``reason`` as in ``<function>:<reason>``."""
    err = cls(f"{function}: {message}")
    err.reason = reason
    err.function = function
    return err


def _of_kinds(arr, kinds, reason, what, name, function):
    """``arr`` itself, or a type error: its dtype must be of one of ``kinds``."""
    if arr.dtype.kind not in kinds:
        raise fail(function, reason, f"{name} must {what}; its dtype is {arr.dtype}.",
                   ArgumentTypeError)
    return arr


def real(value, name, function):
    """``value`` as a float64 array (a view when it already is one)."""
    try:
        arr = np.asarray(value)
    except Exception as exc:  # objects NumPy cannot take at all
        raise fail(function, "notDouble", f"{name} must be a real numeric array-like.",
                   ArgumentTypeError) from exc
    arr = _of_kinds(arr, "biuf", "notDouble", "be a real numeric array-like", name, function)
    return _aligned(arr.astype(np.float64, copy=False))


def _aligned(arr):
    """Arrays out of a buffer (a message from another process) may be unaligned; the
    compiled side reads aligned arrays only."""
    return arr if arr.flags.aligned else arr.copy()


def complex_(value, name, function):
    """``value`` as a complex128 array (a real one has imaginary part 0)."""
    arr = _of_kinds(np.asarray(value), "biufc", "notDouble", "be a numeric array-like", name,
                    function)
    return _aligned(arr.astype(np.complex128, copy=False))


def labels(value, name, function):
    """``value`` as an intp array of integer labels (integers only, not bool)."""
    arr = _of_kinds(np.asarray(value), "iu", "badSector", "hold integer labels", name, function)
    if arr.dtype.kind == "u" and arr.size and arr.max() > np.iinfo(np.intp).max:
        raise fail(function, "badSector", f"{name} holds a label past the intp range.")
    return _aligned(arr.astype(np.intp, copy=False))


def trailing(arr, name, function, k=1):
    """Checks that ``arr`` has at least ``k`` axes (the last ones are read as vectors)."""
    if arr.ndim < k:
        raise fail(function, "badShape",
                   f"{name} must have at least {k} dimension(s) (its last axis "
                   f"{'is' if k == 1 else 'are'} read); it has {arr.ndim}.")


def broadcast_shape(function, **shapes):
    """np.broadcast_shapes with the package's error naming the arguments."""
    try:
        return np.broadcast_shapes(*shapes.values())
    except ValueError:
        listed = ", ".join(f"{k} {v}" for k, v in shapes.items())
        raise fail(function, "badShape", f"shapes do not broadcast: {listed}.") from None


def rows(arr, lead, k):
    """``arr`` broadcast to ``lead + (k,)`` and laid out as (portfolios, k) rows of
    contiguous elements, without a copy when it can be read in place."""
    batch = math.prod(lead)
    view = np.broadcast_to(arr, tuple(lead) + (k,))
    if batch > 1 and all(s == 0 for s in view.strides[:-1]):
        r = view[(0,) * len(lead)][np.newaxis]  # one row for every portfolio
    else:
        r = view.reshape(batch, k)
    if k > 1 and r.strides[1] != r.itemsize:
        r = np.ascontiguousarray(r)
    if batch > 1 and r.shape[0] == 1:  # the shared row, read by every portfolio
        r = np.lib.stride_tricks.as_strided(r, (batch, k), (0, r.itemsize))
    return r


def flat(arr, shape):
    """``arr`` broadcast to ``shape`` as a 1-D array (stride 0 when one value is shared)."""
    view = np.broadcast_to(arr, shape)
    size = math.prod(shape)
    if size > 1 and all(s == 0 for s in view.strides):
        return np.lib.stride_tricks.as_strided(view, (size,), (0,))
    return view.reshape(size) if view.flags.c_contiguous else np.ascontiguousarray(view).reshape(size)
