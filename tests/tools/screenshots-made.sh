#!/usr/bin/env bash
# tools/screenshots.sh run as a maintainer runs it, into a scratch folder: every window of its
# list comes out as a picture at both font sizes, and the larger font makes windows larger
# where their captions need it.
#
# Usage: screenshots-made.sh SOURCE_DIR BUILD_DIR
set -uo pipefail
source="$1"
build="$2"

fail() {
    echo "FAIL: $*" >&2
    exit 1
}
command -v identify >/dev/null || fail "identify is missing (./test.sh installs it)"
out="$(mktemp -d)"
trap 'rm -rf "$out"' EXIT

"$source/tools/screenshots.sh" --out "$out" "$build" >"$out/log" 2>&1 ||
    fail "tools/screenshots.sh failed: $(tail -n 20 "$out/log")"
# size NAME: "WIDTH HEIGHT" of a picture.
size() { identify -format '%w %h' "$out/$1.png" 2>/dev/null; }
for name in main-window add-site day-report month-graph; do
    for suffix in "" -14pt; do
        read -r w h <<<"$(size "$name$suffix")"
        [ -n "${w:-}" ] || fail "no picture $name$suffix.png"
        ((w >= 300 && h >= 200)) || fail "$name$suffix.png is only ${w}x$h"
    done
done
# The windows whose design size is too small for their captions at 14 points.
for name in main-window add-site; do
    read -r w h <<<"$(size "$name")"
    read -r w14 h14 <<<"$(size "$name-14pt")"
    ((w14 * h14 > w * h)) || fail "$name at 14 points (${w14}x$h14) is not larger than ${w}x$h"
done
echo "PASS: every window's screenshot at both font sizes"
