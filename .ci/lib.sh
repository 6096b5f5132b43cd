# Shared by the CI steps: `need PACKAGE...` installs the Debian packages that
# are not installed yet.
need() {
    local missing=()
    for pkg in "$@"; do
        dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q 'install ok installed' ||
            missing+=("$pkg")
    done
    if [ ${#missing[@]} -gt 0 ]; then
        ${SUDO:-} apt-get install -y -qq --no-install-recommends "${missing[@]}"
    fi
}

# The presets fix no number of jobs; CI builds and tests on every processor
# unless the caller's environment says otherwise.
export CMAKE_BUILD_PARALLEL_LEVEL=${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}
export CTEST_PARALLEL_LEVEL=${CTEST_PARALLEL_LEVEL:-$(nproc)}

# The clang version, read from the one place that names it,
# cmake/clang-version, which the clang preset's toolchain file reads too.
clang_version() {
    local version
    read -r version <cmake/clang-version || true
    [[ $version =~ ^[0-9]+$ ]] || {
        echo "cmake/clang-version holds '$version', not a clang version" >&2
        return 1
    }
    echo "$version"
}
