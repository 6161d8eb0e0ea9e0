# Sourced by the end-to-end scripts that need a small desktop: start_desktop starts a private
# X server (Xvfb picks a free display itself and tells its number), the twm window manager and
# a notification area (trayer), and exports DISPLAY. The caller has a scratch folder $work, an
# array pids of the processes to end at exit, and a function fail.
start_desktop() {
    Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$work/display" >/dev/null 2>&1 &
    pids+=($!)
    for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.1; done
    [ -s "$work/display" ] || fail "Xvfb did not start"
    export DISPLAY=":$(head -1 "$work/display")"
    for _ in $(seq 50); do xdotool getmouselocation >/dev/null 2>&1 && break; sleep 0.1; done
    # A window manager, so that a window can be minimised as on a desktop; it places windows
    # by itself instead of asking for a click.
    printf '%s\n' RandomPlacement 'UsePPosition "on"' NoTitle 'TitleFont "fixed"' \
        'ResizeFont "fixed"' 'MenuFont "fixed"' 'IconFont "fixed"' 'IconManagerFont "fixed"' \
        >"$work/twmrc"
    twm -f "$work/twmrc" >/dev/null 2>&1 &
    pids+=($!)
    trayer --edge top --align left --widthtype pixel --width 120 --heighttype pixel \
        --height 32 --SetDockType true --transparent false >/dev/null 2>&1 &
    pids+=($!)
    sleep 0.5
}
