"""The shared table of cases as the Linux build answered it, and its calls mapped to Python.

The Linux case runner writes every case's inputs and outputs as exact bit patterns; each
case is replayed here with the same inputs, arranged the Python way (1-D vectors, 2-D
matrices, one complex ``u``), and Python must answer with the same bits (positions
shifted to 0-based) or the same error reason.
"""

from dataclasses import dataclass, field

import numpy as np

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

    def head(self, k):
        """The first k elements, or all of a shorter argument (the call then fails)."""
        return self.re[:k].copy()

    def is_matrix(self):
        """More than one dimension above 1: not a vector in either host."""
        return sum(d > 1 for d in (self.dims or (self.m, self.n))) > 1

    def vector(self, k=None):
        """A vector argument the Python way: 1-D (its first k elements, or what vec()
        reads), but a matrix stays 2-D, which Python refuses as MATLAB does."""
        if self.is_matrix():
            return self.matrix()
        return self.vec() if k is None else self.head(k)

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


class Inexpressible(Exception):
    """A MATLAB call that has no Python counterpart (the reason says why)."""


# MATLAB class ids of arguments Python refuses as not numeric.
_NOT_NUMERIC = {1: [[object()]], 2: {"field": 1}, 4: "abc"}


def swap_classes(case, args):
    """Arguments of another class: non-numeric ones (and sparse matrices) become Python
    values that are refused the same way; numeric classes (single, integers, logical) are
    accepted by Python, as NumPy functions accept them, so those calls have no MATLAB
    result to compare with."""
    shift = 1 if case.function in ("cirjump_cf_c", "cirjump_logcf_c") else 0
    # Options after the inputs have become keywords (map_call): only positions are swapped.
    for k, a in enumerate(case.inputs[: len(args) + shift]):
        if a.cls == DOUBLE:
            continue
        if a.cls != "sparse" and a.cls not in _NOT_NUMERIC:
            raise Inexpressible("numeric class %d: Python converts it to float64" % a.cls)
        if a.cls == "sparse":
            import scipy.sparse

            value = scipy.sparse.csr_matrix((a.m, a.n))
        else:
            value = _NOT_NUMERIC[a.cls]
        args[max(k - shift, 0)] = value
    return args


def _complex(re, im):
    u = np.empty(len(re), dtype=np.complex128)
    u.real = re
    u.imag = im
    return u


def _coefs(c, n):
    """A cubic's coefficients: a matrix as it stands; the 4 (n - 1) values of a vector as
    the (n - 1, 4) matrix the gateway reads them as (a vector of another length as a
    one-row matrix, which both refuse)."""
    pieces = n - 1
    if c.is_matrix() or c.numel > 4 * pieces:
        return c.matrix()
    if c.numel == 4 * pieces:
        return c.re.reshape((pieces, 4), order="F").copy()
    k = c.numel // 4
    return c.re[: 4 * k].reshape((k, 4), order="F").copy()


def _count(a):
    return a.first()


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
        raise Inexpressible("an option name without a value has no Python form")
    value = None
    for name, v in zip(pairs[::2], pairs[1::2]):
        if name.text is None or name.text.lower() != "accuracy":
            raise Inexpressible("an option other than accuracy has no Python form")
        given = v.first() if v.text is None and v.cls == DOUBLE else v.text
        if isinstance(given, str) and given.lower() in ("full", "defined"):
            value = given.lower()
        else:
            return {"accuracy": given if given is not None else _NOT_NUMERIC.get(v.cls, 0)}
    return {} if value is None else {"accuracy": value}


def map_call(case):
    """(Python arguments, adapter, keywords) for a case: the adapter turns Python's result
    into the list of MATLAB outputs' values (real, imaginary or None), flattened
    column-major."""
    args, adapt = _map_positional(case)
    extra = case.inputs[INPUTS[case.function]:]
    if case.function in OPTIONS:
        return args, adapt, accuracy_keyword(extra)
    # Past the inputs: more positional arguments, which Python refuses as MATLAB does.
    return args + [x.text if x.text is not None else x.first() for x in extra], adapt, {}


