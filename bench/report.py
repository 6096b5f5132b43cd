#!/usr/bin/env python3
"""Prints the benchmark tables from the results bench/run.sh leaves and exits
1 when a target is missed or an output differs from sampleconv's.

Usage: report.py RESULTS_DIR DATA_DIR
"""

import filecmp
import glob
import json
import os
import re
import statistics
import sys

MIB = 1024 * 1024

# The limits, each stated once here.
TYPICAL_FLOOR_MAX = 2.5  # sampleconv / floor on typical
REFERENCE_SPEEDUP_MIN = 3.0  # reference / sampleconv on typical
HARD_FLOOR_MAX = 10.0  # sampleconv / floor on hard
SLACK_BYTES = 4 * MIB  # peak memory beyond the output held
# typical / small time, each net of a run on the tiny input (the start-up),
# for 10.2 times the bytes
LINEAR_RANGE = (8.0, 12.5)
WINDOWS_TYPICAL_MAX = 1.5  # sampleconv.exe net of start-up / sampleconv
WINDOWS_HARD_MAX = 2.0


def load_times(*paths):
    """The runs of each command over the hyperfine results given, with
    their fastest and their median."""
    runs = {}
    for path in paths:
        with open(path) as f:
            for result in json.load(f)["results"]:
                runs.setdefault(result["command"], []).extend(result["times"])
    return {name: {"min": min(t), "median": statistics.median(t)} for name, t in runs.items()}


def peak_rss_bytes(path):
    with open(path) as f:
        match = re.search(r"Maximum resident set size \(kbytes\): (\d+)", f.read())
    if not match:
        sys.exit("report: no peak memory in %s" % path)
    return int(match.group(1)) * 1024


