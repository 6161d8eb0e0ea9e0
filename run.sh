#!/usr/bin/env bash
# Installs what is missing, builds, makes a new database when there is none, starts the program.
set -euo pipefail
TARVO_ROOT="$(cd "$(dirname "$0")" && pwd)"
source "$TARVO_ROOT/scripts/deps.sh"
tarvo_install_packages "${TARVO_BUILD_PACKAGES[@]}" "${TARVO_RUN_PACKAGES[@]}"
tarvo_build
if [ ! -e "$TARVO_ROOT/build/Tarvo.mdb" ]; then
    "$TARVO_ROOT/build/tarvo-setup" "$TARVO_ROOT/build/Tarvo.mdb"
fi
exec "$TARVO_ROOT/build/tarvo" "$@"
