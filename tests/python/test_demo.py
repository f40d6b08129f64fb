"""The Python demo: it runs, agrees with its own Monte Carlo, writes its plot, and its
distribution is bit for bit what the Linux .mexa64 build gives for the same inputs."""

import functools
import os
import shutil
import subprocess
import sys
from pathlib import Path

import numpy as np
import pytest

from case_table import read_results
from conftest import ROOT, load_example


def _demo():
    return load_example("credit_portfolio_demo")


@functools.lru_cache(maxsize=None)
def _demo_result(out_dir):
    return _demo().run(Path(out_dir), paths=4000, quiet=True)


def _hex(v):
    return " ".join("0x%016x" % b for b in np.ascontiguousarray(v, np.float64).view(np.uint64))


def test_demo_distribution_is_the_linux_builds(tmp_path_factory, tmp_path):
    r = _demo_result(str(tmp_path_factory.getbasetemp() / "demo"))
    assert r["agree"]
    assert r["png"].stat().st_size > 10000
    P = r["P"]
    assert P.shape == (41,) and abs(P.sum() - 1) < 1e-12
    # The same call through the MATLAB gateway of the Linux build, inputs as bits.
    dens = r["dens"]
    case = tmp_path / "demo_case.txt"
    case.write_text("case mixed_default_pmf3 demo\n"
                    f"  col {_hex(r['a'])}\n  row {_hex(r['w'])}\n  row {_hex(r['breaks'])}\n"
                    f"  mat {dens.shape[0]} {dens.shape[1]} {_hex(dens.ravel(order='F'))}\n"
                    "end\n")
    build = Path(os.environ.get("CIRJUMP_LINUX_BUILD", ROOT / "out" / "linux"))
    out = tmp_path / "demo_out.txt"
    subprocess.run([str(build / "tests" / "cases" / "case_runner"), "run", str(case), str(out)],
                   check=True, stdout=subprocess.DEVNULL)
    (linux,) = read_results(out)
    assert linux.status == "ok"
    assert P.view(np.uint64).tolist() == linux.outputs[0].re.view(np.uint64).tolist()


OCTAVE_MEX = ROOT / "out" / "octave" / "mex"


@pytest.mark.skipif(shutil.which("octave-cli") is None or
                    not (OCTAVE_MEX / "mixed_default_pmf3.mex").is_file(),
                    reason="no Octave build or no octave-cli")
def test_demo_distribution_is_the_octave_builds(tmp_path_factory, tmp_path):
    r = _demo_result(str(tmp_path_factory.getbasetemp() / "demo"))
    n, g = r["a"].size, r["breaks"].size
    npts = r["dens"].shape[0]
    for name in ("a", "w", "breaks"):
        r[name].astype("<f8").tofile(tmp_path / name)
    np.asfortranarray(r["dens"]).ravel(order="F").astype("<f8").tofile(tmp_path / "dens")
    script = f"""
      addpath('{OCTAVE_MEX}');
      rd = @(f, k) fread(fopen(fullfile('{tmp_path}', f)), k, 'double', 0, 'ieee-le');
      a = rd('a', {n}); w = rd('w', {n})'; b = rd('breaks', {g})';
      d = reshape(rd('dens', {npts * (g - 1)}), {npts}, {g - 1});
      P = mixed_default_pmf3(a, w, b, d);
      fid = fopen(fullfile('{tmp_path}', 'P'), 'w'); fwrite(fid, P, 'double', 0, 'ieee-le');
      fclose('all');
    """
    subprocess.run(["octave-cli", "--no-gui", "--norc", "--quiet", "--no-history", "--eval",
                    script], check=True, stdout=subprocess.DEVNULL)
    octave = np.fromfile(tmp_path / "P", "<f8")
    assert r["P"].view(np.uint64).tolist() == octave.view(np.uint64).tolist()


def test_command_line_help_runs_nothing(tmp_path):
    script = ROOT / "examples" / "python" / "credit_portfolio_demo.py"
    r = subprocess.run([sys.executable, str(script), "--help"], cwd=tmp_path,
                       capture_output=True, text=True, check=True)
    assert r.stdout.startswith("usage:") and "--out-dir" in r.stdout
    assert list(tmp_path.iterdir()) == []  # no plot, no folder named after the option
    bad = subprocess.run([sys.executable, str(script), "--paths", "1"], cwd=tmp_path,
                         capture_output=True, text=True)
    assert bad.returncode == 2 and "--paths" in bad.stderr


def test_command_line_writes_into_the_folder_it_is_given(tmp_path):
    script = ROOT / "examples" / "python" / "credit_portfolio_demo.py"
    subprocess.run([sys.executable, str(script), "--out-dir", str(tmp_path / "plots"),
                    "--paths", "2000", "--quiet"], cwd=tmp_path, check=True)
    assert [p.name for p in tmp_path.iterdir()] == ["plots"]
    assert [p.name for p in (tmp_path / "plots").iterdir()] == ["default_counts.png"]
