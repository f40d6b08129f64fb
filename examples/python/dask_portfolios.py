"""Default-count distributions of many portfolios on a Dask cluster.

One process computes one portfolio's distribution (mixed_default_pmf3) in milliseconds;
a book of thousands of portfolios, or one recomputed under many scenarios, is spread over
processes or machines by an existing engine. Here the portfolios are a Dask array made on
the workers, cirjump.dask computes their distributions chunk by chunk where they lie, the
distributions stay on the cluster, and only per-portfolio reductions (expected defaults,
a tail probability, a tranche's expected loss) come back, with a few sampled portfolios
checked against the serial loop in this process, bit for bit. Everything the workers run
is in the installed package (cirjump.dask), so the script runs unchanged against a
cluster of other machines.

Run:  python dask_portfolios.py [portfolios] [workers] [--scheduler ADDRESS]
      (default: 400 portfolios; without --scheduler a LocalCluster of 4 worker processes)
"""

import argparse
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
    """The same rows as distributions(a, w, ...), computed in chunks of `batch`
    portfolios on the cluster from this process's arrays, and gathered."""
    import dask.array as da

    import cirjump.dask

    P = cirjump.dask.unconditional_default_pmf(da.from_array(a, chunks=(batch, -1)),
                                               da.from_array(w, chunks=(batch, -1)),
                                               breaks, dens)
    return client.compute(P, sync=True)


def book_on_cluster(client, count, batch=40, seed=7):
    """count portfolios made on the workers (a Dask array, never in this process), their
    distributions kept on the cluster, and the reductions gathered: expected defaults,
    P(N > 10) and the expected loss of a 3-7 % tranche (loss given default 0.6) per
    portfolio. Returns the gathered reductions and the (persisted) arrays."""
    import dask.array as da

    import cirjump.dask

    breaks, dens = factor_grid()
    rs = da.random.RandomState(seed)
    a = rs.uniform(0.1, 1.0, size=(count, NAMES), chunks=(batch, NAMES))
    w = rs.uniform(0.95, 0.999, size=(count, NAMES), chunks=(batch, NAMES))
    a, w = client.persist([a, w])
    P = client.persist(cirjump.dask.unconditional_default_pmf(a, w, breaks, dens))
    reductions = client.compute([cirjump.dask.expected_defaults(P),
                                 cirjump.dask.tail_probability(P, 10),
                                 cirjump.dask.tranche_expected_loss(P, 0.03, 0.07,
                                                                    loss_given_default=0.6)],
                                sync=True)
    return reductions, (a, w, P)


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


def main(count=400, workers=4, scheduler=None):
    from dask.distributed import Client

    cluster = contextlib.nullcontext(scheduler) if scheduler else local_cluster(workers)
    with cluster as where, Client(where) as client:
        t0 = time.perf_counter()
        (mean, tail, tranche), (a, w, P) = book_on_cluster(client, count)
        t_cluster = time.perf_counter() - t0
        # A few portfolios fetched back and recomputed here, one call each.
        sample = sorted({0, count // 2, count - 1})
        a_s, w_s, P_s = client.compute([a[sample], w[sample], P[sample]], sync=True)
    breaks, dens = factor_grid()
    t0 = time.perf_counter()
    serial = distributions(a_s, w_s, breaks, dens)
    t_serial = (time.perf_counter() - t0) * count / len(sample)
    same = P_s.view(np.uint64).tolist() == serial.view(np.uint64).tolist()
    print(f"{count} portfolios of {NAMES} names, {dens.shape[1]} intervals x 5 points, "
          f"on {'the cluster at ' + scheduler if scheduler else f'{workers} local worker processes'}")
    print(f"  Dask:                     {t_cluster:7.3f} s  ({count / t_cluster:7.0f} portfolios/s)")
    print(f"  serial loop (estimated):  {t_serial:7.3f} s  ({count / t_serial:7.0f} portfolios/s)")
    print(f"  expected defaults: mean {mean.mean():.3f}, from {mean.min():.3f} to {mean.max():.3f}")
    print(f"  P(N > 10): mean {tail.mean():.3e}; 3-7 % tranche expected loss: mean {tranche.mean():.4f}")
    print("  sampled portfolios identical to the serial loop, bit for bit:", same)
    return same


if __name__ == "__main__":
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("portfolios", nargs="?", type=int, default=400)
    parser.add_argument("workers", nargs="?", type=int, default=4,
                        help="worker processes of the LocalCluster (without --scheduler)")
    parser.add_argument("--scheduler", help="address of a running Dask scheduler, such as "
                        "tcp://10.0.0.5:8786 (default: a LocalCluster on this machine)")
    args = parser.parse_args()
    sys.exit(0 if main(args.portfolios, args.workers, args.scheduler) else 1)
