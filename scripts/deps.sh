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

# dpkg-dev: dpkg-buildflags gives the build Debian's hardening flags.
TARVO_BUILD_PACKAGES=(g++ cmake ninja-build pkg-config qt6-base-dev qt6-charts-dev
    libqt6opengl6-dev libsqlcipher-dev sqlcipher fp-utils qtkeychain-qt6-dev dpkg-dev libxcb1-dev)
TARVO_RUN_PACKAGES=(qt6-qpa-plugins libsecret-1-0 fonts-dejavu-core fonts-liberation hicolor-icon-theme adwaita-icon-theme)
TARVO_TEST_PACKAGES=(xvfb xauth xdotool imagemagick poppler-utils nginx apache2-utils
    dbus dbus-x11 python3-dbusmock trayer twm xfonts-base valgrind curl openssl tzdata
    dpkg-dev file lintian desktop-file-utils appstream procps systemd gnome-keyring man-db
    mmdebstrap debian-archive-keyring prometheus prometheus-node-exporter)

# Only for ./test.sh --sanitize: clang with libFuzzer and the sanitizer runtimes.
TARVO_SANITIZE_PACKAGES=(clang libclang-rt-14-dev)

tarvo_build() {
    cmake -S "$TARVO_ROOT" -B "$TARVO_ROOT/build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
    cmake --build "$TARVO_ROOT/build"
}

# The whole program and its tests with -fsanitize=address,undefined, and the fuzz targets as
# libFuzzer programs, in build-sanitize/.
tarvo_build_sanitize() {
    cmake -S "$TARVO_ROOT" -B "$TARVO_ROOT/build-sanitize" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
        -DCMAKE_CXX_COMPILER=clang++ -DTARVO_SANITIZE=ON >/dev/null
    cmake --build "$TARVO_ROOT/build-sanitize"
}

# What the sanitizers do when a test runs: stop at the first report, with its stack; the leak
# reports of third-party libraries listed in the suppressions are left out.
tarvo_sanitizer_options() {
    local supp="$TARVO_ROOT/scripts/sanitize"
    export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1:check_initialization_order=1"
    export LSAN_OPTIONS="suppressions=$supp/lsan.supp:print_suppressions=0"
    export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1:suppressions=$supp/ubsan.supp"
    # Qt Test's limit for one test function, three times its default like CTest's time-outs.
    export QTEST_FUNCTION_TIMEOUT=900000
}
