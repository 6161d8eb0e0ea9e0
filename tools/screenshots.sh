#!/usr/bin/env bash
# Screenshots of the program's windows for the README, made again after a change of the look.
# The program runs on a private X server of 1280x1024 with a window manager and only the DejaVu
# fonts (as a minimal Debian install has them), on the demo appliance's sites with figures for
# every day of this month and one check run today; each window is opened as a user opens it
# (access keys, the menu key), at the desktop's default font and at 14 points (the font
# setting of a KDE desktop, which Qt reads by itself). Writes docs/screenshots/NAME.png and
# NAME-14pt.png.
#
# Usage: tools/screenshots.sh [--out DIR] [BUILD_DIR [NAME...]]
#   DIR: where the pictures go (default docs/screenshots).
#   BUILD_DIR: default build; tarvo, tarvo-setup and tarvo-demo-appliance are built there.
#   NAME: only these windows of SHOTS (default: all of them).
#
# To add a window: write a function shot_NAME that opens it from the main window (its X window
# id is in $main, the program has the keyboard focus), calls capture with the X window id to
# capture and closes it again; then add NAME to SHOTS.
set -uo pipefail

root="$(cd "$(dirname "$0")/.." && pwd)"
out="$root/docs/screenshots"
if [ "${1:-}" = --out ]; then
    out="$2"
    shift 2
