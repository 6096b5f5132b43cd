#!/usr/bin/env bash
# Checks the Windows zip: sampleconv.exe and README.md at its top, nothing
# else, the program a Windows executable and the README the repository's.
#   tests/packaging/check_zip.sh PACKAGE.zip README.md
set -euo pipefail

zip=$1
readme=$2
fail() {
    echo "check_zip: $*" >&2
    exit 1
}

unzip -l "$zip"
names=$(unzip -Z1 "$zip" | LC_ALL=C sort | tr '\n' ' ')
[ "$names" = "README.md sampleconv.exe " ] || fail "$zip holds: $names"
[ "$(unzip -p "$zip" sampleconv.exe | head -c 2)" = MZ ] ||
    fail "sampleconv.exe in $zip is not a Windows executable"
unzip -p "$zip" README.md | cmp -s - "$readme" || fail "README.md in $zip differs from $readme"
echo "check_zip: $zip is fine"
