# The 32-bit Linux build (-m32, doubles on SSE2 as in the Windows program)
# and its native suite, unit and end to end: the i686 code paths are tested
# here, and can be profiled with perf, without Wine.
set -euo pipefail
source .ci/lib.sh

# GoogleTest for -m32 is Debian's own i386 build of it. libgtest-dev is
# Multi-Arch: same, so the i386 package installs beside the amd64 one from
# the same archive, with nothing to build or patch in the project. The
# Windows step needs the i386 architecture too; this step comes first.
if ! dpkg --print-foreign-architectures | grep -qx i386; then
    ${SUDO:-} dpkg --add-architecture i386
    ${SUDO:-} apt-get update -qq
fi
need cmake g++ g++-multilib make libfast-float-dev libgtest-dev:i386 groff-base

cmake --preset linux-i686
cmake --build --preset linux-i686
# The build must really be 32-bit: a preset whose flags were lost would
# still pass every test as a 64-bit program.
# Byte 4 of an ELF file is its class, 1 for 32-bit.
elf_class=$(od -An -tu1 -j4 -N1 build/linux-i686/sampleconv | tr -d ' ')
[ "$elf_class" = 1 ] || {
    echo "build/linux-i686/sampleconv is not a 32-bit program" >&2
    exit 1
}
ctest --preset linux-i686
