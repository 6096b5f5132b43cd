#!/usr/bin/env bash
# Checks a built Debian package: its control fields, its file list, the
# copyright and changelog it carries, the hardening of its program, and the
# program itself, run from a temporary root on a fixed dump and on the
# example. lintian (in .ci/run) judges the package against Debian's policy;
# this test says what this package must hold.
#   tests/packaging/check_deb.sh PACKAGE.deb SOURCE_DIR
set -euo pipefail

deb=$1
source=$2
fail() {
    echo "check_deb: $*" >&2
    exit 1
}

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

info=$(dpkg-deb -I "$deb")
for field in 'Package: sampleconv' 'Section: sound' 'Architecture: ' 'Depends: ' \
    'Maintainer: sampleconv developers <' 'Description: convert text sample dumps'; do
    grep -q "^ $field" <<<"$info" || fail "$deb: no '$field' in its control file"
done
! grep -q '^ Homepage:' <<<"$info" || fail "$deb names a homepage, but the project has none"
# A long description follows the summary, indented by two spaces.
grep -q '^  sampleconv reads' <<<"$info" || fail "$deb: no long description"
version=$(dpkg-deb -f "$deb" Version)
maintainer=$(dpkg-deb -f "$deb" Maintainer)

files=$(dpkg -c "$deb")
doc=./usr/share/doc/sampleconv
for path in ./usr/bin/sampleconv ./usr/share/man/man1/sampleconv.1.gz "$doc/copyright" \
    "$doc/changelog.gz" "$doc/README.md"; do
    grep -q " $path\$" <<<"$files" || fail "$deb does not hold $path"
done
# The terms are in the copyright file; a second copy is one too many.
! grep -q " $doc/LICENSE\$" <<<"$files" || fail "$deb holds $doc/LICENSE beside the copyright file"

dpkg -x "$deb" "$scratch/root"
root_doc=$scratch/root/usr/share/doc/sampleconv
program=$scratch/root/usr/bin/sampleconv
[ -x "$program" ] || fail "the installed $program is not executable"

# The copyright file carries LICENSE: its copyright line and its terms, in
# the paragraph that ends at the first empty line. Then it names fast_float,
# which the program compiles in.
copyright=$root_doc/copyright
holder=$(sed -n 's/^Copyright (c) //p' "$source/LICENSE")
grep -qx "Copyright: $holder" "$copyright" || fail "$copyright does not name '$holder'"
cmp -s <(sed '1,/^Copyright (c) /d' "$source/LICENSE" | sed '1{/^$/d}') \
    <(sed '1,/^License: Expat$/d; /^$/,$d; s/^ //; s/^\.$//' "$copyright") ||
    fail "$copyright does not carry the terms of $source/LICENSE"
grep -qx 'Files: fast_float/\*' "$copyright" || fail "$copyright does not name fast_float"

# The changelog's latest entry is this version, signed by the maintainer.
changelog=$(gzip -dc "$root_doc/changelog.gz")
[ "$(head -n 1 <<<"$changelog")" = "sampleconv ($version) unstable; urgency=medium" ] ||
    fail "changelog.gz starts with '$(head -n 1 <<<"$changelog")', not version $version"
grep -q "^ -- $maintainer  " <<<"$changelog" || fail "changelog.gz is not signed by $maintainer"

# Hardened and stripped: position-independent, full RELRO, bound at load,
# no symbol table.
headers=$(readelf -W -h -l -d -S "$program")
grep -q 'Type: *DYN' <<<"$headers" || fail "$program is not position-independent"
grep -q 'GNU_RELRO' <<<"$headers" || fail "$program has no RELRO segment"
grep -qE '\((FLAGS|FLAGS_1)\).*\bNOW\b' <<<"$headers" || fail "$program is not bound at load"
! grep -q '\.symtab' <<<"$headers" || fail "$program is not stripped"

warnings=$(gzip -dc "$scratch/root/usr/share/man/man1/sampleconv.1.gz" |
    groff -man -Tutf8 -ww -z 2>&1) || fail "groff failed on the installed manual page"
[ -z "$warnings" ] || fail "the installed manual page: $warnings"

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
example=$source/examples/take.txt
convert 2 "$example"
report=$(tr -d '\r' <"$scratch/run2/report")
count=$(sed -n '2s/^ \([0-9][0-9]*\) samples$/\1/p' <<<"$report")
[ "$(head -n 1 <<<"$report")" = take.txt ] && [ -n "$count" ] && [ "$count" -gt 0 ] ||
    fail "$example: report $(od -An -c "$scratch/run2/report")"
size=$(stat -c %s "$scratch/run2/take.dat")
[ "$size" -eq $((4 * count)) ] || fail "$example: $size bytes for $count records"
echo "check_deb: $example gives $count records, $size bytes"
echo "check_deb: $deb is fine"
