// The host layer every gateway uses: checked access to the caller's arguments, output
// creation into the slots the host offers, scratch from the host's allocator, and errors
// raised with an identifier "<function>:<reason>" and a message "<function>: <text>", the
// name put in front here and nowhere else. The back end (the MATLAB ABI, Octave's own
// interface or CPython with NumPy) is chosen by the include path that provides
// host_backend.h; a gateway is written once, against this header, for all of them.
//
// What the hosts' conventions make different is decided here, not per function: a
// gateway says what it reads (a row, a column, a vector, a matrix, a scalar) and what it
// gives (a column, a row, a matrix, positions), and each back end reads and makes those
// as its callers expect. The back ends are the place to learn what differs; in short:
// MATLAB and Octave read the first elements of a longer argument and take any
// orientation of a vector, Python takes 1-D arrays of exactly the length needed, one
// complex u for the pair of real parts, keywords, workers= and 0-based positions.
//
// Scratch and outputs the host offered no slot for belong to the Call: it hands them
// back when the call returns and, before raising, on every error of ours, since a host
// that ends a call on error jumps past our destructors. Before asking a MEX host for
// 1 MiB or more, the Call checks that the system has room for it and raises tooLarge (a
// result) or outOfMemory (scratch) if not. Only an out-of-memory the host still raises
// itself, inside its own allocator or array constructor, skips the hand-back; such a host
// reclaims what the call took, as it does for any extension. Python raises its own
// MemoryError, after which the Call gives back what it holds as on any error.
#pragma once

#include <cstddef>
#include <cstdint>

#include "host_backend.h"
#include "transforms/accuracy.h"

namespace host {

// What a function takes besides its positional arguments.
enum Options : unsigned {
  no_options = 0,
  // The trailing name-value pair 'Accuracy', 'full' | 'defined' (Python: accuracy=).
  accuracy_option = 1u << 0,
  // Shares out its work (Python: the keyword workers=; elsewhere CIRJUMP_NUM_THREADS).
  shares_work = 1u << 1,
  // Its first two arguments are the real and imaginary parts of one complex argument
  // (Python: one argument, named by the part names without their "_re").
  complex_first = 1u << 2,
};

// A function's name and its arguments' names as its help text writes them; messages
// show them as each host writes them (upper case in MATLAB and Octave).
struct Signature {
  static constexpr int max_args = 9;
  const char* function;
  unsigned options;
  int args;  // how many names follow
  const char* names[max_args];
  int count() const { return args; }
};

// The number of names a gateway declares.
template <class... Names>
constexpr int count_names(Names...) {
  static_assert(sizeof...(Names) <= Signature::max_args, "too many arguments");
  return static_cast<int>(sizeof...(Names));
}

// How a gateway reads an argument; MATLAB and Octave read every one as the double array
// it is, and the shape checks below decide. A host whose arrays carry their number of
// dimensions (NumPy) takes a vector as a 1-D array and a matrix as a 2-D one.
enum class Read {
  vector,    // a row or a column
  row,       // a row: a 1-D array reads as 1-by-n
  column,    // a column: a 1-D array reads as n-by-1
  matrix,    // laid out by columns (a host may copy into that order)
  in_place,  // a matrix read where it lies: by rows (row_major) on a host that has them
  array,     // a vector or such a matrix, any number of dimensions the host allows
  // Rows of a batch as a caller that lays them out itself passes them (the Python
  // package's own layer): float64, one value per row (1-D) or rows of contiguous
  // values (2-D), rows `row_stride` doubles apart (0: one row for every member).
  rows,
};

// A double argument after its checks: its real data (nullptr when it has no elements),
// its dimensions and its element count. Only the real part is ever read.
struct Arg {
  const double* re;
  std::uint32_t rows;
  std::uint32_t cols;
  std::uint32_t numel;
  const char* name;
  backend::Handle array = nullptr;  // the host's array, for describing its shape
  // Doubles between elements: 1, or 2 for a part of interleaved complex values, or 0 for
  // the zero imaginary part of a real argument where a complex one may stand.
  std::ptrdiff_t stride = 1;
  // Read::in_place on a host with row-major matrices: element (i, j) is re[i*cols + j].
  bool row_major = false;
  // Read::rows: row i starts at re + i*row_stride.
  std::ptrdiff_t row_stride = 0;
  // The host's arrays carry their shape (NumPy): a matrix is never read as a vector.
  bool strict = false;
  // How it was read; on such a host an array of another number of dimensions stands as
  // empty until the first check of its shape or length refuses it (badShape), so that
  // every argument's class is checked first, as on the hosts without.
  Read read = Read::array;
  bool wrong_ndim = false;

