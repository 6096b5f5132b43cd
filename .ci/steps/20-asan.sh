# Every test, unit and end to end, and the README's recipes, with
# AddressSanitizer and UndefinedBehaviorSanitizer; any report fails the test
# that met it.
set -euo pipefail
source .ci/lib.sh
need cmake g++ make libfast-float-dev libgtest-dev sox
cmake --workflow --preset asan
