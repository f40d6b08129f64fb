from typing import Any, Literal, Protocol, Tuple, Union

import numpy as np
from numpy.typing import ArrayLike, NDArray

__all__ = [
    "preceding_index", "isin_sorted", "active_range", "grid_bin_index", "running_max",
    "ppoly_on_grid", "exp_ppoly_on_grid",
]

MATCH_ATOL: float
GRID_ATOL: float

class _PPolyLike(Protocol):
    @property
    def x(self) -> Any: ...
    @property
    def c(self) -> Any: ...

def preceding_index(ref: ArrayLike, queries: ArrayLike,
                    *, side: Literal["right", "left"] = ...) -> NDArray[np.intp]: ...
def isin_sorted(a: ArrayLike, b: ArrayLike,
                *, atol: float = ...) -> Tuple[NDArray[np.bool_], NDArray[np.intp]]: ...
def active_range(x: ArrayLike, lo: float, hi: float, *, atol: float = ...) -> slice: ...
def grid_bin_index(h: float, count: int, breaks: ArrayLike,
                   *, atol: float = ...) -> NDArray[np.intp]: ...
def running_max(x: ArrayLike, axis: int = ...) -> NDArray[np.float64]: ...
def ppoly_on_grid(pp: _PPolyLike, h: float, count: int,
                  *, workers: Union[int, None] = ...) -> NDArray[np.float64]: ...
def exp_ppoly_on_grid(real_part: _PPolyLike, imag_part: _PPolyLike, h: float, count: int,
                      *, workers: Union[int, None] = ...) -> NDArray[np.complex128]: ...
