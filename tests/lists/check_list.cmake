# cmake -DLIST=<which> -DSOURCE_DIR=<tree> "-DDELIVERABLES=<a;b;...>" -P check_list.cmake
# The hand-kept per-function lists of the tree against the build's own list of
# deliverables (gateways/CMakeLists.txt): a function missing from one of them, or a name
# left in one after its function went, fails here with the file and the names.

# words_matching(<out> <file> <regex>): the first group of every match of <regex> in <file>.
function(words_matching out file regex)
  file(READ "${SOURCE_DIR}/${file}" _text)
  string(REGEX MATCHALL "${regex}" _hits "${_text}")
  set(_words)
  foreach(hit IN LISTS _hits)
    string(REGEX REPLACE "${regex}" "\\1" _word "${hit}")
    list(APPEND _words "${_word}")
  endforeach()
  set(${out} "${_words}" PARENT_SCOPE)
endfunction()

set(_problems)
# The checks below append what they find wrong to _problems.

# has_exactly(<what> <names>): <names> are the deliverables, none missing and none more.
function(has_exactly what names)
  set(_missing ${DELIVERABLES})
  list(REMOVE_ITEM _missing ${names})
  if(_missing)
    list(JOIN _missing ", " _missing)
    list(APPEND _problems "${what} has nothing for: ${_missing}")
  endif()
  set(_extra ${names})
  list(REMOVE_ITEM _extra ${DELIVERABLES})
  list(REMOVE_DUPLICATES _extra)
  if(_extra)
    list(JOIN _extra ", " _extra)
    list(APPEND _problems "${what} names what is not built: ${_extra}")
  endif()
  set(_problems ${_problems} PARENT_SCOPE)
endfunction()
# mentions_all(<what> <text> <regex with @NAME@>): <text> matches the pattern for every
# deliverable.
function(mentions_all what text pattern)
  set(_missing)
  foreach(name IN LISTS DELIVERABLES)
    string(REPLACE "@NAME@" "${name}" _regex "${pattern}")
    if(NOT text MATCHES "${_regex}")
      list(APPEND _missing ${name})
    endif()
  endforeach()
  if(_missing)
    list(JOIN _missing ", " _missing)
    set(_problems ${_problems} "${what} has nothing for: ${_missing}" PARENT_SCOPE)
  endif()
endfunction()

set(_w "[a-z_0-9]")
if(LIST STREQUAL "help")
  # One help text per function, shipped beside its extension.
  file(GLOB _files RELATIVE "${SOURCE_DIR}/help" "${SOURCE_DIR}/help/*.m")
  list(REMOVE_ITEM _files Contents.m)
  list(TRANSFORM _files REPLACE "\\.m$" "")
  has_exactly("help/" "${_files}")
elseif(LIST STREQUAL "contents")
  # The function overview (help cirjump_mex); the Octave package's INDEX is made from it.
  words_matching(_names help/Contents.m "\n%   (${_w}+) +- ")
  has_exactly("help/Contents.m" "${_names}")
elseif(LIST STREQUAL "readme")
  # The table of calls and the table of argument shapes in docs/functions.md.
  words_matching(_calls docs/functions.md "\n\\| `[^`|]*= (${_w}+)\\(")
  has_exactly("docs/functions.md's table of calls" "${_calls}")
  # A row of the shapes table names one or more functions: `a`, `b` | ...
  words_matching(_cells docs/functions.md "\n\\| (`${_w}+`(, `${_w}+`)*) \\|")
  string(REGEX MATCHALL "`${_w}+`" _shapes "${_cells}")
  list(TRANSFORM _shapes REPLACE "`" "")
  has_exactly("docs/functions.md's table of argument shapes" "${_shapes}")
elseif(LIST STREQUAL "octave")
  # Each function's own Octave test file, and its call in the calls every host replays.
  foreach(name IN LISTS DELIVERABLES)
    if(NOT EXISTS "${SOURCE_DIR}/tests/octave/${name}_test.m")
      list(APPEND _problems "tests/octave/${name}_test.m is missing")
    endif()
  endforeach()
  words_matching(_calls tests/octave/sample_calls.m "\n  calls\\.(${_w}+) = ")
  has_exactly("tests/octave/sample_calls.m" "${_calls}")
