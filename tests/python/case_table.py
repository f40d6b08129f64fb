"""The shared table of cases as the Linux build answered it, and its calls mapped to Python.

The Linux case runner writes every case's inputs and outputs as exact bit patterns; each
case is replayed here with the same inputs, arranged the Python way (1-D vectors, 2-D
matrices, one complex ``u``) and never cut to what MATLAB reads, and the mapping names
the differences from the MATLAB call that the case shows: rows of docs/python.md's table of
Python differences, which says what each host gives.
"""

import inspect
from dataclasses import dataclass, field

import numpy as np

import cirjump

DOUBLE = 6


@dataclass
class Mat:
    """A MATLAB argument or output: class id, shape, column-major values."""

    cls: object
    m: int
    n: int
    re: np.ndarray
    im: np.ndarray = None
    dims: list = None  # every dimension, for an array of more than two
    text: str = None  # a char argument's text

    @property
    def numel(self):
        return self.m * self.n

    def first(self):
        """A scalar argument: its first element (an empty array when it has none)."""
        return float(self.re[0]) if self.numel else np.zeros(0)

    def length(self):
        """A vector's length: 0 without elements, else the larger dimension."""
        return 0 if self.numel == 0 else max(self.m, self.n)

    def vec(self):
        """What a gateway reads of a vector argument: its first length() elements."""
        return self.re[: self.length()].copy()

    def is_matrix(self):
        """More than one dimension above 1: not a vector in either host."""
        return sum(d > 1 for d in (self.dims or (self.m, self.n))) > 1

    def vector(self):
        """A vector argument the Python way: 1-D, but a matrix stays 2-D, which Python
        refuses as MATLAB does."""
        return self.matrix() if self.is_matrix() else self.vec()

    def matrix(self):
        """The array in its own shape (more than two dimensions where it has them)."""
        return self.re.reshape(self.dims or (self.m, self.n), order="F").copy()


@dataclass
class Case:
    function: str
    label: str
    inputs: list = field(default_factory=list)
    status: str = ""
    error: str = ""
    outputs: list = field(default_factory=list)


def _doubles(words):
    return np.array([int(w, 16) for w in words], dtype=np.uint64).view(np.float64)


def _values(words):
    if "/" in words:
        k = words.index("/")
        return _doubles(words[:k]), _doubles(words[k + 1:])
    return _doubles(words), None


def read_results(path):
    cases = []
    cur = None
    with open(path, encoding="ascii") as f:
        for line in f:
            t = line.split()
            if not t:
                continue
            if t[0] == "case":
                cur = Case(t[1], t[2])
                cases.append(cur)
            elif t[0] == "not_built":
                cur.status = "not_built"
            elif t[0] == "in" and t[2] != "dims":
                cls = t[2] if t[2] == "sparse" else int(t[2])
                m, n = int(t[3]), int(t[4])
                text = None
                if t[5:6] == ["text"]:
                    text = " ".join(t[6:])
                    re, im = np.zeros(m * n), None
                else:
                    re, im = _values(t[5:])
                if cls != DOUBLE:
                    re = np.zeros(m * n)  # placeholders; the argument is swapped below
                cur.inputs.append(Mat(cls, m, n, re, im, text=text))
            elif t[0] == "in" and t[2] == "dims":
                cur.inputs[int(t[1]) - 1].dims = [int(d) for d in t[3:]]
            elif t[0] == "dims":
                cur.outputs[int(t[1]) - 1].dims = [int(d) for d in t[2:]]
            elif t[0] in ("ok", "fault"):
                cur.status = t[0]
            elif t[0] == "error":
                cur.status = "error"
                cur.error = t[1]
            elif t[0] == "out":
                if t[2] == "none":
                    cur.outputs.append(None)
                else:
                    re, im = _values(t[5:])
                    cur.outputs.append(Mat(int(t[2]), int(t[3]), int(t[4]), re, im))
    return cases


class NoPythonForm(Exception):
    """A MATLAB call that cannot be written in Python: args[0] is the difference (a row of
    docs/python.md's table) that says so, args[1] why."""


