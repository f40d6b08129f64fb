// The host layer every gateway uses: checked access to the caller's arguments, output
// creation into the slots the host offers, scratch from the host's allocator, and errors
// raised with an identifier "<function>:<reason>" and a message "<function>: <text>", the
// name put in front here and nowhere else. The back end (MATLAB ABI or Octave's own
// interface) is chosen by the include path that provides host_backend.h.
//
// Scratch and outputs the host offered no slot for belong to the Call: it hands them
// back when the call returns and, before raising, on every error of ours, since a host
// that ends a call on error jumps past our destructors. Before asking the host for 1 MiB
// or more, the Call checks that the system has room for it and raises tooLarge (a
// result) or outOfMemory (scratch) if not. Only an out-of-memory the host still raises
// itself, inside its own allocator or array constructor, skips the hand-back; such a host
// reclaims what the call took, as it does for any extension.
#pragma once

#include <cstddef>
#include <cstdint>

#include "host_backend.h"
#include "transforms/accuracy.h"

#if defined(_WIN32)
#define MEX_EXPORT __declspec(dllexport)
#else
#define MEX_EXPORT __attribute__((visibility("default")))
#endif

// The one entry of every deliverable.
extern "C" MEX_EXPORT void mexFunction(int nlhs, mxArray* plhs[], int nrhs, const mxArray* prhs[]);

namespace host {

// A double argument after its checks: its real data (nullptr when it has no elements),
// its dimensions and its element count. Only the real part is ever read.
struct Arg {
  const double* re;
  std::uint32_t rows;
  std::uint32_t cols;
  std::uint32_t numel;
  const char* name;
  const mxArray* array = nullptr;  // the handle, for describing its shape in messages

  std::uint32_t larger() const { return rows > cols ? rows : cols; }
  // The length of a vector: 0 when it has no elements, else the larger dimension.
  // Shapes such as 1-by-0 are empty here; a matrix that is not a vector still gives
  // the larger dimension, which never exceeds its element count.
  std::uint32_t length() const { return numel == 0 ? 0 : larger(); }
  bool empty() const { return numel == 0; }
};

// A complex output: separate real and imaginary data.
struct ComplexOut {
  double* re;
  double* im;
};

// The host's floating-point control state that a call changes and gives back (the x87
// control word on Windows; nothing elsewhere).
struct FpState {
  std::uint16_t x87_control = 0;
  static FpState enter();
  void restore() const;
};

// Workers a call may use, from the environment variable CIRJUMP_NUM_THREADS as it is at
// this call: unset, empty or 1 gives 1 (the calling thread alone, no thread is created),
// N gives at most N, 0 one per hardware thread (the kernels' convention). A value that
// is not a whole decimal number (surrounding blanks allowed) counts as unset: a setting
// that only tunes speed never fails a call, and no result depends on it.
unsigned thread_count();

class Call {
 public:
  Call(const char* function, int nlhs, mxArray* plhs[], int nrhs, const mxArray* prhs[]);
  ~Call();
  Call(const Call&) = delete;
  Call& operator=(const Call&) = delete;

  // For a function of n positional arguments and no options: raises
  // <function>:notEnoughInputs unless at least n arguments were passed and
  // <function>:tooManyInputs when more were.
  void need_inputs(int n) const;

  // For a function of n positional arguments followed by the optional name-value pair
  // 'Accuracy', 'full' | 'defined' (the default): raises <function>:notEnoughInputs unless
  // at least n arguments were passed, then reads the pairs after them. Names and values
  // are char row vectors compared without regard to case; a pair given twice takes its
  // last value. Anything else there (an unknown name, a name without a value, a value
  // other than 'full' or 'defined', an argument that is not char) raises
  // <function>:badOption, whose message names the argument and what it holds.
  Accuracy accuracy(int n) const;

  // Argument at position slot (0-based), which must be a full double array (complex
  // allowed: its imaginary part is ignored). `name` is how messages call it, e.g. "U_IM".
  Arg input(int slot, const char* name) const;

  // First element of a non-empty double argument.
  double scalar(int slot, const char* name) const;

  // First element of a non-empty double argument, truncated toward zero to a signed
  // 32-bit integer; NaN or a value outside that range raises <function>:badCount.
  std::int32_t count(int slot, const char* name) const;

  // Raises <function>:tooManyOutputs when the caller asks for more than n outputs.
  void outputs_at_most(int n) const;

