# Octave's extension interface, as its own build tool reports it: the include flags of
# its mex.h and the link flags of an extension. Octave resolves the interface's symbols
# from the running interpreter when it loads an extension, so nothing is linked here.
find_program(MKOCTFILE NAMES mkoctfile REQUIRED
             DOC "Octave's build tool (Debian package liboctave-dev)")

function(_octave_flag var out)
  execute_process(COMMAND "${MKOCTFILE}" -p ${var}
                  OUTPUT_VARIABLE _value OUTPUT_STRIP_TRAILING_WHITESPACE
                  RESULT_VARIABLE _rc)
  if(NOT _rc EQUAL 0)
    message(FATAL_ERROR "mkoctfile -p ${var} failed")
  endif()
  separate_arguments(_value UNIX_COMMAND "${_value}")
  set(${out} ${_value} PARENT_SCOPE)
endfunction()

_octave_flag(INCFLAGS _incflags)
set(_octave_includes "")
foreach(f IN LISTS _incflags)
  if(f MATCHES "^-I(.+)$")
    get_filename_component(_dir "${CMAKE_MATCH_1}" ABSOLUTE)
    list(APPEND _octave_includes "${_dir}")
  endif()
endforeach()

add_library(octave_mex_api INTERFACE)
# SYSTEM: the host's header is not ours to keep free of warnings.
target_include_directories(octave_mex_api SYSTEM INTERFACE ${_octave_includes})
# What mkoctfile --mex links with: bind our own symbols to ourselves, read-only
# relocations; the interface symbols stay undefined until Octave loads the extension.
target_link_options(octave_mex_api INTERFACE "LINKER:-Bsymbolic" "LINKER:-z,relro")
# Octave raises errors by unwinding out of mexErrMsgIdAndTxt through our frames, so
# every frame needs unwind tables even though the code itself uses no exceptions: a
# frame without them stops the unwinder, and Octave terminates instead of raising.
target_compile_options(octave_mex_api INTERFACE -fasynchronous-unwind-tables)

execute_process(COMMAND "${MKOCTFILE}" --version OUTPUT_VARIABLE _v ERROR_VARIABLE _v)
string(REGEX MATCH "[0-9]+\\.[0-9]+\\.[0-9]+" OCTAVE_VERSION "${_v}")
message(STATUS "Octave extension interface ${OCTAVE_VERSION}: ${_octave_includes}")