class Unmapped(Exception):
    """A function the mapping does not know: the test fails, it never skips."""


# MATLAB class ids of arguments Python refuses as not numeric.
_NOT_NUMERIC = {1: [[object()]], 2: {"field": 1}, 4: "abc"}
# Numeric classes, which Python converts to float64 as NumPy functions do.
_NUMPY_TYPE = {3: np.bool_, 7: np.float32, 8: np.int8, 9: np.uint8, 12: np.int32,
               13: np.uint32}


def swap_classes(case, args, diffs):
    """Arguments of another class become the Python values closest to them: a numeric
    class the NumPy array of that type (accepted, converted to float64), a sparse matrix
    SciPy's, the others values Python refuses as not numeric."""
    shift = 1 if case.function in ("cirjump_cf_c", "cirjump_logcf_c") else 0
    # Options after the inputs have become keywords (map_call): only positions are swapped.
    for k, a in enumerate(case.inputs[: len(args) + shift]):
        if a.cls == DOUBLE:
            continue
        slot = max(k - shift, 0)
        if a.cls == "sparse":
            import scipy.sparse

            args[slot] = scipy.sparse.csr_matrix((a.m, a.n))
            diffs.add("Sparse")
        elif a.cls in _NUMPY_TYPE:
            args[slot] = np.asarray(args[slot]).real.astype(_NUMPY_TYPE[a.cls])
            diffs.add("Classes")
        else:
            args[slot] = _NOT_NUMERIC[a.cls]
    return args


def _complex(re, im):
    u = np.empty(len(re), dtype=np.complex128)
    u.real = re
    u.imag = im
    return u


class _Mapping:
    """The Python arguments of one call, and the differences from the MATLAB call they
    show (rows of docs/python.md's table). Nothing is cut: Python gets every element the
    MATLAB call passes, arranged the Python way."""

    def __init__(self):
        self.diffs = set()

    def scalar(self, x):
        """A scalar: a Python number, or the whole array where it has more elements."""
        if x.numel > 1:
            if x.cls == DOUBLE:
                self.diffs.add("Scalars")
            return x.matrix() if x.is_matrix() else x.vec()
        return x.first()

    def at_least(self, x, k):
        """A vector of which MATLAB reads the first k elements, whatever its shape; k is
        None where the argument that gives it is refused in both hosts."""
        if k is not None and x.cls == DOUBLE:
            if x.is_matrix():
                self.diffs.add("Matrices" if x.numel >= k else "Short arrays")
            elif x.length() > k:
                self.diffs.add("Lengths")
        return x.vector()

    def coefs(self, c, n):
        """A cubic's (n - 1)-by-4 coefficients: a matrix as it stands; the same values as
        one vector stay one (1-D) vector."""
        pieces = -1 if n is None else n - 1
        if c.is_matrix() or (c.m == pieces and c.n == 4) or c.numel == 0:
            return c.matrix()
        if pieces >= 1 and c.cls == DOUBLE and c.numel <= 4 * pieces:
            self.diffs.add("Coefficients" if c.numel == 4 * pieces else "Short arrays")
        return c.vec()


# Positional arguments of each MATLAB call; the functions of OPTIONS take name-value
# pairs after them, everything else past them is refused (tooManyInputs).
INPUTS = {"cirjump_cf_c": 9, "cirjump_logcf_c": 9, "cirjump_quarterly_c": 8,
          "cirjump_timed_c": 8, "gridded_cf_c": 6, "factor_default_pmf_c2": 3,
          "sector_default_pmf_c": 7, "mixed_default_pmf3": 4, "grid_bin_index_c2": 3,
          "grid_poly3_c2": 4, "ordered_find_c": 2, "ordered_merge_c": 2,
          "preceding_index_c": 2, "running_peak_c": 1, "active_bounds_c": 3,
          "rank_positions": 2, "density_tidy_c": 2}