  std::uint32_t larger() const { return rows > cols ? rows : cols; }
  // The length of a vector: 0 when it has no elements, else the larger dimension.
  // Shapes such as 1-by-0 are empty here; a matrix that is not a vector still gives
  // the larger dimension, which never exceeds its element count.
  std::uint32_t length() const { return numel == 0 ? 0 : larger(); }
  bool empty() const { return numel == 0; }
};

// A complex output: the real and imaginary parts of element i at re[i*stride] and
// im[i*stride] (separate arrays, stride 1, or interleaved, stride 2).
struct ComplexOut {
  double* re;
  double* im;
  std::ptrdiff_t stride;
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

// Whether the process can take `bytes` more memory now (always, below 1 MiB).
bool room_for(std::uint64_t bytes);

class Call {
 public:
  Call(const Signature& signature, const backend::Entry& entry);
  ~Call();
  Call(const Call&) = delete;
  Call& operator=(const Call&) = delete;

  // For a function without options: raises <function>:notEnoughInputs unless every
  // argument was passed and <function>:tooManyInputs when more were (Python: also an
  // unknown or repeated keyword, and workers=).
  void need_inputs() const;

  // For a function with accuracy_option: raises <function>:notEnoughInputs unless every
  // argument was passed, then reads the pairs after them. Names and values are char row
  // vectors compared without regard to case; a pair given twice takes its last value.
  // Anything else there (an unknown name, a name without a value, a value other than
  // 'full' or 'defined', an argument that is not char) raises <function>:badOption,
  // whose message names the argument and what it holds. Python: the keyword accuracy=.
  Accuracy accuracy() const;

  // The threads a function with shares_work may use (thread_count(), or Python's
  // workers=, read with the options).
  unsigned workers() const;

  // Argument at position slot (0-based), which must be a full double array (complex
  // allowed: its imaginary part is ignored). Messages call it by its name.
  Arg input(int slot, Read read) const;

  // First element of a non-empty double argument (Python: exactly one element).
  double scalar(int slot) const;

  // A scalar truncated toward zero to a signed 32-bit integer; NaN or a value outside
  // that range raises <function>:badCount.
  std::int32_t count(int slot) const;

  // Raises <function>:tooManyOutputs when the caller asks for more than n outputs
  // (Python returns every output).
  void outputs_at_most(int n) const;

  // Raises <function>:tooShort unless `a` holds at least n elements. The message reads
  // "<function>: <NAME> <fmt>; it is <its dimensions>.", so fmt says what is needed
  // ("must be 3-by-4 (...)").
  void need_elements(const Arg& a, std::uint64_t n, const char* fmt, ...) const
      __attribute__((format(printf, 4, 5)));

  // A vector read for n elements, one per something named by `role` ("one per row of
  // X0"): tooShort with fewer, "<NAME> must have at least <n> elements, <role>". A host
  // that reads exactly what it is given (Python) takes no more than n either (badShape).
  void need_length(const Arg& a, std::uint64_t n, const char* role) const;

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

  // New outputs for output slot `slot`, all zeros; each returns its data (nullptr when
  // empty). An output whose slot the host did not offer is still made, so kernels can
  // write it, and is destroyed when the call ends.
  // An m-by-n matrix (by rows where row_major and the host has such matrices).
  double* output(int slot, std::uint64_t m, std::uint64_t n, bool row_major = false);
  // n values as an n-by-1 column or a 1-by-n row (Python: 1-D either way).
  double* output_column(int slot, std::uint64_t n);
  double* output_row(int slot, std::uint64_t n);
  // n positions written 1-based, 0 for none (Python: intp, 0-based, -1 for none).
  double* output_positions(int slot, std::uint64_t n);
  // One position, as above (Python: an int).
  double* output_position(int slot);
  // n flags written as 0 or 1 (Python: bool).
  double* output_flags(int slot, std::uint64_t n);
  // n signed 32-bit counts as a column.
  std::int32_t* output_int32_column(int slot, std::uint64_t n);
  // A 1-by-n complex row (Python: 1-D complex128).
  ComplexOut output_complex_row(int slot, std::uint64_t n);
  // n complex values as two n-by-1 real columns in slots re_slot and im_slot (Python:
  // one 1-D complex128 array in place of both).
  ComplexOut output_complex_parts(int re_slot, int im_slot, std::uint64_t n);
  // Every dimension of `a` (Python: its shape and memory order), all zeros.
  double* output_shaped_as(int slot, const Arg& a);
  // A vector of a's dimensions (Python: 1-D), for a vector argument `a`.
  double* output_vector_as(int slot, const Arg& a);

