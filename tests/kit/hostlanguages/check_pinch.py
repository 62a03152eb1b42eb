#!/usr/bin/python3
"""Traces the Python pinch example at cursor positions all over a 1920 x
1080 screen: the example runs here against faked Windows functions, its
calls to Morvana.dll become a gesture script, and morvana-trace plays that
script through the real module (dry run, --strict). Every move must spread
the pair (none dropped as a same-direction drag), the pair must span the
cursor on the screen, and the up must lift where the last move was.

usage: check_pinch.py EMULATOR TOOL PINCH
"""
import os
import re
import runpy
import sys
import time

here = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, here)
sys.path.insert(0, os.path.join(here, "..", "..", "trace"))
import check_trace  # noqa: E402  (runs the tool and reads its listing)
from fake_windows import FakeWindows  # noqa: E402

WIDTH, HEIGHT = 1920, 1080
# The middle, each edge, points just inside the down's right margin, corners.
CURSORS = [(960, 540), (0, 540), (5, 300), (1919, 540), (1900, 800), (1700, 100), (960, 0), (960, 1079),
           (0, 0), (1919, 1079)]
MIN_FINAL_SEPARATION = 200

failures = []


def fail(message):
    failures.append(message)
    print("FAIL: " + message)


def pinch_calls(pinch, cursor):
    """Runs the example with the cursor there; returns its calls to Morvana.dll as script lines."""
    windows = FakeWindows(cursor=cursor, screen=(WIDTH, HEIGHT))
    sys.path.insert(0, os.path.dirname(os.path.abspath(pinch)))
    sleep, time.sleep = time.sleep, lambda seconds: None  # the trace tool plays no timing in a dry run
    try:
        with windows.installed():
            sys.argv = [pinch, "Morvana.dll"]
            runpy.run_path(pinch, run_name="__main__")
    finally:
        time.sleep = sleep
        sys.path.pop(0)
    return [f"{name} {' '.join(map(str, arguments))}" for path, name, arguments in windows.calls
            if path == "Morvana.dll"]


def check_cursor(pinch, cursor):
    where = f"cursor {cursor}"
    calls = pinch_calls(pinch, cursor)
    script = f"screen {WIDTH} {HEIGHT}\ncursor {cursor[0]} {cursor[1]}\n" + "\n".join(calls) + "\n"
    code, out, err = check_trace.run(script, args=["--strict"])
    if code != 0:
        fail(f"{where}: morvana-trace --strict exits with {code}:\n{out}{err}")
        return
    results = re.findall(r"^line \d+: .* -> (\w+)$", out, re.M)
    if len(results) != len(calls) or set(results) != {"TRUE"}:
        fail(f"{where}: {len(calls)} calls, results {results}")
    frames = [frame["contacts"] for _, frame in sorted(check_trace.parse_listing(out).items())]
    if len(frames) != len(calls) or len(frames) < 3:
        fail(f"{where}: {len(frames)} frames for {len(calls)} calls")
        return
    down, moves, up = frames[0], frames[1:-1], frames[-1]
    kinds = [{"DOWN"} <= flags for _, flags, _, _ in down] + [{"UPDATE"} <= f for m in moves for _, f, _, _ in m]
    if not all(kinds) or not all(flags == {"UP"} for _, flags, _, _ in up):
        fail(f"{where}: expected a down frame, moves and an up frame:\n{out}")
        return
    pair = lambda frame: tuple((x, y) for _, _, x, y in frame)
    separations = [frame[1][2] - frame[0][2] for frame in frames[:-1]]
    for index, (frame, before, after) in enumerate(zip(moves, separations, separations[1:]), start=1):
        (x0, y0), (x1, y1) = pair(frame)
        if after <= before:
            fail(f"{where}: frame {index} at {pair(frame)} does not spread the pair (separation {before} -> {after})")
        if not (0 <= x0 <= cursor[0] <= x1 < WIDTH and y0 == y1 == cursor[1]):
            fail(f"{where}: frame {index} at {pair(frame)} does not span the cursor on the screen")
    if separations[-1] < MIN_FINAL_SEPARATION:
        fail(f"{where}: the pair spread to only {separations[-1]} pixels")
    if pair(up) != pair(moves[-1]):
        fail(f"{where}: lifts at {pair(up)}, the last move was at {pair(moves[-1])}")


if __name__ == "__main__":
    check_trace.EMULATOR, check_trace.TOOL, pinch = sys.argv[1:]
    for cursor in CURSORS:
        check_cursor(pinch, cursor)
    print(f"pinch at {len(CURSORS)} cursor positions: {'FAILED' if failures else 'passed'}")
    sys.exit(1 if failures else 0)