OPTIONS = {"cirjump_cf_c", "cirjump_logcf_c", "cirjump_quarterly_c", "cirjump_timed_c",
           "mixed_default_pmf3"}


def accuracy_keyword(pairs):
    """The keyword arguments for MATLAB's trailing 'Accuracy', value pairs: the last value,
    or the first one MATLAB refuses (a value that is not 'full' or 'defined'). MATLAB
    compares without regard to case; Python takes the lower-case words."""
    if len(pairs) % 2:
        raise NoPythonForm("No Python form", "an option name without a value")
    value = None
    for name, v in zip(pairs[::2], pairs[1::2]):
        if name.text is None or name.text.lower() != "accuracy":
            raise NoPythonForm("No Python form", "an option other than accuracy")
        given = v.first() if v.text is None and v.cls == DOUBLE else v.text
        if isinstance(given, str) and given.lower() in ("full", "defined"):
            value = given.lower()
        else:
            return {"accuracy": given if given is not None else _NOT_NUMERIC.get(v.cls, 0)}
    return {} if value is None else {"accuracy": value}


def map_call(case):
    """(Python arguments, adapter, differences, keywords) for a case: the adapter turns
    Python's result into the list of MATLAB outputs' values (real, imaginary or None),
    flattened column-major; the differences name the rows of docs/python.md's table the call
    shows; the keywords carry MATLAB's trailing 'Accuracy' pair."""
    f = case.function
    a, extra = case.inputs[: INPUTS[f]], case.inputs[INPUTS[f]:]
    if case.error.endswith(":tooManyOutputs"):
        raise NoPythonForm("No Python form", "Python returns every output")
    c = _Mapping()
    args, adapt = _map(f, a, c)
    args = swap_classes(case, args, c.diffs)
    if f in ("cirjump_cf_c", "cirjump_logcf_c") and case.status == "ok":
        c.diffs.add("Complex u")
    if f in WORKERS and case.status == "ok":
        c.diffs.add("Workers")
    if f in POSITIONS and case.status == "ok":
        c.diffs.add("Positions")
    for k, side in ORIENTED.get(f, {}).items():
        x = a[k] if k < len(a) else None
        if x is not None and x.cls == DOUBLE and not x.is_matrix() and x.numel > 1 and (
                x.m > 1 if side == "row" else x.n > 1):
            c.diffs.add("Orientation")
    if f in OPTIONS:
        return args, adapt, c.diffs, accuracy_keyword(extra)
    # Past the inputs: more positional arguments, which Python refuses as MATLAB does.
    return args + [x.text if x.text is not None else x.first() for x in extra], adapt, \
        c.diffs, {}


# The vectors MATLAB reads in one orientation only (position in the call: row or column).
ORIENTED = {"cirjump_cf_c": {0: "column"}, "cirjump_logcf_c": {0: "column"},
            "cirjump_quarterly_c": {0: "column"}, "cirjump_timed_c": {0: "column"},
            "factor_default_pmf_c2": {1: "row"}, "sector_default_pmf_c": {1: "row", 5: "row"},
            "mixed_default_pmf3": {1: "row", 2: "row"}}


def _count(x):
    """The count a vector gives Python (its length), or None for a matrix, which both
    hosts refuse there."""
    return None if x.is_matrix() else x.length()


# The functions that take workers= (from their signatures), and those that return
# positions.
WORKERS = {f for f in cirjump.FUNCTIONS
           if "workers" in inspect.signature(getattr(cirjump, f)).parameters}
POSITIONS = {"ordered_find_c", "preceding_index_c", "active_bounds_c"}


