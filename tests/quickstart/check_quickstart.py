#!/usr/bin/python3
"""Checks what scripts/quickstart.sh left in its build folder: a host that
needs no MinGW runtime DLL, the dry-run module copied beside it, and a
listing of exactly the quick start's tap and pinch with no warning.

usage: check_quickstart.py HOST_BUILD_DIR KIT_DIR ARCH
"""
import filecmp
import os
import re
import sys

import pefile

MINGW_RUNTIME = {"libgcc_s_dw2-1.dll", "libgcc_s_seh-1.dll", "libstdc++-6.dll"}
DRY_RUN_SUFFIX = " (dry run: injects nothing)"
DOWN, MOVE, UP = "DOWN|INRANGE|INCONTACT", "UPDATE|INRANGE|INCONTACT", "UP"
failures = []


def check(condition, message):
    if not condition:
        failures.append(message)
        print("FAIL: " + message)


def expected_frames(x, y):
    """The quick start's frames around the cursor at (x, y): per frame, (flags, [points])."""
    tap = [(flags, [(x, y)]) for flags in (DOWN, MOVE, UP)]
    halves = [110, 120, 130, 140, 150]  # the pinch spreads 20 pixels a step from 200 apart
    pinch = [(DOWN, [(x - 100, y), (x + 100, y)])]
    pinch += [(MOVE, [(x - h, y), (x + h, y)]) for h in halves]
    pinch += [(UP, [(x - halves[-1], y), (x + halves[-1], y)])]
    return tap + pinch


def listed_frames(listing):
    frames = []
    for line in listing.splitlines():
        if line.startswith("  frame "):
            check(line.endswith("accepted"), "refused: " + line)
            frames.append((None, []))
        elif m := re.match(r"^    contact (\d+)  (\S+)\s+at \((-?\d+), (-?\d+)\)", line):
            flags = frames[-1][0] or m[2]
            check(flags == m[2], "contacts of one frame with different flags: " + line)
            frames[-1] = (flags, frames[-1][1] + [(int(m[3]), int(m[4]))])
    return frames


def main(build, kit, arch):
    host = os.path.join(build, "quickstart.exe")
    module = os.path.join(build, "Morvana.dll")
    pe = pefile.PE(host)
    imported = {entry.dll.decode().lower() for entry in pe.DIRECTORY_ENTRY_IMPORT}
    check(not imported & MINGW_RUNTIME, f"the host imports {sorted(imported & MINGW_RUNTIME)}")
    check("morvana.dll" in imported, f"the host does not import Morvana.dll: {sorted(imported)}")
    check(filecmp.cmp(module, os.path.join(kit, "bin", arch, "dryrun", "Morvana.dll"), shallow=False),
          "the Morvana.dll beside the host is not the kit's dry-run module")
    description = ""
    for info in pefile.PE(module).FileInfo[0]:
        if info.Key == b"StringFileInfo":
            description = info.StringTable[0].entries.get(b"FileDescription", b"").decode()
    check(description.endswith(DRY_RUN_SUFFIX), f"the module beside the host says {description!r}")

    with open(os.path.join(build, "morvana-dry-run.txt")) as f:
        listing = f.read()
    for line in listing.splitlines():
        # A loaded machine may hold the real clock back past 100 ms: the run's generous limit allows it, with a note.
        allowed_gap = re.match(r"^ *note: expiry \(older reference\): .* more than the older reference's 100 ms", line)
        check(not re.match(r"^ *(warning|note): ", line) or allowed_gap, "the listing says " + line.strip())
        check(not re.match(r"^call .* -> FALSE", line), "refused: " + line)
    desktop = re.search(r"virtual desktop \((-?\d+), (-?\d+)\)-\((-?\d+), (-?\d+)\)", listing)
    left, top, right, bottom = map(int, desktop.groups())
    expected = expected_frames((left + right) // 2, (top + bottom) // 2)
    got = listed_frames(listing)
    check(got == expected, f"frames {got}, expected {expected}")
    check(re.search(rf"^  {len(expected)} frames, 0 refused, 0 warnings; largest gap while contacts were active "
                    r"[\d.]+ ms\n\Z", listing, re.M) is not None,
          "the listing does not end with the totals of a clean run")
    print(f"{build}: {'ok' if not failures else f'{len(failures)} problems'}")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main(*sys.argv[1:]))
