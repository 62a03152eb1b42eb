#!/usr/bin/env bash
# The quick start, from the sources to a host of one's own that runs beside
# the dry-run module: installs the kit, builds examples/quickstart against
# the installed tree, runs it under Wine and prints the dry run's listing.
# usage: scripts/quickstart.sh [x86|x64] [KIT_DIR]   (default x86, build/install)
set -euo pipefail
source "$(dirname "$0")/common.sh"
arch=${1:-x86}
kit=$(realpath -m "${2:-$root/build/install}")
case "$arch" in
  x86) preset=win32 toolchain=toolchain-mingw-i686.cmake ;;
  x64) preset=win64 toolchain=toolchain-mingw-x86_64.cmake ;;
  *) echo "usage: $0 [x86|x64] [KIT_DIR]" >&2; exit 2 ;;
esac
"$root/scripts/setup.sh"
cd "$root"
host="$root/build/quickstart-$arch"

say "1. build the $arch module and install the kit into $kit"
cmake --preset "$preset" >/dev/null
cmake --build --preset "$preset"
cmake --install "build/$preset" --prefix "$kit" >/dev/null

say "2. configure the host against the installed kit, and build it (in an empty folder)"
rm -rf "$host"
cmake -S examples/quickstart -B "$host" -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_TOOLCHAIN_FILE="$kit/lib/cmake/Morvana/$toolchain" -DCMAKE_PREFIX_PATH="$kit" >/dev/null
cmake --build "$host"

say "3. run it under Wine, beside MorvanaGestures.dll and the dry-run Morvana.dll the build copied"
wine_prefix
# Wine's helper processes are stopped before the display goes away.
(cd "$host" && xvfb-run -a -s "$SCREEN" sh -c 'wine quickstart.exe; status=$?; wineserver -k; exit $status') |
  tr -d '\r'

say "4. the listing: $host/morvana-dry-run.txt"
cat "$host/morvana-dry-run.txt"
