// Octave back end of the host layer: Octave's own extension interface (its mex.h, with
// separate real and imaginary data and 64-bit mwSize) behind the same thin adaptors as
// the MATLAB back end. Selected by the include path of the Octave build.
//
// Octave ends a call that raises an error by unwinding out of mexErrMsgIdAndTxt and then
// frees every array and mxMalloc block the call still holds; the Call has handed its own
// back before raising, so nothing of ours is freed twice.
#pragma once

#include <cstddef>
#include <cstdint>

#include <mex.h>

namespace host::backend {

// Octave copies each result into an array of its own when the call returns, while the
// call's arrays still live: a result takes its bytes twice.
inline constexpr unsigned result_copies = 1;

// Octave puts "<function>: " in front of every extension's error message itself, from
// the name it loaded the file under: the text goes as it is.
[[noreturn]] inline void raise(const char* id, const char*, const char* text) {
  mexErrMsgIdAndTxt(id, "%s", text);
  __builtin_unreachable();
}

}  // namespace host::backend

#include "../backend_access.h"
