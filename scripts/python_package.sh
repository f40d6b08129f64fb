#!/usr/bin/env bash
# python_package.sh: builds the sdist and, from it, the wheel of the Python package
# cirjump (out/python/dist) with Debian's Python, `python3 -m build --no-isolation`, and
# installs the wheel into the virtual environment out/python/venv, which sees Debian's
# NumPy, Matplotlib and Dask (--system-site-packages). Afterwards
#   out/python/venv/bin/python -c "import cirjump"
# works from any folder; the wheel is copied to out/install for other environments. Run
# by scripts/build.sh and scripts/test.sh.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh base python
# Debian's interpreter, whatever python3 comes first on PATH: the packages apt installs
# are its packages.
py=/usr/bin/python3
rm -rf out/python/dist
mkdir -p out/python
# --skip-dependency-check: Debian's cmake and ninja-build are programs on PATH, not the
# Python distributions the build requirements name for an isolated build.
CIRJUMP_BUILD_JOBS="$(nproc)" "$py" -m build --no-isolation --skip-dependency-check \
  --outdir out/python/dist python >out/python-build.log 2>&1 ||
  { cat out/python-build.log >&2; exit 1; }
wheel=$(ls out/python/dist/cirjump-*.whl)
if [ ! -x out/python/venv/bin/python ]; then
  "$py" -m venv --system-site-packages out/python/venv
fi
out/python/venv/bin/python -m pip install --quiet --no-index --no-deps --force-reinstall \
  --disable-pip-version-check "$wheel"
mkdir -p out/install
rm -f out/install/cirjump-*.whl  # one wheel there: the one just built
cp "$wheel" out/install/
echo "Installed $wheel into out/python/venv (the wheel also in out/install)"
