#!/usr/bin/env bash
# The README's recipe for a text dump written by sox: each frame of the WAV
# becomes one record, and each sample s comes back as s * 32767 / 32768
# rounded, that is s for |s| up to 16384 and one step nearer zero beyond.
source "$(dirname "$0")/recipe_lib.sh"
cd "$work"

# A stereo tone at full scale, then frames of the samples where the rule
# turns: 16384 and 16385, the ends of the range, zero and one step.
sox -V1 -n -r 8000 -c 2 -b 16 tone.wav synth 0.25 sine 440 sine 650 gain -n 0
printf '\x00\x80\xff\x7f\x00\x40\x01\x40\x00\xc0\xff\xbf\xff\x3f\x01\xc0' >edges.raw
printf '\xfe\x7f\x01\x80\x00\x00\x01\x00\xff\xff\x00\x00' >>edges.raw
sox -V1 -t s16 -L -r 8000 -c 2 edges.raw edges.wav
sox -V1 tone.wav edges.wav take.wav
frames=$(soxi -s take.wav)

run_recipe sox-text-dump

cmp -s "$scratch/stdout" <(printf 'take.txt\r\n %d samples\r\n' "$frames") ||
    fail "report $(od -An -c "$scratch/stdout"), expected $frames samples"
sox -V1 take.wav -t s16 -L take.raw
[ "$(stat -c %s take.dat)" = "$(stat -c %s take.raw)" ] ||
    fail "take.dat has $(stat -c %s take.dat) bytes, the WAV's samples $(stat -c %s take.raw)"
paste <(samples take.raw) <(samples take.dat) | awk '
    { expected = $1 > 16384 ? $1 - 1 : $1 < -16384 ? $1 + 1 : $1 }
    $2 != expected { print "sample " NR ": the WAV has " $1 ", take.dat " $2; bad++ }
    $1 > 16384 || $1 < -16384 { beyond++ }
    END {
        if (beyond < 100) { print "only " beyond + 0 " samples beyond 16384: the tone is too quiet"; bad++ }
        exit bad > 0
    }' || fail "the samples do not follow the rule"
echo "$test_name: $frames frames, each sample as the README says"
