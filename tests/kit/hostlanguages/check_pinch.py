#!/usr/bin/python3
"""Traces the Python pinch example at cursor positions all over a 1920 x
1080 screen: the example runs here against faked Windows functions, its
call of the gesture library becomes a gesture script, and morvana-trace
plays that script through the real module and the real library (dry run,
--strict). Where the pair's down is exact (both contacts at x from 0 to the
edge clamp's limit), the pinch is accepted with no warning and spreads the
pair around the cursor; elsewhere it is refused with 87 before any call.

usage: check_pinch.py EMULATOR TOOL PINCH
"""
import os
import runpy
import sys
import tempfile

here = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, here)
from fake_windows import FakeWindows  # noqa: E402

sys.path.insert(0, os.path.join(here, "..", ".."))
import listing_formats  # noqa: E402
from checking import fail, failures, normal, run_windows  # noqa: E402

WIDTH, HEIGHT = 1920, 1080
RIGHT_LIMIT = WIDTH - WIDTH // 20
# The middle, each edge, points just inside the down's right margin, corners.
CURSORS = [(960, 540), (0, 540), (5, 300), (1919, 540), (1900, 800), (1700, 100), (960, 0), (960, 1079),
           (0, 0), (1919, 1079)]



def pinch_call(pinch, cursor):
    """Runs the example with the cursor there; returns its one gesture call as a script line."""
    windows = FakeWindows(cursor=cursor, screen=(WIDTH, HEIGHT))
    sys.path.insert(0, os.path.dirname(os.path.abspath(pinch)))
    try:
        with windows.installed():
            sys.argv = [pinch, "MorvanaGestures.dll"]
            runpy.run_path(pinch, run_name="__main__")
    finally:
        sys.path.pop(0)
    calls = [(name, arguments) for path, name, arguments in windows.calls
             if os.path.basename(path) == "MorvanaGestures.dll"]
    if [name for name, _ in calls] != ["MorvanaPinch"]:
        fail(f"cursor {cursor}: the example calls {calls}, not MorvanaPinch once")
        return None
    return "pinch " + " ".join(map(str, calls[0][1]))


def trace(script_text):
    """morvana-trace --strict --json on the script: (exit code, stdout, stderr, the listing's objects)."""
    with tempfile.TemporaryDirectory(dir=os.getcwd()) as scratch:
        script, listing = os.path.join(scratch, "pinch.gesture"), os.path.join(scratch, "listing.jsonl")
        with open(script, "w") as f:
            f.write(script_text)
        done = run_windows([EMULATOR, TOOL, "--strict", "--json", listing, script])
        objects = listing_formats.read(listing) if os.path.exists(listing) else []
    return done.returncode, normal(done.stdout), normal(done.stderr), objects


def check_cursor(pinch, cursor):
    where = f"cursor {cursor}"
    line = pinch_call(pinch, cursor)
    if line is None:
        return
    x, y, start, end = (int(word) for word in line.split()[1:5])
    exact = 0 <= x - start // 2 and x + start // 2 <= RIGHT_LIMIT
    code, out, err, objects = trace(f"screen {WIDTH} {HEIGHT}\n{line}\n")
    result = [(g["name"], g["result"], g["lastError"], g["exportCalls"]) for g in listing_formats.gestures(objects)]
    frames = [[(c["x"], c["y"]) for c in listing_formats.contacts(f)] for f in listing_formats.all_frames(objects)]
    if not exact:
        # Refused with ERROR_INVALID_PARAMETER before any call.
        if result != [("MorvanaPinch", False, 87, 0)] or frames:
            fail(f"{where}: the down is not exact there, yet the pinch answers {result} with {len(frames)} frames")
        return
    if code != 0 or [r[:2] for r in result] != [("MorvanaPinch", True)]:
        fail(f"{where}: morvana-trace --strict exits {code}, the pinch answers {result}:\n{out}{err}")
        return
    separations = [f[1][0] - f[0][0] for f in frames]
    if separations[0] != start or separations[-1] != end or separations != sorted(separations):
        fail(f"{where}: the pair goes from {separations[0]} to {separations[-1]} apart, not spreading {start} to {end}")
    if any(c[1] != y or abs((f[0][0] + f[1][0]) - 2 * x) > 1 for f in frames for c in f):
        fail(f"{where}: a frame is not centred on the cursor")


if __name__ == "__main__":
    EMULATOR, TOOL, pinch = sys.argv[1:]
    for cursor in CURSORS:
        check_cursor(pinch, cursor)
    print(f"pinch at {len(CURSORS)} cursor positions: {'FAILED' if failures else 'passed'}")
    sys.exit(1 if failures else 0)
