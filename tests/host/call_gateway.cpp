// A gateway over the host layer that takes scratch and then returns or fails, for the
// layer's own bookkeeping: the Call hands back what it took on every path, and names
// the function once in front of every message.
#include "host/host.h"

HOST_GATEWAY(call_gateway, host::no_options, "mode", "x") {
  const host::Arg mode = call.input(0, host::Read::array);
  const host::Arg x = call.input(1, host::Read::array);
  double* out = call.output(0, 1, 1);
  // Outputs past the offered slots and three blocks.
  call.output(2, 2, 2);
  call.scratch<double>(4);
  call.scratch<std::int32_t>(3);
  call.scratch<double>(0);
  switch (static_cast<int>(mode.re[0])) {
    case 0: *out = 1.0; return;
    case 1: call.fail("held", "failed after %d blocks.", 3);
    case 2: call.need_elements(x, 5, "must have at least %d elements", 5); return;
    case 3: call.fail_shape(x, "badShape", "must be %s", "a row"); return;
    default: {
      // The host's own error call, past the layer: the blocks stay for the host to free.
      mexErrMsgIdAndTxt("call_gateway:direct", "%s", "direct.");
    }
  }
}
