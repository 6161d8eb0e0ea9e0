#!/usr/bin/env bash
# The tray icon's menu driven as a user drives it: the program starts minimised into a real
# notification area (trayer on a private X server), the X server's own pointer right-clicks
# the icon and picks "Open", "Check Now" and "Exit" from the menu, and a double-click on the
# icon brings the window back. A right click into the site list opens its menu. The
# statistics pages come from the demo appliance.
#
# Usage: tray-menu-by-pointer.sh BUILD_DIR [wrapper...]
#   wrapper: a command the program runs under, e.g. valgrind with its options.
set -uo pipefail

# shellcheck source=../support/desktop.sh
. "$(dirname "$0")/../support/desktop.sh"

build="$1"
shift
wrapper=("$@")
# Under a wrapper such as valgrind the program runs many times slower.
slow=1
[ ${#wrapper[@]} -gt 0 ] && slow=4

fail() {
    echo "FAIL: $*" >&2
    if [ -n "${tarvo:-}" ] && ! kill -0 "$tarvo" 2>/dev/null; then
        wait "$tarvo"
        echo "  the program had ended with status $?" >&2
    fi
    [ -n "${work:-}" ] && [ -f "$work/tarvo.log" ] && sed -e 's/^/  tarvo: /' "$work/tarvo.log" >&2
    exit 1
}

for tool in sqlcipher "${wrapper[@]:0:1}"; do
    command -v "$tool" >/dev/null || fail "$tool is missing (./test.sh installs it)"
done

desktop_begin
user_install "$build"
demo_sites "$build"
sql "UPDATE System SET Minimized='yes';" >/dev/null

start_desktop --tray

"${wrapper[@]}" "$work/tarvo" >"$work/tarvo.log" 2>&1 &
tarvo=$!
pids+=($tarvo)
# Waits end early when the program has ended.
watched=$tarvo

# sizedWindow MIN_WIDTH MAX_WIDTH MIN_HEIGHT MAX_HEIGHT: a visible window of the program of
# that size: the tray's menu and the site list's menu tell apart so.
sizedWindow() {
    local w
    for w in $(programWindows); do
        eval "$(xdotool getwindowgeometry --shell "$w")"
        if ((WIDTH >= $1 && WIDTH <= $2 && HEIGHT >= $3 && HEIGHT <= $4)); then
            echo "$w"
            return 0
        fi
    done
    return 1
}
menuWindow() { sizedWindow 101 10000 101 299; }
siteMenuWindow() { sizedWindow 0 399 301 10000; }
alive() { kill -0 "$tarvo" 2>/dev/null || fail "the program ended (status $(wait "$tarvo"; echo $?)) $1"; }

# rightClickIconAndChoose ITEM: opens the tray menu and clicks the item ("Open", "Check Now",
# "Exit" by their place in the menu).
rightClickIconAndChoose() {
    local icon menu
    waitfor 60 iconWindow || fail "no tray icon before choosing $1"
    icon="$(iconWindow)"
    eval "$(xdotool getwindowgeometry --shell "$icon")"
    local attempt
    # An icon that has only just been embedded may miss a click, as it can for a user: click
    # again.
    for attempt in $(seq 6); do
        xdotool mousemove $((X + WIDTH / 2)) $((Y + HEIGHT / 2)) click 3
        waitfor 5 menuWindow && break
    done
    menuWindow >/dev/null || fail "the right click opened no menu"
    menu="$(menuWindow)"
    eval "$(xdotool getwindowgeometry --shell "$menu")"
    local y
    case "$1" in
    Open) y=$((Y + 10)) ;;
    "Check Now") y=$((Y + 32)) ;;
    Exit) y=$((Y + HEIGHT - 12)) ;;
    esac
    xdotool mousemove $((X + 40)) "$y"
    sleep 0.2
    xdotool click 1
}

minimise() {
    local w attempt
    # A window that the window manager has not taken in yet ignores the request: ask again.
    for attempt in $(seq 10); do
        w="$(mainWindows | head -1)"
        [ -n "$w" ] && xdotool windowminimize "$w"
        waitfor 5 iconWindow && break
    done
    iconWindow >/dev/null || fail "minimising sent nothing to the tray"
    mainWindows >/dev/null && fail "the window stayed on screen after minimising"
}

waitfor 60 iconWindow || { for w in $(programWindows); do xdotool getwindowgeometry "$w"; done; fail "the program did not start in the tray"; }
mainWindows >/dev/null && fail "started minimised, the window is on screen"

# Open
rightClickIconAndChoose Open
waitfor 20 mainWindows || fail "\"Open\" did not bring the window back"
sleep 0.5
alive "after \"Open\""
iconWindow >/dev/null && fail "the icon stayed in the tray after \"Open\""

# The site list's menu by a right click into the list: it stays open under the window manager,
# whose focus follows the pointer; Escape closes it.
w="$(mainWindows | head -1)"
eval "$(xdotool getwindowgeometry --shell "$w")"
xdotool mousemove --sync $((X + WIDTH / 2)) $((Y + HEIGHT / 4)) sleep 0.3 click 3
waitfor 5 siteMenuWindow || fail "a right click into the site list opened no menu"
sleep 1
siteMenuWindow >/dev/null || fail "the site list's menu closed by itself"
xdotool key Escape
waitfor 5 eval '! siteMenuWindow' || fail "Escape left the site list's menu open"

# Double-click on the icon
minimise
icon="$(iconWindow)"
eval "$(xdotool getwindowgeometry --shell "$icon")"
xdotool mousemove $((X + WIDTH / 2)) $((Y + HEIGHT / 2)) click --repeat 2 --delay 80 1
waitfor 20 mainWindows || fail "a double-click on the icon did not bring the window back"
sleep 0.5
alive "after a double-click on the icon"

# Check Now
minimise
rightClickIconAndChoose "Check Now"
waitfor 20 mainWindows || fail "\"Check Now\" did not bring the window back"
days() { sql "SELECT count(*) FROM Site1 WHERE Date IS NOT NULL;"; }
storedOne() { [ "$(days)" = "1" ]; }
waitfor 60 storedOne || fail "\"Check Now\" stored no day (Site1 has $(days))"
alive "after \"Check Now\""

# Exit
minimise
rightClickIconAndChoose Exit
end=$((SECONDS + 60 * slow))
while kill -0 "$tarvo" 2>/dev/null && ((SECONDS < end)); do sleep 0.2; done
kill -0 "$tarvo" 2>/dev/null && fail "\"Exit\" did not end the program"
wait "$tarvo"
status=$?
[ "$status" -eq 0 ] || fail "\"Exit\" ended the program with status $status"
echo "PASS: Open, double-click, Check Now and Exit from the tray"
