# The 32-bit Windows program: cross-built with mingw-w64 and its suite run
# under Wine. The suite's test programs are native and come from the native
# build, which an earlier step has made (the windows preset names it in
# SAMPLECONV_NATIVE_BUILD).
set -euo pipefail
source .ci/lib.sh

if ! dpkg --print-foreign-architectures | grep -qx i386; then
    ${SUDO:-} dpkg --add-architecture i386
    ${SUDO:-} apt-get update -qq
fi
# groff-base renders the manual page as text for the zip; dpkg-dev and sox
# are for the native build's package and recipe tests, should it be made here.
need cmake g++ make libfast-float-dev libgtest-dev g++-mingw-w64-i686 wine wine32:i386 groff-base dpkg-dev sox

if [ ! -x build/default/tests/windows/windows_tests ]; then
    cmake --preset default
    cmake --build --preset default
fi

cmake --preset windows
cmake --build --preset windows

# One self-contained program: only the system's own DLLs may be imported.
exe=build/windows/sampleconv.exe
dlls=$(i686-w64-mingw32-objdump -p "$exe" | sed -n 's/^[[:space:]]*DLL Name: //p')
echo "$exe imports: $(echo $dlls)"
if echo "$dlls" | grep -viqE '^(kernel32|msvcrt|ucrtbase|api-ms-win-[a-z0-9-]+)\.dll$'; then
    echo "$exe needs a DLL that Windows does not ship" >&2
    exit 1
fi

ctest --preset windows
