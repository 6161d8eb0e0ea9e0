#!/usr/bin/env bash
# The Debian package and the desktop files, checked the way a distribution would.
#   package.sh build  BUILD OUT   make OUT/tarvo_*.deb with CPack
#   package.sh files  BUILD OUT   the package holds exactly what "cmake --install" installs
#   package.sh run    BUILD OUT   the programs run from a scratch root the package is unpacked in
#   package.sh lintian BUILD OUT  lintian finds no error and no missing hardening
#   package.sh hardening BUILD OUT the packaged programs carry Debian's standard hardening
#   package.sh desktop SOURCE BUILD  desktop-file-validate and appstreamcli pass
set -euo pipefail
step=$1
BUILD=$2
OUT=$3

need() {
    command -v "$1" >/dev/null || { echo "FAIL: $1 is missing (Debian package $2)"; exit 1; }
}
fail() {
    echo "FAIL: $*"
    exit 1
}
the_deb() {
    local debs=("$OUT"/tarvo_*.deb)
    [ -f "${debs[0]}" ] || fail "no package in $OUT"
    echo "${debs[0]}"
}

case "$step" in
build)
    need cpack cmake
    need dpkg-shlibdeps dpkg-dev
    need file file
    rm -rf "$OUT"
    mkdir -p "$OUT"
    cpack -G DEB --config "$BUILD/CPackConfig.cmake" -B "$OUT" >"$OUT/cpack.log" 2>&1 ||
        { cat "$OUT/cpack.log"; fail "cpack"; }
    deb=$(the_deb)
    echo "made $deb"
    ;;
files)
    need dpkg-deb dpkg
    deb=$(the_deb)
    scratch=$(mktemp -d)
    trap 'rm -rf "$scratch"' EXIT
    DESTDIR="$scratch/root" cmake --install "$BUILD" --prefix /usr >/dev/null
    (cd "$scratch/root" && find . ! -type d | sed 's|^\./||' | sort) >"$scratch/installed"
    dpkg-deb --fsys-tarfile "$deb" | tar -t | grep -v '/$' | sed 's|^\./||' | sort >"$scratch/packed"
    diff -u "$scratch/installed" "$scratch/packed" || fail "package and install differ"
    for f in usr/bin/tarvo usr/bin/tarvo-setup usr/share/applications/tarvo.desktop \
        usr/share/icons/hicolor/scalable/apps/tarvo.svg usr/share/icons/hicolor/48x48/apps/tarvo.png \
        usr/share/metainfo/example.tarvo.Monitor.metainfo.xml usr/share/man/man1/tarvo.1.gz \
        usr/share/man/man1/tarvo-setup.1.gz usr/share/doc/tarvo/copyright \
        usr/share/doc/tarvo/html/index.html usr/share/doc/tarvo/examples/tarvo-alerts.yml; do
        grep -qx "$f" "$scratch/packed" || fail "$f is not in the package"
    done
    control=$(dpkg-deb -f "$deb")
    echo "$control"
    for field in Package Version Architecture Maintainer Depends Suggests Section Description; do
        grep -q "^$field: ." <<<"$control" || fail "control field $field is missing"
    done
    # Shared libraries the programs link, found by dpkg-shlibdeps.
    for lib in libqt6widgets6 libsqlcipher0 libqt6keychain1 libc6; do
        grep -q "^Depends:.*\b$lib\b" <<<"$control" || fail "Depends lacks $lib"
    done
    # The guide is shown by the program itself: a viewer for the compiled one is only suggested.
    grep -q "^Suggests:.*\bxchm\b" <<<"$control" || fail "Suggests lacks xchm"
    ! grep -Eq "^(Depends|Recommends):.*\bxchm\b" <<<"$control" || fail "the package needs xchm"
    # Purging removes what tarvo-setup writes below /etc.
    dpkg-deb -I "$deb" postrm | grep -q 'rm -f "/etc/xdg/Tarvo/Tarvo Cobalt Monitor.conf"' ||
        fail "postrm does not remove the settings file"
    # The long description: a summary line and indented paragraphs.
    [ "$(grep -c '^ ' <<<"$control")" -ge 3 ] || fail "no long description"
    ;;
run)
    need dpkg-deb dpkg
    deb=$(the_deb)
    scratch=$(mktemp -d)
    trap 'rm -rf "$scratch"' EXIT
    dpkg-deb -x "$deb" "$scratch"
    for program in tarvo tarvo-setup; do
        # No display and no settings: the answer needs neither.
        out=$(env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$scratch/usr/bin/$program" --version) ||
            fail "$program --version failed"
        echo "$out"
        [[ "$out" == "$program (Tarvo Cobalt Monitor) "[0-9]*.[0-9]*.[0-9]* ]] ||
            fail "$program --version said: ${out:0:200}"
        help=$(env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$scratch/usr/bin/$program" --help) ||
            fail "$program --help failed"
        [[ "$help" == "Usage: $program "* ]] || fail "$program --help said: ${help:0:200}"
    done
    ;;
lintian)
    need lintian lintian
    deb=$(the_deb)
    # Errors fail; warnings are shown for the reader.
    report=$(lintian --fail-on error --tag-display-limit 0 "$deb") || { echo "$report"; fail "lintian"; }
    echo "$report"
    if grep -q 'hardening-' <<<"$report"; then
        fail "lintian reports missing hardening"
    fi
    ;;
hardening)
    need dpkg-deb dpkg
    need readelf binutils
    deb=$(the_deb)
    scratch=$(mktemp -d)
    trap 'rm -rf "$scratch"' EXIT
    dpkg-deb -x "$deb" "$scratch"
    for program in tarvo tarvo-setup; do
        elf="$scratch/usr/bin/$program"
        # Read whole first: grep -q ending the pipe early would fail it under pipefail.
        header=$(readelf -h "$elf")
        segments=$(readelf -lW "$elf")
        dynamic=$(readelf -dW "$elf")
        symbols=$(readelf --dyn-syms -W "$elf")
        grep -q 'Type:.*DYN' <<<"$header" || fail "$program is not position-independent"
        grep -q 'GNU_RELRO' <<<"$segments" || fail "$program has no read-only relocations"
        grep -Eq 'BIND_NOW|FLAGS_1.*NOW' <<<"$dynamic" || fail "$program is not bound at start (-z now)"
        grep -q '__stack_chk_fail' <<<"$symbols" || fail "$program has no stack protector"
        echo "$program: PIE, RELRO, BIND_NOW, stack protector"
    done
    # A program may call no libc function that has a fortified variant, so the binaries
    # cannot show it; the compile commands do (lintian reports calls left unfortified).
    grep -q -- '-D_FORTIFY_SOURCE=2' "$BUILD/compile_commands.json" ||
        fail "the sources are not compiled with _FORTIFY_SOURCE"
    ;;
desktop)
    SOURCE=$2
    BUILD=$3
    need desktop-file-validate desktop-file-utils
    need appstreamcli appstream
    desktop-file-validate "$SOURCE/packaging/tarvo.desktop"
    appstreamcli validate --no-net --explain "$BUILD/packaging/example.tarvo.Monitor.metainfo.xml"
    ;;
*)
    fail "unknown step $step"
    ;;
esac
