"""cirjump.dask against a real cluster: a scheduler and two worker processes started on
127.0.0.1 by the test (each a process of its own, as on machines of their own), bounded
in time and stopped by the test. The Dask arrays of portfolios give the serial loop's
bits, and the example runs unchanged against the scheduler's address. The processes'
files stay in the test's folder, removed with it."""

import os
import signal
import subprocess
import sys
import time

import numpy as np
import pytest

import cirjump
from conftest import ROOT

START_SECONDS = 60  # the scheduler and the workers must be up within this
RUN_SECONDS = 240  # and the example done within this


def _start(args, folder, log):
    return subprocess.Popen([sys.executable, "-m"] + args, cwd=folder,
                            stdout=log, stderr=subprocess.STDOUT, start_new_session=True,
                            env=dict(os.environ, TMPDIR=str(folder), DASK_TEMPORARY_DIRECTORY=str(folder)))


def _stop(proc):
    if proc.poll() is None:
        os.killpg(proc.pid, signal.SIGTERM)
        try:
            proc.wait(timeout=20)
        except subprocess.TimeoutExpired:
            os.killpg(proc.pid, signal.SIGKILL)
            proc.wait()


@pytest.fixture()
def cluster(tmp_path):
    """The scheduler's address; two single-threaded worker processes attached."""
    pytest.importorskip("distributed")
    from dask.distributed import Client

    info = tmp_path / "scheduler.json"
    procs = []
    with open(tmp_path / "cluster.log", "w") as log:
        try:
            procs.append(_start(["distributed.cli.dask_scheduler", "--host", "127.0.0.1",
                                 "--port", "0", "--no-dashboard", "--scheduler-file",
                                 str(info)], tmp_path, log))
            deadline = time.monotonic() + START_SECONDS
            while not info.exists() and time.monotonic() < deadline:
                time.sleep(0.1)
            assert info.exists(), (tmp_path / "cluster.log").read_text()
            for k in range(2):
                (tmp_path / f"worker{k}").mkdir()
                procs.append(_start(["distributed.cli.dask_worker", "--scheduler-file",
                                     str(info), "--nthreads", "1", "--no-dashboard",
                                     "--local-directory", str(tmp_path / f"worker{k}"),
                                     "--host", "127.0.0.1"], tmp_path, log))
            with Client(scheduler_file=str(info), timeout=START_SECONDS) as client:
                client.wait_for_workers(2, timeout=START_SECONDS)
                yield client.scheduler.address
        finally:
            for p in reversed(procs):
                _stop(p)


def test_dask_arrays_of_portfolios_on_a_cluster_are_the_serial_loops(cluster):
    import dask.array as da
    from dask.distributed import Client

    import cirjump.dask

    rng = np.random.default_rng(12)
    a = rng.uniform(0.1, 1.0, (30, 125))
    w = rng.uniform(0.95, 0.999, (30, 125))
    x = rng.uniform(0.0, 2.0, 30)
    breaks = np.linspace(0.0, 2.5, 21)
    dens = np.exp(-np.linspace(0.0, 2.5, 60)).reshape(3, 20)
    with Client(cluster, timeout=START_SECONDS) as client:
        A = da.from_array(a, chunks=(7, -1))
        W = da.from_array(w, chunks=(7, -1))
        P, M = client.compute([cirjump.dask.conditional_default_pmf(A, W, x),
                               cirjump.dask.unconditional_default_pmf(A, W, breaks, dens)],
                              sync=True)
        ran_on = client.run(lambda: os.getpid())
    assert len(ran_on) == 2 and os.getpid() not in ran_on.values()
    for k in range(30):
        assert P[k].tobytes() == cirjump.factor_default_pmf_c2(a[k], w[k], x[k]).tobytes()
        assert M[k].tobytes() == cirjump.mixed_default_pmf3(a[k], w[k], breaks, dens).tobytes()


def test_the_example_runs_unchanged_against_the_scheduler(cluster, tmp_path):
    r = subprocess.run([sys.executable, str(ROOT / "examples" / "python" / "dask_portfolios.py"),
                        "120", "--scheduler", cluster], capture_output=True, text=True,
                       timeout=RUN_SECONDS, cwd=tmp_path)
    assert r.returncode == 0, r.stdout + r.stderr
    assert "identical to the serial loop, bit for bit: True" in r.stdout
    assert "on the cluster at " + cluster in r.stdout
