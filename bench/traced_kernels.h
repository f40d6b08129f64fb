// The kernels a floor loop is traced from, by name.
#pragma once

#include "transforms/cirjump_cf.h"
#include "transforms/cirjump_mgf.h"

struct TracedKernel {
  const char* name;
  void* address;
};

inline const TracedKernel traced_kernels[] = {
    {"cirjump_cf_c", reinterpret_cast<void*>(&cirjump_cf_c)},
    {"cirjump_logcf_c", reinterpret_cast<void*>(&cirjump_logcf_c)},
    {"cirjump_quarterly_c", reinterpret_cast<void*>(&cirjump_quarterly_c)},
    {"cirjump_timed_c", reinterpret_cast<void*>(&cirjump_timed_c)},
};
