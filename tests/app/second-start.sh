#!/usr/bin/env bash
# Starting the program again as a user does, on a real X server with a notification area
# (trayer) and a window manager: a second start for the same database brings the running
# window forward and ends, also from the tray; another database gets a program of its own;
# "--check" still runs beside the window; after "kill -9" a new start works; a hung program
# (SIGSTOP) makes a later start say so and start nothing.
#
# Usage: second-start.sh BUILD_DIR
set -uo pipefail

# shellcheck source=../support/desktop.sh
. "$(dirname "$0")/../support/desktop.sh"

build="$1"

fail() {
    echo "FAIL: $*" >&2
    local f
    [ -n "${work:-}" ] || exit 1
    for f in "$work"/*.log "$work"/other/*.log "$work"/fresh/*.log; do
        [ -f "$f" ] && sed -e "s|^|  $(basename "$f"): |" "$f" >&2
    done
    exit 1
}

for tool in pgrep timeout; do
    command -v "$tool" >/dev/null || fail "$tool is missing (./test.sh installs it)"
done

desktop_begin
user_install "$build"
user_install "$build" "$work/other"
demo_sites "$build"
cp "$work/Tarvo.mdb" "$work/other/Tarvo.mdb"
# The copy opens with the same key, kept for its own path as for a database brought over.
"$work/tarvo" --export-key "$work/key" >/dev/null 2>&1 || fail "tarvo --export-key"
"$work/other/tarvo" --import-key "$work/key" >/dev/null || fail "tarvo --import-key"

start_desktop --tray

mainCount() { mainWindows | wc -l; }
shownCount() { [ "$(mainCount)" -eq "$1" ]; }
noIcon() { ! iconWindow; }
# The programs of this test, whoever else runs one on the machine.
programs() { pgrep -f "^$work/(other/)?tarvo( |\$)" | sort; }
# start [DIR]: starts the program of the folder in the background; its id in $started.
start() {
    local dir="${1:-$work}" n=$((${#pids[@]}))
    "$dir/tarvo" >"$dir/tarvo$n.log" 2>&1 &
    started=$!
    pids+=($started)
}
# startAgain: a start that is to hand over and end with status 0 within a few seconds.
startAgain() {
    local status
    timeout 20 "$work/tarvo" >"$work/again.log" 2>&1
    status=$?
    [ "$status" -eq 0 ] || fail "the second start ended with status $status ($1)"
}
# onTop WINDOW PLACE: WINDOW is the one seen at the centre of the window PLACE.
onTop() {
    eval "$(xdotool getwindowgeometry --shell "$2")"
    xdotool mousemove $((X + WIDTH / 2)) $((Y + HEIGHT / 2))
    eval "$(xdotool getmouselocation --shell)"
    [ "$WINDOW" = "$1" ]
}
alive() { kill -0 "$1" 2>/dev/null || fail "the program $1 ended $2"; }

# Started twice: one process, one window, shown.
start
first=$started
waitfor 60 shownCount 1 || fail "the first start showed no window"
startAgain "beside a shown window"
alive "$first" "when started again"
[ "$(programs)" = "$first" ] || fail "started twice, the programs are: $(programs | xargs)"
sleep 1
[ "$(mainCount)" -eq 1 ] || fail "started twice, $(mainCount) windows are shown"
socket="$(ls "$XDG_RUNTIME_DIR/tarvo" | grep '^window-')"
[ "$(echo "$socket" | wc -w)" -eq 1 ] || fail "not one socket of the program: $socket"
socket="$XDG_RUNTIME_DIR/tarvo/$socket"
[ -S "$socket" ] || fail "$socket is not a socket"

# Sent to the tray, it comes back when started again: shown, and the active window.
for _ in $(seq 10); do
    w="$(mainWindows | head -1)"
    [ -n "$w" ] && xdotool windowminimize "$w"
    waitfor 5 iconWindow && break
done
iconWindow >/dev/null || fail "minimising sent nothing to the tray"
shownCount 0 || fail "the window stayed on screen in the tray"
startAgain "with the window in the tray"
waitfor 20 shownCount 1 || fail "started again, the window did not come back from the tray"
waitfor 10 noIcon || fail "the icon stayed in the tray after the window came back"
active() { [ "$(xdotool getwindowfocus -f)" = "$(mainWindows | head -1)" ]; }
waitfor 10 active || fail "the window came back but is not the active window"
[ "$(programs)" = "$first" ] || fail "after the tray, the programs are: $(programs | xargs)"

# The check command runs beside the window as before.
timeout 120 "$work/tarvo" --check >"$work/check.log" 2>&1
status=$?
[ "$status" -eq 0 ] || fail "--check beside the window ended with status $status"
alive "$first" "during --check"

# Another database: a program of its own, both run.
start "$work/other"
other=$started
waitfor 60 shownCount 2 || fail "the program for another database showed no window"
alive "$first" "when a program for another database started"
alive "$other" "beside the first program"
kill "$other"
wait "$other" 2>/dev/null
waitfor 20 shownCount 1 || fail "the other program's window stayed"

# Started again while it asks its first question (no database yet): the question comes
# forward.
user_install "$build" "$work/fresh"
start "$work/fresh"
fresh=$started
box() { xdotool search --onlyvisible --name "^Tarvo\$"; }
waitfor 30 box || fail "a start without a database asked nothing"
question="$(box | head -1)"
# The first program's window is put over the question, then the program is started again.
main="$(mainWindows | head -1)"
eval "$(xdotool getwindowgeometry --shell "$question")"
xdotool windowmove "$main" $((X - 20)) $((Y - 20)) windowraise "$main"
waitfor 10 onTop "$main" "$question" || fail "the question could not be covered"
timeout 20 "$work/fresh/tarvo" >"$work/fresh/again.log" 2>&1 ||
    fail "started again beside the question, status $?"
waitfor 10 onTop "$question" "$question" || fail "started again, the question did not come forward"
kill "$fresh"
wait "$fresh" 2>/dev/null
waitfor 10 eval '! box' || fail "the question stayed after its program ended"

# A hung program: a later start says so and starts nothing.
kill -STOP "$first"
"$work/tarvo" >"$work/hung.log" 2>&1 &
later=$!
pids+=($later)
waitfor 30 box || fail "a start beside a hung program showed no message"
[ "$(programs | grep -vc "^$later\$")" -eq 1 ] || fail "beside a hung program, another started"
[ "$(mainCount)" -eq 1 ] || fail "beside a hung program, $(mainCount) windows are shown"
# The user reads the message and confirms it with the keyboard.
b="$(box | head -1)"
xdotool windowfocus --sync "$b"
xdotool key Return
for _ in $(seq 100); do kill -0 "$later" 2>/dev/null || break; sleep 0.1; done
kill -0 "$later" 2>/dev/null && fail "the message beside a hung program did not end that start"
wait "$later"
status=$?
[ "$status" -ne 0 ] || fail "a start beside a hung program ended with status 0"
kill -CONT "$first"
startAgain "after the hung program went on"

# Killed: the socket stays behind, and the next start replaces it and runs.
kill -9 "$first"
wait "$first" 2>/dev/null
waitfor 20 shownCount 0 || fail "the killed program's window stayed"
[ -S "$socket" ] || fail "the killed program left no socket behind"
start
next=$started
waitfor 60 shownCount 1 || fail "after kill -9 a new start showed no window"
alive "$next" "after it started in place of a killed program"
startAgain "after kill -9 and a new start"
[ "$(programs)" = "$next" ] || fail "after kill -9, the programs are: $(programs | xargs)"
echo "PASS: second starts hand over; other databases, --check, hung and killed programs"
