# The packages: the .deb of the native build, checked (check_deb.sh) and
# judged by lintian, and, when the Windows step has made build/windows, the
# zip of sampleconv.exe and the README.
set -euo pipefail
source .ci/lib.sh
# dpkg-dev gives dpkg-shlibdeps (the package's Depends), groff-base renders
# the manual page, unzip lists the zip.
need cmake g++ make libgtest-dev dpkg-dev groff-base lintian unzip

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

if [ -d build/windows ]; then
    rm -f build/windows/sampleconv-*.zip
    (cd build/windows && cpack)
    zips=(build/windows/sampleconv-*.zip)
    [ -f "${zips[0]}" ] || { echo "cpack made no .zip" >&2; exit 1; }
    bash tests/packaging/check_zip.sh "${zips[0]}" README.md
else
    echo "no build/windows: the Windows zip is not built"
fi
