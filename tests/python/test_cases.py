"""The shared table of cases through Python: every case the same bits or the same error
reason as the Linux build, except a case that shows a difference that docs/python.md's
table of Python differences lists, which must give that row's outcome in each host."""

import re

import numpy as np
import pytest

import cirjump
from case_table import NoPythonForm, Unmapped, bits, map_call
from conftest import ROOT, case_ids

def _outcome(cell, column):
    """A cell of the table as (kind, reason): a result, an error (with its reason, or any),
    the same bits as the other host, no call, or the outcome of the float64 values."""
    m = re.match(r"`([a-z][A-Za-z]*)`", cell)
    if m:
        return "error", m.group(1)
    for start, kind in (("an error", "error"), ("a result", "result"), ("the same bits", "same"),
                        ("no call", "none"), ("as float64", "float64")):
        if cell.startswith(start):
            return kind, None
    raise ValueError(f"docs/python.md, Python differences, {column}: no outcome in '{cell}'")


def read_differences():
    """The table of Python differences in docs/python.md:
    {name: (MATLAB outcome, Python outcome)}, in the table's order."""
    text = (ROOT / "docs" / "python.md").read_text(encoding="utf-8")
    head = "| Difference | MATLAB, Octave | Python |"
    assert head in text, "docs/python.md has no table of Python differences"
    rows = {}
    for line in text.split(head, 1)[1].splitlines()[2:]:
        if not line.startswith("|"):
            break
        cells = [c.strip() for c in line.strip().strip("|").split(" | ")]
        name = re.match(r"\*\*(.+?)\*\*", cells[0])
        assert name and len(cells) == 3, f"docs/python.md, Python differences: bad row {line!r}"
        matlab, python = _outcome(cells[1], "MATLAB"), _outcome(cells[2], "Python")
        assert matlab[0] in ("result", "error"), f"{name.group(1)}: MATLAB gives {matlab[0]}"
        rows[name.group(1)] = (matlab, python)
    return rows


DIFFERENCES = read_differences()


def _params():
    for function, label in case_ids():
        yield pytest.param(function, label, id=f"{function}-{label}")


def _python_outcome(fn, args, keywords):
    try:
        return "result", fn(*args, **keywords)
    except cirjump.Error as e:
        assert str(e).startswith(fn.__name__ + ":"), str(e)
        return "error", e.reason


def _same_bits(case, adapt, result):
    got = adapt(result)
    assert len(got) == len(case.outputs)
    for k, ((re_, im), w) in enumerate(zip(got, case.outputs)):
        assert len(re_) == len(w.re), f"output {k + 1}: {len(re_)} elements, not {len(w.re)}"
        np.testing.assert_array_equal(bits(re_), bits(w.re), err_msg=f"output {k + 1} real")
        if w.im is not None:
            assert im is not None, f"output {k + 1} should be complex"
            np.testing.assert_array_equal(bits(im), bits(w.im), err_msg=f"output {k + 1} imag")


def _check_matlab(case, name):
    kind, reason = DIFFERENCES[name][0]
    linux = "result" if case.status == "ok" else "error"
    assert linux == kind, f"{name}: docs/python.md says MATLAB gives {kind}; the Linux build: " \
        f"{case.status} {case.error}"
    if reason:
        assert case.error.split(":", 1)[1] == reason, f"{name}: {case.error}, not {reason}"


def _expect(diffs):
    """The Python outcome a case's differences ask for: an error before anything else (the
    call is refused whatever else it shows), then the float64 rule, then a result that
    cannot be compared, else the same bits."""
    outcomes = [DIFFERENCES[d][1] for d in diffs]
    for kind in ("error", "float64", "result"):
        for o in outcomes:
            if o[0] == kind:
                return o
    return "same", None


@pytest.mark.parametrize("function,label", _params())
def test_case(linux_results, function, label):
    case = linux_results[(function, label)]
    assert case.status in ("ok", "error"), f"Linux build: {case.status}"
    try:
        args, adapt, diffs, keywords = map_call(case)
    except Unmapped:
        pytest.fail(f"the table of cases has {function}, which the mapping to Python lacks")
    except NoPythonForm as why:
        name = why.args[0]
        assert name in DIFFERENCES, f"{name}: not a row of docs/python.md's table"
        assert DIFFERENCES[name][1][0] == "none", f"{name}: docs/python.md gives a Python outcome"
        _check_matlab(case, name)
        return
    unknown = diffs - DIFFERENCES.keys()
    assert not unknown, f"differences missing from docs/python.md's table: {sorted(unknown)}"
    for d in diffs:
        _check_matlab(case, d)
    fn = getattr(cirjump, function)
    kind, reason = _expect(diffs)
    if kind == "float64":
        as_float = [np.asarray(x, dtype=np.float64) if isinstance(x, np.ndarray) else x
                    for x in args]
        got, want = _python_outcome(fn, args, keywords), _python_outcome(fn, as_float, keywords)
        if "error" in (got[0], want[0]):
            assert got == want
            return
        for (re_, im), (wre, wim) in zip(adapt(got[1]), adapt(want[1])):
            assert bits(re_).tolist() == bits(wre).tolist()
            assert (im is None) == (wim is None)
            if im is not None:
                assert bits(im).tolist() == bits(wim).tolist()
        return
    if kind == "same" and case.status == "error":
        kind, reason = "error", case.error.split(":", 1)[1]
    got, value = _python_outcome(fn, args, keywords)
    if kind == "error":
        assert got == "error", f"Python gives a result; expected {reason or 'an error'}"
        assert reason in (None, value), f"Python gives error {value}; expected {reason}"
        return
    assert got == "result", f"Python raises {value}; expected a result"
    if kind == "same":
        _same_bits(case, adapt, value)
        if "Workers" in diffs:
            for k in (3, -1):
                _same_bits(case, adapt, fn(*args, workers=k, **keywords))


def test_every_difference_has_a_case(linux_results):
    shown = set()
    for case in linux_results.values():
        try:
            shown |= map_call(case)[2]
        except NoPythonForm as why:
            shown.add(why.args[0])
        except Unmapped:
            pass
    assert shown == DIFFERENCES.keys(), "rows of docs/python.md without a case: %s; " \
        "differences not in it: %s" % (sorted(DIFFERENCES.keys() - shown),
                                       sorted(shown - DIFFERENCES.keys()))
