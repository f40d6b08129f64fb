#include "host/host.h"

#include "parallel/parallel.h"

#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>

#if defined(_WIN32)
#include <windows.h>
#else
#include <sys/mman.h>
#endif

namespace host {

#if defined(_WIN32) && (defined(__i386__) || defined(__x86_64__))
// The MinGW runtime's exp, log, sin and cos run on the x87 unit, so their last bits
// follow its precision control, which belongs to the host (53-bit on a Windows thread by
// default, 64-bit in a MinGW program). Each call runs them at 64-bit precision with
// rounding to nearest, whatever the host set, and hands the host's setting back.
FpState FpState::enter() {
  FpState s;
  __asm__ volatile("fnstcw %0" : "=m"(s.x87_control));
  const std::uint16_t ours = static_cast<std::uint16_t>((s.x87_control & ~0x0F00u) | 0x0300u);
  __asm__ volatile("fldcw %0" : : "m"(ours));
  return s;
}
void FpState::restore() const { __asm__ volatile("fldcw %0" : : "m"(x87_control)); }
#else
FpState FpState::enter() { return {}; }
void FpState::restore() const {}
#endif

unsigned thread_count() {
  // Windows: the process environment block, which the host's setenv changes; the C
  // runtime's copy of it would miss changes made after the runtime started.
#if defined(_WIN32)
  char buf[32];
  const DWORD len = GetEnvironmentVariableA("CIRJUMP_NUM_THREADS", buf, sizeof buf);
  if (len == 0 || len >= sizeof buf) return 1;
  const char* v = buf;
#else
  const char* v = std::getenv("CIRJUMP_NUM_THREADS");
  if (v == nullptr) return 1;
#endif
  while (*v == ' ' || *v == '\t') ++v;
  if (*v < '0' || *v > '9') return 1;
  unsigned long n = 0;
  for (; *v >= '0' && *v <= '9'; ++v) {
    // Anything past the workers' limit is the limit; the kernels cap it there too.
    if (n < 100000) n = n * 10 + static_cast<unsigned long>(*v - '0');
  }
  while (*v == ' ' || *v == '\t') ++v;
  if (*v != '\0') return 1;
  return static_cast<unsigned>(n);
}

namespace {

// Requests from this size on are checked with room_for before the host is asked: a
// smaller one fails only in a process that has run out of memory already, and the check
// costs two system calls.
constexpr std::uint64_t checked_from = 1u << 20;

// Whether the process can take `bytes` more memory now. Both hosts end the call
// themselves when their allocator fails (Octave with no identifier), so the Call asks
// first: the system maps the bytes as the allocators' large blocks are mapped, commit
// charge and address-space limit included, and takes them straight back untouched.
bool room_for(std::uint64_t bytes) {
  if (bytes < checked_from) return true;
  if (bytes > SIZE_MAX) return false;
  const std::size_t len = static_cast<std::size_t>(bytes);
#if defined(_WIN32)
  void* p = VirtualAlloc(nullptr, len, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE);
  if (p == nullptr) return false;
  VirtualFree(p, 0, MEM_RELEASE);
#else
  void* p = mmap(nullptr, len, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (p == MAP_FAILED) return false;
  munmap(p, len);
#endif
  return true;
}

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

}  // namespace

Call::Call(const char* function, int nlhs, mxArray* plhs[], int nrhs, const mxArray* prhs[])
    : fp_host_(FpState::enter()),
      function_(function),
      nlhs_(nlhs),
      slots_(nlhs > 1 ? nlhs : 1),
      plhs_(plhs),
      nrhs_(nrhs < 0 ? 0 : nrhs),
      prhs_(prhs) {}

Call::~Call() {
  give_back();
  fp_host_.restore();
}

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
    zero_outputs();
  }
}

void Call::zero_outputs() const {
  for (int k = 0; k < slots_; ++k)
    if (plhs_[k] != nullptr) backend::zero_data(plhs_[k]);
  for (mxArray* a : unplaced_)
    if (a != nullptr) backend::zero_data(a);
}

void Call::give_back() const {
  for (void*& p : scratch_) {
    if (p != nullptr) backend::release(p);
    p = nullptr;
  }
  for (mxArray*& a : unplaced_) {
    if (a != nullptr) backend::destroy(a);
    a = nullptr;
  }
}

