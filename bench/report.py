#!/usr/bin/env python3
"""Prints the benchmark table from the results bench/run.sh leaves and exits
1 when a target is missed.

Usage: report.py RESULTS_DIR DATA_DIR
"""

import json
import os
import re
import sys

MIB = 1024 * 1024

# (what, limit) pairs checked below; each limit is stated once here.
NUMPY_SPEEDUP_MIN = 15.0
SOX_SPEEDUP_MIN = 50.0
TYPICAL_CAT_MAX = 8.0
HARD_CAT_MAX = 20.0
SLACK_BYTES = 8 * MIB
LINEAR_RANGE = (8.0, 12.5)


def load_times(path):
    with open(path) as f:
        return {r["command"]: r for r in json.load(f)["results"]}


def peak_rss_bytes(path):
    with open(path) as f:
        match = re.search(r"Maximum resident set size \(kbytes\): (\d+)", f.read())
    if not match:
        sys.exit("report: no peak memory in %s" % path)
    return int(match.group(1)) * 1024


def main():
    results, data = sys.argv[1], sys.argv[2]
    times = load_times(os.path.join(results, "fast.json"))
    times.update(load_times(os.path.join(results, "peers.json")))

    inputs = {
        "typical": "typical.txt",
        "hard": "hard.txt",
        "small": "small.txt",
    }
    size = {k: os.path.getsize(os.path.join(data, v)) for k, v in inputs.items()}
    measured = {  # command name -> the input it reads
        "sampleconv typical": "typical",
        "sampleconv hard": "hard",
        "sampleconv small": "small",
        "numpy typical": "typical",
        "sox typical": "typical",
        "cat typical": "typical",
        "cat hard": "hard",
    }

    # Ratios use each command's fastest run: load from other processes only
    # ever adds time, so the fastest run is the closest to the command's own
    # cost. The median is shown beside it.
    def fastest(name):
        return times[name]["min"]

    print()
    print("| command | input MB | fastest s | median s | MB/s (fastest) |")
    print("|---|---:|---:|---:|---:|")
    for name, which in measured.items():
        t = fastest(name)
        mb = size[which] / 1e6
        print("| %s | %.1f | %.4f | %.4f | %.0f |" % (name, mb, t, times[name]["median"], mb / t))

    failures = []

    def check(label, value, ok, goal):
        verdict = "met" if ok else "MISSED"
        if not ok:
            failures.append(label)
        print("| %s | %.2f | %s | %s |" % (label, value, goal, verdict))

    print()
    print("| ratio | measured | target | |")
    print("|---|---:|---|---|")
    typical = fastest("sampleconv typical")
    hard = fastest("sampleconv hard")
    check(
        "numpy / sampleconv (typical)",
        fastest("numpy typical") / typical,
        fastest("numpy typical") / typical >= NUMPY_SPEEDUP_MIN,
        ">= %g" % NUMPY_SPEEDUP_MIN,
    )
    check(
        "sox / sampleconv (typical)",
        fastest("sox typical") / typical,
        fastest("sox typical") / typical >= SOX_SPEEDUP_MIN,
        ">= %g" % SOX_SPEEDUP_MIN,
    )
    check(
        "sampleconv / cat (typical)",
        typical / fastest("cat typical"),
        typical / fastest("cat typical") <= TYPICAL_CAT_MAX,
        "<= %g" % TYPICAL_CAT_MAX,
    )
    check(
        "sampleconv / cat (hard)",
        hard / fastest("cat hard"),
        hard / fastest("cat hard") <= HARD_CAT_MAX,
        "<= %g" % HARD_CAT_MAX,
    )
    linear = typical / fastest("sampleconv small")
    check(
        "typical / small time (%.1fx the bytes)" % (size["typical"] / size["small"]),
        linear,
        LINEAR_RANGE[0] <= linear <= LINEAR_RANGE[1],
        "%g .. %g" % LINEAR_RANGE,
    )

    print()
    print("| sampleconv on | peak RSS MiB | output MiB | limit (output + 8 MiB) | |")
    print("|---|---:|---:|---:|---|")
    for which in ("typical", "hard"):
        rss = peak_rss_bytes(os.path.join(results, which + ".time"))
        with open(os.path.join(results, which + ".outsize")) as f:
            out = int(f.read())
        ok = rss <= out + SLACK_BYTES
        if not ok:
            failures.append("peak memory (%s)" % which)
        print(
            "| %s | %.1f | %.1f | %.1f | %s |"
            % (which, rss / MIB, out / MIB, (out + SLACK_BYTES) / MIB, "met" if ok else "MISSED")
        )

    print()
    if failures:
        print("bench: targets missed: " + "; ".join(failures), file=sys.stderr)
        return 1
    print("bench: every target met")
    return 0


if __name__ == "__main__":
    sys.exit(main())
