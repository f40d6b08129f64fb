# faulty_gateway: a deliberately faulty extension (faulty_gateway.cpp), one mode per fault
# the test host must catch. Defined here once for every build that drives it: the Linux
# host tests, the Windows host tests under Wine, and the fuzz build's trap check.
if(TARGET faulty_gateway)
  return()
endif()
add_library(faulty_gateway MODULE "${CMAKE_CURRENT_LIST_DIR}/faulty_gateway.cpp")
target_link_libraries(faulty_gateway PRIVATE mex_host mex_test_code)
set_target_properties(faulty_gateway PROPERTIES PREFIX "" SUFFIX "${MEX_SUFFIX}"
                      LIBRARY_OUTPUT_DIRECTORY "${PROJECT_BINARY_DIR}/test-mex")
if(WIN32)
  target_link_options(faulty_gateway PRIVATE -static-libgcc -static-libstdc++ -static)
elseif(NOT MEX_BUILD_FUZZERS)
  # Its faults are meant for the test host's traps; a sanitizer would stop them first.
  # The fuzz build keeps it instrumented like a deliverable, to show that the traps
  # still work under the sanitizers.
  target_compile_options(faulty_gateway PRIVATE -fno-sanitize=all)
endif()
