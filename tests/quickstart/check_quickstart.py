#!/usr/bin/python3
"""Checks what scripts/quickstart.sh left in its build folder: a host that
needs no MinGW runtime DLL and declares per-monitor DPI awareness, the gesture library and the dry-run module
copied beside it, and a listing of the quick start's hold and pinch (each
listed as one gesture call) and of its tap, with no warning.

usage: check_quickstart.py HOST_BUILD_DIR KIT_DIR ARCH
"""
import filecmp
import os
import sys

import pefile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
import listing_formats  # noqa: E402
from checking import check, failures  # noqa: E402
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "artifact"))
from check_manifest import check_per_monitor_aware  # noqa: E402

MINGW_RUNTIME = {"libgcc_s_dw2-1.dll", "libgcc_s_seh-1.dll", "libstdc++-6.dll"}
DRY_RUN_SUFFIX = " (dry run: injects nothing)"
DOWN, MOVE, UP = "DOWN|INRANGE|INCONTACT", "UPDATE|INRANGE|INCONTACT", "UP"


HOLD_MS, PINCH_MS, INTERVAL_MS = 500, 200, 10
REST_MS = 100  # the library's default: the pinch rests before its up


def check_gesture_frames(frames, x, y):
    """The hold, then the pinch, then the tap. On the real clock a late step
    sends only the latest move, so the gestures may have fewer moves than
    their duration allows, never more; their down, last move and up are fixed."""
    hold_moves, pinch_moves = HOLD_MS // INTERVAL_MS, (PINCH_MS + REST_MS) // INTERVAL_MS
    kinds = [flags for flags, _ in frames]
    ups = [i for i, flags in enumerate(kinds) if flags == UP]
    check(len(ups) == 3, f"{len(ups)} ups, expected the hold's, the pinch's and the tap's: {kinds}")
    if len(ups) != 3:
        return
    hold, pinch, tap = frames[:ups[0] + 1], frames[ups[0] + 1:ups[1] + 1], frames[ups[1] + 1:]
    check(tap == [(flags, [(x, y)]) for flags in (DOWN, MOVE, UP)], f"tap frames {tap}")
    check(2 <= len(hold) - 1 <= hold_moves + 1 and all(points == [(x, y)] for _, points in hold),
          f"the hold's {len(hold)} frames are not a press held at ({x}, {y})")
    check([flags for flags, _ in hold] == [DOWN] + [MOVE] * (len(hold) - 2) + [UP], f"hold frames {hold}")
    spans = [points[1][0] - points[0][0] for _, points in pinch]
    check(len(pinch) - 2 <= pinch_moves and spans[0] == 100 and spans[-2] == spans[-1] == 300
          and spans == sorted(spans) and all(p[0][1] == p[1][1] == y for _, p in pinch),
          f"the pinch's frames do not spread from 100 to 300 pixels around ({x}, {y}): {pinch}")
    check([flags for flags, _ in pinch] == [DOWN] + [MOVE] * (len(pinch) - 2) + [UP], f"pinch frames {pinch}")


def listed_frames(objects):
    """[(the contacts' flags, [(x, y)])] of each frame; every frame accepted, its contacts' flags alike."""
    frames = []
    for frame in listing_formats.all_frames(objects):
        check(frame["result"], f"refused: frame {frame['frame']}")
        flags = {c["flags"] for c in listing_formats.contacts(frame)}
        check(len(flags) == 1, f"contacts of frame {frame['frame']} with different flags: {flags}")
        frames.append((min(flags, default=None), [(c["x"], c["y"]) for c in listing_formats.contacts(frame)]))
    return frames


# A loaded machine may hold the real clock back past 100 ms: the run's generous limit allows it, with a note.
def allowed_gap(note):
    return note["rule"] == "expiry" and note["evidence"] == "older reference" \
        and "more than the older reference's 100 ms" in note["text"]


def main(build, kit, arch):
    host = os.path.join(build, "quickstart.exe")
    module = os.path.join(build, "Morvana.dll")
    pe = pefile.PE(host)
    imported = {entry.dll.decode().lower() for entry in pe.DIRECTORY_ENTRY_IMPORT}
    check(not imported & MINGW_RUNTIME, f"the host imports {sorted(imported & MINGW_RUNTIME)}")
    check("morvana.dll" in imported, f"the host does not import Morvana.dll: {sorted(imported)}")
    # morvana_per_monitor_aware(quickstart): the kit's manifest.
    check_per_monitor_aware(host)
    check(filecmp.cmp(module, os.path.join(kit, "bin", arch, "dryrun", "Morvana.dll"), shallow=False),
          "the Morvana.dll beside the host is not the kit's dry-run module")
    check("morvanagestures.dll" in imported, f"the host does not import MorvanaGestures.dll: {sorted(imported)}")
    check(filecmp.cmp(os.path.join(build, "MorvanaGestures.dll"),
                      os.path.join(kit, "bin", arch, "MorvanaGestures.dll"), shallow=False),
          "the MorvanaGestures.dll beside the host is not the kit's")
    description = ""
    for info in pefile.PE(module).FileInfo[0]:
        if info.Key == b"StringFileInfo":
            description = info.StringTable[0].entries.get(b"FileDescription", b"").decode()
    check(description.endswith(DRY_RUN_SUFFIX), f"the module beside the host says {description!r}")

    # The text listing the quick start prints, read back by the kit's morvana-trace.
    done, objects = listing_formats.read_back("wine", os.path.join(kit, "bin", arch, "morvana-trace.exe"),
                                              os.path.join(build, "morvana-dry-run.txt"))
    check(done.returncode == 0 and not done.stderr.strip() and objects,
          f"morvana-trace --from the listing: exit {done.returncode}, {done.stderr.strip()}")
    if not objects:
        return 1
    check(not listing_formats.warning_rules(objects), f"the listing warns: {listing_formats.warning_rules(objects)}")
    for made in [m for c in listing_formats.calls(objects) for m in c["initializations"] + c["frames"]]:
        for note in made["notes"]:
            check(allowed_gap(note), "the listing says " + note["message"])
    for call in listing_formats.calls(objects):
        check(call["result"], f"refused: {call['described']}")
    left, top, right, bottom = listing_formats.processes(objects)[0]["desktop"]
    x, y = (left + right) // 2, (top + bottom) // 2
    got = listed_frames(objects)
    check_gesture_frames(got, x, y)
    gestures = [(g["name"], g["result"], g["intervalMs"]) for g in listing_formats.gestures(objects)]
    check(gestures == [("MorvanaHold", True, 10), ("MorvanaPinch", True, 10)], f"gesture calls listed: {gestures}")
    ends = listing_formats.of_type(objects, "end")
    totals = [(e["gestures"], e["failedGestures"], e["frames"], e["refused"], e["warningCount"]) for e in ends]
    check(totals == [(2, 0, len(got), 0, 0)] and objects[-1] in ends,
          f"the listing does not end with the totals of a clean run: {totals}")
    print(f"{build}: {'ok' if not failures else f'{len(failures)} problems'}")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main(*sys.argv[1:]))
