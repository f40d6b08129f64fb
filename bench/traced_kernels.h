// The kernels a floor loop is traced from, by name.
#pragma once

#include "transforms/cirjump_cf.h"
#include "transforms/cirjump_timed.h"
#include "transforms/grid_exp.h"
#include "transforms/gridded_cf.h"
#include "transforms/quarter_grid.h"
#include "distributions/factor_default_pmf.h"
#include "distributions/quadrature_default_pmf.h"
#include "distributions/sector_default_pmf.h"

// Pairs kernel names with function addresses, so that libm_trace_kernel can find a traced copy by
// a linear search on the name.
struct TracedKernel {
  const char* name;
  void* address;
};

// The strings are lookup keys and must match what callers pass exactly, since an unknown name
// yields nullptr. The cast drops the signature; libm_trace::kernel restores it from the type of
// its second argument.
inline const TracedKernel traced_kernels[] = {
    {"cirjump_cf", reinterpret_cast<void*>(&cirjump_cf)},
    {"cirjump_logcf", reinterpret_cast<void*>(&cirjump_logcf)},
    {"cirjump_quarterly_grid", reinterpret_cast<void*>(&cirjump_quarterly_grid)},
    {"cirjump_timed", reinterpret_cast<void*>(&cirjump_timed)},
    {"gridded_cf", reinterpret_cast<void*>(&gridded_cf)},
    {"grid_exp", reinterpret_cast<void*>(&grid_exp)},
    {"factor_default_pmf", reinterpret_cast<void*>(&factor_default_pmf)},
    {"sector_default_pmf", reinterpret_cast<void*>(&sector_default_pmf)},
    {"quadrature_default_pmf", reinterpret_cast<void*>(&quadrature_default_pmf)},
};
