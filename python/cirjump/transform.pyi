from typing import Literal, Union

import numpy as np
from numpy.typing import ArrayLike, NDArray

__all__ = [
    "jump_cir_cf", "jump_cir_logcf", "jump_cir_mgf", "jump_cir_mgf_quarterly",
]

_Accuracy = Literal["defined", "full"]
_Workers = Union[int, None]

def jump_cir_cf(u: ArrayLike, x0: ArrayLike, kappa: ArrayLike, theta: ArrayLike,
                sigma: ArrayLike, jump_rate: ArrayLike, jump_mean: ArrayLike, T: ArrayLike,
                *, workers: _Workers = ..., accuracy: _Accuracy = ...) -> NDArray[np.complex128]: ...
def jump_cir_logcf(u: ArrayLike, x0: ArrayLike, kappa: ArrayLike, theta: ArrayLike,
                   sigma: ArrayLike, jump_rate: ArrayLike, jump_mean: ArrayLike, T: ArrayLike,
                   *, workers: _Workers = ...,
                   accuracy: _Accuracy = ...) -> NDArray[np.complex128]: ...
def jump_cir_mgf(u: ArrayLike, t: ArrayLike, x0: ArrayLike, kappa: ArrayLike, theta: ArrayLike,
                 sigma: ArrayLike, jump_rate: ArrayLike, jump_mean: ArrayLike,
                 *, workers: _Workers = ..., accuracy: _Accuracy = ...) -> NDArray[np.float64]: ...
def jump_cir_mgf_quarterly(u: ArrayLike, x0: ArrayLike, kappa: ArrayLike, theta: ArrayLike,
                           sigma: ArrayLike, jump_rate: ArrayLike, jump_mean: ArrayLike,
                           T: ArrayLike, *, workers: _Workers = ...,
                           accuracy: _Accuracy = ...) -> NDArray[np.float64]: ...
