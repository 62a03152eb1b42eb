#!/usr/bin/python3
"""Runs morvana-trace (under the given emulator) and checks what it prints
and draws: a golden listing, the errors for malformed script lines, the
platform rule warnings on crafted sequences, and the SVG picture.

usage: check_trace.py EMULATOR TOOL CHECK [ARGS...]
  golden SCRIPT EXPECTED   the listing of SCRIPT equals the file EXPECTED
  malformed                each malformed line stops the run, naming its line
  rules                    each rule warns on the one frame that breaks it
  svg SCRIPT               the picture of SCRIPT matches its listing
"""
import os
import re
import subprocess
import sys
import tempfile
import xml.etree.ElementTree as ET

SVG = "{http://www.w3.org/2000/svg}"
failures = []


def fail(message):
    failures.append(message)
    print("FAIL: " + message)


def run(script_text=None, script_path=None, args=()):
    """Runs the tool on a script (text or file); returns (exit code, stdout, stderr)."""
    with tempfile.TemporaryDirectory(dir=os.getcwd()) as scratch:
        if script_path is None:
            script_path = os.path.join(scratch, "script.gesture")
            with open(script_path, "w") as f:
                f.write(script_text)
        done = subprocess.run([EMULATOR, TOOL, *args, script_path], capture_output=True, text=True, timeout=60)
    normal = lambda text: text.replace("\r\n", "\n")
    return done.returncode, normal(done.stdout), normal(done.stderr)


FRAME = re.compile(r"^  frame (\d+): ")
CONTACT = re.compile(r"^    contact (\d+)  (\S+)\s+at \((-?\d+), (-?\d+)\)")
WARNING = re.compile(r"^    warning: (.*)$")


def parse_listing(listing):
    """Frames of a listing: index -> {"contacts": [(id, flags, x, y)], "warnings": [text]}."""
    frames, current = {}, None
    for line in listing.splitlines():
        if m := FRAME.match(line):
            current = frames.setdefault(int(m[1]), {"contacts": [], "warnings": []})
        elif (m := CONTACT.match(line)) and current is not None:
            current["contacts"].append((int(m[1]), set(m[2].split("|")), int(m[3]), int(m[4])))
        elif (m := WARNING.match(line)) and current is not None:
            current["warnings"].append(m[1])
    return frames


def check_golden(script, expected_path):
    code, out, err = run(script_path=script)
    with open(expected_path) as f:
        expected = f.read()
    if code != 0:
        fail(f"exit code {code}, stderr: {err}")
    if out != expected:
        import difflib
        fail("listing differs from " + expected_path + ":\n" +
             "".join(difflib.unified_diff(expected.splitlines(True), out.splitlines(True), "expected", "printed")))


# Each case: the malformed line, what the error must say. A valid call comes
# first, so the line number is 2 and a run that injected anything would show it.
MALFORMED = [
    ("swipe 1 2", 'unknown command "swipe"'),
    ("OneFingerInjection 1 2 down", "OneFingerInjection takes 4 arguments (dx dy phase mode), got 3"),
    ("TwoFingerInjectionTovi 1 2 3 4 down 0 0", "TwoFingerInjectionTovi takes 6 arguments (x0 y0 x1 y1 phase ignored), got 7"),
    ("TwoFingerInjection 1 x 0 0 down free", 'expected a 32-bit integer for y0, got "x"'),
    ("cursor 1 4294967296", 'expected a 32-bit integer for y, got "4294967296"'),
    ("OneFingerInjectionRelative 0 0 sideways free", 'expected a phase (down, move, up, or a number) for phase, got "sideways"'),
    ("OneFingerInjection 0 0 move step-up", 'expected a mode (free, vertical, horizontal, or a number) for mode, got "step-up"'),
    ("pause -5", "expected 0 or more milliseconds, got -5"),
    ("screen 0 600", "expected a screen of at least 1 x 1 pixels, got 0 x 600"),
    ("window Notepad 0 0 10", "window takes 5 arguments (class left top right bottom), got 4"),
    ('window "My Class 0 0 10 10', 'expected a closing " after "My Class'),
    ("desktop fake", 'expected "desktop real"'),
]


def check_malformed():
    for line, message in MALFORMED:
        code, out, err = run("cursor 500 500\nOneFingerInjection 0 0 down free\n# the next line is wrong\n" + line + "\nOneFingerInjection 0 0 up free\n")
        if code != 2 or f"line 4: {message}" not in err or out:
            fail(f"{line!r}: exit {code}, stderr {err.strip()!r}, stdout {out.strip()[:200]!r}")
    # A dry-run setting has no place in a run on the real desktop.
    code, out, err = run("OneFingerInjection 0 0 down free\nscreen 800 600\n", args=["--inject"])
    if code != 2 or "line 2: screen sets up a dry run, and --inject plays on the real desktop" not in err or out:
        fail(f"screen with --inject: exit {code}, stderr {err.strip()!r}")


