# clang-tidy (the checks in .clang-tidy, and in tests/.clang-tidy for the
# tests) and cppcheck over every source this host builds: the program, its
# tests, the fuzz targets and the micro-benchmarks. Every finding fails the
# run.
set -euo pipefail
source .ci/lib.sh
clang=$(clang_version)
need cmake make libfast-float-dev "clang-$clang" "clang-tidy-$clang" cppcheck python3 libgtest-dev libbenchmark-dev
build=build/static
cmake --preset static >/dev/null
# Every source, once, as the compile database lists it.
sources=$(python3 -c 'import json, sys
for file in sorted({entry["file"] for entry in json.load(open(sys.argv[1]))}): print(file)' \
    "$build/compile_commands.json")
# A directory that a missing package left out would pass unchecked.
for dir in src tests fuzz bench; do
    grep -q "/$dir/" <<<"$sources" || {
        echo "the compile database has no source of $dir/" >&2
        exit 1
    }
done
echo "$sources" | xargs -P 8 -n 1 "clang-tidy-$clang" -p "$build" --quiet --warnings-as-errors='*'
cppcheck --project="$build/compile_commands.json" --library=googletest \
    --enable=warning,performance,portability --error-exitcode=1 --inline-suppr --quiet \
    --suppress=missingIncludeSystem
echo "clang-tidy and cppcheck: no finding in $(wc -l <<<"$sources") sources"
