#!/usr/bin/env bash
# The part of new-user.sh that runs on the new root ($1) while mmdebstrap holds it: root
# installs the package, the user "newuser" runs the program, root removes and purges it.
# Windows are found and driven from outside, on the X server whose socket is bound in.
# Environment: NEW_USER_DEB, NEW_USER_URL (the site's statistics page), NEW_USER_DISPLAY.
set -euo pipefail
root=$1
step() { echo "step: $*"; }
fail() {
    echo "FAIL: $*"
    # What the screen showed, for the reader of a failed run.
    [ -n "${NEW_USER_SCREENSHOT:-}" ] && import -window root "$NEW_USER_SCREENSHOT" 2>/dev/null &&
        echo "  the screen is in $NEW_USER_SCREENSHOT"
    [ -f "$root/tmp/tarvo.log" ] && sed -e 's/^/  tarvo: /' "$root/tmp/tarvo.log" | head -n 40
    exit 1
}
# The appliance's fixed login for its demo sites.
login=demo
password=demo
export DISPLAY=":$NEW_USER_DISPLAY"

step "apt-get install ./$(basename "$NEW_USER_DEB"), recommended packages included"
cp "$NEW_USER_DEB" "$root/tmp/"
chroot "$root" env DEBIAN_FRONTEND=noninteractive apt-get install -y -q \
    -o APT::Install-Recommends=true "/tmp/$(basename "$NEW_USER_DEB")" >"$root/tmp/apt.log" 2>&1 ||
    { tail -n 30 "$root/tmp/apt.log"; fail "the package did not install"; }
rm -f "$root/tmp/$(basename "$NEW_USER_DEB")"
chroot "$root" useradd -m -s /bin/sh newuser

mkdir -p "$root/tmp/.X11-unix"
mount --bind /tmp/.X11-unix "$root/tmp/.X11-unix"
tarvo=""
finish() {
    if [ -n "$tarvo" ]; then
        kill "$tarvo" 2>/dev/null || true
        wait "$tarvo" 2>/dev/null || true
    fi
    umount "$root/tmp/.X11-unix" 2>/dev/null || true
}
trap finish EXIT

# as_user COMMAND...: runs in the root as the new user, with a clean environment.
as_user() {
    chroot --userspec=newuser:newuser "$root" env -i HOME=/home/newuser USER=newuser \
        LOGNAME=newuser PATH=/usr/local/bin:/usr/bin:/bin LANG=C.UTF-8 DISPLAY="$DISPLAY" \
        XDG_RUNTIME_DIR=/tmp/newuser-runtime "$@"
}
install -d -m 700 -o "$(chroot "$root" id -u newuser)" "$root/tmp/newuser-runtime"

# waitfor SECONDS COMMAND...: runs the command until it succeeds while the program runs.
waitfor() {
    local end=$((SECONDS + $1))
    shift
    while ((SECONDS < end)); do
        "$@" >/dev/null 2>&1 && return 0
        [ -n "$tarvo" ] && ! kill -0 "$tarvo" 2>/dev/null && return 1
        sleep 0.2
    done
    return 1
}
window() { xdotool search --onlyvisible --name "$1" | head -1; }
focus() {
    xdotool windowactivate --sync "$1" 2>/dev/null || xdotool windowfocus --sync "$1"
}
# listMenu WINDOW TITLE KEY...: right-clicks into the site list (the top of the window), picks
# an item of its menu with the keys and waits for the window TITLE. A loaded machine may open
# the menu after the keys went elsewhere: the user then tries again.
listMenu() {
    local w=$1 title=$2 try
    shift 2
    for try in 1 2 3; do
        focus "$w"
        eval "$(xdotool getwindowgeometry --shell "$w")"
        xdotool mousemove --sync $((X + WIDTH / 2)) $((Y + HEIGHT / 4)) sleep 0.3 click 3
        sleep $((try + 1))
        xdotool key --clearmodifiers "$@" Return
        waitfor 20 window "$title" && return 0
        xdotool key --clearmodifiers Escape
    done
    return 1
}

step "tarvo --help"
as_user tarvo --help >"$root/tmp/help.txt" || fail "tarvo --help failed"
grep -q -- '--check' "$root/tmp/help.txt" || fail "tarvo --help does not name --check"

