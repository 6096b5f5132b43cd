#!/usr/bin/env bash
# Builds the optimised sampleconv, makes the inputs if they are missing, times
# it beside the numpy path, sox and cat with hyperfine, measures its peak
# memory, prints the table and exits 1 if any target is missed.
#
#   bench/run.sh            (from anywhere)
#
# BENCH_BUILD_DIR (default build/bench) and BENCH_DATA_DIR (default
# BENCH_BUILD_DIR/data) move the build and the inputs; BENCH_RUNS sets the
# runs of each fast command (default 10).
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build=${BENCH_BUILD_DIR:-$root/build/bench}
data=${BENCH_DATA_DIR:-$build/data}
runs=${BENCH_RUNS:-10}
# Debian's numpy lives with Debian's python; a python3 earlier on PATH may
# not have it.
python=/usr/bin/python3
[ -x "$python" ] || python=python3

for tool in hyperfine sox /usr/bin/time cmake; do
    command -v "$tool" >/dev/null || {
        echo "bench: $tool is missing (Debian: hyperfine sox time cmake)" >&2
        exit 2
    }
done
"$python" -c 'import numpy' 2>/dev/null || {
    echo "bench: numpy is missing for $python (Debian: python3-numpy)" >&2
    exit 2
}

# Same optimisation as the shipped preset; the micro-benchmarks come along.
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DCMAKE_CXX_FLAGS_RELEASE=-O2 \
    -DSAMPLECONV_BENCH=ON -DSAMPLECONV_TESTS=OFF >/dev/null
cmake --build "$build" -j"$(nproc)" --target sampleconv >/dev/null
program=$build/sampleconv

"$python" "$root/bench/generate.py" "$data" >/dev/null
data=$(cd "$data" && pwd)
results=$build/results
mkdir -p "$results"

# sampleconv names its output after the input, so each run works in the data
# directory with plain names: typical.txt gives typical.dat.
cd "$data"

# The numpy path a user would write: the two channel columns, times 32767,
# rounded, as int16 frames. OpenBLAS settings meant for old builds slow a
# current numpy, so they are cleared for this command alone.
numpy_code="import numpy as n; a = n.loadtxt('typical.txt', usecols=(1, 2)); n.rint(a * 32767).astype(n.int16).tofile('typical-numpy.raw')"
numpy_cmd="env -u OPENBLAS_CORETYPE -u OPENBLAS_L2_SIZE $python -c \"$numpy_code\""
# sox reads the same body behind its two header lines; -D: no dither, a
# plain conversion like the others.
sox_cmd="sox -V1 -D typical-sox.dat -t s16 typical-sox.raw"

echo "bench: timing sampleconv and cat ($runs runs each)" >&2
# The machine's speed drifts over minutes, so the two inputs of the
# linearity ratio are timed next to each other.
hyperfine --shell=none --warmup 3 --runs "$runs" --style basic \
    --export-json "$results/fast.json" \
    -n "sampleconv typical" "$program typical.txt" \
    -n "sampleconv small" "$program small.txt" \
    -n "sampleconv hard" "$program hard.txt" \
    -n "cat typical" "cat typical.txt" \
    -n "cat hard" "cat hard.txt" >&2

echo "bench: timing the numpy path and sox (3 runs each)" >&2
hyperfine --warmup 1 --runs 3 --style basic \
    --export-json "$results/peers.json" \
    -n "numpy typical" "$numpy_cmd" \
    -n "sox typical" "$sox_cmd" >&2

# Peak resident memory of sampleconv, beside the output it holds.
for input in typical hard; do
    /usr/bin/time -v "$program" "$input.txt" >/dev/null 2>"$results/$input.time"
    stat -c %s "$input.dat" >"$results/$input.outsize"
done

exec "$python" "$root/bench/report.py" "$results" "$data"
