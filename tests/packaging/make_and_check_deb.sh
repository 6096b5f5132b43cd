#!/usr/bin/env bash
# Makes the .deb of a built tree in a scratch directory, so the build's own
# packages stay as they are, and checks it with check_deb.sh.
#   tests/packaging/make_and_check_deb.sh CPACK BUILD_DIR SOURCE_DIR
set -euo pipefail

cpack=$1
build=$2
source=$3
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

if ! "$cpack" --config "$build/CPackConfig.cmake" -G DEB -B "$scratch" >"$scratch/cpack.log" 2>&1; then
    cat "$scratch/cpack.log" >&2
    echo "make_and_check_deb: cpack failed" >&2
    exit 1
fi
debs=("$scratch"/sampleconv_*.deb)
[ -f "${debs[0]}" ] || { echo "make_and_check_deb: cpack made no .deb" >&2; exit 1; }
bash "$(dirname "$0")/check_deb.sh" "${debs[0]}" "$source"
