# Shared by the project's scripts: paths, Wine settings, display.
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
export WINEPREFIX="$root/build/win32/wineprefix"
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml="
SCREEN="-screen 0 1920x1080x24"

say() { printf '\n== %s\n' "$*"; }

build_win32() {
  say "building Morvana.dll (MinGW-w64, 32-bit)"
  cmake --preset win32 >/dev/null
  cmake --build --preset win32
}
