#!/usr/bin/env bash
# The README's recipe for a WAV and a FLAC file: both hold the frames of
# take.dat unchanged, as two channels of 16 bits at the rate given.
source "$(dirname "$0")/recipe_lib.sh"
cd "$work"

# A converted dump whose samples span the range, 32767 and -32767 included.
awk 'BEGIN { for (i = 0; i < 2000; i++) printf "%d %.6f %.6f\r\n", i, sin(i / 7), cos(i / 3) }' >take.txt
printf '0 1 -1\r\n0 -0.99999 0.00003\r\n' >>take.txt
sampleconv take.txt >/dev/null

run_recipe wav-flac

for file in take.wav take.flac; do
    [ "$(soxi -r "$file") $(soxi -c "$file") $(soxi -b "$file")" = "44100 2 16" ] ||
        fail "$file: rate, channels, bits: $(soxi -r "$file") $(soxi -c "$file") $(soxi -b "$file")"
    sox -V1 "$file" -t s16 -L back.raw
    cmp -s back.raw take.dat || fail "$file does not hold the frames of take.dat"
done
echo "$test_name: take.wav and take.flac hold the $(($(stat -c %s take.dat) / 4)) frames of take.dat"
