# Shared by the recipe tests, which each source it. The README holds every
# recipe's commands once: an indented block after a line
# `<!-- recipe: NAME -->`. `run_recipe NAME` takes that block from the README
# and runs it in the scratch directory, with the program under test on the
# PATH as `sampleconv`, so the test tries exactly what a reader copies.
# Needs SAMPLECONV (the program) and README (the README.md) in the
# environment.
set -euo pipefail

: "${SAMPLECONV:?SAMPLECONV names the program under test}"
: "${README:?README names the README.md that holds the recipes}"

test_name=$(basename "$0" .sh)
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
mkdir "$scratch/bin" "$scratch/work"
ln -s "$SAMPLECONV" "$scratch/bin/sampleconv"
export PATH="$scratch/bin:$PATH"
work=$scratch/work

fail() {
    echo "$test_name: $*" >&2
    exit 1
}

# Prints the commands of recipe NAME: the indented lines after its marker,
# without the indent, up to the first line that is not indented.
recipe_commands() {
    awk -v marker="<!-- recipe: $1 -->" '
        $0 == marker { inside = 1; next }
        !inside { next }
        /^    / { print substr($0, 5); seen = 1; next }
        /^$/ { if (seen) print ""; next }
        { exit }' "$README"
}

# Runs recipe NAME in directory DIR (default: the work directory), stops at
# its first failing command, and leaves what it printed on standard output
# in $scratch/stdout and on standard error in $scratch/stderr.
run_recipe() {
    local commands
    commands=$(recipe_commands "$1")
    [ -n "$commands" ] || fail "$README holds no recipe '$1'"
    printf '%s: running, in %s:\n%s\n' "$test_name" "${2:-$work}" "$commands" >&2
    (cd "${2:-$work}" && bash -euo pipefail -c "$commands") >"$scratch/stdout" 2>"$scratch/stderr" ||
        fail "recipe '$1' failed; its standard output: $(cat "$scratch/stdout"); its standard error: $(cat "$scratch/stderr")"
}

# Prints the 16-bit little-endian samples of FILE, one per line.
samples() {
    od -An -v -td2 -w2 --endian=little "$1" | tr -d ' '
}
