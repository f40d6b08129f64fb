# 32-bit Windows (.mexw32). Doubles in SSE2 registers: the x87 unit would carry extended
# precision through intermediate results and change the last bits.
set(CMAKE_SYSTEM_PROCESSOR i686)
set(MINGW_TRIPLE i686-w64-mingw32)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-common.cmake)
set(CMAKE_CXX_FLAGS_INIT "-msse2 -mfpmath=sse")