fi
build="$(cd "${1:-$root/build}" && pwd)"
shift $(($# > 0 ? 1 : 0))
SHOTS=(main-window add-site day-report month-graph site-history-days site-history-months)
[ $# -gt 0 ] && SHOTS=("$@")

fail() {
    echo "screenshots: $*" >&2
    [ -n "${work:-}" ] && [ -f "$work/tarvo.log" ] && sed -e 's/^/  tarvo: /' "$work/tarvo.log" >&2
    exit 1
}

# shellcheck source=../tests/support/desktop.sh
. "$root/tests/support/desktop.sh"

for tool in import sqlcipher; do
    command -v "$tool" >/dev/null || fail "$tool is missing (./test.sh installs it)"
done
for program in tarvo tarvo-setup tarvo-demo-appliance; do
    [ -x "$build/$program" ] || fail "$build/$program is missing: build it first"
done
# windowNamed TITLE: the X window id of the visible window of that title.
windowNamed() { xdotool search --onlyvisible --name "^$1\$" | head -1; }
gone() { ! windowNamed "$1" | grep -q .; }
# closeNamed TITLE: Escape in the dialog of that title, and it has gone.
closeNamed() {
    xdotool windowfocus --sync "$(windowNamed "$1")" key Escape
    waitfor 10 gone "$1" || fail "\"$1\" did not close"
}
capture() {
    import -window "$1" "$out/$name$suffix.png" || fail "could not capture $name"
    echo "$out/$name$suffix.png"
}

# The main window shown, its sites checked once.
shot_main-window() {
    capture "$main"
}

# The site list's menu from the keyboard, its "Add New Site", a name typed.
shot_add-site() {
    local title="Add A Site To The Database"
    xdotool key Menu
    sleep 0.5
    xdotool key a
    waitfor 10 windowNamed "$title" || fail "the add-site dialog did not open"
    xdotool type "www.alpha-demo.test"
    sleep 0.5
    capture "$(windowNamed "$title")"
    closeNamed "$title"
}

# "Calendar" from the keyboard, Enter on yesterday: the day report. Its access key is shared
# with two buttons, so Alt+C only moves the focus there (the next of the three after the
# list), and Space chooses it.
shot_day-report() {
    xdotool key alt+c
    sleep 0.3
    xdotool key space
    waitfor 10 windowNamed "Select a Date" || fail "the calendar did not open"
    sleep 0.5
    xdotool key Return
    waitfor 10 windowNamed "Calendar Information" || fail "the day report did not open"
    sleep 0.5
    capture "$(windowNamed "Calendar Information")"
    closeNamed "Calendar Information"
    gone "Select a Date" || closeNamed "Select a Date"
}

# "Graph" by its access key.
shot_month-graph() {
    local title="Tarvo Inc. - History and Averages"
    xdotool key alt+g
    waitfor 10 windowNamed "$title" || fail "the graph did not open"
    sleep 1.5
    capture "$(windowNamed "$title")"
    closeNamed "$title"
}

# The first site's history by Ctrl+H on its row: its days, then its months by Alt+M.
openSiteHistory() {
    # Into the list first: the shots before leave the focus on other controls.
    local X Y WIDTH HEIGHT SCREEN WINDOW
    eval "$(xdotool getwindowgeometry --shell "$main")"
    xdotool mousemove $((X + WIDTH / 3)) $((Y + HEIGHT / 6)) click 1
    sleep 0.3
    xdotool key Home ctrl+h
    waitfor 10 windowNamed "History of $first" || fail "the site's history did not open"
    sleep 1.5
}
shot_site-history-days() {
    openSiteHistory
    capture "$(windowNamed "History of $first")"
    closeNamed "History of $first"
}
shot_site-history-months() {
    openSiteHistory
    xdotool key alt+m
    sleep 1.5
    capture "$(windowNamed "History of $first")"
    closeNamed "History of $first"
}

for name in "${SHOTS[@]}"; do
    declare -F "shot_$name" >/dev/null || fail "no window named $name (these are: ${SHOTS[*]})"
done

desktop_begin
user_install "$build"
demo_sites "$build"
sql "UPDATE System SET Gridlines='True';" >/dev/null
# Figures for every day of this month before yesterday, different for each site; the check
# stores yesterday's.
sites="$(sql "SELECT count(*) FROM sqlite_master WHERE type='table' AND name GLOB 'Site[0-9]*';")"
month="$(date +%Y-%m)"
for day in $(seq 1 $(($(date +%-d) - 2))); do
    for site in $(seq "$sites"); do
        bytes=$(((site * 7 + day * 3) % 11 * 150000000 + site * 40000000 + day * 1000000))
        echo "INSERT INTO Site$site (Date, Bytes) VALUES ('$month-$(printf %02d "$day")', $bytes);"
    done
done >"$work/figures.sql"
sql "$(cat "$work/figures.sql")" >/dev/null
# The first site's history: a year and a half before this month, a few days missing, and a
# monthly limit, which the history draws as a line.
history="BEGIN;"
for back in $(seq 1 540); do
    ((back % 9 == 4)) && continue
    date="$(date -d "$month-01 -$back days" +%F)"
    bytes=$(((back * 13) % 17 * 40000000 + 300000000))
    history+=" INSERT INTO Site1 (Date, Bytes) VALUES ('$date', $bytes);"
done
sql "$history COMMIT;" >/dev/null
first="$(sql "SELECT SiteName FROM Site1 ORDER BY rowid LIMIT 1;")"

# Only DejaVu, as on a minimal install.
cat >"$work/fonts.conf" <<FONTS
<?xml version="1.0"?>
<!DOCTYPE fontconfig SYSTEM "urn:fontconfig:fonts.dtd">
<fontconfig>
  <dir>/usr/share/fonts/truetype/dejavu</dir>
  <cachedir>$work/fontcache</cachedir>
  <match target="pattern">
    <edit name="family" mode="prepend" binding="strong"><string>DejaVu Sans</string></edit>
  </match>
</fontconfig>
FONTS
export FONTCONFIG_FILE="$work/fonts.conf"

start_desktop --size 1280x1024
mkdir -p "$out"

# shoot SUFFIX [POINTS]: one run of the program at the desktop's font (POINTS: that size),
# on a copy of the database, with no window size stored yet: every window of SHOTS.
shoot() {
    suffix="$1"
    local points="${2:-}" run="$work/run$1"
    user_install "$build" "$run"
    printf '[Limits]\n%s=40 GB\n' "$first" >>"$XDG_CONFIG_DIRS/Tarvo/Tarvo Cobalt Monitor.conf"
    cp "$work/Tarvo.mdb" "$run/Tarvo.mdb"
    # The copy's key, kept for its own path; sql reads it from the file beside it.
    "$work/tarvo" --export-key "$run/Tarvo.mdb.key" >/dev/null 2>&1 || fail "tarvo --export-key"
    "$run/tarvo" --import-key "$run/Tarvo.mdb.key" >/dev/null || fail "tarvo --import-key"
    local desktop=()
    if [ -n "$points" ]; then
        printf '[General]\nfont=DejaVu Sans,%s,-1,5,50,0,0,0,0,0\n' "$points" \
            >"$XDG_CONFIG_HOME/kdeglobals"
        desktop=(XDG_CURRENT_DESKTOP=KDE KDE_SESSION_VERSION=5)
    else
        rm -f "$XDG_CONFIG_HOME/kdeglobals"
    fi
    rm -f "$XDG_CONFIG_HOME/Tarvo/Tarvo Cobalt Monitor.conf"
    env "${desktop[@]}" "$run/tarvo" >"$work/tarvo.log" 2>&1 &
    local tarvo=$!
    pids+=("$tarvo")
    # shellcheck disable=SC2034 # read by waitfor
    watched=$tarvo
    mainShown() { xdotool search --onlyvisible --name "^ Tarvo Cobalt RaQ"; }
    waitfor 60 mainShown || fail "the main window did not open"
    main="$(mainShown | head -1)"
    sleep 1
    # "Check Now" (the default button) fills the totals and the transferred column: it stores
    # yesterday's figures, as the appliance's pages show them.
    stored() {
        [ "$(sql "SELECT count(*) FROM Site1 WHERE Date = date('now', 'localtime', '-1 day');" \
            "$run/Tarvo.mdb")" = 1 ]
    }
    xdotool windowfocus --sync "$main" key Return
    waitfor 60 stored || fail "the check stored nothing"
    # The run paints its last rows and totals after storing.
    sleep 3
    # The list has the focus, its first row selected, as a user leaves it after a click.
    local x y
    eval "$(xdotool getwindowgeometry --shell "$main")"
    x=$((X + WIDTH / 3)) y=$((Y + HEIGHT / 6))
    xdotool mousemove "$x" "$y" click 1 mousemove $((X + WIDTH - 5)) $((Y + HEIGHT - 5))
    sleep 0.5
    for name in "${SHOTS[@]}"; do
        "shot_$name"
        xdotool windowfocus --sync "$main"
        sleep 0.3
    done
    unset watched
    kill "$tarvo" 2>/dev/null
    # Ended by the signal, as asked.
    wait "$tarvo" 2>/dev/null || true
}

shoot ""
shoot "-14pt" 14
