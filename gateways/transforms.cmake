add_mex(cirjump_cf_c        KERNELS transforms_kernels)
add_mex(cirjump_logcf_c     KERNELS transforms_kernels)
