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

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from generate import REAL_FORMS  # noqa: E402  (the one list of the real forms)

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

# The goals for the forms real tools write, shown beside the targets; a miss
# is reported but does not fail the run.
FORM_FLOOR_MAX = 3.0  # sampleconv / floor on each real form
FORM_REFERENCE_SPEEDUP_MIN = 2.5  # reference / sampleconv on each real form
TYPICAL_FORM_FLOOR_MAX = 2.0  # sampleconv / floor on typical and typical-noisy
HARD_FLOOR_GOAL = 6.0  # sampleconv / floor on hard
WINDOWS_FORM_MAX = 1.5  # sampleconv.exe net of start-up / sampleconv, each form

# The typical form among the real forms, which takes the typical file's
# limit of the floor.
TYPICAL_FORMS = ("typical-noisy",)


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
    forms = [name.split(".")[0] for name, _ in REAL_FORMS]
    for name, _ in REAL_FORMS:
        size[name.split(".")[0]] = os.path.getsize(data_path(name))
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
            for which in ["tiny", "typical", "hard"] + forms:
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

    # The reference is a yardstick only where it does sampleconv's job: a
    # form on which its bytes differ fails the run.
    print()
    print(
        "| real form | input MB | sampleconv s | MB/s | floor s | x floor "
        "| reference s | reference / sampleconv | reference's bytes |"
    )
    print("|---|---:|---:|---:|---:|---:|---:|---:|---|")
    for form in forms:
        t = fastest("sampleconv " + form)
        floor = fastest("floor " + form)
        reference = fastest("reference " + form)
        theirs = data_path(form + "-reference.raw")
        same = os.path.exists(theirs) and filecmp.cmp(theirs, data_path(form + ".dat"), False)
        if not same:
            failures.append("output of reference (%s)" % form)
        mb = size[form] / 1e6
        print(
            "| %s | %.1f | %.4f | %.0f | %.4f | %.2f | %.4f | %.2f | %s |"
            % (
                form,
                mb,
                t,
                mb / t,
                floor,
                t / floor,
                reference,
                reference / t,
                "same as sampleconv's" if same else "DIFFER from sampleconv's",
            )
        )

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

    # The goals: the same rows, without failing the run.
    goals_missed = []

    def goal(label, value, ok, target):
        if not ok:
            goals_missed.append(label)
        print("| %s | %.2f | %s | %s |" % (label, value, target, "met" if ok else "not met yet"))

    print()
    print("| goal (a miss does not fail the run) | measured | goal | |")
    print("|---|---:|---|---|")
    goal(
        "sampleconv / floor (typical)",
        typical / fastest("floor typical"),
        typical / fastest("floor typical") <= TYPICAL_FORM_FLOOR_MAX,
        "<= %g" % TYPICAL_FORM_FLOOR_MAX,
    )
    for form in forms:
        limit = TYPICAL_FORM_FLOOR_MAX if form in TYPICAL_FORMS else FORM_FLOOR_MAX
        ratio = fastest("sampleconv " + form) / fastest("floor " + form)
        goal("sampleconv / floor (%s)" % form, ratio, ratio <= limit, "<= %g" % limit)
        speedup = fastest("reference " + form) / fastest("sampleconv " + form)
        goal(
            "reference / sampleconv (%s)" % form,
            speedup,
            speedup >= FORM_REFERENCE_SPEEDUP_MIN,
            ">= %g" % FORM_REFERENCE_SPEEDUP_MIN,
        )
    hard_ratio = hard / fastest("floor hard")
    hard_target = "<= %g" % HARD_FLOOR_GOAL
    goal("sampleconv / floor (hard)", hard_ratio, hard_ratio <= HARD_FLOOR_GOAL, hard_target)
    if windows:
        for which in ["typical"] + forms:
            ratio = net["sampleconv.exe " + which] / fastest("sampleconv " + which)
            goal(
                "sampleconv.exe net / sampleconv (%s)" % which,
                ratio,
                ratio <= WINDOWS_FORM_MAX,
                "<= %g" % WINDOWS_FORM_MAX,
            )
    for form in forms:
        rss = peak_rss_bytes(os.path.join(results, form + ".time"))
        out = os.path.getsize(data_path(form + ".dat"))
        goal(
            "peak RSS MiB beyond the output (%s)" % form,
            (rss - out) / MIB,
            rss <= out + SLACK_BYTES,
            "<= %d" % (SLACK_BYTES // MIB),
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
    for form in forms:
        mine = data_path(form + ".dat")
        compare("floor (%s)" % form, data_path(form + "-floor.raw"), mine, False)
    if windows:
        for which in ["typical", "hard"] + forms:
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
    if goals_missed:
        print("bench: goals not met yet: " + "; ".join(goals_missed))
    if failures:
        print("bench: targets missed: " + "; ".join(failures), file=sys.stderr)
        return 1
    if goals_missed:
        print("bench: every target met; the goals above do not fail the run")
    else:
        print("bench: every target met, and every goal")
    return 0


if __name__ == "__main__":
    sys.exit(main())
