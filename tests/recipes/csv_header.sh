#!/usr/bin/env bash
# The README's recipe for a CSV file with a header line: the header gives
# no record, and the frames are those of the rows. Converting the file as
# it is shows why the recipe is needed: the header becomes a zero frame.
source "$(dirname "$0")/recipe_lib.sh"
cd "$work"

printf 'time,left,right\r\n0.000,0.5,-1\r\n0.001,0.25,-0.25\r\n0.002,1,0\r\n' >take.csv
frames='\x00\x40\x01\x80\x00\x20\x00\xe0\xff\x7f\x00\x00'

run_recipe csv-header
cmp -s "$scratch/stdout" <(printf 'take.txt\r\n 3 samples\r\n') ||
    fail "report $(od -An -c "$scratch/stdout")"
cmp -s take.dat <(printf "$frames") || fail "frames $(od -An -tx1 take.dat)"

mkdir as-is
cp take.csv as-is/
(cd as-is && sampleconv take.csv >/dev/null)
cmp -s as-is/take.dat <(printf "\\x00\\x00\\x00\\x00$frames") ||
    fail "without the recipe: frames $(od -An -tx1 as-is/take.dat), not a zero frame first"
echo "$test_name: the header line gives no frame"
