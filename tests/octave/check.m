function check (observed, expected, label, varargin)
  % check (OBSERVED, EXPECTED, LABEL [, TOL]): assert with the case named in the error.
  try
    assert (observed, expected, varargin{:});
  catch err
    error ("%s\n%s", label, err.message);
  end_try_catch
endfunction
