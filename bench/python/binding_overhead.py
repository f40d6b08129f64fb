"""Per-call cost of two builds of the package, side by side.

    /usr/bin/python3 bench/python/binding_overhead.py OLD_DIR NEW_DIR [--runs 10] [--cpu 3]

OLD_DIR and NEW_DIR each hold a `cirjump` package folder (its `_core` extension built).
Every run is a fresh process pinned to one core (taskset), with one of the folders first on
PYTHONPATH, timing the per-call rows of bench_python.py's overhead table; the two builds
alternate run by run (which goes first swaps every round) so that a change in the machine's
load falls on both. Prints a Markdown table: min and median over the runs of each build's
per-call time (each run's figure is already its fastest of 7 rounds), and new over old.
The NumPy rows are the same code in both and show how steady the runs were.
"""
import argparse
import json
import os
import subprocess
import sys
from pathlib import Path

import numpy as np

HERE = Path(__file__).resolve().parent


def child():
    sys.path.insert(0, str(HERE))
    import cirjump
    import bench_python
    rows, _ = bench_python.measure_overhead(None)
    print(json.dumps({"file": cirjump.__file__, "rows": rows}))


def run(folder, cpu):
    env = dict(os.environ, PYTHONPATH=str(folder))
    out = subprocess.run(["taskset", "-c", str(cpu), sys.executable, __file__, "--child"],
                         env=env, check=True, capture_output=True, text=True).stdout
    got = json.loads(out.splitlines()[-1])
    if not Path(got["file"]).resolve().is_relative_to(Path(folder).resolve()):
        sys.exit(f"cirjump came from {got['file']}, not from {folder}")
    return dict(got["rows"])


def main():
    if sys.argv[1:] == ["--child"]:
        return child()
    p = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    p.add_argument("old")
    p.add_argument("new")
    p.add_argument("--runs", type=int, default=10)
    p.add_argument("--cpu", type=int, default=3)
    a = p.parse_args()
    times = {"old": [], "new": []}
    for k in range(a.runs):
        order = ("old", "new") if k % 2 == 0 else ("new", "old")
        for side in order:
            times[side].append(run(getattr(a, side), a.cpu))
    names = list(times["new"][0])
    print(f"{a.runs} runs of each build, alternating, pinned to CPU {a.cpu}; µs per call")
    print()
    print("| Call | old min | old median | new min | new median | new / old (median) "
          "| new / old (min) |")
    print("|---|---:|---:|---:|---:|---:|---:|")
    for n in names:
        o = np.array([r[n] for r in times["old"]]) * 1e6
        w = np.array([r[n] for r in times["new"]]) * 1e6
        print(f"| {n} | {o.min():.3f} | {np.median(o):.3f} | {w.min():.3f} | "
              f"{np.median(w):.3f} | {np.median(w) / np.median(o):.3f} | "
              f"{w.min() / o.min():.3f} |")
    print()
    print("Every run (µs): " + json.dumps(
        {s: {n: [round(r[n] * 1e6, 3) for r in v] for n in names} for s, v in times.items()}))


if __name__ == "__main__":
    main()