def _map_positional(case):
    f, a = case.function, case.inputs[: INPUTS[case.function]]
    if case.error.endswith(":tooManyOutputs"):
        raise Inexpressible("Python returns every output")

    def args_of(*built):
        # A call with fewer arguments than the function reads stays short in Python.
        return list(built)[: len(a)]

    if f in ("cirjump_cf_c", "cirjump_logcf_c"):
        if len(a) < 2:
            raise Inexpressible("u is one argument in Python")
        m = 0 if a[0].numel == 0 else a[0].m
        if a[1].numel < m:
            raise Inexpressible("u_im shorter than u_re has no Python form")
        if a[0].is_matrix():
            u = _complex(a[0].re, a[1].re[: a[0].numel]).reshape((a[0].m, a[0].n), order="F")
        else:
            u = _complex(a[0].head(m), a[1].head(m))
        rest = [x.first() for x in a[2:]]
        return [u] + rest, lambda z: [(z.real, None), (z.imag, None)]

    if f in ("cirjump_quarterly_c", "cirjump_timed_c"):
        m = 0 if not a or a[0].numel == 0 else a[0].m
        per = [x.vector(m) for x in a[:7]]
        if f == "cirjump_timed_c" and len(a) == 8:
            per.append(a[7].matrix())
        elif f == "cirjump_quarterly_c" and len(a) == 8:
            per.append(a[7].vector(m))
        return per, lambda v: [(v.ravel(order="F"), None)]

    if f in ("gridded_cf_c", "grid_poly3_c2", "grid_bin_index_c2"):
        built = []
        if len(a) > 0:
            built.append(a[0].first())
        if len(a) > 1:
            built.append(_count(a[1]))
        n = a[2].length() if len(a) > 2 else 0
        if len(a) > 2:
            built.append(a[2].vector())
        if len(a) > 3:
            built.append(_coefs(a[3], n))
        if f == "gridded_cf_c":
            if len(a) > 4:
                built.append(a[4].vector(n))
            if len(a) > 5:
                built.append(_coefs(a[5], n))
            return built, lambda z: [(z.real, z.imag)]
        return built, lambda v: [(v.astype(np.float64), None)]

    if f in ("factor_default_pmf_c2", "sector_default_pmf_c", "mixed_default_pmf3"):
        if len(a) < 2:
            return [x.vec() for x in a], None
        w = a[1]
        n = w.n
        if w.numel < n:
            raise Inexpressible("w with columns but no rows: Python counts names by length")
        built = [a[0].vector(n), w.vector(n)]
        if f == "factor_default_pmf_c2":
            built += [x.first() for x in a[2:3]]
        elif f == "sector_default_pmf_c":
            nsec = a[5].n if len(a) > 5 else 0
            if len(a) > 5 and a[5].numel < nsec:
                raise Inexpressible("ya with columns but no rows")
            built += [x.first() for x in a[2:3]]
            built += [x.vector(n) for x in a[3:5]]
            built += [x.vector(nsec) for x in a[5:7]]
        else:
            g = 0
            if len(a) > 2:
                g = a[2].n
                if a[2].numel < g:
                    raise Inexpressible("breaks with columns but no rows")
                built.append(a[2].vector(g))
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
            raise Inexpressible("running_peak_c takes 1-D and 2-D arrays in Python")
        return [x.matrix() for x in a], lambda v: [(v.ravel(order="F"), None)]
    if f == "active_bounds_c":
        built = [a[0].vector()] + [x.first() for x in a[1:3]]
        return built, lambda r: [(np.array([r[0] + 1.0]), None), (np.array([r[1] + 1.0]), None)]
    if f == "density_tidy_c":
        built = [a[0].vector()] + [x.first() for x in a[1:2]]
        return built, lambda v: [(v, None)]
    raise Inexpressible("unknown function " + f)


def bits(x):
    return np.ascontiguousarray(x, dtype=np.float64).view(np.uint64)


# Arguments that are matrices in Python too, by function: position in the MATLAB call.
MATRIX_ARGUMENTS = {"cirjump_timed_c": {7}, "gridded_cf_c": {3, 5}, "grid_poly3_c2": {3},
                    "mixed_default_pmf3": {3}, "running_peak_c": {0}}


def orientation_only(case):
    """A MATLAB call refused only for the orientation of a vector (a row where a column is
    read, or the reverse): no vector argument of the case is a matrix. Python's 1-D arrays
    have no orientation, so such a call has nothing to compare."""
    matrices = MATRIX_ARGUMENTS.get(case.function, set())
    return case.error.endswith(":badShape") and not any(
        x.is_matrix() for k, x in enumerate(case.inputs) if k not in matrices)
