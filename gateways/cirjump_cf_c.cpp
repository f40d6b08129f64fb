// [phi_re, phi_im] = cirjump_cf_c(u_re, u_im, x0, kappa, theta, sigma, l, mu, T
//                                [, 'Accuracy', mode])
#include "gateways/complex_transform_gateway.h"

void mexFunction(int nlhs, mxArray* plhs[], int nrhs, const mxArray* prhs[]) {
  gateway::complex_transform("cirjump_cf_c", cirjump_cf_vector, nlhs, plhs, nrhs, prhs);
}
