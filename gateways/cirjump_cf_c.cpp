// [phi_re, phi_im] = cirjump_cf_c(u_re, u_im, x0, kappa, theta, sigma, l, mu, T
//                                [, 'Accuracy', mode])
#include "gateways/complex_transform_gateway.h"

HOST_GATEWAY(cirjump_cf_c, gateway::complex_transform_options, COMPLEX_TRANSFORM_ARGUMENTS) {
  gateway::complex_transform(call, cirjump_cf_vector);
}
