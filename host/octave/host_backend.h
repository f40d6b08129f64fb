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
#include <cstring>

#include <mex.h>
#include <octave/quit.h>

namespace host::backend {

// Octave's signal handlers only note a signal (Ctrl-C among them); octave_quit() then
// acts on it, as every long builtin does between blocks of its work: an interrupt unwinds
// to the prompt and Octave frees what the call held, any other signal returns.
inline constexpr bool can_interrupt = true;
inline bool interrupt_pending() { return octave_signal_caught != 0; }
inline void take_interrupt() { octave_quit(); }
// Every element of an output back to the zeros it was created with.
inline void zero_data(mxArray* a) {
  const std::size_t bytes = mxGetNumberOfElements(a) * mxGetElementSize(a);
  if (bytes == 0) return;
  std::memset(mxGetData(a), 0, bytes);
  if (mxIsComplex(a)) std::memset(mxGetImagData(a), 0, bytes);
}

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
