// The binding overhead measured against pybind11: rank_positions bound the pybind11 way
// (array_t arguments with forcecast, a new array_t result, the GIL released around the
// kernel), for the per-call comparison in bench/python/bench_python.py. Not shipped.
#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>

#include "utilities/ranks_in_sample.h"

namespace py = pybind11;

static py::array_t<double> ranks(py::array_t<double, py::array::c_style | py::array::forcecast> s,
                                 py::array_t<double, py::array::c_style | py::array::forcecast> q) {
  py::array_t<double> out(q.size());
  const double* sd = s.data();
  const double* qd = q.data();
  double* od = out.mutable_data();
  const double n = static_cast<double>(s.size()), nq = static_cast<double>(q.size());
  {
    py::gil_scoped_release release;
    if (nq > 0) ranks_in_sample(sd, qd, od, n, nq);
  }
  return out;
}

PYBIND11_MODULE(pybind11_probe, m) { m.def("rank_positions", &ranks, py::arg("sample"), py::arg("queries")); }
