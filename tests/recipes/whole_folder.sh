#!/usr/bin/env bash
# The README's recipe for a whole folder: run in the folder, it converts
# every .txt below it, each into a .dat beside it with the name the file
# itself gives, whatever full stops the directories hold, and nothing else.
source "$(dirname "$0")/recipe_lib.sh"
cd "$work"

# Dump K holds K records of "t 0.5 -1", so every output shows which input
# it came from.
dump() {
    mkdir -p "$(dirname "$1")"
    for ((i = 0; i < $2; i++)); do printf '0.%03d 0.5 -1\r\n' "$i"; done >"$1"
}
dump top.txt 1
dump old.takes/take.v2.txt 2
dump '2024.06 session/left right.txt' 3
dump deep/er/take.txt 4
dump .hidden/take.txt 5

run_recipe whole-folder

expected='./.hidden/take.dat
./2024.06 session/left right.dat
./deep/er/take.dat
./old.takes/take.dat
./top.dat'
made=$(find . -name '*.dat' | LC_ALL=C sort)
[ "$made" = "$expected" ] || fail "the .dat files made: $made"
# FILE must hold K frames of 0.5 and -1.
check() {
    cmp -s "$1" <(printf '\x00\x40\x01\x80%.0s' $(seq "$2")) || fail "$1: $(od -An -tx1 "$1")"
}
check top.dat 1
check old.takes/take.dat 2
check '2024.06 session/left right.dat' 3
check deep/er/take.dat 4
check .hidden/take.dat 5
# Reports of runs side by side can interleave, but each run writes the word
# "samples" whole.
[ "$(grep -o samples "$scratch/stdout" | wc -l)" = 5 ] || fail "reports: $(cat "$scratch/stdout")"
echo "$test_name: five dumps, five outputs beside them"
