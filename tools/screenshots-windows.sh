#!/usr/bin/env bash
# Screenshots of the add-site dialog, the month graph and a site's history (its days and its
# months), at the desktop's default font and at
# 14 points, into docs/screenshots. The program's own windows on a private X server of a fixed
# size, with only the DejaVu fonts (as a minimal Debian install has them), a made-up database
# of the demo appliance's four sites and a month of figures. Run it again after changing a
# window.
#
# Usage: tools/screenshots-windows.sh [BUILD_DIR]
set -euo pipefail

root="$(cd "$(dirname "$0")/.." && pwd)"
build="$(cd "${1:-$root/build}" && pwd)"
out="$root/docs/screenshots"

fail() {
    echo "screenshots-windows: $*" >&2
    exit 1
}
for tool in Xvfb xdotool import sqlcipher; do
    command -v "$tool" >/dev/null || fail "$tool is missing (./test.sh installs it)"
done
for program in tarvo tarvo-setup tarvo-demo-appliance; do
    [ -x "$build/$program" ] || fail "$build/$program is missing: build first"
done

work="$(mktemp -d)"
pids=()
cleanup() {
    local p
    for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
    wait 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT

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

# The database: the demo appliance's sites with their logins, and figures for every day of
# this month up to today, different for each site.
cp "$build/tarvo" "$work/tarvo"
mkdir -p "$work/xdg/Tarvo"
printf '[General]\nInstallation%%20Type=User\n' >"$work/xdg/Tarvo/Tarvo Cobalt Monitor.conf"
export XDG_CONFIG_DIRS="$work/xdg"
export XDG_RUNTIME_DIR="$work/runtime"
mkdir -m 700 "$work/runtime"
# The database's own key goes to a private config folder, which every run below copies.
export XDG_CONFIG_HOME="$work/config"
"$build/tarvo-setup" "$work/Tarvo.mdb" >/dev/null
"$work/tarvo" --export-key "$work/key" 2>/dev/null || fail "tarvo --export-key"
key=$(grep -v '^#' "$work/key")
"$build/tarvo-demo-appliance" --port 0 --add-sites "$work/Tarvo.mdb" >"$work/demo.log" 2>&1 &
demo=$!
pids+=("$demo")
waitfor 10 grep -q "added" "$work/demo.log" || fail "the demo appliance did not add its sites"
kill "$demo"
sql() {
    printf "PRAGMA key=\"x'%s'\";\n%s\n" "$key" "$1" | sqlcipher "$work/Tarvo.mdb" | grep -v '^ok$' || true
}
month="$(date +%Y-%m)"
for day in $(seq 1 "$(date +%-d)"); do
    date="$month-$(printf %02d "$day")"
    for site in 1 2 3 4; do
        bytes=$(((site * 7 + day * 3) % 11 * 150000000 + site * 40000000 + day * 1000000))
        sql "INSERT INTO Site$site (Date, Bytes) VALUES ('$date', $bytes);"
    done
done
# The first site's history: a year and a half before this month, a few days missing.
history="BEGIN;"
for back in $(seq 1 540); do
    ((back % 9 == 4)) && continue
    date="$(date -d "$month-01 -$back days" +%F)"
    bytes=$(((back * 13) % 17 * 40000000 + 300000000))
    history+=" INSERT INTO Site1 (Date, Bytes) VALUES ('$date', $bytes);"
done
sql "$history COMMIT;"
first="$(sql "SELECT SiteName FROM Site1 ORDER BY rowid LIMIT 1;")"
# Its monthly limit, which the history draws as a line.
printf '[Limits]\n%s=40 GB\n' "$first" >>"$work/xdg/Tarvo/Tarvo Cobalt Monitor.conf"

# A desktop that offers only DejaVu.
mkdir -p "$work/fontcache"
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

Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$work/display" >/dev/null 2>&1 &
pids+=($!)
waitfor 10 test -s "$work/display" || fail "Xvfb did not start"
export DISPLAY=":$(head -1 "$work/display")"
waitfor 10 xdotool getmouselocation || fail "the X server does not answer"

# shoot SUFFIX [POINTS]: starts the program with the desktop's font (POINTS given: that size,
# as a desktop's font setting gives it), opens both windows as a user does and saves them.
shoot() {
    local suffix="$1" points="${2:-}" home="$work/home$1"
    mkdir -p "$home/.config"
    cp -r "$work/config/Tarvo" "$home/.config/"
    local desktop=()
    if [ -n "$points" ]; then
        # The font setting of a KDE desktop, which Qt reads by itself.
        printf '[General]\nfont=DejaVu Sans,%s,-1,5,50,0,0,0,0,0\n' "$points" >"$home/.config/kdeglobals"
        desktop=(XDG_CURRENT_DESKTOP=KDE KDE_SESSION_VERSION=5)
    fi
    env HOME="$home" XDG_CONFIG_HOME="$home/.config" "${desktop[@]}" "$work/tarvo" \
        >"$work/tarvo$suffix.log" 2>&1 &
    local tarvo=$!
    local main
    waitfor 30 xdotool search --onlyvisible --name "Tarvo Cobalt" || fail "no main window"
    main="$(xdotool search --onlyvisible --name "Tarvo Cobalt" | head -1)"
    sleep 1

    # The site list's menu from the keyboard, then its "Add New Site".
    eval "$(xdotool getwindowgeometry --shell "$main")"
    xdotool mousemove $((X + WIDTH / 3)) $((Y + HEIGHT / 6)) click 1
    sleep 0.3
    xdotool key Menu
    sleep 0.5
    xdotool key a
    waitfor 10 xdotool search --onlyvisible --name "^Add A Site To The Database$" ||
        fail "the add-site dialog did not open"
    local dialog
    dialog="$(xdotool search --onlyvisible --name "^Add A Site To The Database$" | head -1)"
    xdotool type "www.alpha-demo.test"
    sleep 0.5
    import -window "$dialog" "$out/add-site$suffix.png"
    xdotool key Escape
    waitfor 10 sh -c "! xdotool search --onlyvisible --name '^Add A Site To The Database$'" ||
        fail "the add-site dialog did not close"

    # "Graph" by its access key.
    xdotool windowfocus "$main"
    sleep 0.3
    xdotool key alt+g
    waitfor 10 xdotool search --onlyvisible --name "^Tarvo Inc. - History and Averages$" ||
        fail "the graph did not open"
    local graph
    graph="$(xdotool search --onlyvisible --name "^Tarvo Inc. - History and Averages$" | head -1)"
    sleep 1.5
    import -window "$graph" "$out/month-graph$suffix.png"

    xdotool windowfocus "$graph"
    sleep 0.3
    xdotool key Escape
    waitfor 10 sh -c "! xdotool search --onlyvisible --name '^Tarvo Inc. - History and Averages$'" ||
        fail "the graph did not close"

    # The first site's history by Ctrl+H on its row, its days, then its months by Alt+M.
    xdotool windowfocus "$main"
    sleep 0.3
    xdotool mousemove $((X + WIDTH / 3)) $((Y + HEIGHT / 6)) click 1
    sleep 0.3
    xdotool key Home ctrl+h
    waitfor 10 xdotool search --onlyvisible --name "^History of " ||
        fail "the site's history did not open"
    local history
    history="$(xdotool search --onlyvisible --name "^History of " | head -1)"
    sleep 1.5
    import -window "$history" "$out/site-history-days$suffix.png"
    xdotool windowfocus "$history"
    sleep 0.3
    xdotool key alt+m
    sleep 1.5
    import -window "$history" "$out/site-history-months$suffix.png"
    kill "$tarvo"
    wait "$tarvo" 2>/dev/null || true
}

shoot ""
shoot "-14pt" 14
echo "screenshots-windows: add-site, month-graph, site-history-days and site-history-months" \
    "(each also -14pt) .png in $out"