def main():
    results, data = sys.argv[1], sys.argv[2]
    rounds = sorted(glob.glob(os.path.join(results, "fast-*.json")))
    if not rounds:
        sys.exit("report: no timings in %s" % results)
    times = load_times(*rounds)
    times.update(load_times(os.path.join(results, "peers.json")))
    skipped_file = os.path.join(results, "windows-skipped")
    windows_skipped = None
    if os.path.exists(skipped_file):
        with open(skipped_file) as f:
            windows_skipped = f.read().strip()

    def data_path(name):
        return os.path.join(data, name)

    size = {k: os.path.getsize(data_path(k + ".txt")) for k in ("typical", "hard", "small", "tiny")}
    measured = {  # command name -> the input it reads
        "sampleconv typical": "typical",
        "sampleconv hard": "hard",
        "sampleconv small": "small",
        "sampleconv tiny": "tiny",
        "floor typical": "typical",
        "floor hard": "hard",
        "reference typical": "typical",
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

    # Wine's own start-up is the time of a run on the tiny input; what is
    # left is the program's work.
    windows = windows_skipped is None
    net = {}
    if windows:
        print()
        print("| under Wine | input MB | fastest s | median s | net of start-up s |")
        print("|---|---:|---:|---:|---:|")
        for program in ("sampleconv.exe", "floor.exe"):
            start = fastest(program + " tiny")
            for which in ("tiny", "typical", "hard"):
                name = "%s %s" % (program, which)
                if name not in times:
                    continue
                t = fastest(name)
                net[name] = t - start
                print(
                    "| %s | %.3f | %.4f | %.4f | %s |"
                    % (
                        name,
                        size[which] / 1e6,
                        t,
                        times[name]["median"],
                        "%.4f" % net[name] if which != "tiny" else "(start-up)",
                    )
                )
    else:
        print()
        print("Windows rows skipped: %s" % windows_skipped)

    failures = []

    def check(label, value, ok, goal):
        verdict = "met" if ok else "MISSED"
        if not ok:
            failures.append(label)
        print("| %s | %.2f | %s | %s |" % (label, value, goal, verdict))

    def at_most(label, value, limit):
        check(label, value, value <= limit, "<= %g" % limit)

    def at_least(label, value, limit):
        check(label, value, value >= limit, ">= %g" % limit)

    typical = fastest("sampleconv typical")
    hard = fastest("sampleconv hard")
    print()
    print("| ratio | measured | target | |")
    print("|---|---:|---|---|")
    at_most("sampleconv / floor (typical)", typical / fastest("floor typical"), TYPICAL_FLOOR_MAX)
    at_least(
        "reference / sampleconv (typical)",
        fastest("reference typical") / typical,
        REFERENCE_SPEEDUP_MIN,
    )
    at_most("sampleconv / floor (hard)", hard / fastest("floor hard"), HARD_FLOOR_MAX)
    # A fixed cost is no departure from proportion, and the start-up is one:
    # without it taken out, a faster program would seem less linear.
    start = fastest("sampleconv tiny")
    linear = (typical - start) / (fastest("sampleconv small") - start)
    check(
        "typical / small time, net of start-up (%.1fx the bytes)"
        % (size["typical"] / size["small"]),
        linear,
        LINEAR_RANGE[0] <= linear <= LINEAR_RANGE[1],
        "%g .. %g" % LINEAR_RANGE,
    )
    if windows:
        at_most(
            "sampleconv.exe net / sampleconv (typical)",
            net["sampleconv.exe typical"] / typical,
            WINDOWS_TYPICAL_MAX,
        )
        at_most(
            "sampleconv.exe net / sampleconv (hard)",
            net["sampleconv.exe hard"] / hard,
            WINDOWS_HARD_MAX,
        )

    print()
    print("| for information | measured |")
    print("|---|---:|")
    print("| numpy / sampleconv (typical) | %.2f |" % (fastest("numpy typical") / typical))
    print("| sox / sampleconv (typical) | %.2f |" % (fastest("sox typical") / typical))
    print("| sampleconv / cat (typical) | %.2f |" % (typical / fastest("cat typical")))
    print("| sampleconv / cat (hard) | %.2f |" % (hard / fastest("cat hard")))
    print(
        "| typical / small time, start-up included | %.2f |"
        % (typical / fastest("sampleconv small"))
    )
    if windows:
        print(
            "| floor.exe net / floor (typical) | %.2f |"
            % (net["floor.exe typical"] / fastest("floor typical"))
        )

    # The yardsticks only measure what they should when they do the same
    # job: the reference gives sampleconv's bytes, the floors its size; the
    # Windows program gives the Linux program's bytes.
    print()
    print("| output | compared with sampleconv's | |")
    print("|---|---|---|")

    def compare(label, mine, theirs, whole):
        if not os.path.exists(mine):
            ok = False
        elif whole:
            ok = filecmp.cmp(mine, theirs, shallow=False)
        else:
            ok = os.path.getsize(mine) == os.path.getsize(theirs)
        if not ok:
            failures.append("output of " + label)
        print(
            "| %s | %s | %s |" % (label, "bytes" if whole else "size", "same" if ok else "DIFFERS")
        )

    compare(
        "reference (typical)", data_path("typical-reference.raw"), data_path("typical.dat"), True
    )
    compare("floor (typical)", data_path("typical-floor.raw"), data_path("typical.dat"), False)
    compare("floor (hard)", data_path("hard-floor.raw"), data_path("hard.dat"), False)
    if windows:
        for which in ("typical", "hard"):
            compare(
                "sampleconv.exe (%s)" % which,
                data_path("win/%s.dat" % which),
                data_path(which + ".dat"),
                True,
            )
        compare(
            "floor.exe (typical)",
            data_path("win/typical-floor.raw"),
            data_path("typical.dat"),
            False,
        )

    print()
    print(
        "| sampleconv on | peak RSS MiB | output MiB | limit (output + %d MiB) | |"
        % (SLACK_BYTES // MIB)
    )
    print("|---|---:|---:|---:|---|")
    for which in ("typical", "hard"):
        rss = peak_rss_bytes(os.path.join(results, which + ".time"))
        out = os.path.getsize(data_path(which + ".dat"))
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
