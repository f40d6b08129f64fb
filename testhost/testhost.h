// The test host: stand-ins for the host's libmx, libmex and libmat, strict enough that
// faults show at once. Every array's data ends against an inaccessible page and starts
// after one, with a canary in the slack before it; an empty array has no data; scratch
// from mxMalloc is filled with signalling NaNs; argument data is read-only during a call.
//
// These th_* functions are the test side's own controls (not host interface).
#pragma once

#include <cstdarg>
#include <cstddef>
#include <cstdint>

extern "C" {
typedef struct mxArray_tag mxArray;
typedef void (*th_entry)(int nlhs, mxArray* plhs[], int nrhs, const mxArray* prhs[]);

// Any class (ids as the host numbers them), zero-filled.
mxArray* th_create(int cls, size_t m, size_t n, bool complex);
// Any class with ndim (2 to th_max_dims) dimensions, zero-filled; its row count is
// dims[0], its column count the product of the rest, as the host reports them.
enum { th_max_dims = 8 };
mxArray* th_create_nd(int cls, int ndim, const size_t* dims, bool complex);
// A sparse double: nzmax stored values, column pointers n + 1, row indices nzmax.
mxArray* th_create_sparse(size_t m, size_t n, size_t nzmax);
void th_destroy(mxArray* a);
size_t th_element_size(const mxArray* a);
// Bytes of real (and of imaginary) data actually held; for a sparse array, nzmax values.
size_t th_data_bytes(const mxArray* a);
bool th_is_array(const mxArray* a);
void th_set_readonly(const mxArray* a, bool readonly);
bool th_canaries_intact(const mxArray* a);
size_t th_live_arrays();

// Guarded memory for the test side's own buffers (slot arrays handed to a gateway).
void* th_guarded_alloc(size_t bytes);
void th_guarded_free(void* p);

// Describes which array or block an address falls in or next to; false if none.
bool th_locate(const void* addr, char* out, size_t len);

struct th_outcome {
  int status;  // 0 returned, 1 error raised, 2 memory fault
  char id[256];
  char message[1024];
  char fault[512];
  int leaked_arrays;  // made during a call that returned, not handed back nor destroyed
  int leaked_blocks;  // mxMalloc'd during a call that returned and not freed
  int held_blocks;    // mxMalloc'd during a call that raised and still held at the error,
                      // which the host then frees, as a host does
};

// Runs one gateway call with fault and error trapping, then settles the call's
// memory: on error everything made during the call is freed, as a host does; on
// return, outputs in plhs[0 .. max(nlhs,1)-1] survive and everything else is a leak.
void th_invoke(th_entry entry, int nlhs, mxArray** plhs, int nrhs, const mxArray** prhs,
               th_outcome* outcome);

// Memory a call may take (arrays it creates plus scratch), in bytes; unlimited unless
// set. Past it, or when the system has no room for it, a creation ends the call with
// "testhost:outOfMemory", as a host that has run out of memory does, and mxMalloc or
// mxCalloc answer a null pointer.
void th_set_memory_limit(size_t bytes);

// Hooks between the two libraries (libmex drives, libmx keeps the books).
void th_call_begin();
void th_set_error_hook(void (*raise)(const char* id, const char* message));
// The error call's record, on either system: its identifier and formatted message into
// outcome, which is null when no call is running (that aborts the test).
void th_record_error(th_outcome* outcome, const char* id, const char* fmt, va_list ap);
void th_call_end(bool failed, mxArray** keep, int nkeep, int* leaked_arrays, int* leaked_blocks,
                 int* held_blocks);
}
