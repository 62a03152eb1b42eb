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
import re
import runpy
import sys

here = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, here)
sys.path.insert(0, os.path.join(here, "..", "..", "trace"))
import check_trace  # noqa: E402  (runs the tool and reads its listing)
from fake_windows import FakeWindows  # noqa: E402

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))
from checking import fail, failures  # noqa: E402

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


def check_cursor(pinch, cursor):
    where = f"cursor {cursor}"
    line = pinch_call(pinch, cursor)
    if line is None:
        return
    x, y, start, end = (int(word) for word in line.split()[1:5])
    exact = 0 <= x - start // 2 and x + start // 2 <= RIGHT_LIMIT
    code, out, err = check_trace.run(f"screen {WIDTH} {HEIGHT}\n{line}\n", args=["--strict"])
    result = re.findall(r"^line \d+: MorvanaPinch\(.*\) -> (.*)$", out, re.M)
    frames = [frame for _, frame in sorted(check_trace.parse_listing(out).items())]
    if not exact:
        if result != ["FALSE, last error 87 (ERROR_INVALID_PARAMETER), no call made"] or frames:
            fail(f"{where}: the down is not exact there, yet the pinch answers {result} with {len(frames)} frames")
        return
    if code != 0 or result != ["TRUE"]:
        fail(f"{where}: morvana-trace --strict exits {code}, the pinch answers {result}:\n{out}{err}")
        return
    separations = [f["contacts"][1][2] - f["contacts"][0][2] for f in frames]
    if separations[0] != start or separations[-1] != end or separations != sorted(separations):
        fail(f"{where}: the pair goes from {separations[0]} to {separations[-1]} apart, not spreading {start} to {end}")
    if any(c[3] != y or abs((f["contacts"][0][2] + f["contacts"][1][2]) - 2 * x) > 1
           for f in frames for c in f["contacts"]):
        fail(f"{where}: a frame is not centred on the cursor")


if __name__ == "__main__":
    check_trace.EMULATOR, check_trace.TOOL, pinch = sys.argv[1:]
    for cursor in CURSORS:
        check_cursor(pinch, cursor)
    print(f"pinch at {len(CURSORS)} cursor positions: {'FAILED' if failures else 'passed'}")
    sys.exit(1 if failures else 0)
