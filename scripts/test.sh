#!/usr/bin/env bash
# Runs the tests: every stage in scripts/test.d, in name order (native unit
# tests, then the DLL and its end-to-end tests under Wine, then the rest), or
# only the stages named, in the order given, each by its file name without
# number and .sh (./scripts/test.sh native win32). Setup runs first either way.
set -euo pipefail
source "$(dirname "$0")/common.sh"

# The stage file a name stands for ("native": test.d/10-native.sh).
stage_file() {
  local file
  for file in "$root"/scripts/test.d/*.sh; do
    local name=${file##*/}
    name=${name#*-}
    if [ "${name%.sh}" = "$1" ]; then
      echo "$file"
      return 0
    fi
  done
  return 1
}

stages=()
if [ $# -eq 0 ]; then
  stages=("$root"/scripts/test.d/*.sh)
else
  for name in "$@"; do
    if ! file=$(stage_file "$name"); then
      known=$(for f in "$root"/scripts/test.d/*.sh; do f=${f##*/}; f=${f#*-}; printf ' %s' "${f%.sh}"; done)
      echo "test.sh: no stage named '$name'; the stages are:$known" >&2
      exit 2
    fi
    stages+=("$file")
  done
fi

"$root/scripts/setup.sh"
cd "$root"
for stage in "${stages[@]}"; do
  source "$stage"
done
if [ $# -eq 0 ]; then
  say "all tests passed"
else
  say "passed: $*"
fi