// Identifier and message live in locals of the failing frames: nothing to free after a
// host that unwinds or jumps out of the error call. What the call took goes back first,
// and the host gets its floating-point state back before the call ends.
void Call::raise(const char* reason, const char* text) const {
  char id[128];
  std::snprintf(id, sizeof id, "%s:%s", function_, reason);
  give_back();
  fp_host_.restore();
  backend::raise(id, function_, text);
}

void Call::fail(const char* reason, const char* fmt, ...) const {
  char text[512];
  va_list ap;
  va_start(ap, fmt);
  std::vsnprintf(text, sizeof text, fmt, ap);
  va_end(ap);
  raise(reason, text);
}

void Call::need_at_least(int n) const {
  if (nrhs_ < n)
    fail("notEnoughInputs", "%d input %s required, %d %s given.", n,
         n == 1 ? "argument is" : "arguments are", nrhs_, nrhs_ == 1 ? "was" : "were");
}

void Call::need_inputs(int n) const {
  need_at_least(n);
  // A host would otherwise drop the extra arguments without a word: a misplaced or
  // misremembered argument must not go unnoticed.
  if (nrhs_ > n)
    fail("tooManyInputs", "it takes %d input %s; %d were given.", n,
         n == 1 ? "argument" : "arguments", nrhs_);
}

void Call::outputs_at_most(int n) const {
  if (nlhs_ > n)
    fail("tooManyOutputs", "%d outputs were requested; it returns %s %d.", nlhs_,
         n == 1 ? "only" : "at most", n);
}

const mxArray* Call::argument(int slot, const char* name) const {
  if (slot >= nrhs_ || prhs_ == nullptr || prhs_[slot] == nullptr)
    fail("notEnoughInputs", "argument %s (position %d) is missing.", name, slot + 1);
  return prhs_[slot];
}