  // Raises <function>:tooShort unless `a` holds at least n elements. The message reads
  // "<function>: <NAME> <fmt>; it is <its dimensions>.", so fmt says what is needed
  // ("must have at least 3 elements, one per row of X0").
  void need_elements(const Arg& a, std::uint64_t n, const char* fmt, ...) const
      __attribute__((format(printf, 4, 5)));

  // Shape checks for arguments whose counts come from their dimensions, so that no
  // element of the caller's data is left unread. An argument without elements always
  // passes (the empty rules decide what it holds). Each raises <function>:badShape with
  // "<function>: <NAME> must be <shape> (<role>); it is <its dimensions>."
  // At most one column, e.g. shape "an m-by-1 column", role "one initial intensity per name".
  void need_column(const Arg& a, const char* shape, const char* role) const;
  // At most one row.
  void need_row(const Arg& a, const char* shape, const char* role) const;
  // A row or a column (one dimension at most 1), e.g. role "the sorted reference values".
  void need_vector(const Arg& a, const char* role) const;

  // Ends the call with <function>:<reason> and "<function>: <NAME> <fmt>; it is <its
  // dimensions>.": for shape errors that the checks above do not cover.
  [[noreturn]] void fail_shape(const Arg& a, const char* reason, const char* fmt, ...) const
      __attribute__((format(printf, 4, 5)));

  // New m-by-n real double output for output slot `slot`, all zeros; returns its data
  // (nullptr when empty). An output whose slot the host did not offer is still made, so
  // kernels can write it, and is destroyed when the call ends.
  double* output(int slot, std::uint64_t m, std::uint64_t n);
  ComplexOut output_complex(int slot, std::uint64_t m, std::uint64_t n);
  // New real double output with every dimension of `a` (two or more), all zeros.
  double* output_shaped_as(int slot, const Arg& a);
  std::int32_t* output_int32_column(int slot, std::uint64_t n);

  // Scratch of n elements from the host's allocator, garbage-filled or zero-filled,
  // handed back by the Call when the call ends, whichever way it ends.
  template <class T>
  T* scratch(std::uint64_t n) const {
    return static_cast<T*>(take(n, sizeof(T), false));
  }
  template <class T>
  T* scratch_zeroed(std::uint64_t n) const {
    return static_cast<T*>(take(n, sizeof(T), true));
  }

  // Runs the kernel call kernel(). A host that can interrupt an extension (Octave, on
  // Ctrl-C) stops it between blocks of its work and ends the call as it ends an
  // interrupted builtin: its outputs never reach the caller, and the host reclaims what
  // the call took. A signal that is no interrupt runs the kernel again from the outputs'
  // zeros, so the result is always complete. Elsewhere kernel() just runs.
  template <class Kernel>
  void run(Kernel&& kernel) {
    run_kernel([](void* k) { (*static_cast<Kernel*>(k))(); }, &kernel);
  }

  // Ends the call with <function>:<reason> and the message "<function>: <fmt>".
  [[noreturn]] void fail(const char* reason, const char* fmt, ...) const
      __attribute__((format(printf, 3, 4)));

 private:
  static constexpr int max_outputs = 4;
  static constexpr int max_scratch = 8;

  void need_at_least(int n) const;
  const mxArray* argument(int slot, const char* name) const;
  void place(int slot, mxArray* a);
  void* take(std::uint64_t n, std::size_t size, bool zeroed) const;
  void check_dims(std::uint64_t m, std::uint64_t n) const;
  // Raises <function>:tooLarge unless the process has room for an m-by-n result of
  // `bytes` (and for the host's copies of the results, on a host that copies them).
  void check_room(int slot, std::uint64_t m, std::uint64_t n, std::uint64_t bytes) const;
  [[noreturn]] void shape_error(const Arg& a, const char* reason, const char* need) const;
  [[noreturn]] void raise(const char* reason, const char* text) const;
  void give_back() const;
  void run_kernel(void (*fn)(void*), void* kernel);
  void zero_outputs() const;

  FpState fp_host_;
  const char* function_;
  int nlhs_;
  int slots_;
  mxArray** plhs_;
  int nrhs_;
  const mxArray** prhs_;
  // Mutable: every check is const and may raise, and raising gives these back.
  mutable mxArray* unplaced_[max_outputs] = {};
  mutable void* scratch_[max_scratch] = {};
  // Bytes of the results made for the host's slots so far.
  mutable std::uint64_t result_bytes_ = 0;
};

}  // namespace host
