"""Default-count distributions of many portfolios on a local Dask cluster.

One process computes one portfolio's distribution (mixed_default_pmf3) in milliseconds;
a book of thousands of portfolios, or one recomputed under many scenarios, is spread over
processes or machines by an existing engine. Here Dask's distributed scheduler runs a
local cluster of worker processes; each task computes a batch of portfolios, and the
results are the same bits as a serial loop in this process.

Run:  python dask_portfolios.py [portfolios] [workers]   (default: 400 portfolios, 4)
"""

import contextlib
import logging
import shutil
import sys
import tempfile
import time

import numpy as np

import cirjump

NAMES = 125


def factor_grid():
    """A common factor with a gamma(4, 0.1) density, 5-point Gauss-Legendre nodes on 100
    intervals of [0, 2.5]."""
    r = np.sqrt(70.0)
    z5 = np.array([-np.sqrt(245 + 14 * r), -np.sqrt(245 - 14 * r), 0.0,
                   np.sqrt(245 - 14 * r), np.sqrt(245 + 14 * r)]) / 21
    breaks = np.linspace(0.0, 2.5, 101)
    nodes = breaks[:-1] + (z5[:, None] + 1) / 2 * np.diff(breaks)
    return breaks, nodes**3 * np.exp(-nodes / 0.1)


def portfolios(count, seed=7):
    """count portfolios of NAMES names: loadings and factor-free survival terms."""
    rng = np.random.default_rng(seed)
    a = rng.uniform(0.1, 1.0, size=(count, NAMES))
    w = rng.uniform(0.95, 0.999, size=(count, NAMES))
    return a, w


def distributions(a, w, breaks, dens):
    """The distributions of a batch of portfolios, one row each (runs on a worker)."""
    return np.stack([cirjump.mixed_default_pmf3(a[k], w[k], breaks, dens)
                     for k in range(a.shape[0])])


def on_cluster(client, a, w, breaks, dens, batch=20):
    """The same rows as distributions(a, w, ...), computed in batches on the cluster."""
    # The factor grid is small: it travels with every task.
    futures = [client.submit(distributions, a[i:i + batch], w[i:i + batch], breaks, dens,
                             pure=False)
               for i in range(0, a.shape[0], batch)]
    return np.concatenate(client.gather(futures))


@contextlib.contextmanager
def local_cluster(workers):
    """workers single-threaded worker processes on this machine, no dashboard, their
    scratch (Dask's worker space) in a temporary folder that is removed, whatever
    happens, once the cluster has shut down."""
    from dask.distributed import LocalCluster

    scratch = tempfile.mkdtemp(prefix="cirjump-dask-")
    try:
        with LocalCluster(n_workers=workers, threads_per_worker=1, processes=True,
                          dashboard_address=None, silence_logs=logging.ERROR,
                          local_directory=scratch) as cluster:
            yield cluster
    finally:
        shutil.rmtree(scratch, ignore_errors=True)


def main(count=400, workers=4):
    from dask.distributed import Client

    breaks, dens = factor_grid()
    a, w = portfolios(count)
    t0 = time.perf_counter()
    serial = distributions(a, w, breaks, dens)
    t_serial = time.perf_counter() - t0
    with local_cluster(workers) as cluster, Client(cluster) as client:
        on_cluster(client, a[:workers], w[:workers], breaks, dens, batch=1)  # warm the workers
        t0 = time.perf_counter()
        parallel = on_cluster(client, a, w, breaks, dens)
        t_cluster = time.perf_counter() - t0
    same = parallel.view(np.uint64).tolist() == serial.view(np.uint64).tolist()
    print(f"{count} portfolios of {NAMES} names, {dens.shape[1]} intervals x 5 points")
    print(f"  serial loop:              {t_serial:7.3f} s  ({count / t_serial:7.0f} portfolios/s)")
    print(f"  Dask, {workers} worker processes: {t_cluster:7.3f} s  "
          f"({count / t_cluster:7.0f} portfolios/s)")
    print("  results identical to the serial loop, bit for bit:", same)
    return same


if __name__ == "__main__":
    args = [int(v) for v in sys.argv[1:3]]
    sys.exit(0 if main(*args) else 1)