# Each case: a sequence, and the (frame index, warning start) it must draw: one
# frame breaks the rule, the frames around it come close without breaking it.
RULES = [
    ("up away from the contact's last frame", """
cursor 500 500
OneFingerInjection 0 0 down free
OneFingerInjection 10 0 move free
OneFingerInjection 0 0 up free
OneFingerInjection 0 0 down free
OneFingerInjection 0 0 up free
""", [(4, "contact 0 lifts at (510, 500), but its last frame had it at (500, 500)")]),
    ("location outside the desktop", """
screen 800 600
cursor 700 0
OneFingerInjection 0 0 down free
OneFingerInjection 99 599 move free
OneFingerInjection 100 599 move free
OneFingerInjection 99 599 move free
OneFingerInjection 0 0 up free
""", [(2, "contact 0 at (800, 599) lies outside the desktop (0, 0)-(800, 600)")]),
    ("more contacts than the start of injection allowed", """
cursor 500 500
OneFingerInjection 0 0 down free
TwoFingerInjectionAbsolute 100 100 200 200 move free
TwoFingerInjectionAbsolute 100 100 200 200 down free
TwoFingerInjectionAbsolute 110 100 210 200 move free
""", [(1, "2 contacts, but the last InitializeTouchInjection allowed 1")]),
    ("frame before any start of injection", """
OneFingerInjectionRelative 10 10 move free
OneFingerInjectionRelative 10 10 down free
OneFingerInjectionRelative 20 0 move free
""", [(0, "injected before any InitializeTouchInjection")]),
    ("a clean pinch and drag", """
cursor 960 540
TwoFingerInjection 200 0 0 0 down free
TwoFingerInjection 800 0 1120 0 move free
TwoFingerInjection 0 0 0 0 up free
OneFingerInjection 0 0 down free
OneFingerInjection 30 30 move free
OneFingerInjection 0 0 up free
""", []),
]


def check_rules():
    for name, script, expected in RULES:
        code, out, err = run(script)
        frames = parse_listing(out)
        found = [(i, w) for i, f in sorted(frames.items()) for w in f["warnings"]]
        if code != 0 or found != expected:
            fail(f"{name}: exit {code}, warnings {found}, expected {expected}; stderr {err.strip()!r}")
        strict, _, _ = run(script, args=["--strict"])
        if strict != (1 if expected else 0):
            fail(f"{name}: --strict exits with {strict}")


def strokes_of(frames):
    """Each contact's locations from its down frame to its up frame: [(id, [(frame, x, y)])]."""
    strokes, open_ = [], {}
    for index in sorted(frames):
        for pointer, flags, x, y in frames[index]["contacts"]:
            if flags == {"NONE"}:
                continue
            if "DOWN" in flags or pointer not in open_:
                strokes.append((pointer, []))
                open_[pointer] = strokes[-1]
            open_[pointer][1].append((index, x, y))
            if "UP" in flags:
                del open_[pointer]
    return strokes


def check_svg(script):
    with tempfile.TemporaryDirectory(dir=os.getcwd()) as scratch:
        picture = os.path.join(scratch, "trace.svg")
        code, out, err = run(script_path=script, args=["--svg", picture])
        if code != 0:
            fail(f"exit {code}: {err}")
            return
        root = ET.parse(picture).getroot()  # raises on a malformed file
    frames = parse_listing(out)
    strokes = strokes_of(frames)
    screens = root.findall(f"{SVG}rect[@class='screen']")
    if len(screens) != 1 or (screens[0].get("width"), screens[0].get("height")) != ("1920", "1080"):
        fail("expected one 1920 x 1080 screen rectangle")
    groups = root.findall(f"{SVG}g[@class='contact']")
    if len(groups) != len(strokes):
        fail(f"{len(groups)} contact groups for {len(strokes)} contacts")
    for group, (pointer, points) in zip(groups, strokes):
        paths = group.findall(f"{SVG}path[@class='contact']")
        drawn = [tuple(map(int, p.split())) for p in re.split(r"[ML]", paths[0].get("d"))[1:]] if len(paths) == 1 else None
        if drawn != [(x, y) for _, x, y in points]:
            fail(f"contact {pointer} from frame {points[0][0]}: path {drawn} for {points}")
        marks = lambda kind: [(int(m.get("data-frame")), int(m.get("data-x")), int(m.get("data-y")))
                              for m in group.findall(f"{SVG}*[@class='{kind}']")]
        first, last = points[0], points[-1]
        if marks("down") != ([first] if "DOWN" in contact_flags(frames, first[0], pointer) else []):
            fail(f"contact {pointer} from frame {first[0]}: down markers {marks('down')}")
        if marks("up") != ([last] if "UP" in contact_flags(frames, last[0], pointer) else []):
            fail(f"contact {pointer} from frame {first[0]}: up markers {marks('up')}")
        hovers = [c.find(f"{SVG}title").text for c in group.findall(f"{SVG}circle[@class='frame']")]
        if len(hovers) != len(points) or not all(h.startswith(f"frame {i} at ({x}, {y}), line ") for h, (i, x, y) in zip(hovers, points)):
            fail(f"contact {pointer} from frame {first[0]}: hover titles {hovers}")
    warned = [int(m.get("data-frame")) for m in root.findall(f"{SVG}circle[@class='warning']")]
    expected = [i for i, f in sorted(frames.items()) if f["warnings"]]
    if warned != expected or not expected:
        fail(f"warning marks on frames {warned}, the listing warns on {expected}")


def contact_flags(frames, index, pointer):
    return next(flags for p, flags, _, _ in frames[index]["contacts"] if p == pointer)


if __name__ == "__main__":
    EMULATOR, TOOL, check, *rest = sys.argv[1:]
    {"golden": check_golden, "malformed": check_malformed, "rules": check_rules, "svg": check_svg}[check](*rest)
    print(f"{check}: {'FAILED' if failures else 'passed'}")
    sys.exit(1 if failures else 0)
