#!/usr/bin/env bash
# Runs the program against a mock of NetworkManager on a private bus, off line, with two
# dial-up entries. --fail: every dial fails; --never: no dial ever finishes.
set -euo pipefail
TARVO_ROOT="$(cd "$(dirname "$0")/.." && pwd)"
mode=succeed
case "${1:-}" in
    --fail) mode=fail ;;
    --never) mode=never ;;
    "") ;;
    *) echo "usage: $0 [--fail|--never]" >&2; exit 2 ;;
esac
if [ -z "${TARVO_DIAL_BUS:-}" ]; then
    TARVO_DIAL_BUS=1 exec dbus-run-session -- "$0" "$@"
fi
export DBUS_SYSTEM_BUS_ADDRESS="$DBUS_SESSION_BUS_ADDRESS"
# The mock reports every call it answers; only its errors are shown.
/usr/bin/python3 -m dbusmock --template "$TARVO_ROOT/tests/net/networkmanager_mock.py" >/dev/null &
mock=$!
trap 'kill "$mock" 2>/dev/null' EXIT
for _ in $(seq 50); do
    dbus-send --session --print-reply --dest=org.freedesktop.DBus / \
        org.freedesktop.DBus.NameHasOwner string:org.freedesktop.NetworkManager 2>/dev/null |
        grep -q "boolean true" && break
    sleep 0.1
done
control() {
    dbus-send --session --print-reply=literal --dest=org.freedesktop.NetworkManager \
        /org/freedesktop "org.freedesktop.DBus.Mock.$1" "${@:2}" >/dev/null
}
control AddProfile string:"My ISP" string:gsm
control AddProfile string:DSL string:pppoe
control AddProfile string:"Wired connection 1" string:802-3-ethernet
control SetActivation string:"$mode" uint32:3000
[ -e "$TARVO_ROOT/build/Tarvo.mdb" ] || "$TARVO_ROOT/build/tarvo-setup" "$TARVO_ROOT/build/Tarvo.mdb"
"$TARVO_ROOT/build/tarvo"
