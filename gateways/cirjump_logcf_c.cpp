// [psi_re, psi_im] = cirjump_logcf_c(u_re, u_im, x0, kappa, theta, sigma, l, mu, T)
#include "gateways/complex_transform_gateway.h"

void mexFunction(int nlhs, mxArray* plhs[], int nrhs, const mxArray* prhs[]) {
  // Psi(0) = log Phi(0) = 0.
  gateway::complex_transform("cirjump_logcf_c", cirjump_logcf_c, 0.0, nlhs, plhs, nrhs, prhs);
}
