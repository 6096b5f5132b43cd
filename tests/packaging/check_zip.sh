#!/usr/bin/env bash
# Checks the Windows zip: sampleconv.exe, README.md, LICENSE, the notice of
# the library compiled in and the manual as text at its top and nothing
# else, the README and the licence the repository's, the notice carrying the
# licence's terms, the manual plain text with CR LF line ends, and the unpacked
# program, run under Wine on the example, giving the report and the frames
# of the native program.
#   tests/packaging/check_zip.sh PACKAGE.zip SOURCE_DIR NATIVE_PROGRAM
# WINEPREFIX, if set, names the Wine prefix to use; otherwise a scratch one
# is made.
set -euo pipefail

zip=$1
source=$(realpath "$2")
native=$(realpath "$3")
fail() {
    echo "check_zip: $*" >&2
    exit 1
}

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

unzip -l "$zip"
names=$(unzip -Z1 "$zip" | LC_ALL=C sort | tr '\n' ' ')
[ "$names" = "LICENSE README.md THIRD-PARTY.txt sampleconv-manual.txt sampleconv.exe " ] ||
    fail "$zip holds: $names"
unzip -q "$zip" -d "$scratch/unpacked"
unpacked=$scratch/unpacked
[ "$(head -c 2 "$unpacked/sampleconv.exe")" = MZ ] ||
    fail "sampleconv.exe in $zip is not a Windows executable"
for file in README.md LICENSE; do
    cmp -s "$unpacked/$file" "$source/$file" || fail "$file in $zip differs from $source/$file"
done
# The notice of the library compiled in names it and carries the terms.
notice=$unpacked/THIRD-PARTY.txt
grep -q '^Copyright (c) .* The fast_float authors$' "$notice" ||
    fail "THIRD-PARTY.txt in $zip names no fast_float copyright"
# The terms are what follows LICENSE's copyright line and the empty line after it.
terms=$(sed '1,/^Copyright (c) /d' "$source/LICENSE" | tail -n +2)
[ "$(tail -n "$(printf '%s\n' "$terms" | wc -l)" "$notice")" = "$terms" ] ||
    fail "THIRD-PARTY.txt in $zip does not end with the terms of $source/LICENSE"

manual=$unpacked/sampleconv-manual.txt
lines=$(wc -l <"$manual")
[ "$(grep -c $'\r$' "$manual")" = "$lines" ] && [ "$(tail -c 2 "$manual" | od -An -tx1)" = " 0d 0a" ] ||
    fail "$manual: not every line ends with CR LF"
LC_ALL=C grep -q $'[^\r -~]' "$manual" && fail "$manual holds bytes other than plain text"
for heading in SYNOPSIS DESCRIPTION 'INPUT FORMAT' 'OUTPUT FORMAT' 'EXIT STATUS' EXAMPLES; do
    grep -q "^$heading"$'\r$' "$manual" || fail "$manual has no section $heading"
done

# The unpacked program on the example, against the native program.
export WINEPREFIX=${WINEPREFIX:-$scratch/wineprefix} WINEDEBUG=-all WINEDLLOVERRIDES=mscoree,mshtml=
[ -f "$WINEPREFIX/system.reg" ] || wineboot -i 2>/dev/null
for side in wine native; do
    mkdir "$scratch/$side"
    cp "$source/examples/take.txt" "$scratch/$side/"
done
(cd "$scratch/native" && "$native" take.txt >report)
(cd "$scratch/wine" && set +e && wine "$unpacked/sampleconv.exe" take.txt >report 2>errors
    echo $? >status)
[ "$(cat "$scratch/wine/status")" = 0 ] || fail "sampleconv.exe: exit status $(cat "$scratch/wine/status")"
[ ! -s "$scratch/wine/errors" ] || fail "sampleconv.exe: standard error: $(cat "$scratch/wine/errors")"
cmp -s "$scratch/wine/report" "$scratch/native/report" ||
    fail "sampleconv.exe reports $(od -An -c "$scratch/wine/report")"
cmp -s "$scratch/wine/take.dat" "$scratch/native/take.dat" ||
    fail "sampleconv.exe gives other frames than $native"
echo "check_zip: sampleconv.exe under Wine: $(tr -d '\r' <"$scratch/wine/report" | tr '\n' ' ')"
echo "check_zip: $zip is fine"
