// replay IN OUT: runs calls written by the Octave suite through the test host, so that
// the same arguments can be compared bit for bit between the .mexa64 and the Octave
// build of each deliverable.
//
// IN, one call per block:   <name> <nargout> <nargin>
//                           then per argument: <rows> <cols> <complex 0|1> <hex bits>...
//                           or, for a char row: <rows> <cols> char <character codes>...
// OUT, one block per call:  <name> ok <outputs>, then per output
//                           <class> <rows> <cols> <complex 0|1> <hex bits or int32s>...
//                           or <name> error <id>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "testhost/harness.h"

namespace {

double from_bits(const std::string& hex) {
  const std::uint64_t b = std::stoull(hex, nullptr, 16);
  double d;
  std::memcpy(&d, &b, sizeof d);
  return d;
}

void put_bits(std::ostream& out, const std::vector<double>& v) {
  char buf[24];
  for (double d : v) {
    std::snprintf(buf, sizeof buf, " %016llx", static_cast<unsigned long long>(th::bits(d)));
    out << buf;
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "usage: replay IN OUT\n";
    return 2;
  }
  std::ifstream in(argv[1]);
  std::ofstream out(argv[2]);
  std::map<std::string, std::unique_ptr<th::Mex>> loaded;
  std::string name;
  int nargout = 0, nargin = 0;
  while (in >> name >> nargout >> nargin) {
    std::vector<th::Array> args;
    for (int k = 0; k < nargin; ++k) {
      std::size_t m = 0, n = 0;
      std::string kind;
      in >> m >> n >> kind;
      if (kind == "char") {
        std::string s(m * n, ' ');
        for (char& c : s) {
          int code = 0;
          in >> code;
          c = static_cast<char>(code);
        }
        args.push_back(th::text(s));
        continue;
      }
      const bool cplx = kind == "1";
      std::vector<double> re(m * n), im(cplx ? m * n : 0);
      std::string hex;
      for (double& d : re) in >> hex, d = from_bits(hex);
      for (double& d : im) in >> hex, d = from_bits(hex);
      args.push_back(cplx ? th::complex(m, n, re, im) : th::real(m, n, re));
    }
    auto& mex = loaded[name];
    if (!mex) mex = std::make_unique<th::Mex>(name);
    std::vector<const mxArray*> ptrs;
    for (const th::Array& a : args) ptrs.push_back(a.get());
    const th::Result r = mex->call(ptrs, nargout);
    if (!r.ok) {
      out << name << " error " << (r.fault.empty() ? r.id : "fault") << "\n";
      continue;
    }
    if (!r.clean()) {
      out << name << " error unclean\n";
      continue;
    }
    out << name << " ok " << nargout << "\n";
    for (int k = 0; k < nargout; ++k) {
      const th::Array& a = r.out[k];
      out << a.cls() << " " << a.rows() << " " << a.cols() << " " << (a.is_complex() ? 1 : 0);
      if (a.cls() == th::Int32) {
        for (std::int32_t v : a.int32s()) out << " " << v;
      } else {
        put_bits(out, a.re());
        if (a.is_complex()) put_bits(out, a.im());
      }
      out << "\n";
    }
  }
  return 0;
}
