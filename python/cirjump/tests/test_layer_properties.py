# mypy: ignore-errors
# (tests, not part of the typed interface)
"""Property tests: broadcasting and batching give, element by element, the bits of the
plain MATLAB-named call with that element's arguments (skipped without Hypothesis)."""

import numpy as np
import pytest

hypothesis = pytest.importorskip("hypothesis")
st = pytest.importorskip("hypothesis.strategies")
hnp = pytest.importorskip("hypothesis.extra.numpy")
given = hypothesis.given

import cirjump  # noqa: E402

# Model parameters: (name, low, high); x0 ... mu then T (or t).
RANGES = [(0.0, 0.1), (0.05, 2.0), (0.0, 0.1), (0.0, 0.5), (0.0, 1.0), (0.0, 0.2), (0.0, 10.0)]
SETTINGS = hypothesis.settings(max_examples=40, deadline=None)
WORKERS = st.sampled_from([None, 1, 3])
ACCURACY = st.sampled_from(["defined", "full"])


def arrays(shape, lo, hi):
    return hnp.arrays(np.float64, shape, elements=st.floats(lo, hi, allow_subnormal=False))


@st.composite
def broadcast_args(draw, ranges, max_dims=3):
    shapes = draw(hnp.mutually_broadcastable_shapes(num_shapes=len(ranges), max_dims=max_dims,
                                                    max_side=3))
    args = [draw(arrays(s, lo, hi)) for s, (lo, hi) in zip(shapes.input_shapes, ranges)]
    return args, shapes.result_shape


def at(args, shape, index):
    return [np.broadcast_to(a, shape)[index] for a in args]


@SETTINGS
@given(broadcast_args([(-20.0, 20.0), (-20.0, 20.0)] + RANGES), WORKERS, ACCURACY,
       st.booleans())
def test_complex_transforms_broadcast_to_the_plain_calls(drawn, workers, accuracy, log_form):
    (ure, uim, *params), shape = drawn
    u = ure + 1j * uim
    new, plain = ((cirjump.jump_cir_logcf, cirjump.cirjump_logcf_c) if log_form else
                  (cirjump.jump_cir_cf, cirjump.cirjump_cf_c))
    got = new(u, *params, workers=workers, accuracy=accuracy)
    assert got.shape == shape and got.dtype == np.complex128
    for index in np.ndindex(*shape):
        uu, *pp = at([u] + params, shape, index)
        want = plain(np.array([uu]), *pp, accuracy=accuracy)
        assert got[index].tobytes() == want[0].tobytes(), index


@SETTINGS
@given(broadcast_args([(-3.0, 0.5)] + RANGES), WORKERS, ACCURACY)
def test_timed_transform_broadcasts_to_the_plain_calls(drawn, workers, accuracy):
    (u, t, *params), shape = drawn[0][:1] + [drawn[0][-1]] + drawn[0][1:-1], drawn[1]
    got = cirjump.jump_cir_mgf(u, t, *params, workers=workers, accuracy=accuracy)
    assert got.shape == shape
    for index in np.ndindex(*shape):
        uu, tt, *pp = at([u, t] + params, shape, index)
        want = cirjump.cirjump_timed_c(*([p] for p in pp), [uu], [[tt]], accuracy=accuracy)
        assert got[index].tobytes() == want[0, 0].tobytes(), index


@SETTINGS
@given(broadcast_args([(-3.0, 0.5)] + RANGES), WORKERS, ACCURACY)
def test_quarterly_grid_broadcasts_to_the_plain_calls(drawn, workers, accuracy):
    (u, *params), shape = drawn
    hypothesis.assume(len(shape) >= 1)
    got = cirjump.jump_cir_mgf_quarterly(u, *params, workers=workers, accuracy=accuracy)
    full = [np.broadcast_to(a, shape) for a in [u] + params]
    for lead in np.ndindex(*shape[:-1]):
        uu, *pp = (a[lead] for a in full)
        want = cirjump.cirjump_quarterly_c(*pp, uu, accuracy=accuracy)  # (m, its columns)
        assert got[lead].shape[0] == want.shape[0] and got[lead].shape[1] >= want.shape[1]
        assert got[lead][:, :want.shape[1]].tobytes() == np.ascontiguousarray(want).tobytes()


