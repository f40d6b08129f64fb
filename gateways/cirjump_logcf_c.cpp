// [psi_re, psi_im] = cirjump_logcf_c(u_re, u_im, x0, kappa, theta, sigma, l, mu, T
//                                [, 'Accuracy', mode])
#include "gateways/complex_transform_gateway.h"

HOST_GATEWAY(cirjump_logcf_c, gateway::complex_transform_options, COMPLEX_TRANSFORM_ARGUMENTS) {
  gateway::complex_transform(call, cirjump_logcf_vector);
}
