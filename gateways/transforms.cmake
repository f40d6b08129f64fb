add_mex(cirjump_cf_c        KERNELS transforms_kernels)
add_mex(cirjump_logcf_c     KERNELS transforms_kernels)
add_mex(cirjump_quarterly_c KERNELS transforms_kernels)
add_mex(cirjump_timed_c     KERNELS transforms_kernels)