Arg Call::input(int slot, const char* name) const {
  const mxArray* a = argument(slot, name);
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

double Call::scalar(int slot, const char* name) const {
  const Arg a = input(slot, name);
  if (a.empty()) fail("emptyInput", "%s must not be empty.", name);
  return a.re[0];
}

std::int32_t Call::count(int slot, const char* name) const {
  const double v = scalar(slot, name);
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

void Call::fail_shape(const Arg& a, const char* reason, const char* fmt, ...) const {
  char need[320];
  va_list ap;
  va_start(ap, fmt);
  std::vsnprintf(need, sizeof need, fmt, ap);
  va_end(ap);
  shape_error(a, reason, need);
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

Accuracy Call::accuracy(int n) const {
  need_at_least(n);
  Accuracy accuracy = Accuracy::defined;
  char got[96];
  for (int slot = n; slot < nrhs_; slot += 2) {
    const mxArray* name = argument(slot, "option name");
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
    if (slot + 1 >= nrhs_)
      fail("badOption", "option 'Accuracy' (argument %d) has no value; give 'full' or "
           "'defined' after it.", slot + 1);
    const mxArray* value = argument(slot + 1, "option value");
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

void Call::need_elements(const Arg& a, std::uint64_t n, const char* fmt, ...) const {
  if (a.numel >= n) return;
  char need[320];
  va_list ap;
  va_start(ap, fmt);
  std::vsnprintf(need, sizeof need, fmt, ap);
  va_end(ap);
  shape_error(a, "tooShort", need);
}

void Call::need_column(const Arg& a, const char* shape, const char* role) const {
  if (!a.empty() && a.cols > 1) fail_shape(a, "badShape", "must be %s (%s)", shape, role);
}

void Call::need_row(const Arg& a, const char* shape, const char* role) const {
  if (!a.empty() && a.rows > 1) fail_shape(a, "badShape", "must be %s (%s)", shape, role);
}

void Call::need_vector(const Arg& a, const char* role) const {
  if (!a.empty() && a.rows > 1 && a.cols > 1)
    fail_shape(a, "badShape", "must be a row or a column vector (%s)", role);
}

void Call::check_dims(std::uint64_t m, std::uint64_t n) const {
  if (m > backend::max_dim || n > backend::max_dim ||
      (m != 0 && n > (SIZE_MAX / sizeof(double)) / m))
    fail("tooLarge", "the result would be %llu-by-%llu, too large for the host.",
         static_cast<unsigned long long>(m), static_cast<unsigned long long>(n));
}

void Call::check_room(int slot, std::uint64_t m, std::uint64_t n, std::uint64_t bytes) const {
  // A host that copies the results it receives holds each one twice when the call
  // returns, the copies of the earlier results included.
  const bool kept = slot < slots_;
  const std::uint64_t copies = kept ? backend::result_copies * (result_bytes_ + bytes) : 0;
  if (!room_for(bytes + copies))
    fail("tooLarge", "the result would be %llu-by-%llu (%llu bytes), more than the host can give.",
         static_cast<unsigned long long>(m), static_cast<unsigned long long>(n),
         static_cast<unsigned long long>(bytes));
  if (kept) result_bytes_ += bytes;
}

void Call::place(int slot, mxArray* a) {
  if (slot < slots_) {
    plhs_[slot] = a;
    return;
  }
  // The host offered no slot for it: keep it for the kernel, destroy it afterwards.
  for (mxArray*& u : unplaced_) {
    if (u == nullptr) {
      u = a;
      return;
    }
  }
  backend::destroy(a);
  fail("internal", "too many unplaced outputs.");
}

double* Call::output(int slot, std::uint64_t m, std::uint64_t n) {
  check_dims(m, n);
  check_room(slot, m, n, m * n * sizeof(double));
  mxArray* a = backend::create_double(static_cast<std::uint32_t>(m),
                                      static_cast<std::uint32_t>(n), false);
  place(slot, a);
  return m * n == 0 ? nullptr : backend::out_real(a);
}

ComplexOut Call::output_complex(int slot, std::uint64_t m, std::uint64_t n) {
  check_dims(m, n);
  check_room(slot, m, n, 2 * m * n * sizeof(double));
  mxArray* a = backend::create_double(static_cast<std::uint32_t>(m),
                                      static_cast<std::uint32_t>(n), true);
  place(slot, a);
  if (m * n == 0) return {nullptr, nullptr};
  return {backend::out_real(a), backend::out_imag(a)};
}

double* Call::output_shaped_as(int slot, const Arg& x) {
  const int nd = x.array != nullptr ? backend::ndims(x.array) : 2;
  if (nd <= 2) return output(slot, x.rows, x.cols);
  if (nd > backend::max_ndims)
    fail("tooLarge", "%s has more than %d dimensions.", x.name, backend::max_ndims);
  std::uint64_t dims[backend::max_ndims];
  for (int k = 0; k < nd; ++k) {
    dims[k] = backend::dim(x.array, k);
    if (dims[k] > backend::max_dim) check_dims(dims[k], 1);
  }
  check_dims(x.rows, x.cols);
  check_room(slot, x.rows, x.cols, static_cast<std::uint64_t>(x.numel) * sizeof(double));
  mxArray* a = backend::create_double_nd(nd, dims);
  place(slot, a);
  return x.numel == 0 ? nullptr : backend::out_real(a);
}

std::int32_t* Call::output_int32_column(int slot, std::uint64_t n) {
  check_dims(n, 1);
  check_room(slot, n, 1, n * sizeof(std::int32_t));
  mxArray* a = backend::create_int32_column(static_cast<std::uint32_t>(n));
  place(slot, a);
  return n == 0 ? nullptr : backend::out_int32(a);
}

void* Call::take(std::uint64_t n, std::size_t size, bool zeroed) const {
  void** slot = scratch_;
  while (slot < scratch_ + max_scratch && *slot != nullptr) ++slot;
  if (slot == scratch_ + max_scratch) fail("internal", "too many scratch blocks.");
  if (n > SIZE_MAX / size)
    fail("tooLarge", "scratch of %llu elements is too large for this host.",
         static_cast<unsigned long long>(n));
  // Never ask for zero bytes: some allocators answer with a null pointer.
  const std::size_t bytes = n == 0 ? size : static_cast<std::size_t>(n) * size;
  if (!room_for(bytes))
    fail("outOfMemory", "out of memory for %llu bytes of scratch.",
         static_cast<unsigned long long>(bytes));
  void* p = zeroed ? backend::allocate_zeroed(bytes) : backend::allocate(bytes);
  if (p == nullptr)
    fail("outOfMemory", "out of memory for %llu bytes of scratch.",
         static_cast<unsigned long long>(bytes));
  *slot = p;
  return p;
}

}  // namespace host
