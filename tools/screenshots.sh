#!/usr/bin/env bash
# Screenshots of the program's windows for the README, made again after a change of the look:
# each window at the desktop's default font and at 14 points, on a private X server, with the
# demo appliance's sites after one check. Writes docs/screenshots/NAME.png and NAME-14pt.png.
#
# Usage: tools/screenshots.sh [BUILD_DIR]     (default: build; needs tarvo, tarvo-setup and
#                                             tarvo-demo-appliance built there)
#
# To add a window: write a function shot_NAME that brings it up from the main window (whose
# X window id is in $main) and prints the X window id to capture, and add NAME to SHOTS.
set -uo pipefail

root="$(cd "$(dirname "$0")/.." && pwd)"
build="$(cd "${1:-$root/build}" && pwd)"
out="$root/docs/screenshots"
SHOTS=(main-window)

fail() {
    echo "screenshots: $*" >&2
    [ -n "${work:-}" ] && [ -f "$work/tarvo.log" ] && sed -e 's/^/  tarvo: /' "$work/tarvo.log" >&2
    exit 1
}

for tool in Xvfb xdotool import sqlcipher; do
    command -v "$tool" >/dev/null || fail "$tool is missing (./test.sh installs it)"
done
for program in tarvo tarvo-setup tarvo-demo-appliance; do
    [ -x "$build/$program" ] || fail "$build/$program is missing: build it first"
done

work="$(mktemp -d)"
pids=()
cleanup() {
    local p
    for p in "${pids[@]}"; do kill "$p" 2>/dev/null; done
    wait 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT

# The main window shown, its sites checked once.
shot_main-window() {
    echo "$main"
}

# waitfor SECONDS COMMAND...: runs the command until it succeeds.
waitfor() {
    local end=$((SECONDS + $1))
    shift
    while ((SECONDS < end)); do
        "$@" >/dev/null 2>&1 && return 0
        sleep 0.2
    done
    return 1
}

# sql DATABASE STATEMENT
sql() {
    printf "PRAGMA key='qmPlurex';\n%s\n" "$2" | sqlcipher "$1" | grep -v '^ok$'
}

# One run of the program with a desktop font ("" for the desktop's default); SUFFIX goes into
# the file names.
takeShots() {
    local font="$1" suffix="$2"
    rm -rf "$work/run" && mkdir -p "$work/run/config"
    # The program looks for its database beside itself.
    cp "$build/tarvo" "$work/run/tarvo"
    cp "$work/Tarvo.mdb" "$work/run/Tarvo.mdb"
    local env=(XDG_CONFIG_HOME="$work/run/config")
    if [ -n "$font" ]; then
        # A desktop whose font setting Qt reads without a desktop running: the KDE one.
        printf '[General]\nfont=%s\n' "$font" >"$work/run/config/kdeglobals"
        env+=(QT_QPA_PLATFORMTHEME=kde KDE_SESSION_VERSION=5 KDE_FULL_SESSION=true)
    fi
    env "${env[@]}" "$work/run/tarvo" >"$work/tarvo.log" 2>&1 &
    local tarvo=$!
    pids+=("$tarvo")
    mainShown() { xdotool search --onlyvisible --name "^ Tarvo Cobalt RaQ"; }
    waitfor 60 mainShown || fail "the main window did not open"
    main="$(mainShown | head -1)"
    # "Check Now" fills the totals and the transferred column.
    sleep 1
    xdotool windowfocus --sync "$main" key Return
    checked() { [ "$(sql "$work/run/Tarvo.mdb" "SELECT count(*) FROM Site1 WHERE Date IS NOT NULL;")" -ge 1 ]; }
    waitfor 60 checked || fail "the check stored nothing"
    # The run paints its last rows and totals after storing.
    sleep 3
    local name id
    for name in "${SHOTS[@]}"; do
        id="$("shot_$name")" || fail "$name did not open"
        import -window "$id" "$out/$name$suffix.png" || fail "could not capture $name"
        echo "$out/$name$suffix.png"
    done
    kill "$tarvo" 2>/dev/null
    wait "$tarvo" 2>/dev/null
}

mkdir -m 700 "$work/runtime"
mkdir -p "$work/xdg/Tarvo" "$work/home"
printf '[General]\nInstallation%%20Type=User\n' >"$work/xdg/Tarvo/Tarvo Cobalt Monitor.conf"
export XDG_CONFIG_DIRS="$work/xdg" XDG_CONFIG_HOME="$work/home" XDG_RUNTIME_DIR="$work/runtime"
"$build/tarvo-setup" "$work/Tarvo.mdb" >/dev/null || fail "tarvo-setup"
"$build/tarvo-demo-appliance" --port 0 --add-sites "$work/Tarvo.mdb" >"$work/demo.log" 2>&1 &
pids+=($!)
waitfor 10 grep -q "added" "$work/demo.log" || fail "the demo appliance did not start"
sql "$work/Tarvo.mdb" "UPDATE System SET Gridlines='True';" >/dev/null

Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$work/display" >/dev/null 2>&1 &
pids+=($!)
waitfor 10 test -s "$work/display" || fail "Xvfb did not start"
export DISPLAY=":$(head -1 "$work/display")"
waitfor 10 xdotool getmouselocation || fail "Xvfb does not answer"

mkdir -p "$out"
takeShots "" ""
takeShots "DejaVu Sans,14,-1,5,50,0,0,0,0,0" "-14pt"
