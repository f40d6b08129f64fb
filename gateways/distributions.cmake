add_mex(factor_default_pmf_c2  KERNELS distributions_kernels)
add_mex(sector_default_pmf_c   KERNELS distributions_kernels)
add_mex(mixed_default_pmf3     KERNELS distributions_kernels)
