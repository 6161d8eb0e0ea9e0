# shellcheck shell=bash
# Sourced by the scripts that run the program on a small desktop of their own: the end-to-end
# tests and tools/screenshots.sh. The caller defines fail MESSAGE, which ends the script.
#
#   desktop_begin          a scratch folder $work and the array pids of the processes to end;
#                          at exit they are ended (stopped ones too) and $work is removed
#   start_desktop [--size WxH] [--tray]
#                          a private X server (its display number in $display, DISPLAY
#                          exported), the twm window manager and, with --tray, a notification
#                          area (trayer) in the top left corner
#   waitfor SECONDS COMMAND...
#                          runs the command until it succeeds; SECONDS are multiplied by $slow
#                          when set, and it gives up early once the process $watched has ended
#   user_install BUILD [DIR]
#                          the program of BUILD copied into DIR (default $work: it looks for
#                          its database beside itself) as a per-user installation whose
#                          settings, key file, runtime folder and home are all inside $work
#   demo_sites BUILD [DATABASE]
#                          a new database (default $work/Tarvo.mdb) with the sites of the demo
#                          appliance, which keeps running to serve their pages
#   mainWindows            the program's visible main windows (sent to the tray once, a main
#                          window carries the icon's tip as its title)
#   programWindows         all visible windows of the program (its class)
#   iconWindow             the program's icon in the notification area
#   sql STATEMENT [DATABASE]
#                          runs a statement on the database (default $work/Tarvo.mdb) with the
#                          key that the program beside it keeps for it

desktop_begin() {
    work="$(mktemp -d)"
    pids=()
    trap desktop_end EXIT
}

desktop_end() {
    local p
    for p in "${pids[@]}"; do
        kill -CONT "$p" 2>/dev/null || true
        kill "$p" 2>/dev/null || true
    done
    wait 2>/dev/null || true
    rm -rf "$work"
}

waitfor() {
    local end=$((SECONDS + $1 * ${slow:-1}))
    shift
    while ((SECONDS < end)); do
        "$@" >/dev/null 2>&1 && return 0
        if [ -n "${watched:-}" ] && ! kill -0 "$watched" 2>/dev/null; then
            return 1
        fi
        sleep 0.2
    done
    return 1
}

start_desktop() {
    local size=1024x768 tray=0
    while [ $# -gt 0 ]; do
        case "$1" in
        --size) size="$2" && shift ;;
        --tray) tray=1 ;;
        *) fail "start_desktop: unknown option $1" ;;
        esac
        shift
    done
    local tool
    for tool in Xvfb twm xdotool; do
        command -v "$tool" >/dev/null || fail "$tool is missing (./test.sh installs it)"
    done
    # Xvfb picks a free display itself and tells its number.
    Xvfb -displayfd 3 -screen 0 "${size}x24" -nolisten tcp 3>"$work/display" >/dev/null 2>&1 &
    pids+=("$!")
    waitfor 10 test -s "$work/display" || fail "Xvfb did not start"
    display="$(head -1 "$work/display")"
    export DISPLAY=":$display"
    waitfor 5 xdotool getmouselocation || fail "the X server does not answer"
    # A window manager gives windows the keyboard focus and minimises them as on a desktop; it
    # places windows by itself instead of asking for a click.
    printf '%s\n' RandomPlacement 'UsePPosition "on"' NoTitle 'TitleFont "fixed"' \
        'ResizeFont "fixed"' 'MenuFont "fixed"' 'IconFont "fixed"' 'IconManagerFont "fixed"' \
        >"$work/twmrc"
    twm -f "$work/twmrc" >/dev/null 2>&1 &
    pids+=("$!")
    if [ "$tray" = 1 ]; then
        command -v trayer >/dev/null || fail "trayer is missing (./test.sh installs it)"
        trayer --edge top --align left --widthtype pixel --width 120 --heighttype pixel \
            --height 32 --SetDockType true --transparent false >/dev/null 2>&1 &
        pids+=("$!")
    fi
    sleep 0.5
}

user_install() {
    local build="$1" dir="${2:-$work}"
    mkdir -p "$dir" "$work/xdg/Tarvo" "$work/home/.config"
    cp "$build/tarvo" "$dir/tarvo"
    printf '[General]\nInstallation%%20Type=User\n' >"$work/xdg/Tarvo/Tarvo Cobalt Monitor.conf"
    export XDG_CONFIG_DIRS="$work/xdg"
    export HOME="$work/home"
    export XDG_CONFIG_HOME="$work/home/.config"
    export XDG_RUNTIME_DIR="$work/runtime"
    mkdir -p "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"
    # Keys go to the key file in the private home, never to a keyring of the machine's session.
    export DBUS_SESSION_BUS_ADDRESS=none
}

demo_sites() {
    local build="$1" database="${2:-$work/Tarvo.mdb}"
    "$build/tarvo-setup" "$database" >/dev/null || fail "tarvo-setup $database"
    "$build/tarvo-demo-appliance" --port 0 --add-sites "$database" >"$work/demo.log" 2>&1 &
    pids+=("$!")
    waitfor 10 grep -q "added" "$work/demo.log" ||
        fail "the demo appliance did not start: $(head -c 300 "$work/demo.log")"
}

mainWindows() {
    xdotool search --onlyvisible --name "^ Tarvo Cobalt RaQ|^Tarvo Cobalt Server Monitor\$" 2>/dev/null
}

programWindows() { xdotool search --onlyvisible --class "Tarvo Cobalt Monitor" 2>/dev/null; }

iconWindow() {
    local w
    for w in $(programWindows); do
        # The icon is the only small window of the program inside the panel's corner.
        eval "$(xdotool getwindowgeometry --shell "$w")"
        if ((WIDTH <= 40 && HEIGHT <= 40 && Y < 40)); then
            echo "$w"
            return 0
        fi
    done
    return 1
}

sql() {
    local database="${2:-$work/Tarvo.mdb}" key
    # The program beside the database tells its key once.
    if [ ! -s "$database.key" ]; then
        "$(dirname "$database")/tarvo" --export-key "$database.key" >/dev/null 2>&1 ||
            fail "the key of $database could not be read"
    fi
    key="$(grep -v '^#' "$database.key")"
    printf "PRAGMA key=\"x'%s'\";\n%s\n" "$key" "$1" | sqlcipher "$database" | grep -v '^ok$'
}
