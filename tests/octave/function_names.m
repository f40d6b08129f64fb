function names = function_names ()
  % The functions this build makes, from its own list (CIRJUMP_FUNCTIONS, set by ctest):
  % every test takes them from here, so none is left out by a list of its own.
  names = strsplit (getenv ("CIRJUMP_FUNCTIONS"), ",");
  if (isempty (names{1}))
    error ("function_names: CIRJUMP_FUNCTIONS is not set");
  endif
endfunction
