#!/usr/bin/env bash
# Builds the optimised sampleconv, the floor and the reference converter,
# makes the inputs if they are missing, times them beside the numpy path,
# sox and cat with hyperfine, measures sampleconv's peak memory, and, where
# mingw-w64 and Wine are at hand, times the Windows program and the Windows
# floor under Wine. The real forms (the files that numpy, pandas, sox and
# the other writers of generate.py make) are each timed with sampleconv,
# the floor, the reference and the Windows program, one row per form.
# Prints the tables and exits 1 if any target is missed or any output
# differs from sampleconv's; the goals for the forms real tools write are
# shown beside the targets, and a miss of one of them is reported without
# failing the run.
#
#   bench/run.sh            (from anywhere)
#
# BENCH_BUILD_DIR (default build/bench) and BENCH_DATA_DIR (default
# BENCH_BUILD_DIR/data) move the builds and the inputs. The fast commands
# are timed in BENCH_ROUNDS rounds (default 3) of BENCH_RUNS runs each
# (default 4), one command after the other in every round. BENCH_WINDOWS=0
# leaves the Windows rows out, BENCH_WINDOWS=1 makes them required; unset,
# they are timed when the tools are there and skipped with a line saying
# why when not.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build=${BENCH_BUILD_DIR:-$root/build/bench}
data=${BENCH_DATA_DIR:-$build/data}
runs=${BENCH_RUNS:-4}
rounds=${BENCH_ROUNDS:-3}
for count in "$runs" "$rounds"; do
    case $count in
    '' | *[!0-9]* | 0*)
        echo "bench: BENCH_RUNS and BENCH_ROUNDS must be whole numbers above 0" >&2
        exit 2
        ;;
    esac
done
windows=${BENCH_WINDOWS:-auto}
# Debian's numpy and pandas live with Debian's python; a python3 earlier on
# PATH may not have them.
python=
for candidate in /usr/bin/python3 python3; do
    if "$candidate" -c 'import numpy, pandas' 2>/dev/null; then
        python=$candidate
        break
    fi
done

for tool in hyperfine sox /usr/bin/time cmake; do
    command -v "$tool" >/dev/null || {
        echo "bench: $tool is missing (Debian: hyperfine sox time cmake)" >&2
        exit 2
    }
done
[ -n "$python" ] || {
    echo "bench: no python3 has numpy and pandas (Debian: python3-numpy python3-pandas)" >&2
    exit 2
}

# Why the Windows rows cannot be had, or nothing when they can.
windows_missing() {
    command -v i686-w64-mingw32-g++-posix >/dev/null ||
        command -v i686-w64-mingw32-g++ >/dev/null || {
        echo "mingw-w64 is missing (Debian: g++-mingw-w64-i686)"
        return
    }
    for tool in wine wineboot wineserver; do
        command -v "$tool" >/dev/null || {
            echo "$tool is missing (Debian: wine wine32:i386)"
            return
        }
    done
}
windows_skip=
case $windows in
0) windows_skip="BENCH_WINDOWS=0" ;;
1 | auto)
    windows_skip=$(windows_missing)
    if [ -n "$windows_skip" ] && [ "$windows" = 1 ]; then
        echo "bench: BENCH_WINDOWS=1, but $windows_skip" >&2
        exit 2
    fi
    ;;
*)
    echo "bench: BENCH_WINDOWS must be 0 or 1, not $windows" >&2
    exit 2
    ;;
esac

# Same optimisation as the shipped preset; the micro-benchmarks come along.
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DCMAKE_CXX_FLAGS_RELEASE=-O2 \
    -DSAMPLECONV_BENCH=ON -DSAMPLECONV_TESTS=OFF >/dev/null
cmake --build "$build" -j4 --target sampleconv bench_floor bench_reference >/dev/null
program=$build/sampleconv
floor=$build/bench/bench_floor
reference=$build/bench/bench_reference

# The Windows program as the windows preset builds it (same toolchain and
# optimisation), without the Wine suite that preset brings along.
if [ -z "$windows_skip" ]; then
    winbuild=$build/windows
    cmake -S "$root" -B "$winbuild" -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64-i686.cmake" \
        -DCMAKE_BUILD_TYPE=Release -DCMAKE_CXX_FLAGS_RELEASE=-O2 \
        -DSAMPLECONV_BENCH=ON -DSAMPLECONV_TESTS=OFF >/dev/null
    cmake --build "$winbuild" -j4 --target sampleconv bench_floor >/dev/null
    exe=$winbuild/sampleconv.exe
    floor_exe=$winbuild/bench/bench_floor.exe
fi

