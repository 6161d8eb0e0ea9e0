#!/usr/bin/env bash
# The systemd user units of docs/systemd as systemd reads them: no setting it refuses (a
# oneshot service takes only some of the restart settings) and the retry of a run that found
# the computer off line as the README describes it.
# Usage: systemd-units.sh SOURCE_DIR
set -uo pipefail

fail() {
    echo "FAIL: $*" >&2
    exit 1
}
command -v systemd-analyze >/dev/null || fail "systemd-analyze is missing (./test.sh installs systemd)"

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
cp "$1"/docs/systemd/tarvo-check.service "$1"/docs/systemd/tarvo-check.timer "$work/"
# verify wants the program to exist; the unit names it below the user's home.
sed -i 's|^ExecStart=%h/tarvo/tarvo |ExecStart=/bin/true |' "$work/tarvo-check.service"
grep -q '^ExecStart=/bin/true --check$' "$work/tarvo-check.service" || fail "ExecStart changed"
out="$(XDG_RUNTIME_DIR="$work" systemd-analyze verify "$work/tarvo-check.service" \
    "$work/tarvo-check.timer" 2>&1)" || fail "systemd-analyze verify: $out"
[ -z "$out" ] || fail "systemd-analyze verify: $out"

unit="$work/tarvo-check.service"
grep -q '^Restart=on-failure$' "$unit" || fail "no Restart=on-failure"
grep -q '^RestartPreventExitStatus=1 2$' "$unit" || fail "exit statuses 1 and 2 would be retried"
grep -q 'network-online' "$unit" && ! grep -q '^#.*network-online' "$unit" &&
    fail "a user unit cannot wait for network-online.target"
echo "PASS"
