"""The Dask example: distributions computed on a local cluster of worker processes are
the serial loop's, bit for bit."""

import numpy as np

from conftest import load_example


def test_cluster_results_are_the_serial_loops():
    ex = load_example("dask_portfolios")
    from dask.distributed import Client

    breaks, dens = ex.factor_grid()
    a, w = ex.portfolios(12, seed=3)
    serial = ex.distributions(a, w, breaks, dens)
    assert serial.shape == (12, ex.NAMES + 1)
    with ex.local_cluster(2) as cluster, Client(cluster) as client:
        got = ex.on_cluster(client, a, w, breaks, dens, batch=5)
    assert got.view(np.uint64).tolist() == serial.view(np.uint64).tolist()
