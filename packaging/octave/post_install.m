function post_install (desc)
  % Octave finds the help text of an extension only in the extension's own folder, and
  % pkg installs compiled files apart from the other files: put a copy of every help
  % text beside the extension it describes.
  mex = dir (fullfile (desc.archprefix, "*", "*.mex"));
  for k = 1:numel (mex)
    [~, name] = fileparts (mex(k).name);
    text = fullfile (desc.dir, [name ".m"]);
    if (exist (text, "file"))
      copyfile (text, mex(k).folder);
    endif
  endfor
endfunction
