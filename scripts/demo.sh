#!/usr/bin/env bash
# Builds Morvana.dll and morvana-trace, then traces the bundled demonstration
# gestures through the module under Wine: prints every injected frame with the
# platform-rule warnings and draws the contact paths (build/demo/trace.svg,
# and trace.png beside it).
set -euo pipefail
source "$(dirname "$0")/common.sh"
"$root/scripts/setup.sh"
cd "$root"
build_win32
say "Morvana.dll: $root/build/win32/bin/Morvana.dll"
wine_prefix
mkdir -p build/demo
say "tracing tools/trace/demo.gesture under Wine"
# Wine's helper processes are stopped before the display goes away.
xvfb-run -a -s "$SCREEN" bash -c \
  'set -o pipefail; wine build/win32/bin/morvana-trace.exe --svg build/demo/trace.svg tools/trace/demo.gesture | tr -d "\r"; status=$?; wineserver -k; exit $status'
rsvg-convert build/demo/trace.svg -o build/demo/trace.png
say "picture: $root/build/demo/trace.svg (rendered: build/demo/trace.png)"
