#!/usr/bin/env bash
# A new user's first run from the package, for real: a minimal Debian root made by mmdebstrap
# from this machine's package sources, the package installed into it with apt (recommended
# packages included), and an ordinary user there who starts the program under a private X
# server, makes the database, adds a site with its login by keyboard and pointer, checks it
# against the demo appliance, reads Help and "tarvo --help"; then the package is removed and
# purged and nothing of it may be left.
#
# Usage: new-user.sh BUILD OUT     (OUT holds the package made by package.sh build)
# The packages apt fetches are kept in BUILD/new-user-cache for the next run.
set -euo pipefail
BUILD=$(cd "$1" && pwd)
OUT=$(cd "$2" && pwd)
here="$(cd "$(dirname "$0")" && pwd)"

fail() {
    echo "FAIL: $*" >&2
    exit 1
}
for tool in mmdebstrap Xvfb twm xdotool; do
    command -v "$tool" >/dev/null || fail "$tool is missing (./test.sh installs it)"
done
[ "$(id -u)" = 0 ] || fail "making the root with mmdebstrap needs root here"
debs=("$OUT"/tarvo_*.deb)
[ -f "${debs[0]}" ] || fail "no package in $OUT"
[ -x "$BUILD/tarvo-demo-appliance" ] || fail "no demo appliance in $BUILD"

work="$(mktemp -d)"
pids=()
cleanup() {
    local p
    for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
    wait 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT

# The appliance the user's site lives on, with the login the user types.
"$BUILD/tarvo-demo-appliance" --port 0 >"$work/appliance.log" 2>&1 &
pids+=($!)
for _ in $(seq 50); do grep -q "/stats/alpha" "$work/appliance.log" && break; sleep 0.1; done
url=$(grep -o 'http://127.0.0.1:[0-9]*/stats/alpha' "$work/appliance.log") ||
    fail "the demo appliance did not start: $(head -c 500 "$work/appliance.log")"

# The X server; a window manager gives the windows the keyboard focus as a desktop does.
mkdir -p /tmp/.X11-unix
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$work/display" >/dev/null 2>&1 &
pids+=($!)
for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.1; done
[ -s "$work/display" ] || fail "Xvfb did not start"
display=$(head -1 "$work/display")
export DISPLAY=":$display"
for _ in $(seq 50); do xdotool getmouselocation >/dev/null 2>&1 && break; sleep 0.1; done
printf '%s\n' RandomPlacement 'UsePPosition "on"' NoTitle 'TitleFont "fixed"' \
    'ResizeFont "fixed"' 'MenuFont "fixed"' 'IconFont "fixed"' 'IconManagerFont "fixed"' \
    >"$work/twmrc"
twm -f "$work/twmrc" >/dev/null 2>&1 &
pids+=($!)

# The same package sources as this machine.
sources=()
for f in /etc/apt/sources.list /etc/apt/sources.list.d/*.list /etc/apt/sources.list.d/*.sources; do
    [ -f "$f" ] && grep -Eq '^[^#[:space:]]' "$f" && sources+=("$f")
done
[ ${#sources[@]} -gt 0 ] || fail "this machine has no apt sources"
cache="$BUILD/new-user-cache"
mkdir -p "$cache"

export NEW_USER_DEB="${debs[0]}" NEW_USER_URL="$url" NEW_USER_DISPLAY="$display"
export NEW_USER_SCREENSHOT="$BUILD/new-user-failure.png"
rm -f "$NEW_USER_SCREENSHOT"
# Inside the hook the root's /proc, /dev and /sys are mounted and apt reaches the network.
if ! mmdebstrap --variant=minbase --mode=root --format=null --skip=cleanup/apt/cache \
    --setup-hook='mkdir -p "$1/var/cache/apt/archives"' \
    --setup-hook="sync-in $cache /var/cache/apt/archives" \
    --customize-hook="\"$here/new-user-inside.sh\" \"\$1\"" \
    --customize-hook="sync-out /var/cache/apt/archives $cache" \
    bookworm /dev/null "${sources[@]}" >"$work/mmdebstrap.log" 2>&1; then
    tail -n 40 "$work/mmdebstrap.log" >&2
    fail "the new user's run failed (above)"
fi
rm -f "$cache"/lock "$cache"/*.bin
grep -E '^(PASS|step)' "$work/mmdebstrap.log" || true
grep -q '^PASS: new user' "$work/mmdebstrap.log" || fail "the run inside the root did not finish"
