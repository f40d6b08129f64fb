#!/usr/bin/env bash
# python_user_tests.sh [WHEEL]: installs the wheel (default: the one in out/python/dist)
# into a fresh virtual environment that sees NumPy and pytest and nothing else, and runs
# the package's own tests there as a user would: `python -m pytest --pyargs cirjump`.
# The environment is made without Debian's site-packages; a .pth file adds a folder of
# links to Debian's NumPy and pytest (with the packages pytest needs) only, and the run
# first checks that SciPy, Matplotlib and Dask cannot be imported. Run by scripts/test.sh
# after scripts/python_package.sh.
set -euo pipefail
cd "$(dirname "$0")/.."
wheel=${1:-$(ls out/python/dist/cirjump-*.whl)}
env=out/python/user-venv
rm -rf "$env"
/usr/bin/python3 -m venv "$env"
site=$("$env/bin/python" -c 'import sysconfig; print(sysconfig.get_paths()["purelib"])')
links="$PWD/$env/debian"
mkdir -p "$links"
dist=/usr/lib/python3/dist-packages
for p in numpy numpy-*.egg-info pytest _pytest pytest-*.dist-info py.py pluggy pluggy-*.egg-info \
         iniconfig iniconfig-*.egg-info packaging packaging-*.dist-info attr attrs \
         attrs-*.dist-info; do
  for f in "$dist"/$p; do
    [ -e "$f" ] || { echo "python_user_tests.sh: $dist/$p is missing" >&2; exit 1; }
    ln -s "$f" "$links/"
  done
done
echo "$links" >"$site/debian-numpy-pytest.pth"
"$env/bin/python" -m pip install --quiet --no-index --no-deps --disable-pip-version-check "$wheel"
cd "$env"
# -I: neither the current folder nor PYTHON* variables nor the user's site-packages.
bin/python -I -c '
import importlib.util, sys
extra = [m for m in ("scipy", "matplotlib", "dask", "pandas") if importlib.util.find_spec(m)]
sys.exit(f"the test environment sees {extra}" if extra else 0)'
bin/python -I -m pytest -q -p no:cacheprovider --pyargs cirjump
