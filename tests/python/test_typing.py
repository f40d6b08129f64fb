"""The type stubs of the installed package: mypy --strict and pyright's strict mode on a
user's calls (no error, and the one wrong call refused), and mypy.stubtest against the
module itself."""

import shutil
import subprocess
import sys

import pytest

USER_CODE = """\
import numpy as np
import cirjump

phi = cirjump.cirjump_cf_c(1j * np.linspace(0, 2, 5), 0.02, 0.8, 0.03, 0.15, 0.4, 0.02, 5.0)
P = cirjump.factor_default_pmf_c2([0.5, 1, 2], [0.99, 0.98, 0.97], 0.3)
idx = cirjump.grid_bin_index_c2(0.25, np.int64(9), [0.5, 1, 1.5])
first, last = cirjump.active_bounds_c([0.1, 0.2], 0.2, np.array([0.4]))
tidy = cirjump.density_tidy_c([1.0, 2.0], np.float64(0.5), )
found, pos = cirjump.ordered_find_c([1.0], [1.0, 2.0])
z = cirjump.gridded_cf_c(0.1, 4.0, [0, 1], np.zeros((1, 4)), [0, 1], np.zeros((1, 4)),
                         workers=2)
"""
WRONG = "bad = cirjump.density_tidy_c([1.0, 2.0], '0.5')\n"


def _write(tmp_path, text):
    path = tmp_path / "user.py"
    path.write_text(text)
    return path


def test_mypy_strict(tmp_path):
    pytest.importorskip("mypy")
    run = lambda path: subprocess.run([sys.executable, "-m", "mypy", "--strict",
                                       "--cache-dir", str(tmp_path / "c"),
                                       str(path)], capture_output=True, text=True)
    ok = run(_write(tmp_path, USER_CODE))
    assert ok.returncode == 0, ok.stdout
    bad = run(_write(tmp_path, USER_CODE + WRONG))
    assert bad.returncode == 1 and "density_tidy_c" in bad.stdout and ":12:" in bad.stdout


def test_stubtest(tmp_path):
    pytest.importorskip("mypy")
    r = subprocess.run([sys.executable, "-m", "mypy.stubtest", "cirjump"], capture_output=True,
                       text=True, cwd=tmp_path)  # its cache goes into the current folder
    assert r.returncode == 0, r.stdout + r.stderr


@pytest.mark.skipif(shutil.which("pyright") is None, reason="no pyright (npm: pyright)")
def test_pyright_strict(tmp_path):
    (tmp_path / "pyrightconfig.json").write_text('{"typeCheckingMode": "strict"}')
    run = lambda: subprocess.run(["pyright", "--pythonpath", sys.executable, "user.py"],
                                 cwd=tmp_path, capture_output=True, text=True)
    _write(tmp_path, USER_CODE)
    ok = run()
    assert ok.returncode == 0, ok.stdout
    _write(tmp_path, USER_CODE + WRONG)
    bad = run()
    assert "1 error" in bad.stdout and "user.py:12" in bad.stdout, bad.stdout
