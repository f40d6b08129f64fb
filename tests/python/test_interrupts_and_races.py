"""Callers that misbehave while a call runs: a Ctrl-C (SIGINT) during a long call ends it
with KeyboardInterrupt, joins every worker and hands back no output; another thread that
rewrites the input arrays while calls run (the GIL is released) never crashes the
process: every call returns a result or raises cirjump.Error. Each scenario runs in a
child process, so a crash is a failure of that scenario, not of the suite."""

import os
import signal
import subprocess
import sys
import textwrap
import time

import pytest

# Calls that run for many seconds on this machine's cores, so that one still running
# after the signal cannot be mistaken for one that finished. Each is (setup, call).
LONG_CALLS = {
    "factor_default_pmf_c2": (
        "n = 200000; a = np.full(n, 0.5); w = np.full(n, 0.5)",
        "cirjump.factor_default_pmf_c2(a, w, 0.3)"),
    "sector_default_pmf_c": (
        "n = 200000; a = np.full(n, 0.5); w = np.full(n, 0.5); sec = np.repeat([1.0, 2.0], n // 2)",
        "cirjump.sector_default_pmf_c(a, w, 0.3, sec, np.full(n, 0.1), [0.1, 0.2], [0.3, 0.4])"),
    "mixed_default_pmf3, 4 workers": (
        "n = 40000; a = np.full(n, 1.0); w = np.full(n, 0.5); b = np.linspace(0, 4, 21);"
        " d = np.ones((5, 20))",
        "cirjump.mixed_default_pmf3(a, w, b, d, workers=4)"),
    "cirjump_cf_c": (
        "u = 1j * np.linspace(0.1, 300, 40_000_000)",
        "cirjump.cirjump_cf_c(u, 0.02, 0.5, 0.03, 0.12, 0.2, 0.015, 5.0)"),
    "cirjump_cf_c, 3 workers": (
        "u = 1j * np.linspace(0.1, 300, 100_000_000)",
        "cirjump.cirjump_cf_c(u, 0.02, 0.5, 0.03, 0.12, 0.2, 0.015, 5.0, workers=3)"),
}

CHILD = """
import os, sys, time
import numpy as np
import cirjump
{setup}
threads = len(os.listdir("/proc/self/task"))
print("ready", flush=True)
start = time.monotonic()
try:
    r = {call}
    print("finished", time.monotonic() - start, flush=True)
except KeyboardInterrupt:
    # Every worker joined: no thread of the call outlives it.
    print("interrupted", len(os.listdir("/proc/self/task")) - threads, flush=True)
"""


@pytest.mark.parametrize("label", list(LONG_CALLS))
def test_ctrl_c_stops_a_long_call(label):
    setup, call = LONG_CALLS[label]
    child = subprocess.Popen([sys.executable, "-c", CHILD.format(setup=setup, call=call)],
                             stdout=subprocess.PIPE, text=True)
    try:
        assert child.stdout.readline().strip() == "ready"
        time.sleep(0.5)  # well into the call
        sent = time.monotonic()
        child.send_signal(signal.SIGINT)
        line = child.stdout.readline().split()
        waited = time.monotonic() - sent
        assert child.wait(timeout=30) == 0
    finally:
        child.kill()
        child.stdout.close()
    assert line[:1] == ["interrupted"], line
    assert line[1] == "0", "threads left running: " + line[1]
    # The calls run for ten seconds and more: a stop that waited for the end would show.
    assert waited < 3.0, waited


