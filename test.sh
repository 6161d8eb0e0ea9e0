#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test.
# ./test.sh --sanitize does the same with clang under AddressSanitizer and
# UndefinedBehaviorSanitizer in build-sanitize/, where the fuzz targets replay their corpora.
# Further arguments go to ctest.
set -euo pipefail
TARVO_ROOT="$(cd "$(dirname "$0")" && pwd)"
source "$TARVO_ROOT/scripts/deps.sh"
sanitize=0
if [ "${1:-}" = "--sanitize" ]; then
    sanitize=1
    shift
fi
tarvo_install_packages "${TARVO_BUILD_PACKAGES[@]}" "${TARVO_RUN_PACKAGES[@]}" "${TARVO_TEST_PACKAGES[@]}"
if [ "$sanitize" = 1 ]; then
    tarvo_install_packages "${TARVO_SANITIZE_PACKAGES[@]}"
    tarvo_build_sanitize
    tarvo_sanitizer_options
    cd "$TARVO_ROOT/build-sanitize"
else
    tarvo_build
    cd "$TARVO_ROOT/build"
fi
ctest --output-on-failure -j2 "$@"
