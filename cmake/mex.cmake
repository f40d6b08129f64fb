# One helper owns every per-deliverable setting: suffix, flags, export list, host
# libraries. A deliverable is gateways/<name>.cpp plus the kernel libraries it names.

set(MEX_OUTPUT_DIR "${PROJECT_BINARY_DIR}/mex" CACHE PATH "Where the deliverables are written")

if(MEX_HOST STREQUAL "matlab")
  if(WIN32)
    set(MEX_SUFFIX ".mexw64")
    if(CMAKE_SIZEOF_VOID_P EQUAL 4)
      set(MEX_SUFFIX ".mexw32")
    endif()
  else()
    set(MEX_SUFFIX ".mexa64")
  endif()
elseif(MEX_HOST STREQUAL "octave")
  set(MEX_SUFFIX ".mex")
else()
  message(FATAL_ERROR "MEX_HOST must be matlab or octave, not '${MEX_HOST}'")
endif()

# add_mex(<name> [KERNELS <static libraries>...])
function(add_mex name)
  cmake_parse_arguments(ARG "" "" "KERNELS" ${ARGN})
  add_library(${name} MODULE "${PROJECT_SOURCE_DIR}/gateways/${name}.cpp")
  target_link_libraries(${name} PRIVATE ${ARG_KERNELS} mex_host)
  set_target_properties(${name} PROPERTIES
    PREFIX ""
    SUFFIX "${MEX_SUFFIX}"
    LIBRARY_OUTPUT_DIRECTORY "${MEX_OUTPUT_DIR}"
    RUNTIME_OUTPUT_DIRECTORY "${MEX_OUTPUT_DIR}")
  if(MEX_HOST STREQUAL "matlab" AND NOT WIN32)
    # Export exactly mexFunction and mexVersion under node MEX; keep all three host
    # libraries as needed libraries; carry our own C++ runtime so the host's older
    # one cannot shadow it.
    target_link_options(${name} PRIVATE
      "LINKER:--version-script=${PROJECT_SOURCE_DIR}/host/mex.map"
      "LINKER:--no-as-needed"
      -static-libstdc++ -static-libgcc)
    # Clang's sanitizer runtimes live in the executable that loads the module, so their
    # symbols are undefined in it by design.
    if(NOT (CMAKE_CXX_COMPILER_ID MATCHES "Clang" AND CMAKE_CXX_FLAGS MATCHES "-fsanitize="))
      target_link_options(${name} PRIVATE "LINKER:--no-undefined")
    endif()
    target_sources(${name} PRIVATE $<TARGET_OBJECTS:mex_version>)
    set_property(TARGET ${name} APPEND PROPERTY LINK_DEPENDS "${PROJECT_SOURCE_DIR}/host/mex.map")
  elseif(MEX_HOST STREQUAL "matlab" AND WIN32)
    # Exports named exactly by a module-definition file (_mexFunction and mexFunction on
    # 32-bit, mexFunction on 64-bit); the MinGW runtime linked in statically, so the DLL
    # imports the host's libmx.dll and libmex.dll and system DLLs only. Stripped: the
    # MinGW runtime's debug sections would otherwise make up nine tenths of each file.
    set(_def "${PROJECT_SOURCE_DIR}/host/windows/mexw64.def")
    if(CMAKE_SIZEOF_VOID_P EQUAL 4)
      set(_def "${PROJECT_SOURCE_DIR}/host/windows/mexw32.def")
    endif()
    target_sources(${name} PRIVATE "${_def}")
    target_link_options(${name} PRIVATE
      "LINKER:--no-undefined"
      "LINKER:--enable-stdcall-fixup"
      -static-libstdc++ -static-libgcc -static -s)
  endif()
  set_property(GLOBAL APPEND PROPERTY MEX_DELIVERABLES ${name})
  set_property(GLOBAL APPEND PROPERTY MEX_KERNEL_LIBRARIES ${ARG_KERNELS})
endfunction()
