// C++ side of the test host: build arguments, load a built deliverable by its file, call
// its mexFunction as a host would, and read the outputs.
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#include "host/matlab/mx_api.h"
#include "testhost/testhost.h"

namespace th {

enum Class : int {
  Logical = mxLOGICAL_CLASS,
  Char = mxCHAR_CLASS,
  Double = mxDOUBLE_CLASS,
  Single = mxSINGLE_CLASS,
  Int8 = mxINT8_CLASS,
  Uint8 = mxUINT8_CLASS,
  Int32 = mxINT32_CLASS,
  Uint32 = mxUINT32_CLASS,
};

// An owned host array.
class Array {
 public:
  Array() = default;
  explicit Array(mxArray* p) : p_(p) {}
  Array(Array&& o) noexcept : p_(o.p_) { o.p_ = nullptr; }
  Array& operator=(Array&& o) noexcept;
  Array(const Array&) = delete;
  Array& operator=(const Array&) = delete;
  ~Array();

  mxArray* get() const { return p_; }
  explicit operator bool() const { return p_ != nullptr; }

  std::size_t rows() const;
  std::size_t cols() const;
  std::size_t numel() const { return rows() * cols(); }
  std::vector<std::size_t> dims() const;  // every dimension, at least two
  int cls() const;
  bool is_complex() const;
  std::vector<double> re() const;
  std::vector<double> im() const;
  std::vector<std::int32_t> int32s() const;

 private:
  mxArray* p_ = nullptr;
};

// Column-major real double m-by-n (values.size() must be m*n).
Array real(std::size_t m, std::size_t n, const std::vector<double>& values);
// Column-major real double with the given dimensions (two or more).
Array real_nd(const std::vector<std::size_t>& dims, const std::vector<double>& values);
Array complex(std::size_t m, std::size_t n, const std::vector<double>& re,
              const std::vector<double>& im);
Array column(const std::vector<double>& values);
Array row(const std::vector<double>& values);
Array scalar(double v);
Array empty(std::size_t m, std::size_t n);  // double, m*n must be 0
Array of_class(int cls, std::size_t m, std::size_t n);  // zero-filled, any class
Array sparse(std::size_t m, std::size_t n, std::size_t nzmax);
// A char row vector holding `s` (ASCII, one character per byte), as the host passes
// 'text'; the empty text is 0-by-0, as '' is.
Array text(const std::string& s);

struct Result {
  bool ok = false;       // returned normally
  std::string id;        // set when an error was raised
  std::string message;
  std::string fault;     // set when the call hit a guard page
  std::vector<Array> out;  // max(nlhs, 1) slots; an unfilled slot holds no array
  int leaked_arrays = 0;
  int leaked_blocks = 0;
  int held_blocks = 0;  // scratch still held when an error was raised
  bool args_intact = true;  // every argument's bytes and canaries as before the call

  bool raised(const std::string& want_id) const { return !ok && fault.empty() && id == want_id; }
  // Returned, no leak, arguments untouched: what every successful call must satisfy.
  bool clean() const { return ok && leaked_arrays == 0 && leaked_blocks == 0 && args_intact; }
};

std::string describe(const Result& r);
// "[ v1 v2 ... ]" with every value to 17 significant digits, for failure messages.
std::string show(const std::vector<double>& v);

// Directory of the built deliverables: $TH_MEX_DIR, else the build's own.
std::string mex_dir();

class Mex {
 public:
  explicit Mex(const std::string& name);  // loads <mex_dir>/<name>.mexa64 (.mexw32, .mexw64)
  ~Mex();
  Mex(const Mex&) = delete;
  Mex& operator=(const Mex&) = delete;

  const std::string& name() const { return name_; }
  Result call(const std::vector<const mxArray*>& args, int nlhs = 1) const;
  Result call(std::initializer_list<const Array*> args, int nlhs = 1) const;

 private:
  std::string name_;
  void* handle_ = nullptr;
  th_entry entry_ = nullptr;
};

// Bits of a double, for exact comparisons that also tell NaN payloads and signed zeros.
std::uint64_t bits(double v);
bool same_bits(const std::vector<double>& a, const std::vector<double>& b);
// Bit for bit, except that any NaN matches any NaN: which NaN an operation passes on
// (its sign, its payload) is the compiler's choice of operand order, not a defined result.
bool same_values(const std::vector<double>& a, const std::vector<double>& b);
// Where same_values fails: the first differing entry (or the sizes), empty where it holds.
std::string value_difference(const std::vector<double>& a, const std::vector<double>& b);

}  // namespace th