@st.composite
def portfolios(draw):
    n = draw(st.integers(0, 12))
    shapes = draw(hnp.mutually_broadcastable_shapes(num_shapes=3, max_dims=2, max_side=3))
    sa, sw, sx = shapes.input_shapes
    a = draw(arrays(sa + (n,), 0.0, 2.0))
    w = draw(arrays(sw + (n,), 0.5, 1.0))
    x = draw(arrays(sx, -0.5, 3.0))
    return a, w, x, shapes.result_shape, n


@SETTINGS
@given(portfolios(), WORKERS)
def test_conditional_batches_are_the_plain_calls(drawn, workers):
    a, w, x, lead, n = drawn
    got = cirjump.conditional_default_pmf(a, w, x, workers=workers)
    assert got.shape == lead + (n + 1,)
    A, W = (np.broadcast_to(v, lead + (n,)) for v in (a, w))
    X = np.broadcast_to(x, lead)
    for index in np.ndindex(*lead):
        want = cirjump.factor_default_pmf_c2(A[index], W[index], X[index])
        assert got[index].tobytes() == want.tobytes()


@SETTINGS
@given(portfolios(), WORKERS, ACCURACY, st.integers(0, 6), st.data())
def test_unconditional_batches_are_the_plain_calls(drawn, workers, accuracy, npts, data):
    a, w, _, lead, n = drawn
    nbreaks = data.draw(st.integers(2, 5))
    breaks = np.cumsum(data.draw(arrays((nbreaks,), 0.1, 1.0))) - 0.5
    dens = data.draw(arrays(lead[-1:] + (npts, nbreaks - 1), 0.0, 1.0))
    got = cirjump.unconditional_default_pmf(a, w, breaks, dens, workers=workers,
                                            accuracy=accuracy)
    lead = np.broadcast_shapes(a.shape[:-1], w.shape[:-1], dens.shape[:-2])  # x not taken
    assert got.shape == lead + (n + 1,)
    A, W = (np.broadcast_to(v, lead + (n,)) for v in (a, w))
    D = np.broadcast_to(dens, lead + (npts, nbreaks - 1))
    for index in np.ndindex(*lead):
        want = cirjump.mixed_default_pmf3(A[index], W[index], breaks, D[index],
                                          accuracy=accuracy)
        assert got[index].tobytes() == want.tobytes()


@SETTINGS
@given(portfolios(), WORKERS, st.integers(1, 4), st.data())
def test_sector_batches_are_the_plain_calls(drawn, workers, nsec, data):
    a, w, x, lead, n = drawn
    sector = np.sort(data.draw(hnp.arrays(np.intp, (n,), elements=st.integers(0, nsec - 1))))
    c = data.draw(arrays((n,), 0.0, 1.0))
    ya = data.draw(arrays(lead[-1:] + (nsec,), -1.0, 1.0))
    yb = data.draw(arrays((nsec,), -1.0, 1.0))
    got = cirjump.sector_default_pmf(a, w, x, sector, c, ya, yb, workers=workers)
    A, W = (np.broadcast_to(v, lead + (n,)) for v in (a, w))
    X = np.broadcast_to(x, lead)
    YA = np.broadcast_to(ya, lead + (nsec,))
    assert got.shape == lead + (n + 1,)
    for index in np.ndindex(*lead):
        want = cirjump.sector_default_pmf_c(A[index], W[index], X[index], sector + 1, c,
                                            YA[index], yb)
        assert got[index].tobytes() == want.tobytes()
