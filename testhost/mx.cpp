// Stand-in libmx: arrays and the allocator, with guard pages and bookkeeping.
#if defined(_WIN32)
#include <windows.h>
#else
#include <sys/mman.h>
#include <unistd.h>
#endif

#include <climits>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <set>

#include "host/matlab/mx_api.h"
#include "testhost/testhost.h"

#if defined(_WIN32)
#define TH_API extern "C" __declspec(dllexport)
#else
#define TH_API extern "C" __attribute__((visibility("default")))
#endif

namespace {

constexpr unsigned char canary = 0xCB;
constexpr std::uint32_t magic = 0x6d784172;  // "mxAr"

// Owns one mapping laid out as front guard page, body, back guard page. There is no destructor and
// a copy shares the same mapping, so whoever holds the Region must pass it to unmap_region exactly
// once. A default Region, with a null base, stands for "no data", and the helpers below accept it.
struct Region {
  char* base = nullptr;  // mapping start (front guard page)
  std::size_t length = 0;
  char* data = nullptr;  // user data, ends at the back guard page
  std::size_t bytes = 0;
};

// Page mappings, the one part that differs between the two systems.
#if defined(_WIN32)
std::size_t page() {
  static const std::size_t p = [] {
    SYSTEM_INFO si;
    GetSystemInfo(&si);
    return static_cast<std::size_t>(si.dwPageSize);
  }();
  return p;
}
void* map_pages(std::size_t length) {
  // Reserved and committed in one step, so set_pages has only to change the protection of the
  // body. What it leaves alone stays inaccessible and serves as the guards.
  return VirtualAlloc(nullptr, length, MEM_RESERVE | MEM_COMMIT, PAGE_NOACCESS);
}
void set_pages(void* p, std::size_t length, bool writable) {
  // VirtualProtect fails when it has nowhere to store the previous protection, so old is needed
  // although its value is not used.
  DWORD old;
  VirtualProtect(p, length, writable ? PAGE_READWRITE : PAGE_READONLY, &old);
}
// MEM_RELEASE requires a size of 0 and frees the whole reservation, so the length matters only to
// the munmap variant.
void unmap_pages(void* p, std::size_t) { VirtualFree(p, 0, MEM_RELEASE); }
#else
std::size_t page() {
  static const std::size_t p = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
  return p;
}
void* map_pages(std::size_t length) {
  void* p = mmap(nullptr, length, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  return p == MAP_FAILED ? nullptr : p;
}
void set_pages(void* p, std::size_t length, bool writable) {
  mprotect(p, length, writable ? PROT_READ | PROT_WRITE : PROT_READ);
}
void unmap_pages(void* p, std::size_t length) { munmap(p, length); }
#endif

// Maps bytes of user data flush against the back guard page, so the first byte past the end
// faults. A fill of 0 or more is written to every data byte; a negative one leaves the data to the
// caller. Zero bytes and a failed mapping both give an empty Region, so callers that must tell
// them apart look at the size they asked for.
Region map_region(std::size_t bytes, int fill) {
  Region r;
  if (bytes == 0) return r;
  // Rounds up to whole pages. With 4096-byte pages, 24 bytes give a body of 4096 and a length of
  // 12288; data then starts at base + 8168 and ends at base + 8192, where the back guard begins.
  const std::size_t body = (bytes + page() - 1) / page() * page();
  r.length = body + 2 * page();
  void* p = map_pages(r.length);
  if (p == nullptr) return Region{};
  r.base = static_cast<char*>(p);
  set_pages(r.base + page(), body, true);
  r.data = r.base + page() + (body - bytes);
  r.bytes = bytes;
  // The slack between the front guard and the data is too small to protect by page, so it is
  // filled with the canary and checked later by canary_ok. When bytes is a whole number of pages
  // there is no slack and the guard page takes over.
  std::memset(r.base + page(), canary, body - bytes);
  if (fill >= 0) std::memset(r.data, fill, bytes);
  return r;
}

// Resets the Region after unmapping, so a second call on the same object does nothing.
void unmap_region(Region& r) {
  if (r.base != nullptr) unmap_pages(r.base, r.length);
  r = Region{};
}

bool canary_ok(const Region& r) {
  if (r.base == nullptr) return true;
  for (const char* c = r.base + page(); c < r.data; ++c)
    if (static_cast<unsigned char>(*c) != canary) return false;
  return true;
}

void protect(const Region& r, bool readonly) {
  if (r.base == nullptr) return;
  // Covers the body only, slack included, so both guard pages stay inaccessible whichever way the
  // flag goes.
  set_pages(r.base + page(), r.length - 2 * page(), !readonly);
}

}  // namespace

// One array with up to four mappings: re for values, im for complex arrays, ir and jc for sparse
// ones; those unused or without elements stay empty. m and n hold the true sizes, while dims is
// clamped to INT_MAX because it is handed out as int. The Regions are released by destroy, not by
// delete alone.
struct mxArray_tag {
  std::uint32_t magic;
  int cls;
  bool complex;
  bool sparse;
  std::size_t m, n;  // n: the product of every dimension after the first
  int ndim;          // 2 or more; dims[k] for k < ndim
  int dims[th_max_dims];
  std::size_t elsize;
  Region re, im, ir, jc;
  // True while the array belongs to the running call; th_call_end destroys such arrays unless they
  // are kept.
  bool made_in_call;
};

namespace {

std::set<mxArray*>& arrays() {
  static std::set<mxArray*> s;
  return s;
}
struct Block {
  Region region;
  bool made_in_call;
};
std::map<void*, Block>& blocks() {
  static std::map<void*, Block> b;
  return b;
}
std::map<void*, Region>& guarded() {
  static std::map<void*, Region> g;
  return g;
}
bool in_call = false;
std::size_t memory_limit = SIZE_MAX;
std::size_t taken_in_call = 0;
// Expected not to return when called: out_of_memory aborts if it does. Null until
// th_set_error_hook sets it.
void (*raise_error)(const char*, const char*) = nullptr;

[[noreturn]] void die(const char* what) {
  std::fprintf(stderr, "test host: %s\n", what);
  std::abort();
}

// Books bytes against the call's limit; false when they do not fit.
bool fits(std::size_t bytes) {
  if (!in_call) return true;
  // Compares with what is left rather than adding, since the sum could wrap. With a limit of 100
  // and 60 taken, a request for 50 exceeds the remaining 40 and is refused without being booked.
  // Freeing gives nothing back, so the limit is on the total taken in a call, not on the peak.
  if (bytes > memory_limit - taken_in_call) return false;
  taken_in_call += bytes;
  return true;
}

// Does not return: either the hook leaves through the error path or the process aborts. Callers
// must therefore release what they hold first.
void out_of_memory() {
  if (raise_error == nullptr) die("out of memory with no call to end");
  raise_error("testhost:outOfMemory", "Out of memory: the call asked for more than its limit.");
  die("the error hook returned");
}

mxArray* checked(const mxArray* a, const char* op) {
  mxArray* p = const_cast<mxArray*>(a);
  // The set lookup comes before the read of magic, so a stale or foreign pointer is rejected
  // without being dereferenced.
  if (p == nullptr || arrays().count(p) == 0 || p->magic != magic) {
    char msg[128];
    std::snprintf(msg, sizeof msg, "%s called with a handle that is not a live array", op);
    die(msg);
  }
  return p;
}

std::size_t element_size(int cls) {
  switch (cls) {
    case mxLOGICAL_CLASS: case mxINT8_CLASS: case mxUINT8_CLASS: return 1;
    case mxCHAR_CLASS: case mxINT16_CLASS: case mxUINT16_CLASS: return 2;
    case mxSINGLE_CLASS: case mxINT32_CLASS: case mxUINT32_CLASS: return 4;
    case mxDOUBLE_CLASS: case mxINT64_CLASS: case mxUINT64_CLASS: return 8;
    default: return 8;
  }
}

// Creates a zero-filled m-by-n array and enters it in arrays(). Nothing is registered until every
// mapping has succeeded, so a failure leaves no half-built handle behind.
mxArray* make(int cls, std::size_t m, std::size_t n, bool complex) {
  auto* a = new mxArray_tag{};
  a->magic = magic;
  a->cls = cls;
  a->complex = complex;
  a->sparse = false;
  a->m = m;
  a->n = n;
  a->ndim = 2;
  a->dims[0] = m > INT_MAX ? INT_MAX : static_cast<int>(m);
  a->dims[1] = n > INT_MAX ? INT_MAX : static_cast<int>(n);
  a->elsize = element_size(cls);
  // May wrap for huge sizes; the tests below reject those cases before bytes is used for a
  // mapping. The doubling for complex data saturates at SIZE_MAX, so that it cannot wrap to a
  // small number that would fit.
  const std::size_t bytes = m * n * a->elsize;
  if ((m != 0 && n > SIZE_MAX / m) || m * n > SIZE_MAX / a->elsize ||
      !fits(complex ? (bytes > SIZE_MAX / 2 ? SIZE_MAX : 2 * bytes) : bytes)) {
    delete a;
    out_of_memory();
  }
  a->re = map_region(bytes, 0);
  if (complex) a->im = map_region(bytes, 0);
  // An empty array has a null base legitimately, so only a nonzero size counts as a failed
  // mapping.
  if (bytes != 0 && (a->re.base == nullptr || (complex && a->im.base == nullptr))) {
    // The system has no room (an address-space limit, say): the call ends as on a host.
    unmap_region(a->re);
    unmap_region(a->im);
    delete a;
    // Outside a call there is nothing for the error hook to end, so the process stops here.
    if (!in_call) die("out of memory");
    out_of_memory();
  }
  a->made_in_call = in_call;
  arrays().insert(a);
  return a;
}

// An array of ndim dimensions: the first is m, the rest multiply into n.
mxArray* make_nd(int cls, int ndim, const std::size_t* dims, bool complex) {
  std::size_t n = 1;
  for (int k = 1; k < ndim; ++k) {
    // The zero test guards the division. A zero dimension makes n zero, and it stays zero however
    // large the later dimensions are.
    if (dims[k] != 0 && n > SIZE_MAX / dims[k]) out_of_memory();
    n *= dims[k];
  }
  // Dimensions 2, 3, 4 are stored as m = 2 and n = 12. make records them as two-dimensional, so
  // ndim and dims are overwritten afterwards.
  mxArray* a = make(cls, dims[0], n, complex);
  a->ndim = ndim;
  for (int k = 0; k < ndim; ++k)
    a->dims[k] = dims[k] > INT_MAX ? INT_MAX : static_cast<int>(dims[k]);
  return a;
}

void destroy(mxArray* a) {
  // Erased from the set first, so from here on checked refuses the handle. A loop over arrays()
  // must step its iterator past the element before calling this.
  arrays().erase(a);
  unmap_region(a->re);
  unmap_region(a->im);
  unmap_region(a->ir);
  unmap_region(a->jc);
  a->magic = 0;
  delete a;
}

// Scratch garbage: every double a signalling NaN, every int32 a large negative number.
void fill_garbage(const Region& r) {
  static const unsigned char pattern[8] = {0xAD, 0xDE, 0xEF, 0xBE, 0xAD, 0xDE, 0xF4, 0x7F};
  for (std::size_t i = 0; i < r.bytes; ++i) r.data[i] = static_cast<char>(pattern[i % 8]);
}

// Shared by mxMalloc and mxCalloc. Unlike make, it answers null when the limit or the system
// refuses, and leaves the reaction to the caller.
void* allocate(std::size_t bytes, bool zero) {
  if (!fits(bytes)) return nullptr;
  // A zero-byte request still maps one byte, so the caller gets a distinct non-null pointer that
  // mxFree can look up. The limit is charged with the zero bytes asked for.
  Region r = map_region(bytes == 0 ? 1 : bytes, zero ? 0 : -1);
  if (r.base == nullptr) return nullptr;
  if (!zero) fill_garbage(r);
  blocks()[r.data] = Block{r, in_call};
  return r.data;
}

// The range includes both guard pages, so an address that faulted just outside the data is still
// traced to its owner.
bool locate_in(const Region& r, const void* addr) {
  const char* p = static_cast<const char*>(addr);
  return r.base != nullptr && p >= r.base && p < r.base + r.length;
}

}  // namespace

// ---- Host interface ------------------------------------------------------------------

TH_API double* mxGetPr(const mxArray* a) {
  return reinterpret_cast<double*>(checked(a, "mxGetPr")->re.data);
}
TH_API double* mxGetPi(const mxArray* a) {
  // Null for a real array, whose im Region is never mapped, and for an empty one.
  return reinterpret_cast<double*>(checked(a, "mxGetPi")->im.data);
}
TH_API void* mxGetData(const mxArray* a) { return checked(a, "mxGetData")->re.data; }
// Char data, as the host gives it: null for an array of any other class (or without
// elements).
TH_API mxChar* mxGetChars(const mxArray* a) {
  const mxArray* p = checked(a, "mxGetChars");
  return p->cls == mxCHAR_CLASS ? reinterpret_cast<mxChar*>(p->re.data) : nullptr;
}
TH_API size_t mxGetM(const mxArray* a) { return checked(a, "mxGetM")->m; }
TH_API size_t mxGetN(const mxArray* a) { return checked(a, "mxGetN")->n; }
TH_API size_t mxGetNumberOfElements(const mxArray* a) {
  const mxArray* p = checked(a, "mxGetNumberOfElements");
  return p->m * p->n;
}
TH_API mxClassID mxGetClassID(const mxArray* a) {
  return static_cast<mxClassID>(checked(a, "mxGetClassID")->cls);
}
TH_API bool mxIsSparse(const mxArray* a) { return checked(a, "mxIsSparse")->sparse; }
TH_API bool mxIsComplex(const mxArray* a) { return checked(a, "mxIsComplex")->complex; }

TH_API mxArray* mxCreateDoubleMatrix_700(int m, int n, mxComplexity flag) {
  // Checked before the conversion to size_t, where -1 would become the largest possible size.
  if (m < 0 || n < 0) die("mxCreateDoubleMatrix_700 with a negative dimension");
  if (flag != mxREAL && flag != mxCOMPLEX) die("mxCreateDoubleMatrix_700 with a bad complexity flag");
  return make(mxDOUBLE_CLASS, static_cast<std::size_t>(m), static_cast<std::size_t>(n),
              flag == mxCOMPLEX);
}

TH_API int mxGetNumberOfDimensions_700(const mxArray* a) {
  return checked(a, "mxGetNumberOfDimensions_700")->ndim;
}
TH_API const int* mxGetDimensions_700(const mxArray* a) {
  return checked(a, "mxGetDimensions_700")->dims;
}

TH_API mxArray* mxCreateNumericArray_700(int ndim, const int* dims, mxClassID cls,
                                         mxComplexity flag) {
  // The upper bound also protects dims_z here and dims in the array, both of which hold
  // th_max_dims entries.
  if (ndim < 2 || ndim > th_max_dims)
    die("mxCreateNumericArray_700: the number of dimensions is not 2 to th_max_dims");
  for (int k = 0; k < ndim; ++k)
    if (dims[k] < 0) die("mxCreateNumericArray_700 with a negative dimension");
  if (flag != mxREAL && flag != mxCOMPLEX) die("mxCreateNumericArray_700 with a bad complexity flag");
  std::size_t dims_z[th_max_dims];
  for (int k = 0; k < ndim; ++k) dims_z[k] = static_cast<std::size_t>(dims[k]);
  return make_nd(cls, ndim, dims_z, flag == mxCOMPLEX);
}

TH_API void mxDestroyArray(mxArray* a) {
  if (a == nullptr) return;
  destroy(checked(a, "mxDestroyArray"));
}

TH_API void* mxMalloc(size_t n) { return allocate(n, false); }
TH_API void* mxCalloc(size_t n, size_t size) {
  // The product could wrap to a small block, so an overflow is answered with null, as any other
  // refusal is.
  if (size != 0 && n > SIZE_MAX / size) return nullptr;
  return allocate(n * size, true);
}
TH_API void mxFree(void* p) {
  if (p == nullptr) return;
  auto it = blocks().find(p);
  // A second mxFree of the same pointer ends here too, because the first removed the entry.
  if (it == blocks().end()) die("mxFree of a pointer mxMalloc did not hand out");
  if (!canary_ok(it->second.region)) die("mxFree: a write before the start of a block");
  unmap_region(it->second.region);
  blocks().erase(it);
}

// ---- Test side -------------------------------------------------------------------------

TH_API mxArray* th_create(int cls, size_t m, size_t n, bool complex) {
  return make(cls, m, n, complex);
}

TH_API mxArray* th_create_nd(int cls, int ndim, const size_t* dims, bool complex) {
  if (ndim < 2 || ndim > th_max_dims) die("th_create_nd: the number of dimensions is not 2 to th_max_dims");
  return make_nd(cls, ndim, dims, complex);
}

// Built without make, so its memory is not booked against the call's limit. jc has n + 1 entries
// and is mapped even for n = 0, while re and ir are empty when nzmax is 0.
TH_API mxArray* th_create_sparse(size_t m, size_t n, size_t nzmax) {
  auto* a = new mxArray_tag{};
  a->magic = magic;
  a->cls = mxDOUBLE_CLASS;
  a->sparse = true;
  a->m = m;
  a->n = n;
  a->ndim = 2;
  a->dims[0] = m > INT_MAX ? INT_MAX : static_cast<int>(m);
  a->dims[1] = n > INT_MAX ? INT_MAX : static_cast<int>(n);
  a->elsize = 8;
  a->re = map_region(nzmax * 8, 0);
  a->ir = map_region(nzmax * sizeof(std::size_t), 0);
  a->jc = map_region((n + 1) * sizeof(std::size_t), 0);
  a->made_in_call = in_call;
  arrays().insert(a);
  return a;
}

TH_API void th_destroy(mxArray* a) { mxDestroyArray(a); }
TH_API size_t th_element_size(const mxArray* a) { return checked(a, "th_element_size")->elsize; }
TH_API size_t th_data_bytes(const mxArray* a) { return checked(a, "th_data_bytes")->re.bytes; }
TH_API bool th_is_array(const mxArray* a) {
  // Looks only at the address, so it can be asked about a handle that has already been destroyed,
  // where checked would abort.
  return a != nullptr && arrays().count(const_cast<mxArray*>(a)) != 0;
}

TH_API void th_set_readonly(const mxArray* a, bool readonly) {
  const mxArray* p = checked(a, "th_set_readonly");
  protect(p->re, readonly);
  protect(p->im, readonly);
  protect(p->ir, readonly);
  protect(p->jc, readonly);
}

TH_API bool th_canaries_intact(const mxArray* a) {
  const mxArray* p = checked(a, "th_canaries_intact");
  return canary_ok(p->re) && canary_ok(p->im) && canary_ok(p->ir) && canary_ok(p->jc);
}

TH_API size_t th_live_arrays() { return arrays().size(); }

TH_API void* th_guarded_alloc(size_t bytes) {
  Region r = map_region(bytes == 0 ? 1 : bytes, 0);
  if (r.base == nullptr) die("out of memory");
  // An empty slot array still gets a pointer, but one whose first read faults.
  char* p = bytes == 0 ? r.data + 1 : r.data;
  guarded()[p] = r;
  return p;
}

TH_API void th_guarded_free(void* p) {
  auto it = guarded().find(p);
  // Null and unknown pointers are ignored, unlike in mxFree, which aborts on an unknown one.
  if (it == guarded().end()) return;
  unmap_region(it->second);
  guarded().erase(it);
}

// Searches arrays, then mxMalloc blocks, then guarded buffers, and writes a description cut to
// len. It reads only the bookkeeping, never the memory at addr.
TH_API bool th_locate(const void* addr, char* out, size_t len) {
  for (mxArray* a : arrays()) {
    const char* part = locate_in(a->re, addr)   ? "real data"
                       : locate_in(a->im, addr) ? "imaginary data"
                       : locate_in(a->ir, addr) ? "row indices"
                       : locate_in(a->jc, addr) ? "column pointers"
                                                : nullptr;
    if (part != nullptr) {
      const Region& r = locate_in(a->re, addr) ? a->re : locate_in(a->im, addr) ? a->im
                        : locate_in(a->ir, addr) ? a->ir : a->jc;
      // Negative in the slack or the front guard, and at least r.bytes in the back guard. Reading
      // element 8 of an 8-by-1 double array gives offset 64 of 64.
      const long off = static_cast<const char*>(addr) - r.data;
      std::snprintf(out, len, "%s of a %zux%zu array (class %d), byte offset %ld of %zu",
                    part, a->m, a->n, a->cls, off, r.bytes);
      return true;
    }
  }
  for (auto& [p, b] : blocks()) {
    if (locate_in(b.region, addr)) {
      std::snprintf(out, len, "mxMalloc block of %zu bytes, byte offset %ld", b.region.bytes,
                    static_cast<long>(static_cast<const char*>(addr) - b.region.data));
      return true;
    }
  }
  for (auto& [p, r] : guarded()) {
    if (locate_in(r, addr)) {
      std::snprintf(out, len, "argument or output slot array of %zu bytes, byte offset %ld",
                    r.bytes, static_cast<long>(static_cast<const char*>(addr) -
                                               static_cast<const char*>(p)));
      return true;
    }
  }
  return false;
}

// Stays in force across calls; only the amount taken is reset by th_call_begin.
TH_API void th_set_memory_limit(size_t bytes) { memory_limit = bytes; }
TH_API void th_record_error(th_outcome* outcome, const char* id, const char* fmt, va_list ap) {
  if (outcome == nullptr) {
    std::fprintf(stderr, "test host: mexErrMsgIdAndTxt outside a call\n");
    std::abort();
  }
  // The identifier goes through "%s" so that a percent sign in it is not read as a format. Both
  // texts are cut to fit their fields.
  std::snprintf(outcome->id, sizeof outcome->id, "%s", id == nullptr ? "" : id);
  std::vsnprintf(outcome->message, sizeof outcome->message, fmt, ap);
}

TH_API void th_set_error_hook(void (*raise)(const char*, const char*)) { raise_error = raise; }

// Must be paired with th_call_end: until then every new array and block is marked as made in the
// call and counts towards the limit.
TH_API void th_call_begin() {
  in_call = true;
  taken_in_call = 0;
}

// Settles the books after a call. Arrays and blocks made before it are left alone; those made
// during it are freed, except kept arrays. After a failure nothing is kept, arrays are freed
// without being counted, and blocks count as held rather than leaked.
TH_API void th_call_end(bool failed, mxArray** keep, int nkeep, int* leaked_arrays,
                        int* leaked_blocks, int* held_blocks) {
  in_call = false;
  // A set, so an array returned in two slots is kept once. Null slots are skipped.
  std::set<mxArray*> kept;
  if (!failed)
    for (int i = 0; i < nkeep; ++i)
      if (keep[i] != nullptr) kept.insert(keep[i]);
  int la = 0, lb = 0, hb = 0;
  for (auto it = arrays().begin(); it != arrays().end();) {
    // Advances before destroy, which erases the element the iterator would otherwise still point
    // at.
    mxArray* a = *it++;
    if (!a->made_in_call) continue;
    if (kept.count(a) != 0) {
      // The array now belongs to the caller, so the end of a later call neither frees it nor
      // reports it as a leak.
      a->made_in_call = false;
      continue;
    }
    if (!failed) ++la;
    destroy(a);
  }
  for (auto it = blocks().begin(); it != blocks().end();) {
    if (!it->second.made_in_call) {
      ++it;
      continue;
    }
    ++(failed ? hb : lb);
    unmap_region(it->second.region);
    // erase returns the next entry, which keeps the loop valid after the removal.
    it = blocks().erase(it);
  }
  *leaked_arrays = la;
  *leaked_blocks = lb;
  *held_blocks = hb;
}
