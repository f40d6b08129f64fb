// Linux hosts ask every extension which interface it was built for.
#include "host/host.h"

extern "C" MEX_EXPORT const char* mexVersion() { return "MATLAB R14 native"; }
