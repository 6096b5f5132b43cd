#!/usr/bin/env bash
# The README's recipe for a WAV and a FLAC file: both hold the frames of
# take.dat unchanged, as two channels of 16 bits at the rate given, and the
# recording take.wav that the sox recipe starts from is left as it was.
source "$(dirname "$0")/recipe_lib.sh"
cd "$work"

# A converted dump whose samples span the range, 32767 and -32767 included.
awk 'BEGIN { for (i = 0; i < 2000; i++) printf "%d %.6f %.6f\r\n", i, sin(i / 7), cos(i / 3) }' >take.txt
printf '0 1 -1\r\n0 -0.99999 0.00003\r\n' >>take.txt
sampleconv take.txt >/dev/null
# The recording that the sox recipe starts from, which this one must leave alone.
sox -V1 -n -r 8000 -c 2 -b 16 take.wav synth 0.1 sine 440
cp take.wav recording.wav

run_recipe wav-flac

cmp -s take.wav recording.wav || fail "the recipe changed the recording take.wav"
for file in take-frames.wav take-frames.flac; do
    [ "$(soxi -r "$file") $(soxi -c "$file") $(soxi -b "$file")" = "44100 2 16" ] ||
        fail "$file: rate, channels, bits: $(soxi -r "$file") $(soxi -c "$file") $(soxi -b "$file")"
    sox -V1 "$file" -t s16 -L back.raw
    cmp -s back.raw take.dat || fail "$file does not hold the frames of take.dat"
done
echo "$test_name: take-frames.wav and take-frames.flac hold the $(($(stat -c %s take.dat) / 4)) frames of take.dat"
