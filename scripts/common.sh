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

# The scripts' Wine prefix, created on first use. On a display, a program
# that calls a function Wine lacks (the real module's touch injection) starts
# Wine's debugger, whose crash dialog would wait for a click that never comes
# on Xvfb: the prefix turns the dialog off, so the debugger prints its report
# and the program ends.
wine_prefix() {
  if [ ! -f "$WINEPREFIX/system.reg" ]; then
    say "creating the Wine prefix (first run only)"
    wineboot -i >/dev/null 2>&1 || true
    wineserver -w
  fi
  if ! grep -q '^"ShowCrashDialog"=dword:00000000' "$WINEPREFIX/user.reg" 2>/dev/null; then
    wine reg add 'HKCU\Software\Wine\WineDbg' /v ShowCrashDialog /t REG_DWORD /d 0 /f >/dev/null 2>&1
    wineserver -w
  fi
}
