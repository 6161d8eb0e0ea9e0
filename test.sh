#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test.
set -euo pipefail
TARVO_ROOT="$(cd "$(dirname "$0")" && pwd)"
source "$TARVO_ROOT/scripts/deps.sh"
tarvo_install_packages "${TARVO_BUILD_PACKAGES[@]}" "${TARVO_RUN_PACKAGES[@]}" "${TARVO_TEST_PACKAGES[@]}"
tarvo_build
cd "$TARVO_ROOT/build"
ctest --output-on-failure -j2 "$@"
