# The native build and every test, exactly as the README's quick start runs it.
set -euo pipefail
source .ci/lib.sh
need cmake g++ make libgtest-dev groff-base
cmake --workflow --preset default
