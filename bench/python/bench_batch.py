"""bench_batch.py OUTFILE LOOP [--rounds N]: a batch of 10^4 portfolios of 125 names
through cirjump.conditional_default_pmf (one call, workers=1 and all cores) against the
same factor kernel called once per portfolio from C (LOOP, the bench preset's
portfolio_loop, on the same inputs). Writes one markdown section to OUTFILE. Run by
scripts/bench.sh; never part of the tests."""

import argparse
import os
import platform
import subprocess
import tempfile
import time

import numpy as np

import cirjump

BATCH, NAMES = 10_000, 125


def fastest(f, rounds):
    best = np.inf
    for _ in range(rounds):
        s = time.perf_counter()
        f()
        best = min(best, time.perf_counter() - s)
    return best


def _range(values):
    return f"{values[0]:.2f} / {values[len(values) // 2]:.2f} / {values[-1]:.2f}"


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("outfile")
    ap.add_argument("loop")
    ap.add_argument("--rounds", type=int, default=15)
    ap.add_argument("--repeats", type=int, default=5)
    args = ap.parse_args()
    rng = np.random.default_rng(2024)
    a = rng.uniform(0.2, 1.5, (BATCH, NAMES))
    w = rng.uniform(0.95, 0.999, (BATCH, NAMES))
    x = rng.uniform(0.0, 3.0, BATCH)
    # The C loop and the batch call alternate, several times: the machine's speed moves
    # between runs (a shared machine), so each ratio compares neighbours in time.
    c_times, ones, everys = [], [], []
    with tempfile.TemporaryDirectory() as tmp:
        path = os.path.join(tmp, "batch.bin")
        with open(path, "wb") as f:
            f.write(np.uint64(BATCH).tobytes() + np.uint32(NAMES).tobytes())
            f.write(a.tobytes() + w.tobytes() + x.tobytes())
        P = cirjump.conditional_default_pmf(a, w, x)
        for _ in range(args.repeats):
            out = subprocess.run([args.loop, path, str(args.rounds)], check=True,
                                 capture_output=True, text=True).stdout.split()
            c_time, c_sum = float(out[0]), float(out[1])
            # The same work on both sides: the C loop's checksum, summed in the same order.
            assert abs(float(np.sum(P)) - c_sum) <= 1e-9 * BATCH
            c_times.append(c_time)
            ones.append(fastest(lambda: cirjump.conditional_default_pmf(a, w, x), args.rounds))
            everys.append(fastest(lambda: cirjump.conditional_default_pmf(a, w, x, workers=-1),
                                  args.rounds))
    one_ratio = sorted(o / c for o, c in zip(ones, c_times))
    every_ratio = sorted(e / c for e, c in zip(everys, c_times))
    cores = os.cpu_count()
    lines = [
        "## Python: a batch of portfolios",
        "",
        f"{BATCH} portfolios of {NAMES} names, `cirjump.conditional_default_pmf(a, w, x)` "
        "in one call against the factor kernel called once per portfolio from C "
        f"(`portfolio_loop`): each the fastest of {args.rounds} rounds, the C loop and the "
        f"calls alternating {args.repeats} times (seconds: the fastest; ratios to the C loop "
        f"run just before: min / median / max); {cores} hardware threads, "
        f"{platform.processor() or platform.machine()}.",
        "",
        "| | seconds | ratio to the C loop |",
        "|---|---:|---:|",
        f"| C loop, one thread | {min(c_times):.4f} | 1.00 |",
        f"| batch call, `workers=1` | {min(ones):.4f} | {_range(one_ratio)} |",
        f"| batch call, `workers=-1` | {min(everys):.4f} | {_range(every_ratio)} |",
        "",
    ]
    with open(args.outfile, "w", encoding="utf-8") as f:
        f.write("\n".join(lines))
    print("\n".join(lines))


if __name__ == "__main__":
    main()
