# The packages: the .deb of the native build, checked (check_deb.sh) and
# judged by lintian, and the Windows zip of the build the Windows step made,
# checked with its program run under Wine (check_zip.sh).
set -euo pipefail
source .ci/lib.sh
# dpkg-dev gives dpkg-shlibdeps (the package's Depends), groff-base renders
# the manual page, sox is for the recipe tests that the default preset
# configures, unzip lists the zip, wine runs the program in it.
need cmake g++ make libfast-float-dev libgtest-dev dpkg-dev groff-base sox lintian unzip wine wine32:i386

# Configured again so that a dpkg-shlibdeps installed just now is found.
cmake --preset default
cmake --build --preset default

rm -f build/default/sampleconv_*.deb
(cd build/default && cpack)
debs=(build/default/sampleconv_*.deb)
[ -f "${debs[0]}" ] || { echo "cpack made no .deb" >&2; exit 1; }
dpkg-deb -I "${debs[0]}"
dpkg -c "${debs[0]}"
bash tests/packaging/check_deb.sh "${debs[0]}" .
bash tests/packaging/lint_deb.sh "${debs[0]}"

[ -d build/windows ] || { echo "no build/windows: .ci/steps/50-windows.sh makes it" >&2; exit 1; }
rm -f build/windows/sampleconv-*.zip
(cd build/windows && cpack)
zips=(build/windows/sampleconv-*.zip)
[ -f "${zips[0]}" ] || { echo "cpack made no .zip" >&2; exit 1; }
# The prefix that the Windows suite made.
WINEPREFIX=$PWD/build/windows/wineprefix bash tests/packaging/check_zip.sh "${zips[0]}" . \
    build/default/sampleconv
