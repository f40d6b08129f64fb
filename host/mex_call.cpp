// The host layer's Call on the MEX interfaces (MATLAB's ABI and Octave's): arguments
// from the caller's array pointers, results into the slots the host offers, scratch from
// its allocator, errors through its error call.
#include "host/host.h"

#include "parallel/parallel.h"

#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>

namespace host {

using backend::State;

static_assert(Signature::max_args == backend::max_args, "one name buffer per argument");

namespace {

const char* class_name(int id) {
  switch (id) {
    case mxCELL_CLASS: return "cell";
    case mxSTRUCT_CLASS: return "struct";
    case mxLOGICAL_CLASS: return "logical";
    case mxCHAR_CLASS: return "char";
    case mxDOUBLE_CLASS: return "double";
    case mxSINGLE_CLASS: return "single";
    case mxINT8_CLASS: return "int8";
    case mxUINT8_CLASS: return "uint8";
    case mxINT16_CLASS: return "int16";
    case mxUINT16_CLASS: return "uint16";
    case mxINT32_CLASS: return "int32";
    case mxUINT32_CLASS: return "uint32";
    case mxINT64_CLASS: return "int64";
    case mxUINT64_CLASS: return "uint64";
    case mxFUNCTION_CLASS: return "function_handle";
    default: return "unknown";
  }
}

void zero_outputs(const State& s) {
  for (int k = 0; k < s.slots; ++k)
    if (s.plhs[k] != nullptr) backend::zero_data(s.plhs[k]);
  for (mxArray* a : s.unplaced)
    if (a != nullptr) backend::zero_data(a);
}

void give_back(State& s) {
  for (void*& p : s.scratch) {
    if (p != nullptr) backend::release(p);
    p = nullptr;
  }
  for (mxArray*& a : s.unplaced) {
    if (a != nullptr) backend::destroy(a);
    a = nullptr;
  }
}

}  // namespace

Call::Call(const Signature& signature, const backend::Entry& entry)
    : fp_host_(FpState::enter()), signature_(signature) {
  State& s = state_;
  s.nlhs = entry.nlhs;
  s.slots = entry.nlhs > 1 ? entry.nlhs : 1;
  s.plhs = entry.plhs;
  s.nrhs = entry.nrhs < 0 ? 0 : entry.nrhs;
  s.prhs = entry.prhs;
  // Messages name the arguments as MATLAB's help texts do, in upper case.
  for (int k = 0; k < signature.count(); ++k) {
    const char* from = signature.names[k];
    std::size_t i = 0;
    for (; from[i] != '\0' && i + 1 < sizeof s.names[k]; ++i)
      s.names[k][i] = from[i] >= 'a' && from[i] <= 'z' ? static_cast<char>(from[i] - 'a' + 'A')
                                                       : from[i];
    s.names[k][i] = '\0';
  }
}

Call::~Call() {
  give_back(state_);
  fp_host_.restore();
}

void Call::run_brief_kernel(void (*fn)(void*), void* kernel) { fn(kernel); }

void Call::run_kernel(void (*fn)(void*), void* kernel) {
  if (!backend::can_interrupt) {
    fn(kernel);
    return;
  }
  for (;;) {
    par::Stop stop{{false}, [](void*) { return backend::interrupt_pending(); }, nullptr};
    {
      par::StopScope scope(&stop);
      fn(kernel);
    }
    if (!stop.requested.load()) return;
    fp_host_.restore();
    backend::take_interrupt();  // does not return for an interrupt
    fp_host_ = FpState::enter();
    zero_outputs(state_);
  }
}


// Identifier and message live in locals of the failing frames: nothing to free after a
// host that unwinds or jumps out of the error call. What the call took goes back first,
// and the host gets its floating-point state back before the call ends.
void Call::raise(const char* reason, const char* text) const {
  char id[128];
  std::snprintf(id, sizeof id, "%s:%s", signature_.function, reason);
  give_back(state_);
  fp_host_.restore();
  backend::raise(id, signature_.function, text);
}

namespace {

void need_at_least(const Call& call, const State& s, int n) {
  if (s.nrhs < n)
    call.fail("notEnoughInputs", "%d input %s required, %d %s given.", n,
              n == 1 ? "argument is" : "arguments are", s.nrhs, s.nrhs == 1 ? "was" : "were");
}

const mxArray* argument(const Call& call, const State& s, int slot, const char* name) {
  if (slot >= s.nrhs || s.prhs == nullptr || s.prhs[slot] == nullptr)
    call.fail("notEnoughInputs", "argument %s (position %d) is missing.", name, slot + 1);
  return s.prhs[slot];
}

}  // namespace

void Call::need_inputs() const {
  const int n = signature_.count();
  need_at_least(*this, state_, n);
  // A host would otherwise drop the extra arguments without a word: a misplaced or
  // misremembered argument must not go unnoticed.
  if (state_.nrhs > n)
    fail("tooManyInputs", "it takes %d input %s; %d were given.", n,
         n == 1 ? "argument" : "arguments", state_.nrhs);
}

unsigned Call::workers() const { return thread_count(); }

void Call::outputs_at_most(int n) const {
  if (state_.nlhs > n)
    fail("tooManyOutputs", "%d outputs were requested; it returns %s %d.", state_.nlhs,
         n == 1 ? "only" : "at most", n);
}

Arg Call::input(int slot, Read) const {
  const char* name = state_.names[slot];
  const mxArray* a = argument(*this, state_, slot, name);
  const int cls = backend::class_id(a);
  if (cls != mxDOUBLE_CLASS)
    fail("notDouble", "%s must be a double array, not %s.", name, class_name(cls));
  if (backend::is_sparse(a))
    fail("sparseInput", "%s must be a full matrix, not sparse.", name);
  const std::uint64_t m = backend::rows(a);
  const std::uint64_t n = backend::cols(a);
  const std::uint64_t k = backend::numel(a);
  if (m > UINT32_MAX || n > UINT32_MAX || k > UINT32_MAX)
    fail("tooLarge", "%s has more than 4294967295 elements or rows.", name);
  Arg r;
  r.re = k == 0 ? nullptr : backend::real_data(a);
  r.rows = static_cast<std::uint32_t>(m);
  r.cols = static_cast<std::uint32_t>(n);
  r.numel = static_cast<std::uint32_t>(k);
  r.name = name;
  r.array = a;
  return r;
}

double Call::scalar(int slot) const {
  const Arg a = input(slot, Read::array);
  if (a.empty()) fail("emptyInput", "%s must not be empty.", a.name);
  return a.re[0];
}

std::int32_t Call::count(int slot) const {
  const double v = scalar(slot);
  const char* name = state_.names[slot];
  // Truncation toward zero must land in the signed 32-bit range; NaN fails both tests.
  if (!(v > -2147483649.0 && v < 2147483648.0))
    fail("badCount", "%s must be a number within the 32-bit integer range.", name);
  return static_cast<std::int32_t>(v);
}

namespace {

// "2-by-3", or every dimension of an array with more than two.
void describe_dims(const Arg& a, char* out, std::size_t len) {
  const int nd = a.array != nullptr ? backend::ndims(a.array) : 2;
  if (nd <= 2) {
    std::snprintf(out, len, "%u-by-%u", a.rows, a.cols);
    return;
  }
  std::size_t used = 0;
  for (int k = 0; k < nd && used < len; ++k)
    used += static_cast<std::size_t>(
        std::snprintf(out + used, len - used, k == 0 ? "%llu" : "-by-%llu",
                      static_cast<unsigned long long>(backend::dim(a.array, k))));
}

}  // namespace

void Call::shape_error(const Arg& a, const char* reason, const char* need) const {
  char dims[96];
  describe_dims(a, dims, sizeof dims);
  fail(reason, "%s %s; it is %s.", a.name, need, dims);
}

namespace {

// A char argument's text, for comparing and for quoting in messages.
struct Text {
  static constexpr std::uint64_t shown = 40;  // characters quoted before "..."
  bool is_text = false;  // a char row vector, or a char array without elements
  std::uint64_t length = 0;
  char quoted[shown + 4] = {};  // printable ASCII as it is, anything else as '?'
};

Text text_of(const mxArray* a) {
  Text t;
  if (backend::class_id(a) != mxCHAR_CLASS || backend::ndims(a) > 2) return t;
  const std::uint64_t k = backend::numel(a);
  if (k != 0 && backend::rows(a) != 1) return t;
  t.is_text = true;
  t.length = k;
  std::uint64_t i = 0;
  for (; i < k && i < Text::shown; ++i) {
    const unsigned c = backend::char_unit(a, i);
    t.quoted[i] = c >= 32 && c < 127 ? static_cast<char>(c) : '?';
  }
  if (k > Text::shown) std::snprintf(t.quoted + i, 4, "...");
  return t;
}

// The text equals `word` (lower case ASCII) without regard to case.
bool text_is(const mxArray* a, const Text& t, const char* word) {
  std::uint64_t i = 0;
  for (; word[i] != '\0'; ++i) {
    if (i >= t.length) return false;
    unsigned c = backend::char_unit(a, i);
    if (c >= 'A' && c <= 'Z') c += 'a' - 'A';
    if (c != static_cast<unsigned char>(word[i])) return false;
  }
  return i == t.length;
}

// What an argument holds, for a message: "'full'" for text, else its dimensions and
// class ("1-by-1 double", "2-by-3 char").
void describe_argument(const mxArray* a, const Text& t, char* out, std::size_t len) {
  if (t.is_text) {
    std::snprintf(out, len, "'%s'", t.quoted);
    return;
  }
  auto clamp = [](std::uint64_t d) {
    return static_cast<std::uint32_t>(d > UINT32_MAX ? UINT32_MAX : d);
  };
  Arg shape{};
  shape.rows = clamp(backend::rows(a));
  shape.cols = clamp(backend::cols(a));
  shape.array = a;
  char dims[64];
  describe_dims(shape, dims, sizeof dims);
  std::snprintf(out, len, "%s %s%s", dims, backend::is_sparse(a) ? "sparse " : "",
                class_name(backend::class_id(a)));
}

}  // namespace

Accuracy Call::accuracy() const {
  const int n = signature_.count();
  need_at_least(*this, state_, n);
  Accuracy accuracy = Accuracy::defined;
  char got[96];
  for (int slot = n; slot < state_.nrhs; slot += 2) {
    const mxArray* name = argument(*this, state_, slot, "option name");
    const Text t = text_of(name);
    if (!t.is_text) {
      describe_argument(name, t, got, sizeof got);
      fail("badOption",
           "argument %d must be an option name, a char row vector such as 'Accuracy'; it is "
           "%s.", slot + 1, got);
    }
    if (!text_is(name, t, "accuracy"))
      fail("badOption", "unknown option '%s' (argument %d); the one option is 'Accuracy'.",
           t.quoted, slot + 1);
    if (slot + 1 >= state_.nrhs)
      fail("badOption", "option 'Accuracy' (argument %d) has no value; give 'full' or "
           "'defined' after it.", slot + 1);
    const mxArray* value = argument(*this, state_, slot + 1, "option value");
    const Text v = text_of(value);
    if (v.is_text && text_is(value, v, "full")) {
      accuracy = Accuracy::full;
    } else if (v.is_text && text_is(value, v, "defined")) {
      accuracy = Accuracy::defined;
    } else {
      describe_argument(value, v, got, sizeof got);
      fail("badOption", "option 'Accuracy' (argument %d) must be 'full' or 'defined'; it is %s.",
           slot + 2, got);
    }
  }
  return accuracy;
}

void Call::need_length(const Arg& a, std::uint64_t n, const char* role) const {
  if (a.numel < n)
    fail_shape(a, "tooShort", "must have at least %llu elements, %s",
               static_cast<unsigned long long>(n), role);
}

namespace {

void check_dims(const Call& call, std::uint64_t m, std::uint64_t n) {
  if (m > backend::max_dim || n > backend::max_dim ||
      (m != 0 && n > (SIZE_MAX / sizeof(double)) / m))
    call.fail("tooLarge", "the result would be %llu-by-%llu, too large for the host.",
              static_cast<unsigned long long>(m), static_cast<unsigned long long>(n));
}

// Raises tooLarge unless the process has room for an m-by-n result of `bytes` (and for
// the host's copies of the results, on a host that copies them).
void check_room(const Call& call, State& s, int slot, std::uint64_t m, std::uint64_t n,
                std::uint64_t bytes) {
  // A host that copies the results it receives holds each one twice when the call
  // returns, the copies of the earlier results included.
  const bool kept = slot < s.slots;
  const std::uint64_t copies = kept ? backend::result_copies * (s.result_bytes + bytes) : 0;
  if (!room_for(bytes + copies))
    call.fail("tooLarge",
              "the result would be %llu-by-%llu (%llu bytes), more than the host can give.",
              static_cast<unsigned long long>(m), static_cast<unsigned long long>(n),
              static_cast<unsigned long long>(bytes));
  if (kept) s.result_bytes += bytes;
}

void place(const Call& call, State& s, int slot, mxArray* a) {
  if (slot < s.slots) {
    s.plhs[slot] = a;
    return;
  }
  // The host offered no slot for it: keep it for the kernel, destroy it afterwards.
  for (mxArray*& u : s.unplaced) {
    if (u == nullptr) {
      u = a;
      return;
    }
  }
  backend::destroy(a);
  call.fail("internal", "too many unplaced outputs.");
}

}  // namespace

double* Call::output(int slot, std::uint64_t m, std::uint64_t n, bool) {
  check_dims(*this, m, n);
  check_room(*this, state_, slot, m, n, m * n * sizeof(double));
  mxArray* a = backend::create_double(static_cast<std::uint32_t>(m),
                                      static_cast<std::uint32_t>(n), false);
  place(*this, state_, slot, a);
  return m * n == 0 ? nullptr : backend::out_real(a);
}

double* Call::output_column(int slot, std::uint64_t n) { return output(slot, n, 1); }
double* Call::output_row(int slot, std::uint64_t n) { return output(slot, 1, n); }
double* Call::output_positions(int slot, std::uint64_t n) { return output(slot, n, 1); }
double* Call::output_position(int slot) { return output(slot, 1, 1); }
double* Call::output_flags(int slot, std::uint64_t n) { return output(slot, n, 1); }

namespace {

ComplexOut complex_output(const Call& call, State& s, int slot, std::uint64_t m,
                          std::uint64_t n) {
  check_dims(call, m, n);
  check_room(call, s, slot, m, n, 2 * m * n * sizeof(double));
  mxArray* a = backend::create_double(static_cast<std::uint32_t>(m),
                                      static_cast<std::uint32_t>(n), true);
  place(call, s, slot, a);
  if (m * n == 0) return {nullptr, nullptr, 1};
  return {backend::out_real(a), backend::out_imag(a), 1};
}

}  // namespace

ComplexOut Call::output_complex_row(int slot, std::uint64_t n) {
  return complex_output(*this, state_, slot, 1, n);
}

ComplexOut Call::output_complex_parts(int re_slot, int im_slot, std::uint64_t n) {
  double* re = output(re_slot, n, 1);
  double* im = output(im_slot, n, 1);
  return {re, im, 1};
}

double* Call::output_shaped_as(int slot, const Arg& x) {
  const int nd = x.array != nullptr ? backend::ndims(x.array) : 2;
  if (nd <= 2) return output(slot, x.rows, x.cols);
  if (nd > backend::max_ndims)
    fail("tooLarge", "%s has more than %d dimensions.", x.name, backend::max_ndims);
  std::uint64_t dims[backend::max_ndims];
  for (int k = 0; k < nd; ++k) {
    dims[k] = backend::dim(x.array, k);
    if (dims[k] > backend::max_dim) check_dims(*this, dims[k], 1);
  }
  check_dims(*this, x.rows, x.cols);
  check_room(*this, state_, slot, x.rows, x.cols,
             static_cast<std::uint64_t>(x.numel) * sizeof(double));
  mxArray* a = backend::create_double_nd(nd, dims);
  place(*this, state_, slot, a);
  return x.numel == 0 ? nullptr : backend::out_real(a);
}

double* Call::output_vector_as(int slot, const Arg& a) { return output(slot, a.rows, a.cols); }

std::int32_t* Call::output_int32_column(int slot, std::uint64_t n) {
  check_dims(*this, n, 1);
  check_room(*this, state_, slot, n, 1, n * sizeof(std::int32_t));
  mxArray* a = backend::create_int32_column(static_cast<std::uint32_t>(n));
  place(*this, state_, slot, a);
  return n == 0 ? nullptr : backend::out_int32(a);
}

void* Call::take(std::uint64_t n, std::size_t size) const {
  void** slot = state_.scratch;
  void** end = state_.scratch + backend::max_scratch;
  while (slot < end && *slot != nullptr) ++slot;
  if (slot == end) fail("internal", "too many scratch blocks.");
  if (n > SIZE_MAX / size)
    fail("tooLarge", "scratch of %llu elements is too large for this host.",
         static_cast<unsigned long long>(n));
  // Never ask for zero bytes: some allocators answer with a null pointer.
  const std::size_t bytes = n == 0 ? size : static_cast<std::size_t>(n) * size;
  if (!room_for(bytes))
    fail("outOfMemory", "out of memory for %llu bytes of scratch.",
         static_cast<unsigned long long>(bytes));
  void* p = backend::allocate(bytes);
  if (p == nullptr)
    fail("outOfMemory", "out of memory for %llu bytes of scratch.",
         static_cast<unsigned long long>(bytes));
  *slot = p;
  return p;
}

}  // namespace host
