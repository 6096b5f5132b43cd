#!/usr/bin/env bash
# Checks a built Debian package: its control fields, its file list, and the
# program it installs, run from a temporary root on a fixed dump and on the
# example.
#   tests/packaging/check_deb.sh PACKAGE.deb [EXAMPLE.txt]
set -euo pipefail

deb=$1
example=${2:-}
fail() {
    echo "check_deb: $*" >&2
    exit 1
}

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

info=$(dpkg-deb -I "$deb")
for field in 'Package: sampleconv' 'Section: sound' 'Architecture: ' 'Maintainer: ' \
    'Description: convert text sample dumps'; do
    grep -q "^ $field" <<<"$info" || fail "$deb: no '$field' in its control file"
done
# A long description follows the summary, indented by two spaces.
grep -q '^  sampleconv reads' <<<"$info" || fail "$deb: no long description"

files=$(dpkg -c "$deb")
for path in ./usr/bin/sampleconv ./usr/share/man/man1/sampleconv.1.gz; do
    grep -q " $path\$" <<<"$files" || fail "$deb does not hold $path"
done

dpkg -x "$deb" "$scratch/root"
program=$scratch/root/usr/bin/sampleconv
[ -x "$program" ] || fail "the installed $program is not executable"

if command -v groff >/dev/null; then
    warnings=$(gzip -dc "$scratch/root/usr/share/man/man1/sampleconv.1.gz" |
        groff -man -Tutf8 -ww -z 2>&1) || fail "groff failed on the installed manual page"
    [ -z "$warnings" ] || fail "the installed manual page: $warnings"
fi

# Runs the installed program on DUMP (copied in as take.txt) in a fresh
# directory; leaves report, status and take.dat there.
convert() {
    local dir=$scratch/run$1
    mkdir "$dir"
    cp "$2" "$dir/take.txt"
    (cd "$dir" && set +e && "$program" take.txt >report 2>errors; echo $? >status)
    [ "$(cat "$dir/status")" = 0 ] || fail "$2: exit status $(cat "$dir/status")"
    [ ! -s "$dir/errors" ] || fail "$2: standard error: $(cat "$dir/errors")"
    [ -f "$dir/take.dat" ] || fail "$2: no take.dat"
}

# A fixed dump whose frames are known byte for byte.
printf '0.000 0.5 -1\r\n0.001 0.25,-0.25\r\n0.002 1.0D0 0\r\n' >"$scratch/fixed.txt"
convert 1 "$scratch/fixed.txt"
cmp -s "$scratch/run1/report" <(printf 'take.txt\r\n 3 samples\r\n') ||
    fail "fixed dump: report $(od -An -c "$scratch/run1/report")"
cmp -s "$scratch/run1/take.dat" <(printf '\x00\x40\x01\x80\x00\x20\x00\xe0\xff\x7f\x00\x00') ||
    fail "fixed dump: frames $(od -An -tx1 "$scratch/run1/take.dat")"

# The example: a count of at least one record and 4 bytes per record.
if [ -n "$example" ]; then
    convert 2 "$example"
    report=$(tr -d '\r' <"$scratch/run2/report")
    count=$(sed -n '2s/^ \([0-9][0-9]*\) samples$/\1/p' <<<"$report")
    [ "$(head -n 1 <<<"$report")" = take.txt ] && [ -n "$count" ] && [ "$count" -gt 0 ] ||
        fail "$example: report $(od -An -c "$scratch/run2/report")"
    size=$(stat -c %s "$scratch/run2/take.dat")
    [ "$size" -eq $((4 * count)) ] || fail "$example: $size bytes for $count records"
    echo "check_deb: $example gives $count records, $size bytes"
fi
echo "check_deb: $deb is fine"