def _map(f, a, c):
    def no_form(why):
        raise NoPythonForm("No Python form", why)

    if f in ("cirjump_cf_c", "cirjump_logcf_c"):
        if len(a) < 2:
            no_form("u is one argument in Python")
        m = 0 if a[0].numel == 0 else a[0].m
        if a[1].numel < m:
            no_form("u_im shorter than u_re")
        # u_re and the first M elements of u_im, the elements MATLAB reads, are one u.
        if a[0].is_matrix():
            # Refused for its shape in both; imaginary parts that are not there are 0.
            im = np.zeros(a[0].numel)
            im[: min(a[0].numel, a[1].numel)] = a[1].re[: a[0].numel]
            u = _complex(a[0].re, im).reshape((a[0].m, a[0].n), order="F")
        else:
            u = _complex(a[0].re[:m], a[1].re[:m])
        rest = [c.scalar(x) for x in a[2:]]
        return [u] + rest, lambda z: [(z.real, None), (z.imag, None)]

    if f in ("cirjump_quarterly_c", "cirjump_timed_c"):
        m = _count(a[0]) if a else 0
        per = [a[0].vector()] + [c.at_least(x, m) for x in a[1:7]]
        if f == "cirjump_timed_c" and len(a) == 8:
            per.append(a[7].matrix())
        elif f == "cirjump_quarterly_c" and len(a) == 8:
            per.append(c.at_least(a[7], m))
        return per, lambda v: [(v.ravel(order="F"), None)]

    if f in ("gridded_cf_c", "grid_poly3_c2", "grid_bin_index_c2"):
        built = [c.scalar(x) for x in a[:2]]
        n = _count(a[2]) if len(a) > 2 else 0
        if len(a) > 2:
            built.append(a[2].vector())
        if len(a) > 3:
            built.append(c.coefs(a[3], n))
        if f == "gridded_cf_c":
            if len(a) > 4:
                built.append(c.at_least(a[4], n))
            if len(a) > 5:
                built.append(c.coefs(a[5], n))
            return built, lambda z: [(z.real, z.imag)]
        return built, lambda v: [(v.astype(np.float64), None)]

    if f in ("factor_default_pmf_c2", "sector_default_pmf_c", "mixed_default_pmf3"):
        if len(a) < 2:
            return [x.vec() for x in a], None
        w = a[1]
        if w.numel < w.n:
            no_form("w with columns but no rows: Python counts names by length")
        n = _count(w)
        built = [c.at_least(a[0], n), w.vector()]
        if f == "factor_default_pmf_c2":
            built += [c.scalar(x) for x in a[2:3]]
        elif f == "sector_default_pmf_c":
            nsec = _count(a[5]) if len(a) > 5 else 0
            if len(a) > 5 and a[5].numel < a[5].n:
                no_form("ya with columns but no rows")
            built += [c.scalar(x) for x in a[2:3]]
            built += [c.at_least(x, n) for x in a[3:5]]
            built += [a[5].vector()] if len(a) > 5 else []
            built += [c.at_least(x, nsec) for x in a[6:7]]
        else:
            if len(a) > 2:
                if a[2].numel < a[2].n:
                    no_form("breaks with columns but no rows")
                built.append(a[2].vector())
            if len(a) > 3:
                built.append(a[3].matrix())
        return built, lambda p: [(p, None)]

    if f == "ordered_find_c":
        return [x.vector() for x in a], lambda r: [
            (r[0].astype(np.float64), None), ((r[1] + 1).astype(np.float64), None)]
    if f in ("ordered_merge_c", "rank_positions"):
        return [x.vector() for x in a], lambda v: [(v, None)]
    if f == "preceding_index_c":
        return [x.vector() for x in a], lambda v: [((v + 1).astype(np.float64), None)]
    if f == "running_peak_c":
        if any(x.dims and x.numel for x in a):
            c.diffs.add("Dimensions")
        return [x.matrix() for x in a], lambda v: [(v.ravel(order="F"), None)]
    if f == "active_bounds_c":
        built = [a[0].vector()] + [c.scalar(x) for x in a[1:3]]
        return built, lambda r: [(np.array([r[0] + 1.0]), None), (np.array([r[1] + 1.0]), None)]
    if f == "density_tidy_c":
        built = [a[0].vector()] + [c.scalar(x) for x in a[1:2]]
        return built, lambda v: [(v, None)]
    raise Unmapped(f)


def bits(x):
    return np.ascontiguousarray(x, dtype=np.float64).view(np.uint64)