# Every function with valid arguments, and the arrays a hostile thread may rewrite.
RACE_SETUP = """
n = 400
rng = np.random.default_rng(7)
x0, kappa, theta, sigma, l, mu = (rng.uniform(0.01, 0.5, n) for _ in range(6))
T = rng.uniform(0.1, 10, n); u = -rng.uniform(0.1, 2, n); times = rng.uniform(0, 10, (n, 8))
uc = rng.uniform(-2, 0, 4 * n) + 1j * rng.uniform(-50, 50, 4 * n)
a = rng.uniform(0, 1, n); w = rng.uniform(0.5, 1, n); sec = np.repeat(np.arange(1.0, 5.0), n // 4)
c = rng.uniform(0, 1, n); ya = rng.uniform(0, 1, 4); yb = rng.uniform(0, 1, 4)
breaks = np.linspace(0, 4, 21); dens = rng.uniform(0, 1, (5, 20))
gb = np.linspace(0, 1, 50); coefs = rng.uniform(-1, 1, (49, 4))
s = np.sort(rng.uniform(0, 1, 4 * n)); q = np.sort(rng.uniform(0, 1, 4 * n))
dn = rng.uniform(0, 1, 4 * n); peak = rng.uniform(0, 1, (40, 40))
CALLS = {
    "cirjump_cf_c": lambda k: cirjump.cirjump_cf_c(uc, 0.02, 0.5, 0.03, 0.12, 0.2, 0.015, 5.0, **k),
    "cirjump_logcf_c": lambda k: cirjump.cirjump_logcf_c(uc, 0.02, 0.5, 0.03, 0.12, 0.2, 0.015, 5.0, **k),
    "cirjump_quarterly_c": lambda k: cirjump.cirjump_quarterly_c(x0, kappa, theta, sigma, l, mu, T, u, **k),
    "cirjump_timed_c": lambda k: cirjump.cirjump_timed_c(x0, kappa, theta, sigma, l, mu, u, times, **k),
    "gridded_cf_c": lambda k: cirjump.gridded_cf_c(0.001, 3000, gb, coefs, gb, coefs, **k),
    "factor_default_pmf_c2": lambda k: cirjump.factor_default_pmf_c2(a, w, 0.3),
    "sector_default_pmf_c": lambda k: cirjump.sector_default_pmf_c(a, w, 0.3, sec, c, ya, yb),
    "mixed_default_pmf3": lambda k: cirjump.mixed_default_pmf3(a, w, breaks, dens, **k),
    "grid_bin_index_c2": lambda k: cirjump.grid_bin_index_c2(0.001, 3000, gb),
    "grid_poly3_c2": lambda k: cirjump.grid_poly3_c2(0.001, 3000, gb, coefs, **k),
    "ordered_find_c": lambda k: cirjump.ordered_find_c(q, s),
    "ordered_merge_c": lambda k: cirjump.ordered_merge_c(q, s),
    "preceding_index_c": lambda k: cirjump.preceding_index_c(s, q),
    "running_peak_c": lambda k: cirjump.running_peak_c(peak),
    "active_bounds_c": lambda k: cirjump.active_bounds_c(s, 0.2, 0.7),
    "rank_positions": lambda k: cirjump.rank_positions(s, q),
    "density_tidy_c": lambda k: cirjump.density_tidy_c(dn, 0.1),
}
THREADED = {"cirjump_cf_c", "cirjump_logcf_c", "cirjump_quarterly_c", "cirjump_timed_c",
            "gridded_cf_c", "mixed_default_pmf3", "grid_poly3_c2"}
"""

RACE_CHILD = """
import threading
import numpy as np
import cirjump
{setup}
f = CALLS[{name!r}]
arrays = [v for v in globals().values() if isinstance(v, np.ndarray)]
hostile = np.concatenate([
    [np.nan, np.inf, -np.inf, 1e300, -1e300, 1e9, -1e9, 0.0, -0.0, 1.0, 2.0, 5e-324],
    np.random.default_rng(3).integers(0, 2**63, 52).view(np.float64)])  # random bits
stop = False

def rewrite():
    # Far and near values into every input, then the original back.
    r = np.random.default_rng(11)
    while not stop:
        for arr in arrays:
            flat = arr.reshape(-1)
            keep = flat.copy()
            flat[r.integers(0, flat.size, 8)] = r.choice(hostile, 8)
            flat[:] = keep

t = threading.Thread(target=rewrite, daemon=True)
t.start()
done = errors = 0
for k in ({{}}, {{"workers": 8}}) if {name!r} in THREADED else ({{}},):
    for _ in range(300):
        try:
            f(k)
            done += 1
        except cirjump.Error:
            errors += 1
stop = True
t.join()
print("survived", done, errors, flush=True)
"""


@pytest.mark.parametrize("name", [
    "cirjump_cf_c", "cirjump_logcf_c", "cirjump_quarterly_c", "cirjump_timed_c", "gridded_cf_c",
    "factor_default_pmf_c2", "sector_default_pmf_c", "mixed_default_pmf3", "grid_bin_index_c2",
    "grid_poly3_c2", "ordered_find_c", "ordered_merge_c", "preceding_index_c", "running_peak_c",
    "active_bounds_c", "rank_positions", "density_tidy_c"])
def test_a_thread_rewriting_the_inputs_never_crashes_a_call(name):
    code = RACE_CHILD.format(setup=RACE_SETUP, name=name)
    r = subprocess.run([sys.executable, "-c", code], capture_output=True, text=True, timeout=300)
    assert r.returncode == 0, f"exit {r.returncode}: {r.stderr[-2000:]}"
    assert r.stdout.startswith("survived"), r.stdout


def test_the_reported_sector_race_survives():
    """The reproducer of the crash: the last sector number flips between a valid one and
    one far out of range while calls run."""
    code = textwrap.dedent("""
        import threading, numpy as np, cirjump
        n = 4000; sec = np.ones(n)
        def flip():
            while True: sec[-1] = 1e9; sec[-1] = 1.0
        threading.Thread(target=flip, daemon=True).start()
        for _ in range(400):
            try: cirjump.sector_default_pmf_c(np.full(n, .5), np.full(n, .99), .3, sec,
                                              np.full(n, .1), [.1], [.2])
            except cirjump.Error: pass
        print("survived", flush=True)
        """)
    r = subprocess.run([sys.executable, "-c", code], capture_output=True, text=True, timeout=300)
    assert r.returncode == 0 and r.stdout.startswith("survived"), (r.returncode, r.stderr[-2000:])
