/*
 * Builds argument arrays, loads a compiled module and calls its entry point, then reports what
 * happened in a Result. The factory functions return owning Array objects; Mex::call borrows raw
 * pointers, snapshots the arguments and marks them read-only, and runs the entry through
 * th_invoke. Afterwards it lifts that mark, compares the arguments with their snapshots and wraps
 * the outputs in new Array objects. The remaining helpers format results and compare vectors of
 * doubles by their bits.
 */
#include "testhost/harness.h"

#if defined(_WIN32)
#include <windows.h>
#else
#include <dlfcn.h>
#endif

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <stdexcept>

#ifndef TH_DEFAULT_MEX_DIR
#define TH_DEFAULT_MEX_DIR "."
#endif

namespace th {

Array& Array::operator=(Array&& o) noexcept {
  // Without this test a self-move would destroy the array and leave the object empty.
  if (this != &o) {
    if (p_ != nullptr) th_destroy(p_);
    p_ = o.p_;
    // Clearing the source leaves one owner, so its destructor does not destroy the array again.
    o.p_ = nullptr;
  }
  return *this;
}

Array::~Array() {
  if (p_ != nullptr) th_destroy(p_);
}

std::size_t Array::rows() const { return mxGetM(p_); }
std::size_t Array::cols() const { return mxGetN(p_); }
std::vector<std::size_t> Array::dims() const {
  const int k = mxGetNumberOfDimensions_700(p_);
  const int* d = mxGetDimensions_700(p_);
  return std::vector<std::size_t>(d, d + k);
}
int Array::cls() const { return mxGetClassID(p_); }
bool Array::is_complex() const { return mxIsComplex(p_); }

// Copies numel() values, which is rows times columns, so an N-d array relies on mxGetN folding the
// dimensions after the first: 2-by-3-by-4 reads 2 * 12 = 24.
std::vector<double> Array::re() const {
  const double* d = mxGetPr(p_);
  return d == nullptr ? std::vector<double>{} : std::vector<double>(d, d + numel());
}

std::vector<double> Array::im() const {
  const double* d = mxGetPi(p_);
  return d == nullptr ? std::vector<double>{} : std::vector<double>(d, d + numel());
}

// The cast does not check the class, so the array must hold 32-bit integers.
std::vector<std::int32_t> Array::int32s() const {
  const auto* d = static_cast<const std::int32_t*>(mxGetData(p_));
  return d == nullptr ? std::vector<std::int32_t>{} : std::vector<std::int32_t>(d, d + numel());
}

namespace {

void fill(double* dst, const std::vector<double>& src) {
  // data() of an empty vector may be null, which memcpy does not accept even for zero bytes.
  if (!src.empty()) std::memcpy(dst, src.data(), src.size() * sizeof(double));
}

}  // namespace

Array real(std::size_t m, std::size_t n, const std::vector<double>& values) {
  // fill copies values.size() doubles without looking at the destination, so the count must match;
  // checking first also means nothing is allocated when this throws.
  if (values.size() != m * n) throw std::invalid_argument("th::real: size mismatch");
  mxArray* a = th_create(Double, m, n, false);
  fill(mxGetPr(a), values);
  return Array(a);
}

Array complex(std::size_t m, std::size_t n, const std::vector<double>& re,
              const std::vector<double>& im) {
  if (re.size() != m * n || im.size() != m * n)
    throw std::invalid_argument("th::complex: size mismatch");
  mxArray* a = th_create(Double, m, n, true);
  fill(mxGetPr(a), re);
  fill(mxGetPi(a), im);
  return Array(a);
}

Array real_nd(const std::vector<std::size_t>& dims, const std::vector<double>& values) {
  std::size_t k = 1;
  // Dimensions {2, 3, 4} need 24 values; one zero dimension makes the product 0 and needs none.
  for (std::size_t d : dims) k *= d;
  if (dims.size() < 2 || values.size() != k) throw std::invalid_argument("th::real_nd: size mismatch");
  mxArray* a = th_create_nd(Double, static_cast<int>(dims.size()), dims.data(), false);
  fill(mxGetPr(a), values);
  return Array(a);
}

Array column(const std::vector<double>& values) { return real(values.size(), 1, values); }
Array row(const std::vector<double>& values) { return real(1, values.size(), values); }
Array scalar(double v) { return real(1, 1, {v}); }

Array empty(std::size_t m, std::size_t n) {
  if (m * n != 0) throw std::invalid_argument("th::empty: not empty");
  return Array(th_create(Double, m, n, false));
}

Array of_class(int cls, std::size_t m, std::size_t n) { return Array(th_create(cls, m, n, false)); }

Array sparse(std::size_t m, std::size_t n, std::size_t nzmax) {
  return Array(th_create_sparse(m, n, nzmax));
}

Array text(const std::string& s) {
  mxArray* a = th_create(Char, s.empty() ? 0 : 1, s.size(), false);
  mxChar* c = mxGetChars(a);
  // Going through unsigned char keeps bytes above 127 positive: 0xE9 is stored as 233, not
  // sign-extended.
  for (std::size_t i = 0; i < s.size(); ++i) c[i] = static_cast<unsigned char>(s[i]);
  return Array(a);
}

std::string mex_dir() {
  const char* env = std::getenv("TH_MEX_DIR");
  // A variable that is set but empty counts as unset.
  return env != nullptr && *env != '\0' ? env : TH_DEFAULT_MEX_DIR;
}

static const char* mex_suffix() {
#if defined(_WIN32)
  return sizeof(void*) == 4 ? ".mexw32" : ".mexw64";
#else
  return ".mexa64";
#endif
}

Mex::Mex(const std::string& name) : name_(name) {
  // A name with a slash is a path to the file itself.
  const bool is_path = name.find('/') != std::string::npos;
  const std::string path = is_path ? name : mex_dir() + "/" + name + mex_suffix();
  // Keeps what lies between the last slash and the last dot: for "out/foo.mexa64" these are at 3
  // and 7, so 7 - 3 - 1 = 3 characters from 4 give "foo". With no dot the length wraps to a huge
  // value and substr keeps the rest.
  if (is_path) name_ = name.substr(name.rfind('/') + 1, name.rfind('.') - name.rfind('/') - 1);
#if defined(_WIN32)
  // Loaded the way a Windows host loads an extension; 32-bit hosts look up the
  // decorated name first.
  HMODULE module = LoadLibraryA(path.c_str());
  if (module == nullptr)
    throw std::runtime_error("cannot load " + path + ": error " + std::to_string(GetLastError()));
  handle_ = module;
  FARPROC entry = sizeof(void*) == 4 ? GetProcAddress(module, "_mexFunction") : nullptr;
  if (entry == nullptr) entry = GetProcAddress(module, "mexFunction");
  entry_ = reinterpret_cast<th_entry>(reinterpret_cast<void*>(entry));
#else
  // RTLD_NOW makes an unresolved symbol fail here rather than in the middle of a call; RTLD_LOCAL
  // keeps one module's symbols from serving another loaded later.
  handle_ = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (handle_ == nullptr) throw std::runtime_error("cannot load " + path + ": " + dlerror());
  entry_ = reinterpret_cast<th_entry>(dlsym(handle_, "mexFunction"));
#endif
  if (entry_ == nullptr) throw std::runtime_error(path + " has no mexFunction");
}

Mex::~Mex() {
#if defined(_WIN32)
  if (handle_ != nullptr) FreeLibrary(static_cast<HMODULE>(handle_));
#else
  if (handle_ != nullptr) dlclose(handle_);
#endif
}

namespace {

// Raw bytes of an argument's data, so the comparison works for any class and an unchanged NaN
// still equals itself.
struct Snapshot {
  std::vector<char> re, im;
};

Snapshot take(const mxArray* a) {
  Snapshot s;
  if (!th_is_array(a)) return s;
  const std::size_t bytes = th_data_bytes(a);
  if (const char* p = static_cast<const char*>(mxGetData(a)); p != nullptr && bytes != 0)
    s.re.assign(p, p + bytes);
  if (const char* p = reinterpret_cast<const char*>(mxGetPi(a)); p != nullptr && bytes != 0)
    s.im.assign(p, p + bytes);
  return s;
}

bool operator==(const Snapshot& a, const Snapshot& b) { return a.re == b.re && a.im == b.im; }

}  // namespace

Result Mex::call(const std::vector<const mxArray*>& args, int nlhs) const {
  // Slot 0 exists even when nlhs is 0, since a gateway may still return one value there.
  const int slots = nlhs > 1 ? nlhs : 1;
  const int nrhs = static_cast<int>(args.size());
  // Slot arrays of exactly the offered size, against guard pages.
  auto** plhs = static_cast<mxArray**>(th_guarded_alloc(slots * sizeof(mxArray*)));
  // Null marks a slot as unfilled, which the loop over the outputs relies on.
  for (int i = 0; i < slots; ++i) plhs[i] = nullptr;
  auto** prhs = static_cast<const mxArray**>(th_guarded_alloc(nrhs * sizeof(mxArray*)));
  std::vector<Snapshot> before;
  for (int i = 0; i < nrhs; ++i) {
    prhs[i] = args[i];
    // Arguments that are not arrays still push an empty snapshot, so before[i] stays in step with
    // args[i].
    before.push_back(take(args[i]));
    if (th_is_array(args[i])) th_set_readonly(args[i], true);
  }

  th_outcome o;
  th_invoke(entry_, nlhs, plhs, nrhs, prhs, &o);

  Result r;
  for (int i = 0; i < nrhs; ++i) {
    if (!th_is_array(args[i])) continue;
    // Lifted whatever the outcome, so the caller can use its arrays again.
    th_set_readonly(args[i], false);
    if (!(take(args[i]) == before[i]) || !th_canaries_intact(args[i])) r.args_intact = false;
  }
  r.ok = o.status == 0;
  r.id = o.id;
  r.message = o.message;
  r.fault = o.fault;
  r.leaked_arrays = o.leaked_arrays;
  r.leaked_blocks = o.leaked_blocks;
  r.held_blocks = o.held_blocks;
  // After an error or fault th_invoke has nulled the slots, so r.out keeps its full size but holds
  // empty Arrays.
  for (int i = 0; i < slots; ++i) {
    if (th_is_array(plhs[i])) {
      if (!th_canaries_intact(plhs[i])) r.fault = "an output's canary was overwritten";
      r.out.emplace_back(plhs[i]);
    } else {
      // Such a pointer is not wrapped, because the Array destructor would hand it to th_destroy.
      if (plhs[i] != nullptr) r.fault = "an output slot holds something that is not an array";
      r.out.emplace_back();
    }
  }
  th_guarded_free(plhs);
  th_guarded_free(prhs);
  // A fault found in the outputs fails the call even though the entry returned with status 0.
  if (!r.fault.empty()) r.ok = false;
  return r;
}

Result Mex::call(std::initializer_list<const Array*> args, int nlhs) const {
  std::vector<const mxArray*> v;
  // A null entry is passed on as a null mxArray pointer.
  for (const Array* a : args) v.push_back(a == nullptr ? nullptr : a->get());
  return call(v, nlhs);
}

std::string describe(const Result& r) {
  std::ostringstream s;
  // Tested first because a fault also clears ok and would otherwise print as an error.
  if (!r.fault.empty()) s << "memory fault: " << r.fault;
  else if (!r.ok) s << "error " << r.id << ": " << r.message;
  else s << "returned";
  if (r.leaked_arrays != 0) s << "; leaked " << r.leaked_arrays << " arrays";
  if (r.leaked_blocks != 0) s << "; leaked " << r.leaked_blocks << " scratch blocks";
  if (!r.args_intact) s << "; an argument was modified";
  return s.str();
}

std::uint64_t bits(double v) {
  std::uint64_t b;
  std::memcpy(&b, &v, sizeof b);
  return b;
}

std::string show(const std::vector<double>& v) {
  std::string s = "[";
  // The longest text, such as " -1.7976931348623157e+308", takes 25 characters and a terminator.
  char buf[40];
  for (double d : v) {
    std::snprintf(buf, sizeof buf, " %.17g", d);
    s += buf;
  }
  return s + " ]";
}

bool same_bits(const std::vector<double>& a, const std::vector<double>& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (bits(a[i]) != bits(b[i])) return false;
  return true;
}

std::string value_difference(const std::vector<double>& a, const std::vector<double>& b) {
  if (a.size() != b.size())
    return "size " + std::to_string(a.size()) + " != " + std::to_string(b.size());
  // Only a NaN differs from itself, so a pair of NaNs passes whatever their bits. Zeros of
  // opposite sign do not: {1, 0.0} against {1, -0.0} gives "entry 1: 0 != -0".
  for (std::size_t i = 0; i < a.size(); ++i)
    if (bits(a[i]) != bits(b[i]) && !(a[i] != a[i] && b[i] != b[i])) {
      std::ostringstream text;
      text.precision(17);
      text << "entry " << i << ": " << a[i] << " != " << b[i];
      return text.str();
    }
  return "";
}

bool same_values(const std::vector<double>& a, const std::vector<double>& b) {
  return value_difference(a, b).empty();
}

}  // namespace th