step "start tarvo and answer Yes"
# chroot, then env, become the program itself: $! is its process.
chroot --userspec=newuser:newuser "$root" env -i HOME=/home/newuser USER=newuser \
    LOGNAME=newuser PATH=/usr/local/bin:/usr/bin:/bin LANG=C.UTF-8 DISPLAY="$DISPLAY" \
    XDG_RUNTIME_DIR=/tmp/newuser-runtime tarvo >"$root/tmp/tarvo.log" 2>&1 &
tarvo=$!
waitfor 60 window '^Tarvo$' || fail "no question about a new database"
question=$(window '^Tarvo$')
focus "$question"
xdotool key --clearmodifiers Return
main='^ Tarvo Cobalt RaQ|^Tarvo Cobalt Server Monitor$'
waitfor 60 window "$main" || fail "the window did not open after Yes"
db="$root/home/newuser/.local/share/Tarvo/Tarvo Cobalt Monitor/Tarvo.mdb"
[ -f "$db" ] || fail "no database made in the user's data folder"

step "add a site with its login: right-click the list, Add New Site, type into the dialog"
w=$(window "$main")
focus "$w"
eval "$(xdotool getwindowgeometry --shell "$w")"
# Down picks the menu's first item that can be chosen, "Add New Site".
listMenu "$w" '^Add A Site' Down || fail "Add New Site opened no dialog"
dialog=$(window '^Add A Site')
focus "$dialog"
# The dialog opens with the cursor in its first box, the name; Tab goes on to the address, the
# login and the password; Return is OK.
sleep 0.3
xdotool type --delay 20 "www.alpha-demo.test"
xdotool key Tab
xdotool type --delay 20 "$NEW_USER_URL"
xdotool key Tab
xdotool type --delay 20 "$login"
xdotool key Tab
xdotool type --delay 20 "$password"
xdotool key Return
waitfor 30 bash -c "! xdotool search --onlyvisible --name '^Add A Site'" ||
    fail "the dialog stayed open"

step "open Help from the list's menu"
w=$(window "$main")
focus "$w"
eval "$(xdotool getwindowgeometry --shell "$w")"
# Up picks the last item, "On the Web"; the one above it is "Help".
listMenu "$w" ' - Help$' Up Up || fail "Help opened no window"
title=$(xdotool getwindowname "$(window ' - Help$')")
[ "$title" = "Tarvo Cobalt Server Monitor - Help" ] || fail "Help shows \"$title\", not the contents"
focus "$(window ' - Help$')"
xdotool key --clearmodifiers Escape
waitfor 10 bash -c "! xdotool search --onlyvisible --name ' - Help\$'" || fail "Escape left Help open"

step "Check Now ..."
w=$(window "$main")
focus "$w"
# "Check Now ..." is the window's default button.
xdotool key --clearmodifiers Return
yesterday=$(date -d yesterday +%F)
# The demo appliance answers at once; the day is read back once the program has ended.
sleep 10

kill "$tarvo"
wait "$tarvo" 2>/dev/null || true
tarvo=""

step "the day is stored with its bytes"
as_user tarvo --export - --from "$yesterday" --to "$yesterday" --sites all >"$root/tmp/day.csv" ||
    fail "tarvo --export failed"
cat "$root/tmp/day.csv"
grep -q "^www.alpha-demo.test,.*,$yesterday," "$root/tmp/day.csv" || fail "no day stored for the site"
# The last field is the day's bytes.
awk -F, -v day="$yesterday" '/^www.alpha-demo.test,/ && $3 == day { gsub("\r", ""); if ($NF + 0 > 0) ok = 1 }
    END { exit !ok }' "$root/tmp/day.csv" || fail "the stored day has no bytes"

step "remove, then purge; nothing of the package is left"
chroot "$root" tarvo-setup --installation-type User >/dev/null || fail "tarvo-setup failed"
chroot "$root" env DEBIAN_FRONTEND=noninteractive apt-get remove -y -q tarvo >/dev/null ||
    fail "apt-get remove failed"
chroot "$root" env DEBIAN_FRONTEND=noninteractive apt-get purge -y -q tarvo >/dev/null ||
    fail "apt-get purge failed"
chroot "$root" dpkg-query -W tarvo >/dev/null 2>&1 && fail "dpkg still knows tarvo"
for f in /usr/bin/tarvo /usr/bin/tarvo-setup /usr/share/doc/tarvo /etc/xdg/Tarvo; do
    [ -e "$root$f" ] && fail "$f is left after the purge"
done
[ -f "$db" ] || fail "the purge took the user's database"
echo "PASS: new user"
