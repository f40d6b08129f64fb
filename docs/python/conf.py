# The cirjump documentation site, built by scripts/docs.sh from a copy of this folder
# (out/docs/python-src), against the installed package, with warnings as errors.
import re
from pathlib import Path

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
exclude_patterns = ["_build", "package_readme.rst", "differences.rst", "differences.md"]


# The tables of differences from MATLAB: written once, in the project's docs/python.md
# (copied here as differences.md by scripts/docs.sh), and made into differences.rst for
# matlab.rst.
def _rst_cell(text):
    text = re.sub(r"\[([^]]+)\]\([^)]+\)", r"\1", text)  # links: their text
    return re.sub(r"`([^`]+)`", r"``\1``", text)


def _tables(markdown):
    tables, rows = [], []
    for line in markdown.splitlines() + [""]:
        if re.fullmatch(r"\|[-:| ]+\|", line.strip()):
            continue  # the line under the header
        if line.startswith("|"):
            rows.append([c.strip() for c in line.strip().strip("|").split(" | ")])
        elif rows:
            tables.append(rows)
            rows = []
    return tables


def _write_differences(here):
    md = here / "differences.md"
    if not md.exists():
        return
    out = []
    for table in _tables(md.read_text(encoding="utf-8")):
        if table[0][1:] != ["MATLAB, Octave", "Python"]:
            continue
        out += [".. list-table::", "   :header-rows: 1", "   :widths: 30 35 35", ""]
        for k, row in enumerate(table):
            for j, cell in enumerate(row):
                out.append(("   * - " if j == 0 else "     - ") + _rst_cell(cell))
        out.append("")
    (here / "differences.rst").write_text("\n".join(out), encoding="utf-8")


_write_differences(Path(__file__).resolve().parent)
