# Every C++ file as clang-format (the rules in .clang-format) would write
# it; a file it would change fails the run. `clang-format -i FILE` mends it.
set -euo pipefail
source .ci/lib.sh
clang=$(clang_version)
need git "clang-format-$clang"
git ls-files -z '*.cpp' '*.h' | xargs -0 "clang-format-$clang" --dry-run --Werror
echo "every C++ file is formatted"
