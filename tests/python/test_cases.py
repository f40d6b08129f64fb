"""The shared table of cases through Python: every result the same bits as the Linux
build's (positions shifted to 0-based), every error the same reason."""

import numpy as np
import pytest

import cirjump
from case_table import Inexpressible, bits, map_call, orientation_only, swap_classes
from conftest import case_ids

# Python has no sparse class: a sparse matrix is refused as not a numeric array.
REASON_IN_PYTHON = {"sparseInput": "notDouble"}


@pytest.mark.parametrize("function,label", case_ids(), ids=lambda v: str(v))
def test_case(linux_results, function, label):
    case = linux_results[(function, label)]
    assert case.status in ("ok", "error"), f"Linux build: {case.status}"
    try:
        args, adapt, keywords = map_call(case)
        args = swap_classes(case, args)
    except Inexpressible as why:
        pytest.skip(str(why))
    fn = getattr(cirjump, function)
    if case.status == "error":
        reason = case.error.split(":", 1)[1]
        try:
            fn(*args, **keywords)
        except cirjump.Error as e:
            assert e.reason == REASON_IN_PYTHON.get(reason, reason), str(e)
            assert str(e).startswith(function + ":")
            return
        if orientation_only(case):
            pytest.skip("refused in MATLAB for a row or column orientation, which 1-D arrays "
                        "do not have")
        pytest.fail(f"the Linux build raises {case.error}; Python returns")
    got = adapt(fn(*args, **keywords))
    want = [o for o in case.outputs]
    assert len(got) == len(want)
    for k, ((re, im), w) in enumerate(zip(got, want)):
        n = len(re)
        # density_tidy_c of a matrix: only the part the function reads comes through Python.
        assert n == (len(w.re) if function != "density_tidy_c" else min(n, len(w.re)))
        np.testing.assert_array_equal(bits(re), bits(w.re[:n]), err_msg=f"output {k + 1} real")
        if w.im is not None:
            assert im is not None, f"output {k + 1} should be complex"
            np.testing.assert_array_equal(bits(im), bits(w.im[:n]), err_msg=f"output {k + 1} imag")
