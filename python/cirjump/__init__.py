"""cirjump: jump-CIR transforms and default-count distributions for credit portfolios.

The compiled kernels of the cirjump MATLAB and Octave extension functions, for
NumPy users, with the same results bit for bit. Inside each function's model the results
are exactly as defined, NaN and infinity included, with no message; arguments a function
cannot take raise :class:`cirjump.Error` (a ``ValueError``), or for a wrong type its
subclass :class:`cirjump.ArgumentTypeError` (also a ``TypeError``), with a ``reason``
attribute that matches the MATLAB error identifier ``<function>:<reason>``.

Conventions
-----------
* Vectors are 1-D arrays; the grid transforms return 2-D arrays (names x times).
* Any real array-like is accepted and converted to float64; contiguous float64 arrays
  are read in place, never copied (except a C-ordered coefficient or density table,
  small beside its grid, which is copied into the kernels' column order). Complex
  arguments are a TypeError, except ``u`` of the two complex transforms.
* Positions are 0-based with -1 for none; counts and ranks keep their values.
* The GIL is released while a kernel runs; concurrent calls are safe.

Jump-CIR transforms
-------------------
cirjump_cf_c, cirjump_logcf_c, cirjump_quarterly_c, cirjump_timed_c, gridded_cf_c

Default-count distributions
---------------------------
factor_default_pmf_c2, sector_default_pmf_c, mixed_default_pmf3

Sorted-vector and curve utilities
---------------------------------
grid_bin_index_c2, grid_poly3_c2, ordered_find_c, ordered_merge_c, preceding_index_c,
running_peak_c, active_bounds_c, rank_positions, density_tidy_c
"""

from . import _core
from ._core import ArgumentTypeError, Error
from ._version import __version__  # written at build from the project's version

# The functions' names in the order of the list of deliverables, from the module itself.
FUNCTIONS = _core.FUNCTIONS
globals().update({_name: getattr(_core, _name) for _name in FUNCTIONS})

__all__ = list(FUNCTIONS) + ["Error", "ArgumentTypeError"]

# The functions belong to this package for help(), pydoc and doctest.
for _name in __all__:
    globals()[_name].__module__ = __name__
del _name

# The NumPy-native layer: broadcasting, batches of portfolios, a distribution object.
from . import portfolio  # noqa: E402
from .portfolio import (  # noqa: E402
    DefaultCountDistribution,
    conditional_default_pmf,
    sector_default_pmf,
    unconditional_default_pmf,
)

from . import utilities  # noqa: E402
from .utilities import (  # noqa: E402
    active_range,
    exp_ppoly_on_grid,
    grid_bin_index,
    isin_sorted,
    ppoly_on_grid,
    preceding_index,
    running_max,
)

from . import transform  # noqa: E402
from .transform import jump_cir_cf, jump_cir_logcf, jump_cir_mgf, jump_cir_mgf_quarterly  # noqa: E402

__all__ += portfolio.__all__ + utilities.__all__ + transform.__all__
