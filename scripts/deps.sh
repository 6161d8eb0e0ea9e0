# Sourced by run.sh and test.sh: installs the Debian packages that are missing.
# Usage: tarvo_install_packages pkg...
tarvo_install_packages() {
    local missing=()
    local p
    for p in "$@"; do
        dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
    done
    [ ${#missing[@]} -eq 0 ] && return 0
    echo "Installing: ${missing[*]}"
    local sudo=""
    [ "$(id -u)" -ne 0 ] && sudo="sudo"
    $sudo apt-get -o DPkg::Lock::Timeout=600 update -qq
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends \
        -o DPkg::Lock::Timeout=600 "${missing[@]}"
}

TARVO_BUILD_PACKAGES=(g++ cmake ninja-build pkg-config qt6-base-dev qt6-charts-dev
    libqt6opengl6-dev libsqlcipher-dev sqlcipher fp-utils)
TARVO_RUN_PACKAGES=(qt6-qpa-plugins fonts-dejavu-core fonts-liberation hicolor-icon-theme adwaita-icon-theme)
TARVO_TEST_PACKAGES=(xvfb xauth xdotool imagemagick poppler-utils nginx apache2-utils
    dbus dbus-x11 python3-dbusmock trayer twm xfonts-base valgrind curl openssl tzdata)

tarvo_build() {
    cmake -S "$TARVO_ROOT" -B "$TARVO_ROOT/build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
    cmake --build "$TARVO_ROOT/build"
}
