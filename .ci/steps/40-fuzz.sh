# Builds the libFuzzer targets and runs each for a bounded time from a copy
# of its seed corpus, so that the run never writes into the repository. A
# crash, a failed check, a leak or a timeout fails the run; the reproducer
# is left in build/fuzz/findings.
set -euo pipefail
source .ci/lib.sh
clang=$(clang_version)
need cmake make libfast-float-dev "clang-$clang" "libclang-rt-$clang-dev"
cmake --preset fuzz
cmake --build --preset fuzz
seconds=${FUZZ_SECONDS:-60}
work=build/fuzz/run
findings=build/fuzz/findings
mkdir -p "$findings"
for target in fields:4096 convert:4096 decimal:80; do
    name=${target%%:*}
    rm -rf "$work/$name"
    mkdir -p "$work/$name"
    cp fuzz/corpus/"$name"/* "$work/$name"/
    echo "--- fuzz_$name for ${seconds}s"
    log=$findings/$name.log
    if ! build/fuzz/fuzz/fuzz_"$name" -max_total_time="$seconds" -max_len="${target#*:}" \
        -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
        -artifact_prefix="$findings/$name-" "$work/$name" >"$log" 2>&1; then
        tail -n 60 "$log" >&2
        echo "fuzz_$name found a fault; reproducer in $findings" >&2
        exit 1
    fi
    grep -E '^(Done|stat::number_of_executed_units|stat::peak_rss_mb)' "$log" || true
done
