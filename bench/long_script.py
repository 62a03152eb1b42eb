#!/usr/bin/python3
"""Prints a gesture script of exactly N export calls for morvana-trace, as it
generates it (so that it can be piped): drags, pinches, pans, stepping runs
and holds spread over a 1920 x 1080 screen, and every 10 000 calls the
demonstration's deliberate mistake (a tap written without a move), so that
a long run also has warnings to list and draw.

usage: long_script.py N
"""
import sys

PACE = "pace 10\n"


def drag(i):
    x, y = 200 + (i * 37) % 1400, 200 + (i * 53) % 600
    return [f"cursor {x} {y}", "OneFingerInjection 0 0 down free"] + [
        f"OneFingerInjection {10 * k} {5 * k} move free" for k in range(1, 9)] + ["OneFingerInjection 0 0 up free"]


def pinch(i):
    x = 600 + (i * 29) % 700
    return [f"cursor {x} 540", "TwoFingerInjection 200 0 0 0 down free",
            f"TwoFingerInjection {x - 150} 0 {x + 150} 0 move free",
            f"TwoFingerInjection {x - 200} 0 {x + 200} 0 move free", "TwoFingerInjection 0 0 0 0 up free"]


def pan(i):
    return [f"cursor {1200 + (i * 11) % 300} 400", "TwoFingerInjection 300 0 0 0 down free"] + [
        f"TwoFingerInjection {1300 + 100 * k} 0 0 0 move horizontal" for k in range(4)] + [
        "TwoFingerInjection 0 0 0 0 up horizontal"]


def steps(i):
    return [f"cursor {300 + (i * 17) % 1200} 300", "TwoFingerInjection 0 120 0 0 down free"] + [
        "TwoFingerInjection 0 0 0 0 move step-down"] * 10 + ["TwoFingerInjection 0 0 0 0 up step-down"]


def hold(i):
    return [f"cursor {400 + (i * 23) % 1100} 250", "pace 60", "OneFingerInjection 0 0 down free"] + [
        "OneFingerInjection 0 0 move free"] * 4 + ["OneFingerInjection 0 0 up free", "pace 10"]


MISTAKE = ["pause 50", "cursor 1300 800", "OneFingerInjection 0 0 down free", "OneFingerInjection 0 0 up free"]
GESTURES = [drag, pinch, pan, steps, hold]


def calls(lines):
    return sum(1 for line in lines if "Injection" in line)


def write(total, out):
    """Writes a script of `total` calls to `out`, a few thousand lines at a time."""
    out.write("# " + str(total) + " calls\nscreen 1920 1080\n" + PACE)
    made, i, next_mistake = 0, 0, 10000
    chunk = []
    while made < total:
        lines = MISTAKE if made >= next_mistake else GESTURES[i % len(GESTURES)](i)
        if lines is MISTAKE:
            next_mistake += 10000
        else:
            i += 1
        n = calls(lines)
        if made + n > total:  # the last few calls: single complete taps
            lines = ["OneFingerInjection 0 0 down free", "OneFingerInjection 0 0 up free"][: total - made]
            n = len(lines)
        made += n
        chunk.extend(lines)
        if len(chunk) > 4096:
            out.write("\n".join(chunk) + "\n")
            chunk = []
    out.write("\n".join(chunk) + "\n" if chunk else "")


if __name__ == "__main__":
    try:
        write(int(sys.argv[1]), sys.stdout)
    except BrokenPipeError:
        sys.exit(1)
