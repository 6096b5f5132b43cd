# clang-tidy (the checks in .clang-tidy) and cppcheck over the program's
# sources; every finding fails the run.
set -euo pipefail
source .ci/lib.sh
need cmake make clang clang-tidy cppcheck python3
build=build/static
cmake -S . -B "$build" -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_EXPORT_COMPILE_COMMANDS=ON \
    -DSAMPLECONV_TESTS=OFF >/dev/null
# Every source of the program this host builds, as the compile database lists it.
python3 -c 'import json, sys
for entry in json.load(open(sys.argv[1])):
    if "/src/" in entry["file"]: print(entry["file"])' "$build/compile_commands.json" |
    xargs -P 8 -n 1 clang-tidy -p "$build" --quiet --warnings-as-errors='*'
cppcheck --project="$build/compile_commands.json" --enable=warning,performance,portability \
    --error-exitcode=1 --inline-suppr --quiet --suppress=missingIncludeSystem