"$python" "$root/bench/generate.py" "$data" >/dev/null
data=$(cd "$data" && pwd)
mapfile -t forms < <("$python" "$root/bench/generate.py" --real-forms)
# sampleconv's output is named after the input, cut at its first ".".
stems=("${forms[@]%%.*}")
results=$build/results
mkdir -p "$results"
# Nothing from an earlier run may stand in for this one's results or outputs.
rm -rf "${results:?}"/* "$data/win"
(cd "$data" && rm -f typical.dat small.dat tiny.dat hard.dat "${stems[@]/%/.dat}" ./*.raw)
[ -z "$windows_skip" ] || echo "$windows_skip" >"$results/windows-skipped"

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

# The machine's speed drifts over minutes, so the commands of each ratio are
# timed next to each other: the floor and the small and tiny inputs beside
# sampleconv on typical, the Windows program beside the Linux one on each
# input.
commands=(
    -n "floor typical" "$floor typical.txt typical-floor.raw"
    -n "sampleconv typical" "$program typical.txt"
    -n "sampleconv small" "$program small.txt"
    -n "sampleconv tiny" "$program tiny.txt"
)
if [ -z "$windows_skip" ]; then
    # The Windows program writes its outputs in win/, beside links to the
    # inputs, so that they can be compared with the Linux program's.
    mkdir win
    ln -s ../tiny.txt ../typical.txt ../hard.txt "${forms[@]/#/../}" win/
    commands+=(
        -n "sampleconv.exe tiny" "wine $exe win/tiny.txt"
        -n "sampleconv.exe typical" "wine $exe win/typical.txt"
    )
fi
commands+=(-n "reference typical" "$reference typical.txt typical-reference.raw")
commands+=(-n "sampleconv hard" "$program hard.txt")
[ -n "$windows_skip" ] || commands+=(-n "sampleconv.exe hard" "wine $exe win/hard.txt")
commands+=(-n "floor hard" "$floor hard.txt hard-floor.raw")
if [ -z "$windows_skip" ]; then
    commands+=(
        -n "floor.exe tiny" "wine $floor_exe win/tiny.txt win/tiny-floor.raw"
        -n "floor.exe typical" "wine $floor_exe win/typical.txt win/typical-floor.raw"
    )
fi
# Each real form: its floor, sampleconv and the reference side by side, and
# the Windows program beside them.
for i in "${!forms[@]}"; do
    form=${forms[$i]}
    stem=${stems[$i]}
    commands+=(
        -n "floor $stem" "$floor $form $stem-floor.raw"
        -n "sampleconv $stem" "$program $form"
        -n "reference $stem" "$reference $form $stem-reference.raw"
    )
    [ -n "$windows_skip" ] || commands+=(-n "sampleconv.exe $stem" "wine $exe win/$form")
done
commands+=(
    -n "cat typical" "cat typical.txt"
    -n "cat hard" "cat hard.txt"
)

if [ -z "$windows_skip" ]; then
    # A throwaway prefix of the bench build keeps the user's own untouched;
    # no Mono or Gecko prompt while it is made.
    export WINEPREFIX=$winbuild/wineprefix WINEDEBUG=-all WINEDLLOVERRIDES=mscoree,mshtml=
    [ -f "$WINEPREFIX/system.reg" ] || wineboot -i >/dev/null 2>&1
    # One wine server for the whole run: otherwise a run may or may not pay
    # for starting one, depending on how long ago the last one ended. A
    # server of this prefix that is still up (wineboot's, or one left by an
    # interrupted run) would refuse the persistent one, so it goes first.
    wineserver -k 2>/dev/null || true
    wineserver -p
    trap 'wineserver -k 2>/dev/null || true' EXIT
    echo "bench: timing sampleconv, the floor, the reference, the Windows programs under Wine and cat ($rounds rounds of $runs runs each)" >&2
else
    echo "bench: Windows rows skipped: $windows_skip" >&2
    echo "bench: timing sampleconv, the floor, the reference and cat ($rounds rounds of $runs runs each)" >&2
fi
# The speed of this machine drifts over minutes: in rounds, every command
# meets the quiet and the busy stretches alike, and its fastest run is taken
# over all of them.
for round in $(seq "$rounds"); do
    hyperfine --shell=none --warmup 1 --runs "$runs" --style basic \
        --export-json "$results/fast-$round.json" "${commands[@]}" >&2
done
if [ -z "$windows_skip" ]; then
    wineserver -k
    trap - EXIT
fi

echo "bench: timing the numpy path and sox (3 runs each)" >&2
hyperfine --warmup 1 --runs 3 --style basic \
    --export-json "$results/peers.json" \
    -n "numpy typical" "$numpy_cmd" \
    -n "sox typical" "$sox_cmd" >&2

# Peak resident memory of sampleconv, beside the output it holds; these runs
# leave the outputs that the others are compared with.
for input in typical.txt hard.txt "${forms[@]}"; do
    /usr/bin/time -v "$program" "$input" >/dev/null 2>"$results/${input%%.*}.time"
done

"$python" "$root/bench/report.py" "$results" "$data"
