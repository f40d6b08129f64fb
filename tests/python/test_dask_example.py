"""The Dask example: distributions computed on a local cluster of worker processes are
the serial loop's, bit for bit, and the cluster's scratch folder is gone afterwards."""

import os
import tempfile

import numpy as np

from conftest import load_example


def test_cluster_results_are_the_serial_loops(monkeypatch):
    ex = load_example("dask_portfolios")
    from dask.distributed import Client

    # The folders the example makes, where it makes them (the temporary folder).
    made = []

    def mkdtemp(*args, _real=tempfile.mkdtemp, **kwargs):
        made.append(_real(*args, **kwargs))
        return made[-1]

    monkeypatch.setattr(tempfile, "mkdtemp", mkdtemp)
    breaks, dens = ex.factor_grid()
    a, w = ex.portfolios(12, seed=3)
    serial = ex.distributions(a, w, breaks, dens)
    assert serial.shape == (12, ex.NAMES + 1)
    with ex.local_cluster(2) as cluster, Client(cluster) as client:
        got = ex.on_cluster(client, a, w, breaks, dens, batch=5)
    assert got.view(np.uint64).tolist() == serial.view(np.uint64).tolist()
    assert len(made) == 1 and os.path.basename(made[0]).startswith("cirjump-dask-")
    assert not os.path.exists(made[0])