elseif(LIST STREQUAL "cpp_tests")
  # Each function called by name in a C++ suite of its own subsystem's tests (the fuzz
  # driver's table, the case table and the error table are checked on their own).
  file(GLOB _files "${SOURCE_DIR}/tests/*/*.cpp")
  list(FILTER _files EXCLUDE REGEX "/tests/(fuzz|cases|errors)/")
  set(_text)
  foreach(file IN LISTS _files)
    file(READ "${file}" _part)
    string(APPEND _text "${_part}")
  endforeach()
  mentions_all("the C++ suites in tests/" "${_text}" "\"@NAME@\"")
  file(READ "${SOURCE_DIR}/tests/fuzz/functions.h" _text)
  mentions_all("tests/fuzz/functions.h" "${_text}" "\"@NAME@\"")
  foreach(name IN LISTS DELIVERABLES)
    file(GLOB _inputs "${SOURCE_DIR}/tests/fuzz/corpus/${name}/*")
    if(NOT _inputs)
      list(APPEND _problems "tests/fuzz/corpus/${name}/ holds no inputs")
    endif()
  endforeach()
elseif(LIST STREQUAL "benchmarks")
  # Every function timed, and its results in the committed tables, so that a kernel
  # change that slows one down shows.
  set(_bench)
  foreach(file bench/transforms_bench.cpp bench/distributions_bench.cpp
               bench/utilities_bench.cpp)
    file(READ "${SOURCE_DIR}/${file}" _part)
    string(APPEND _bench "${_part}")
  endforeach()
  mentions_all("the rows of bench/*_bench.cpp" "${_bench}" "\"@NAME@[^a-z_0-9]")
  file(READ "${SOURCE_DIR}/bench/octave/bench_octave.m" _text)
  mentions_all("bench/octave/bench_octave.m" "${_text}" "'@NAME@'")
  file(READ "${SOURCE_DIR}/bench/python/bench_python.py" _text)
  mentions_all("bench/python/bench_python.py" "${_text}" "\"@NAME@\"")
  file(READ "${SOURCE_DIR}/bench/RESULTS.md" _text)
  mentions_all("the tables of bench/RESULTS.md" "${_text}" "\n[|] @NAME@[^a-z_0-9]")
elseif(LIST STREQUAL "kernel_digest")
  # The digests that show a change leaves every result bit alone: each function's
  # kernels are digested where its name stands.
  file(READ "${SOURCE_DIR}/bench/kernel_digest.cpp" _text)
  mentions_all("bench/kernel_digest.cpp" "${_text}" "[^a-z_0-9]@NAME@[^a-z_0-9]")
elseif(LIST STREQUAL "python")
  # The Python package's texts that are written per function: the module's functions
  # and FUNCTIONS come from the list itself, their docstrings, stubs and API pages not.
  words_matching(_names python/cirjump/_docs.py "\nDOCS\\[\"(${_w}+)\"\\] = ")
  has_exactly("the docstrings in python/cirjump/_docs.py" "${_names}")
  words_matching(_names python/cirjump/__init__.pyi "\ndef (${_w}+)\\(")
  has_exactly("the stubs in python/cirjump/__init__.pyi" "${_names}")
  # (the API pages list the package's own layer too)
  file(READ "${SOURCE_DIR}/docs/python/api.rst" _text)
  mentions_all("the API pages in docs/python/api.rst" "${_text}" "\n   @NAME@\n")
else()
  message(FATAL_ERROR "unknown list '${LIST}'")
endif()

if(_problems)
  list(JOIN _problems "\n  " _text)
  message(FATAL_ERROR "the list of deliverables in gateways/CMakeLists.txt and ${LIST} "
          "differ (see the checklist in docs/maintaining.md, Adding a function):\n  ${_text}")
endif()
list(LENGTH DELIVERABLES _n)
message(STATUS "${LIST}: every one of the ${_n} functions")
