#!/usr/bin/env bash
# Runs every test: the native unit tests against the platform stand-in, then
# the checks of the built DLL and the end-to-end tests under Wine.
set -euo pipefail
source "$(dirname "$0")/common.sh"
"$root/scripts/setup.sh"
cd "$root"

say "native unit tests"
cmake --preset native >/dev/null
cmake --build --preset native
ctest --preset native

build_win32
say "DLL checks and end-to-end tests under Wine (virtual display $SCREEN)"
xvfb-run -a -s "$SCREEN" ctest --preset win32

say "all tests passed"
