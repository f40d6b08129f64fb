// The kernels a floor loop is traced from, by name.
#pragma once

#include "transforms/cirjump_cf.h"
#include "transforms/cirjump_mgf.h"
#include "transforms/grid_exp.h"
#include "transforms/transform_calls.h"
#include "distributions/factor_default_pmf.h"
#include "distributions/mixed_default_pmf.h"
#include "distributions/sector_default_pmf.h"

struct TracedKernel {
  const char* name;
  void* address;
};

inline const TracedKernel traced_kernels[] = {
    {"cirjump_cf_c", reinterpret_cast<void*>(&cirjump_cf_c)},
    {"cirjump_logcf_c", reinterpret_cast<void*>(&cirjump_logcf_c)},
    {"cirjump_quarterly_c", reinterpret_cast<void*>(&cirjump_quarterly_c)},
    {"cirjump_quarterly_grid", reinterpret_cast<void*>(&cirjump_quarterly_grid)},
    {"cirjump_timed_c", reinterpret_cast<void*>(&cirjump_timed_c)},
    {"gridded_cf", reinterpret_cast<void*>(&gridded_cf)},
    {"grid_exp", reinterpret_cast<void*>(&grid_exp)},
    {"factor_default_pmf_c2", reinterpret_cast<void*>(&factor_default_pmf_c2)},
    {"sector_default_pmf_c", reinterpret_cast<void*>(&sector_default_pmf_c)},
    {"wrapper_loss_dist", reinterpret_cast<void*>(&wrapper_loss_dist)},
};
