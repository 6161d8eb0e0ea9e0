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
# shellcheck source=../support/desktop.sh
. "$here/../support/desktop.sh"
command -v mmdebstrap >/dev/null || fail "mmdebstrap is missing (./test.sh installs it)"
[ "$(id -u)" = 0 ] || fail "making the root with mmdebstrap needs root here"
debs=("$OUT"/tarvo_*.deb)
[ -f "${debs[0]}" ] || fail "no package in $OUT"
[ -x "$BUILD/tarvo-demo-appliance" ] || fail "no demo appliance in $BUILD"

desktop_begin

# The appliance the user's site lives on, with the login the user types.
"$BUILD/tarvo-demo-appliance" --port 0 >"$work/appliance.log" 2>&1 &
pids+=("$!")
waitfor 5 grep -q "/stats/alpha" "$work/appliance.log" || true
url=$(grep -o 'http://127.0.0.1:[0-9]*/stats/alpha' "$work/appliance.log") ||
    fail "the demo appliance did not start: $(head -c 500 "$work/appliance.log")"

# The root reaches the X server through its socket, bind-mounted in.
mkdir -p /tmp/.X11-unix
start_desktop --size 1280x1024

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
