#!/usr/bin/env bash
# Builds Morvana.dll and plays a demonstration host's gestures through it
# under Wine on a virtual 1920x1080 display, printing every injected frame.
set -euo pipefail
source "$(dirname "$0")/common.sh"
"$root/scripts/setup.sh"
cd "$root"
build_win32
say "Morvana.dll: $root/build/win32/bin/Morvana.dll"
if [ ! -f "$WINEPREFIX/system.reg" ]; then
  say "creating the Wine prefix (first run only)"
  wineboot -i >/dev/null 2>&1 || true
  wineserver -w
fi
say "running the demonstration host under Wine"
# Wine's helper processes are stopped before the display goes away.
xvfb-run -a -s "$SCREEN" sh -c 'wine build/win32/bin/morvana_demo.exe; status=$?; wineserver -k; exit $status'
