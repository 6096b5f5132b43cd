#!/usr/bin/env bash
# The README's recipes for files that do not fit: each file, as the tool
# writes it, converts with a warning of its kind (or is refused); the file
# the recipe makes of it converts without one, to the frames meant.
source "$(dirname "$0")/recipe_lib.sh"
cd "$work"

# Frames of (0.5, -0.5), (0.25, 0.75), (0.125, -0.125).
frames='\x00\x40\x00\xc0\x00\x20\xff\x5f\x00\x10\x00\xf0'

# Runs recipe NAME, which must write take.txt and convert it to the three
# frames above without a word on standard error; the file as written,
# FILE, must give a warning holding TEXT (or a failure, for a refused file).
check() {
    local name=$1 file=$2 text=$3
    rm -f take.txt take.dat
    run_recipe "$name"
    cmp -s "$scratch/stdout" <(printf 'take.txt\r\n 3 samples\r\n') ||
        fail "$name: report $(od -An -c "$scratch/stdout")"
    [ ! -s "$scratch/stderr" ] || fail "$name: the mended file still warns: $(cat "$scratch/stderr")"
    cmp -s take.dat <(printf "$frames") || fail "$name: frames $(od -An -tx1 take.dat)"
    mkdir -p as-is
    cp "$file" as-is/
    (cd as-is && sampleconv "$file" >/dev/null 2>err) || true
    grep -qF -- "$text" as-is/err || fail "$name: $file as written: $(cat as-is/err)"
    rm -rf as-is
    echo "$test_name: $name mends $file"
}

printf ',time,left,right\n0,0.0,0.5,-0.5\n1,2.3e-05,0.25,0.75\n2,4.5e-05,0.125,-0.125\n' >take.csv
check pandas-defaults take.csv 'line 1 holds 4 fields'

printf '"time" "left" "right"\n"1" 0 0.5 -0.5\n"2" 2.3e-05 0.25 0.75\n"3" 4.5e-05 0.125 -0.125\n' >take.tab
check r-defaults take.tab 'line 2 holds 4 fields where line 1 holds 3'

printf '0.5 -0.5\n0.25 0.75\n0.125 -0.125\n' >take-lr.txt
check two-columns take-lr.txt 'line 1 holds 2 fields'

printf '0;0,5;-0,5\r\n0,000023;0,25;0,75\r\n0,000045;0,125;-0,125\r\n' >take-eu.csv
check decimal-commas take-eu.csv '"5;-0" is not a number and reads as 5'

printf '0 0.5 -0.5\r\n0.000023 0.25 0.75\r\n0.000045 0.125 -0.125\r\n' |
    iconv -f UTF-8 -t UTF-16 >take-utf16.txt
[ "$(head -c 2 take-utf16.txt | od -An -tx1 | tr -d ' ')" = fffe ] ||
    [ "$(head -c 2 take-utf16.txt | od -An -tx1 | tr -d ' ')" = feff ] ||
    fail "iconv wrote no byte-order mark"
check utf-16 take-utf16.txt 'is UTF-16 text'

printf '0 0.5 -0.5\n\n0.000023 0.25 0.75\n \t\n\r\n0.000045 0.125 -0.125\n\n' >take-gaps.txt
check blank-lines take-gaps.txt 'line 2 holds 1 field where line 1 holds 3'

printf '0,0.5,-0.5,\r\n0.000023,0.25,0.75,,\r\n0.000045,0.125,-0.125,\n' >take-commas.csv
check trailing-commas take-commas.csv 'line 1 holds 4 fields'

printf '0 16384 -16384\n1 8192 24575\n2 4096 -4096\n' >take-pcm.txt
check integer-samples take-pcm.txt '6 channel values were outside -1..1'

# Scaled, every 16-bit sample comes back as it was.
awk 'BEGIN { for (s = -32768; s <= 32767; s++) print 0, s, -s - 1 }' >take-pcm.txt
run_recipe integer-samples
[ ! -s "$scratch/stderr" ] || fail "integer-samples over every sample: $(cat "$scratch/stderr")"
cmp -s <(samples take.dat) <(awk 'BEGIN { for (s = -32768; s <= 32767; s++) print s; }' |
    awk '{ print $1; print -$1 - 1 }') || fail "integer-samples does not give every sample back"
echo "$test_name: integer-samples gives all 65536 samples back"

mkdir john.doe
printf '0 0.5 -0.5\n0 0.25 0.75\n0 0.125 -0.125\n' >john.doe/take.txt
(sampleconv john.doe/take.txt >/dev/null 2>err)
grep -qF 'the name was cut at the "." in "john.doe/", so the frames went to john.dat' err ||
    fail "folder-with-a-full-stop as written: $(cat err)"
rm john.dat
run_recipe folder-with-a-full-stop
[ ! -s "$scratch/stderr" ] || fail "folder-with-a-full-stop still warns: $(cat "$scratch/stderr")"
cmp -s john.doe/take.dat <(printf "$frames") ||
    fail "folder-with-a-full-stop: frames $(od -An -tx1 john.doe/take.dat)"
echo "$test_name: folder-with-a-full-stop writes john.doe/take.dat"
