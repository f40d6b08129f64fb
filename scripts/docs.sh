#!/usr/bin/env bash
# docs.sh: builds the documentation site of the Python package into out/docs/python
# (open out/docs/python/index.html): the package's page (python/README.rst, also the
# wheel's long description), the API pages from the installed package's docstrings
# (Sphinx autosummary with numpydoc, whose section checks run as warnings), the page for
# MATLAB users and the worked example, whose output and figure come from running
# examples/python/credit_portfolio_demo.py. Sphinx runs with warnings as errors. The
# sources are copied to out/docs/python-src first, so the build writes nothing into
# docs/. Builds and installs the package first (scripts/python_package.sh) unless
# CIRJUMP_DOCS_INSTALLED=1 says it is installed in out/python/venv already. Run by
# scripts/test.sh.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh docs
[ "${CIRJUMP_DOCS_INSTALLED:-}" = 1 ] || bash scripts/python_package.sh
py=out/python/venv/bin/python
src=out/docs/python-src
rm -rf "$src" out/docs/python out/docs/doctrees
mkdir -p "$src"
cp -r docs/python/. "$src"
cp python/README.rst "$src/package_readme.rst"
cp docs/python.md "$src/differences.md"  # its tables of differences make matlab.rst's
cp examples/python/credit_portfolio_demo.py "$src/"
(cd "$src" && ../../python/venv/bin/python credit_portfolio_demo.py --out-dir demo >demo_output.txt)
"$py" -m sphinx -W --keep-going -q -b html -d out/docs/doctrees "$src" out/docs/python
echo "Documentation in out/docs/python/index.html"