  // Scratch of n elements from the host's allocator, garbage-filled, handed back by the
  // Call when the call ends, whichever way it ends.
  template <class T>
  T* scratch(std::uint64_t n) const {
    return static_cast<T*>(take(n, sizeof(T)));
  }

  // Runs the kernel call kernel(). A host that can interrupt an extension (Octave, on
  // Ctrl-C) stops it between blocks of its work and ends the call as it ends an
  // interrupted builtin: its outputs never reach the caller, and the host reclaims what
  // the call took. A signal that is no interrupt runs the kernel again from the outputs'
  // zeros, so the result is always complete. Python runs it without the GIL and ends the
  // call with the exception of a signal handler that raised. Elsewhere kernel() just runs.
  template <class Kernel>
  void run(Kernel&& kernel) {
    run_kernel([](void* k) { (*static_cast<Kernel*>(k))(); }, &kernel);
  }

  // The same for a kernel that never asks whether to stop (one pass over its data, in
  // time linear in it): no host stops it, so none sets up a way to (Python still
  // releases the GIL).
  template <class Kernel>
  void run_brief(Kernel&& kernel) {
    run_brief_kernel([](void* k) { (*static_cast<Kernel*>(k))(); }, &kernel);
  }

  // Ends the call with <function>:<reason> and the message "<function>: <fmt>".
  [[noreturn]] void fail(const char* reason, const char* fmt, ...) const
      __attribute__((format(printf, 3, 4)));

  // The back end's own state (Python: what the call holds and its results), and what it
  // was called as.
  backend::State& state() const { return state_; }
  const Signature& signature() const { return signature_; }

 private:
  void* take(std::uint64_t n, std::size_t size) const;
  [[noreturn]] void shape_error(const Arg& a, const char* reason, const char* need) const;
  [[noreturn]] void raise(const char* reason, const char* text) const;
  void run_kernel(void (*fn)(void*), void* kernel);
  void run_brief_kernel(void (*fn)(void*), void* kernel);

  FpState fp_host_;
  const Signature& signature_;
  // Mutable: every check is const and may raise, and raising gives back what it holds.
  mutable backend::State state_;
};

// The shape checks, the same on every host (inline: a short call runs several). An
// argument a host refused to read as it came (Arg::wrong_ndim) is refused here, in its
// place: the back end's shape_error does that first.
inline void Call::need_column(const Arg& a, const char* shape, const char* role) const {
  if (a.wrong_ndim || (!a.empty() && a.cols > 1))
    fail_shape(a, "badShape", "must be %s (%s)", shape, role);
}

inline void Call::need_row(const Arg& a, const char* shape, const char* role) const {
  if (a.wrong_ndim || (!a.empty() && a.rows > 1))
    fail_shape(a, "badShape", "must be %s (%s)", shape, role);
}

inline void Call::need_vector(const Arg& a, const char* role) const {
  if (a.wrong_ndim || (!a.empty() && a.rows > 1 && a.cols > 1))
    fail_shape(a, "badShape", "must be a row or a column vector (%s)", role);
}

}  // namespace host

// A back end may define some of the Call's members inline (Python's usual paths).
#if __has_include("host_inline.h")
#include "host_inline.h"
#endif

// Defines the gateway of deliverable `name`, taking the arguments named after `options`
// in that order; the body that follows reads them through `call`. A MEX back end makes
// it the file's mexFunction, the Python back end one function of the module.
#define HOST_GATEWAY(name, options, ...)                                              \
  static void name##_gateway(host::Call& call);                                       \
  static const host::Signature name##_signature = {                                  \
      #name, options, host::count_names(__VA_ARGS__), {__VA_ARGS__}};                 \
  HOST_BACKEND_ENTRY(name, name##_signature, name##_gateway)                          \
  static void name##_gateway(host::Call& call)
