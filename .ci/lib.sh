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
