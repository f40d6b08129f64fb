# The cirjump documentation site, built by scripts/docs.sh from a copy of this folder
# (out/docs/python-src), against the installed package, with warnings as errors.
import cirjump

project = "cirjump"
author = "The cirjump-mex authors"
copyright = "The cirjump-mex authors; MIT licence"
version = release = cirjump.__version__

extensions = ["sphinx.ext.autodoc", "sphinx.ext.autosummary", "numpydoc"]
autosummary_generate = True
numpydoc_show_class_members = False
# Every documented function must keep these sections (numpydoc's checks, as warnings);
# GL01 asks for the summary on a line of its own, which the signature line of a
# built-in's docstring takes, and PR08 for a capital letter where a count starts.
numpydoc_validation_checks = {"all", "GL01", "GL02", "PR08", "SA04", "EX01", "RT02"}
numpydoc_validation_exclude = {r"\.Error$", r"\.ArgumentTypeError$", r"\.__init__$"}

html_theme = "furo"
html_title = f"cirjump {release}"
html_static_path = []
html_show_sourcelink = False
templates_path = []
# package_readme.rst (python/README.rst) is the front page, included by index.rst.
exclude_patterns = ["_build", "package_readme.rst"]
