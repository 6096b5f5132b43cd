# The native build and every test, exactly as the README's quick start runs
# it: the packages it lists, the workflow, then the example.
set -euo pipefail
source .ci/lib.sh
need cmake g++ make libfast-float-dev libgtest-dev groff-base dpkg-dev sox
cmake --workflow --preset default

# The README's second command, as written there.
report=$(build/default/sampleconv examples/take.txt | od -An -c | tr -s ' \n' ' ')
expected=$(printf 'examples/take.txt\r\n 40 samples\r\n' | od -An -c | tr -s ' \n' ' ')
[ "$report" = "$expected" ] || { echo "unexpected report:$report" >&2; exit 1; }
[ "$(stat -c %s examples/take.dat)" = 160 ] || { echo "examples/take.dat is not 160 bytes" >&2; exit 1; }
rm -f examples/take.dat
