"""Fixtures of the Python suite. The suite imports cirjump as installed (never from the
source tree) and compares with the Linux build in out/linux (CIRJUMP_LINUX_BUILD)."""

import os
import runpy
import subprocess
import types
from pathlib import Path

import pytest

ROOT = Path(__file__).resolve().parents[2]


def load_example(name):
    """The script examples/python/<name>.py as a namespace of its functions, without its
    main block. It is not registered as an importable module, so Dask sends its functions
    to worker processes by value."""
    path = ROOT / "examples" / "python" / f"{name}.py"
    return types.SimpleNamespace(**runpy.run_path(str(path), run_name=name))


@pytest.fixture(scope="session")
def linux_results(tmp_path_factory):
    """The shared table of cases as the Linux .mexa64 files answer it."""
    from case_table import read_results

    build = Path(os.environ.get("CIRJUMP_LINUX_BUILD", ROOT / "out" / "linux"))
    runner = build / "tests" / "cases" / "case_runner"
    if not runner.is_file():
        pytest.fail(f"no Linux case runner at {runner}: build the linux preset first")
    out = tmp_path_factory.mktemp("cases") / "linux.txt"
    subprocess.run([str(runner), "run", str(ROOT / "tests" / "cases" / "cases.txt"), str(out)],
                   check=True, stdout=subprocess.DEVNULL)
    return {(c.function, c.label): c for c in read_results(out)}


def case_ids():
    ids = []
    with open(ROOT / "tests" / "cases" / "cases.txt", encoding="ascii") as f:
        for line in f:
            t = line.split("#")[0].split()
            if len(t) >= 3 and t[0] == "case":
                ids.append((t[1], t[2]))
    return ids
