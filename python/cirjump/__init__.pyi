from typing import Any, Final, Literal, Sequence, Tuple, Union

import numpy as np
from numpy.typing import ArrayLike, NDArray

__version__: Final[str]
FUNCTIONS: Final[Tuple[str, ...]]

# One real number: a Python or NumPy scalar, or a one-element sequence or array of one
# (ArrayLike would admit strings and complex values, which the functions refuse).
_Real = Union[float, int, np.floating[Any], np.integer[Any]]
_Number = Union[_Real, Sequence[_Real], NDArray[np.floating[Any]], NDArray[np.integer[Any]]]
_Accuracy = Literal["defined", "full"]

class Error(ValueError):
    reason: str
    function: str

class ArgumentTypeError(Error, TypeError): ...

# Jump-CIR transforms
def cirjump_cf_c(u: ArrayLike, x0: _Number, kappa: _Number, theta: _Number, sigma: _Number,
                 l: _Number, mu: _Number, T: _Number,
                 *, workers: Union[int, None] = ...,
                 accuracy: _Accuracy = ...) -> NDArray[np.complex128]: ...
def cirjump_logcf_c(u: ArrayLike, x0: _Number, kappa: _Number, theta: _Number,
                    sigma: _Number, l: _Number, mu: _Number,
                    T: _Number,
                    *, workers: Union[int, None] = ...,
                    accuracy: _Accuracy = ...) -> NDArray[np.complex128]: ...
def cirjump_quarterly_c(x0: ArrayLike, kappa: ArrayLike, theta: ArrayLike, sigma: ArrayLike,
                        l: ArrayLike, mu: ArrayLike, T: ArrayLike,
                        u: ArrayLike,
                        *, workers: Union[int, None] = ...,
                        accuracy: _Accuracy = ...) -> NDArray[np.float64]: ...
def cirjump_timed_c(x0: ArrayLike, kappa: ArrayLike, theta: ArrayLike, sigma: ArrayLike,
                    l: ArrayLike, mu: ArrayLike, u: ArrayLike,
                    times: ArrayLike,
                    *, workers: Union[int, None] = ...,
                    accuracy: _Accuracy = ...) -> NDArray[np.float64]: ...
def gridded_cf_c(h: _Number, count: _Number, breaks_re: ArrayLike, coefs_re: ArrayLike,
                 breaks_im: ArrayLike, coefs_im: ArrayLike,
                 *, workers: Union[int, None] = ...) -> NDArray[np.complex128]: ...

# Default-count distributions
def factor_default_pmf_c2(a: ArrayLike, w: ArrayLike, x: _Number) -> NDArray[np.float64]: ...
def sector_default_pmf_c(a: ArrayLike, w: ArrayLike, x: _Number, sector: ArrayLike,
                         c: ArrayLike, ya: ArrayLike, yb: ArrayLike) -> NDArray[np.float64]: ...
def mixed_default_pmf3(a: ArrayLike, w: ArrayLike, breaks: ArrayLike,
                       dens: ArrayLike,
                       *, workers: Union[int, None] = ...,
                       accuracy: _Accuracy = ...) -> NDArray[np.float64]: ...

# Sorted-vector and curve utilities
def grid_bin_index_c2(h: _Number, count: _Number, breaks: ArrayLike) -> NDArray[np.int32]: ...
def grid_poly3_c2(h: _Number, count: _Number, breaks: ArrayLike,
                  coefs: ArrayLike,
                  *, workers: Union[int, None] = ...) -> NDArray[np.float64]: ...
def ordered_find_c(a: ArrayLike,
                   b: ArrayLike) -> Tuple[NDArray[np.bool_], NDArray[np.intp]]: ...
def ordered_merge_c(a: ArrayLike, b: ArrayLike) -> NDArray[np.float64]: ...
def preceding_index_c(ref: ArrayLike, queries: ArrayLike) -> NDArray[np.intp]: ...
def running_peak_c(x: ArrayLike) -> NDArray[np.float64]: ...
def active_bounds_c(x: ArrayLike, lo: _Number, hi: _Number) -> Tuple[int, int]: ...
def rank_positions(sample: ArrayLike, queries: ArrayLike) -> NDArray[np.float64]: ...
def density_tidy_c(density: ArrayLike, step: _Number) -> NDArray[np.float64]: ...

# The NumPy-native layer
from .portfolio import DefaultCountDistribution as DefaultCountDistribution
from .portfolio import conditional_default_pmf as conditional_default_pmf
from .portfolio import sector_default_pmf as sector_default_pmf
from .portfolio import unconditional_default_pmf as unconditional_default_pmf
from .utilities import active_range as active_range
from .utilities import exp_ppoly_on_grid as exp_ppoly_on_grid
from .utilities import grid_bin_index as grid_bin_index
from .utilities import isin_sorted as isin_sorted
from .utilities import ppoly_on_grid as ppoly_on_grid
from .utilities import preceding_index as preceding_index
from .utilities import running_max as running_max
from .transform import jump_cir_cf as jump_cir_cf
from .transform import jump_cir_logcf as jump_cir_logcf
from .transform import jump_cir_mgf as jump_cir_mgf
from .transform import jump_cir_mgf_quarterly as jump_cir_mgf_quarterly
