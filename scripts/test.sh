#!/usr/bin/env bash
# Runs every test: each stage in scripts/test.d, in name order (native unit
# tests, then the DLL and its end-to-end tests under Wine, then the rest).
set -euo pipefail
source "$(dirname "$0")/common.sh"
"$root/scripts/setup.sh"
cd "$root"
for stage in "$root"/scripts/test.d/*.sh; do
  source "$stage"
done
say "all tests passed"
