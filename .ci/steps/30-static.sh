# clang-tidy (the checks in .clang-tidy) and cppcheck over the program's
# sources; every finding fails the run.
set -euo pipefail
source .ci/lib.sh
need cmake make clang clang-tidy cppcheck
build=build/static
cmake -S . -B "$build" -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_EXPORT_COMPILE_COMMANDS=ON \
    -DSAMPLECONV_TESTS=OFF >/dev/null
run-clang-tidy -p "$build" -quiet -warnings-as-errors='*' "$PWD/src/"
cppcheck --project="$build/compile_commands.json" --enable=warning,performance,portability \
    --error-exitcode=1 --inline-suppr --quiet --suppress=missingIncludeSystem
