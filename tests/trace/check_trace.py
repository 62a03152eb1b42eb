#!/usr/bin/python3
"""Runs morvana-trace (under the given emulator) and checks what it prints
and draws: a golden listing, the errors for malformed script lines, the
platform rule warnings on crafted sequences, and the SVG picture.

usage: check_trace.py EMULATOR TOOL CHECK [ARGS...]
  golden SCRIPT EXPECTED   the text listing of SCRIPT equals the file EXPECTED
  malformed                each malformed line stops the run, naming its line
  errors                   every error of a script in one run; a piped script checked as it plays
  rules                    each rule warns on the one frame that breaks it
  expiry                   the expiry limit set by option and by script line
  svg SCRIPT               the picture of SCRIPT matches its listing
  svg_long                 a run past the picture's caps is summarised, and counted
  page SCRIPT DIR          the page of SCRIPT replays it in headless Chromium (screenshot in DIR), and
                           a listing whose entries share times shows each of them
  page_long                a run past the page's sample replays one call in N and those that warned
  demo SCRIPT              the demonstration draws exactly its one deliberate warning, expected
  json SCRIPT EXPECTED     the JSON Lines listing of SCRIPT equals the file EXPECTED (but for the run's own fields)
  clamp                    every frame the edge clamp shifted is noted with its shift
  expect                   expectations met, unmet and not declared, and --strict on each
  unwritable               an output file that cannot be written: exit 4, nothing played
  from_errors              a listing --from cannot read: exit 2, with the line that is wrong
  readme PAGE...            every gesture block of the pages (README, docs/) plays with no warning
  docs TRACE LISTINGS SCRIPT...  the option list of TRACE (docs/trace.md) is --help's, and LISTINGS names
                           every JSON Lines field the writer emits for the SCRIPTs
  architecture x86|x64     a module of that (the other) architecture is named as such
  dryrun MODULE            the dry-run module is named as such, not played
  stdout                   a listing of several 64 KiB writes: text lines ("\r\n"), each entry once and in order
"""
import json
import math
import os
import re
import subprocess
import sys
import tempfile
import xml.etree.ElementTree as ET
from html import unescape

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
import listing_formats  # noqa: E402
from checking import fail, failures, normal, run_windows  # noqa: E402

SVG = "{http://www.w3.org/2000/svg}"


def run(script_text=None, script_path=None, args=(), stdin=None):
    """Runs the tool on a script (text, file, or `stdin` piped as "-"); returns (exit code, stdout, stderr)."""
    return run_listed(script_text, script_path, args, stdin, listed=False)[:3]


def run_listed(script_text=None, script_path=None, args=(), stdin=None, listed=True):
    """run() with --json: (exit code, stdout, stderr, the JSON Lines listing's objects ([] when none was written))."""
    with tempfile.TemporaryDirectory(dir=os.getcwd()) as scratch:
        if stdin is not None:
            script_path = "-"
        elif script_path is None:
            script_path = os.path.join(scratch, "script.gesture")
            with open(script_path, "w") as f:
                f.write(script_text)
        listing = os.path.join(scratch, "listing.jsonl")
        options = ["--json", listing, *args] if listed else list(args)
        done = run_windows([EMULATOR, TOOL, *options, script_path], input=stdin if stdin is not None else "")
        objs = listing_formats.read(listing) if listed and os.path.exists(listing) else []
    return done.returncode, normal(done.stdout), normal(done.stderr), objs


def frames_of(listing):
    """Frames of a listing's objects: index -> {"time" (ms, to the tenth the text lists), "refused",
    "contacts": [(id, {flag names}, x, y)], "warnings": [text], "shift" (the edge clamp's, when it shifted)}."""
    found = {}
    for f in listing_formats.all_frames(listing):
        found[f["frame"]] = {
            "time": round(f["timeMs"], 1), "refused": not f["result"],
            "contacts": [(c["id"], set(c["flags"].split("|")), c["x"], c["y"]) for c in listing_formats.contacts(f)],
            "warnings": [w["message"].removeprefix("warning: ") for w in listing_formats.warnings(f)]}
        if f.get("clampShiftX"):
            found[f["frame"]]["shift"] = f["clampShiftX"]
    return found


def listed_warnings(listing):
    """Every warning of a listing's objects in listing order: [{"text" (its line without "warning: "),
    "rule", "finding" (its object; None for a gesture's check or an expectation not met), "result" and
    "code" (of the call or gesture above it: True/False, the last error when refused), "time" (its
    frame's; None: not a frame's), "expected" (an expectation met declared its rule)}]."""
    found, above, since = [], (None, None), 0

    def add(text, rule, finding=None, time=None):
        found.append({"text": text, "rule": rule, "finding": finding, "result": above[0], "code": above[1],
                      "time": time, "expected": False})

    def add_findings(obj, time=None):
        for w in listing_formats.warnings(obj):
            add(w["message"].removeprefix("warning: "), w["rule"], w, time)

    for o in listing:
        if o["type"] in ("call", "gesture"):
            code = o["lastError"] if not o["result"] and o.get("submitted", True) else None
            above = (o["result"], code)
        if o["type"] == "call":
            made = {"InitializeTouchInjection": iter(o["initializations"]), "InjectTouchInput": iter(o["frames"])}
            for p in o["platformCalls"]:
                if p["function"] in made:
                    f = next(made[p["function"]])
                    add_findings(f, round(f["timeMs"], 1) if "frame" in f else None)
        elif o["type"] == "gesture" and o["problemRule"]:
            add(f"{o['problemRule']} (checked before any call): {o['problemText']}", o["problemRule"])
        elif o["type"] in ("setting", "end"):
            add_findings(o)
        expected = o.get("expected")
        if expected and not expected["met"]:
            add(f"expected {expected['rule']} (line {expected['line']})", None)
        elif expected:
            for w in found[since:]:
                w["expected"] = w["expected"] or w["rule"] == expected["rule"]
            since = len(found)
    return found


def check_golden(script, expected_path):
    """The text listing of SCRIPT is EXPECTED's, after normalise_text(); MORVANA_WRITE_GOLDEN=1 writes it there."""
    code, out, err = run(script_path=script)
    if os.environ.get("MORVANA_WRITE_GOLDEN") == "1":
        with open(expected_path, "w") as f:
            f.write(listing_formats.normalise_text(out))
        print("wrote " + expected_path)
    with open(expected_path) as f:
        expected = f.read()
    if code != 0:
        fail(f"exit code {code}, stderr: {err}")
    out, expected = listing_formats.normalise_text(out), listing_formats.normalise_text(expected)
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
    # A class no real window has, which no listing or picture could show as it is.
    ('window "a\x01b" 0 0 10 10', 'expected a window class without control characters or U+FFFE/U+FFFF, got "a\\x01b"'),
    ("window a\ufffe 0 0 10 10", 'expected a window class without control characters or U+FFFE/U+FFFF, got "a\\u{FFFE}"'),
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


# A script with a typo on most lines: every error is reported in one run, in
# line order, each misspelt word with the nearest valid one, and nothing plays.
TYPOS = [
    ("cursor 500 500", None),
    ("OneFingerInjektion 0 0 down free", 'unknown command "OneFingerInjektion"; did you mean "OneFingerInjection"?'),
    ("OneFingerInjection 0 0 dwon free", 'got "dwon"; did you mean "down"?'),
    ("TwoFingerInjection 0 0 0 0 move step-donw", 'got "step-donw"; did you mean "step-down"?'),
    ("OneFingerInjection 0 0 move free", None),
    ("Paus 50", 'unknown command "Paus"; did you mean "pause"?'),
    ("OneFingerInjection 0 0 up free", None),
    ("curser 1 2", 'unknown command "curser"; did you mean "cursor"?'),
    ("screen 0 600", "expected a screen of at least 1 x 1 pixels"),
]


def check_errors():
    script = "".join(line + "\n" for line, _ in TYPOS)
    expected = [f"line {n}: {message}" for n, (_, message) in enumerate(TYPOS, 1) if message]
    reported = lambda err: [line.split(": ", 2)[2] for line in err.splitlines() if ": line " in line]
    code, out, err = run(script)
    found = reported(err)
    if code != 2 or out or len(found) != len(expected) or not all(
            f.startswith(e.split(": ")[0]) and e.split(": ", 1)[1] in f for f, e in zip(found, expected)):
        fail(f"a script of typos: exit {code}, stdout {out[:200]!r}, errors {found}, expected {expected}")
    # The commands are listed once, after the errors, however many commands are unknown.
    code, out, err = run("swipe 1 2\nflik 3 4\ncursor 1 2\n")
    listed = [line for line in err.splitlines() if "the commands are cursor, pause, " in line]
    if code != 2 or len(listed) != 1 or not err.strip().splitlines()[-1].endswith(", pairpath") \
            or "(expected" in err:
        fail(f"two unknown commands: exit {code}, stderr {err.strip()!r}")
    # A misspelt option gets the nearest one.
    code, out, err = run("cursor 1 2\n", args=["--strcit"])
    if code != 2 or 'unexpected argument --strcit; did you mean "--strict"?' not in err:
        fail(f"--strcit: exit {code}, stderr {err.strip()[:200]!r}")
    # Past 20 errors the rest are counted.
    code, out, err = run("pause x\n" * 25)
    if code != 2 or len(reported(err)) != 20 or "and 5 more errors after those" not in err:
        fail(f"25 errors: exit {code}, stderr {err[-300:]!r}")
    # On standard input the script plays until its first error, and the lines
    # after it are still checked (line 4's call does not play).
    piped = "cursor 500 500\nOneFingerInjection 0 0 down free\nOneFingerInjection 0 0 dwon free\n" \
            "OneFingerInjection 0 0 up free\ncurser 1 2\n"
    code, out, err, listing = run_listed(stdin=piped)
    calls = [c["line"] for c in listing_formats.calls(listing)]
    if code != 2 or calls != [2] or "standard input: line 3: " not in err or "line 5: " not in err:
        fail(f"a piped script with errors: exit {code}, calls on lines {calls}, stderr {err.strip()!r}")
    code, out, err, listing = run_listed(stdin="cursor 500 500\n")
    if code != 0 or [(s["line"], s["text"]) for s in listing_formats.settings(listing)] != [(1, "cursor (500, 500)")]:
        fail(f"a piped script: exit {code}, stdout {out!r}, stderr {err.strip()!r}")
    # --inject never starts a script it cannot check first.
    code, out, err = run(stdin="cursor 500 500\n", args=["--inject"])
    if code != 2 or out or "--inject plays a script file" not in err:
        fail(f"--inject on standard input: exit {code}, stdout {out!r}, stderr {err.strip()!r}")
    # Options with a value take whole numbers only: an empty --pace (an unset
    # variable) would otherwise play at pace 0, where every frame is too close.
    for args, message in [
        (["--pace", ""], "--pace takes 0 to 60000 milliseconds, got "),
        (["--pace", " 5"], "--pace takes 0 to 60000 milliseconds, got  5"),
        (["--pace", "+5"], "--pace takes 0 to 60000 milliseconds, got +5"),
        (["--pace", "-1"], "--pace takes 0 to 60000 milliseconds, got -1"),
        (["--pace", "60001"], "--pace takes 0 to 60000 milliseconds, got 60001"),
        (["--process", ""], "--process takes a number from 1, got "),
        (["--process", "2"], "--process picks a process of a --from listing"),
    ]:
        code, out, err = run("cursor 500 500\n", args=args)
        if code != 2 or out or message not in err:
            fail(f"{args}: exit {code}, stdout {out[:200]!r}, stderr {err.strip()!r}")
    code, out, err = run("cursor 500 500\n", args=["--pace", "60000"])
    if code != 0:
        fail(f"--pace 60000: exit {code}, stderr {err.strip()!r}")


# Each case: a rule's keyword, the code its first warning's call returns
# (None: the warning refuses nothing), the keywords of the warnings that
# follow it, the codes of every refused call of the run in order, a call
# sequence that breaks the rule once, and its nearest correct twin, which
# breaks nothing. The first warning is the one the case is about: a second
# contact, or a frame before any start of injection, cannot arrive through
# the exports without also moving a contact that is not touching. The codes
# show what one mistake costs: one gesture, not the next.
# A correct press: down, two updates at the same point, up.
PRESS = """
cursor 500 500
OneFingerInjection 0 0 down free
OneFingerInjection 0 0 move free
OneFingerInjection 0 0 move free
OneFingerInjection 0 0 up free
"""
HOLD = """
cursor 500 500
OneFingerInjection 0 0 down free
OneFingerInjection 0 0 move free
{}
OneFingerInjection 0 0 move free
pause 50
OneFingerInjection 0 0 move free
OneFingerInjection 0 0 up free
"""
# A tap done right after another gesture.
TAP = """
OneFingerInjectionRelative 700 300 down free
OneFingerInjectionRelative 0 0 move free
OneFingerInjectionRelative 0 0 up free
"""
RULES = [
    ("initialize-first", 5, ["state-transition"], [5], """
cursor 500 500
OneFingerInjection 10 0 move free
""", """
cursor 500 500
OneFingerInjection 0 0 down free
OneFingerInjection 10 0 move free
OneFingerInjection 0 0 up free
"""),
    ("max-count", 87, ["state-transition"], [87], """
cursor 500 500
OneFingerInjection 0 0 down free
OneFingerInjection 0 0 move free
TwoFingerInjectionAbsolute 500 500 600 600 move free
OneFingerInjection 0 0 up free
""", PRESS),
    # Left out of a frame, an active contact is warned about, and the frame is taken.
    ("all-contacts", None, [], [], """
cursor 960 540
TwoFingerInjection 200 0 0 0 down free
TwoFingerInjectionAbsolute 860 540 1060 540 move free
OneFingerInjectionRelative 860 540 move free
TwoFingerInjection 0 0 0 0 up free
""", """
cursor 960 540
TwoFingerInjection 200 0 0 0 down free
TwoFingerInjectionAbsolute 860 540 1060 540 move free
TwoFingerInjection 0 0 0 0 up free
"""),
    ("desktop-location", 87, [], [87], """
screen 800 600
cursor 700 0
OneFingerInjection 0 0 down free
OneFingerInjection 100 599 move free
OneFingerInjection 99 599 move free
OneFingerInjection 0 0 up free
""", """
screen 800 600
cursor 700 0
OneFingerInjection 0 0 down free
OneFingerInjection 99 599 move free
OneFingerInjection 99 599 move free
OneFingerInjection 0 0 up free
"""),
    ("pointer-flags", 87, [], [87], """
cursor 500 500
OneFingerInjection 0 0 down free
OneFingerInjection 0 0 move free
OneFingerInjection 0 0 7 free
OneFingerInjection 0 0 up free
""", PRESS),
    ("state-transition", 87, [], [87], """
cursor 500 500
OneFingerInjection 0 0 down free
OneFingerInjection 0 0 move free
OneFingerInjection 0 0 up free
OneFingerInjection 0 0 up free
""", """
cursor 500 500
OneFingerInjection 0 0 down free
OneFingerInjection 0 0 move free
OneFingerInjection 0 0 up free
"""),
    ("up-location", 87, [], [87], """
cursor 500 500
OneFingerInjection 0 0 down free
OneFingerInjection 0 0 up free
""", """
cursor 500 500
OneFingerInjection 0 0 down free
OneFingerInjection 0 0 move free
OneFingerInjection 0 0 up free
"""),
    # A press held with 50 ms pauses passes; after a 150 ms gap every later
    # frame of the gesture is refused with 1460 (notes after the first), and
    # the next gesture is taken.
    ("expiry", 1460, [], [1460, 1460, 1460], HOLD.format("pause 150") + TAP, HOLD.format("pause 50") + TAP),
    ("too-close", 21, [], [21], """
cursor 500 500
OneFingerInjection 0 0 down free
pace 0
OneFingerInjection 0 0 move free
pace 10
OneFingerInjection 0 0 move free
OneFingerInjection 0 0 up free
""", PRESS),
    ("display-change", None, [], [87], """
cursor 500 500
OneFingerInjection 0 0 down free
OneFingerInjection 0 0 move free
screen 1280 720
OneFingerInjection 0 0 up free
""", """
cursor 500 500
OneFingerInjection 0 0 down free
OneFingerInjection 0 0 move free
OneFingerInjection 0 0 up free
screen 1280 720
"""),
    # Every sequence ends with an up: the script's end says so.
    ("state-transition", None, [], [], """
cursor 500 500
OneFingerInjection 0 0 down free
OneFingerInjection 0 0 move free
""", """
cursor 500 500
OneFingerInjection 0 0 down free
OneFingerInjection 0 0 move free
OneFingerInjection 0 0 up free
"""),
    # A gesture never lifted: the next down ends it with one warning, and its tap is taken.
    ("reinitialize", None, [], [], """
cursor 500 500
OneFingerInjection 0 0 down free
OneFingerInjection 0 0 move free
""" + TAP, PRESS + TAP),
    ("reinitialize", None, [], [], """
cursor 500 500
OneFingerInjection 0 0 down free
TwoFingerInjection 200 0 0 0 down free
TwoFingerInjection 0 0 0 0 up free
""", """
cursor 500 500
OneFingerInjection 0 0 down free
OneFingerInjection 0 0 move free
OneFingerInjection 0 0 up free
TwoFingerInjection 200 0 0 0 down free
TwoFingerInjection 0 0 0 0 up free
"""),
    # ... and one that expired first: the warning says when.
    ("expired-end", None, [], [], """
TwoFingerInjectionAbsolute 800 500 1000 500 down free
pause 500
""" + TAP, """
TwoFingerInjectionAbsolute 800 500 1000 500 down free
TwoFingerInjectionAbsolute 0 0 0 0 up free
pause 500
""" + TAP),
    ("expired-end", None, [], [], """
cursor 500 500
OneFingerInjection 0 0 down free
pause 200
""", PRESS + "pause 200\n"),
]


def refusals_of(listing):
    """The codes of the refused calls (and gestures), in order."""
    return [o["lastError"] for o in listing if o["type"] in ("call", "gesture") and not o["result"]]


EVIDENCE = {"documented", "older reference", "reported", "inferred"}


def check_rules():
    for rule, code, also, refused, breaking, twin in RULES:
        status, out, err, listing = run_listed(breaking, args=["--strict"])
        found = listed_warnings(listing)
        if [w["rule"] for w in found] != [rule] + also or status != 1:
            fail(f"{rule}: exit {status}, warnings {[w['text'] for w in found]}; stderr {err.strip()!r}")
            continue
        first = found[0]
        if code is not None and ((first["result"], first["code"]) != (False, code) or first["finding"]["code"] != code):
            fail(f"{rule}: the call answered {first['result']}, {first['code']}, expected FALSE with {code}: "
                 f"{first['text']}")
        if refusals_of(listing) != refused:
            fail(f"{rule}: refused calls {refusals_of(listing)}, expected {refused}:\n{out}")
        for w in found:
            if not w["finding"] or w["finding"]["evidence"] not in EVIDENCE:
                fail(f"{rule}: a warning without its evidence: {w['text']}")
        # One code per refused frame: only the first warning or note of a frame says it.
        for frame in listing_formats.all_frames(listing):
            if len([f for f in listing_formats.warnings(frame) + listing_formats.notes(frame) if f.get("code")]) > 1:
                fail(f"{rule}: frame {frame['frame']} names more than one code: {listing_formats.findings(frame)}")
        status, out, err, listing = run_listed(twin, args=["--strict"])
        if status != 0 or listed_warnings(listing):
            fail(f"{rule}, the correct twin: exit {status}, warnings {[w['text'] for w in listed_warnings(listing)]}")


def check_expiry():
    """The expiry limit is the user's: --expiry, the script's expiry line, and their errors."""
    hold = HOLD.format("pause 150")
    cases = [
        ("--expiry 1000", hold, ["--expiry", "1000"]),
        ("expiry 1000 in the script", "expiry 1000\n" + hold, []),
        ("expiry 1000 set during the gap", hold.replace("pause 150", "pause 150\nexpiry 1000"), []),
    ]
    for name, script, args in cases:
        status, out, err, listing = run_listed(script, args=["--strict", *args])
        notes = [n["message"] for f in listing_formats.all_frames(listing) for n in listing_formats.notes(f)
                 if (n["rule"], n["evidence"]) == ("expiry", "older reference") and "100 ms" in n["text"]]
        if status != 0 or listed_warnings(listing) or refusals_of(listing) or len(notes) != 1:
            fail(f"{name}: exit {status}, refused {refusals_of(listing)}, notes {notes}:\n{out}")
        if listing_formats.end(listing)["largestGapMs"] != 160.0:
            fail(f"{name}: the totals do not name the 160 ms gap: {listing_formats.end(listing)}")
    # The limit set back: the later gap expires again.
    status, out, err, listing = run_listed("expiry 1000\n" + hold.replace("pause 150", "pause 150\nexpiry 100\npause 150"))
    if refusals_of(listing) != [1460, 1460, 1460]:
        fail(f"expiry 100 after 1000: refused {refusals_of(listing)}")
    for value in ["0", "60001", "10ms", "abc", "-5"]:
        status, out, err = run("cursor 0 0\n", args=["--expiry", value])
        if status != 2 or f"--expiry takes 1 to 60000 whole milliseconds, got {value}" not in err or out:
            fail(f"--expiry {value}: exit {status}, stderr {err.strip()!r}")
        status, out, err = run(f"cursor 0 0\nexpiry {value}\n")
        if status != 2 or f"line 2: expected 1 to 60000 whole milliseconds for expiry, got {value}" not in err or out:
            fail(f"expiry {value}: exit {status}, stderr {err.strip()!r}")


def strokes_of(frames):
    """Each contact's locations from its down frame to its up frame, through
    the frames the platform accepted: [(id, [(frame, x, y)])]."""
    strokes, open_ = [], {}
    for index in sorted(frames):
        for pointer, flags, x, y in frames[index]["contacts"]:
            if flags == {"NONE"} or frames[index]["refused"]:
                continue
            if "DOWN" in flags or pointer not in open_:
                strokes.append((pointer, []))
                open_[pointer] = strokes[-1]
            open_[pointer][1].append((index, x, y))
            if "UP" in flags:
                del open_[pointer]
    return strokes


def draw(script_path=None, script_text=None):
    """Runs a script with --svg: (the JSON Lines listing's objects, svg root, svg bytes), or None when the run failed."""
    with tempfile.TemporaryDirectory(dir=os.getcwd()) as scratch:
        picture = os.path.join(scratch, "trace.svg")
        code, out, err, listing = run_listed(script_text, script_path, args=["--svg", picture])
        if code != 0:
            fail(f"exit {code}: {err}")
            return None
        with open(picture, "rb") as f:
            data = f.read()
        return listing, ET.fromstring(data), data  # ET raises on a malformed file


def check_svg(script):
    drawn_run = draw(script_path=script)
    if drawn_run is None:
        return
    listing, root, _ = drawn_run
    frames = frames_of(listing)
    strokes = strokes_of(frames)
    layouts = listing_formats.processes(listing) + listing_formats.settings(listing)
    size = tuple(str(v) for v in layouts[-1]["primaryScreen"])
    screens = root.findall(f"{SVG}rect[@class='screen']")
    if len(screens) != 1 or (screens[0].get("width"), screens[0].get("height")) != size:
        fail(f"expected one {' x '.join(size)} screen rectangle")
    # Every scripted window and monitor is drawn (the desktop window stands for none).
    rect = lambda r: tuple(str(v) for v in r)
    scripted = lambda command: [s for s in listing_formats.settings(listing) if s["text"].startswith(command + " ")]
    for kind, listed in (("window", [rect(s["window"]["rect"]) for s in scripted("window")
                                     if s["window"]["class"] != "#32769"]),
                         ("monitor", [rect(s["monitors"][-1]) for s in scripted("monitor")])):
        drawn = [tuple(r.get("data-rect").split()) for r in root.findall(f"{SVG}rect[@class='{kind}']")]
        if drawn != listed:
            fail(f"{kind}s drawn {drawn}, listed {listed}")
    groups = root.findall(f"{SVG}g[@class='contact']")
    if len(groups) != len(strokes):
        fail(f"{len(groups)} contact groups for {len(strokes)} contacts")
    lives = root.findall(f".//{SVG}rect[@class='life']")
    for group, life, (pointer, points) in zip(groups, lives, strokes):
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
        # The time strip: the contact's life from its first frame's time to its last's.
        span = (frames[first[0]]["time"], frames[last[0]]["time"])
        if (int(life.get("data-pointer-id")), float(life.get("data-start")), float(life.get("data-end"))) != (pointer, *span):
            fail(f"contact {pointer} from frame {first[0]}: life {life.attrib} in the strip, listed {span}")
        # A press held for three frames or more says for how many.
        held, run_ = [], 1
        for (_, x, y), (_, x2, y2) in zip(points, points[1:] + [(None, None, None)]):
            if (x, y) == (x2, y2):
                run_ += 1
            else:
                if run_ >= 3:
                    held.append(run_)
                run_ = 1
        labels = [int(t.get("data-frames")) for t in group.findall(f"{SVG}text[@class='held']")]
        if labels != held:
            fail(f"contact {pointer} from frame {first[0]}: held labels {labels}, held runs {held}")
    if len(lives) != len(strokes):
        fail(f"{len(lives)} lives in the time strip for {len(strokes)} contacts")
    listed_marks = lambda refused: sorted(
        (i, x, y) for i, f in frames.items() for _, flags, x, y in f["contacts"]
        if (flags == {"NONE"}) == (not refused) and (not refused or f["refused"]))
    drawn_marks = lambda kind: sorted((int(m.get("data-frame")), int(m.get("data-x")), int(m.get("data-y")))
                                      for m in root.findall(f"{SVG}path[@class='{kind}']"))
    if drawn_marks("undefined") != listed_marks(False):
        fail(f"contacts of no defined phase drawn at {drawn_marks('undefined')}, listed at {listed_marks(False)}")
    # A frame the edge clamp shifted: an arrow at each contact, as far as the shift.
    shifted = sorted((i, x, y, f["shift"]) for i, f in frames.items() if f.get("shift") for _, _, x, y in f["contacts"])
    arrows = sorted(tuple(int(m.get(k)) for k in ("data-frame", "data-x", "data-y", "data-dx"))
                    for m in root.findall(f"{SVG}path[@class='shifted']"))
    if arrows != shifted:
        fail(f"shift arrows {arrows}, the listing shifts {shifted}")
    # A refused frame is drawn where it asked its contacts to be, not as a stroke there.
    if drawn_marks("refused") != listed_marks(True):
        fail(f"refused contacts drawn at {drawn_marks('refused')}, listed at {listed_marks(True)}")
    # Warnings: one ring per warned frame, numbered in listing order, each
    # at its time in the strip and with its text in the legend.
    warned = [int(m.get("data-frame")) for m in root.findall(f".//{SVG}circle[@class='warning']")]
    expected = [i for i, f in sorted(frames.items()) if f["warnings"]]
    if warned != expected or not expected:
        fail(f"warning marks on frames {warned}, the listing warns on {expected}")
    listed = listed_warnings(listing)
    strip = root.findall(f".//{SVG}g[@class='warning-time']")
    times = [(int(g.get("data-number")), float(g.get("data-time"))) for g in strip]
    texts = [legend_text(root, n) for n, _ in times]
    if [n for n, _ in times] != list(range(1, len(listed) + 1)) or \
            any(w["time"] is not None and w["time"] != drawn for (_, drawn), w in zip(times, listed)):
        fail(f"warnings in the strip {times}, listed at {[w['time'] for w in listed]}")
    for text, w in zip(texts, listed):
        # A finding's or a gesture check's line ends its legend; an expectation not met is named in it.
        if not (text.endswith(w["text"]) if w["rule"] else w["text"] in text):
            fail(f"warning legend {text!r}, listed {w['text']!r}")
    # A path: its waypoints joined, one line per contact, and a ring at each pause with its length.
    listed_paths = [g["points"] for g in listing_formats.gestures(listing) if g["name"] in ("MorvanaPath", "MorvanaPairPath")]
    drawn_paths = root.findall(f"{SVG}g[@class='path']")
    if len(drawn_paths) != len(listed_paths):
        fail(f"{len(drawn_paths)} paths drawn, {len(listed_paths)} listed")
    for listed_path, group in zip(listed_paths, drawn_paths):
        waypoints = [tuple(w) for w in listed_path]
        contacts = (len(waypoints[0]) - 1) // 2
        lines = [[tuple(map(int, p.split())) for p in re.split(r"[ML]", line.get("d"))[1:]]
                 for line in group.findall(f"{SVG}path[@class='waypoints']")]
        if lines != [[(w[2 * c], w[2 * c + 1]) for w in waypoints] for c in range(contacts)]:
            fail(f"path {listed_path}: drawn as {lines}")
        pauses = [int(g.get("data-ms")) for g in group.findall(f"{SVG}g[@class='pause']")]
        listed_pauses = [b[-1] - a[-1] for a, b in zip(waypoints, waypoints[1:]) if a[:-1] == b[:-1] and b[-1] > a[-1]]
        if pauses != [p for p in listed_pauses for _ in range(contacts)]:
            fail(f"path {listed_path}: pauses drawn {pauses}, the waypoints pause {listed_pauses}")
    # A mistake made on purpose (expect KEYWORD) is drawn and told as expected.
    expected = [w["expected"] for w in listed]
    drawn_expected = [g.get("data-expected") == "true" for g in strip]
    if drawn_expected != expected or any(e != t.startswith("expected (line ") for e, t in zip(expected, texts)):
        fail(f"expected warnings drawn {drawn_expected}, listed {expected}")


def long_run_script():
    """Past every cap: many strokes, a long winding drag, many refused taps."""
    lines = ["screen 1920 1080", "cursor 960 540", "OneFingerInjection 0 0 down free"]
    lines += [f"OneFingerInjection {int(400 * math.cos(k / 40))} {int(300 * math.sin(k / 25))} move free" for k in range(1500)]
    lines += ["OneFingerInjection 0 0 up free"]
    for i in range(160):
        lines += [f"cursor {100 + i * 11} {100 + (i * 37) % 800}", "OneFingerInjection 0 0 down free",
                  "OneFingerInjection 5 5 move free", "OneFingerInjection 5 5 up free"]
        if i % 2:  # a tap with no move: its up is refused
            lines += ["OneFingerInjection 0 0 down free", "OneFingerInjection 0 0 up free"]
    return "\n".join(lines) + "\n"


def check_svg_long():
    """A run past the caps: what is not drawn one by one is counted, and the picture stays renderable."""
    drawn_run = draw(script_text=long_run_script())
    if drawn_run is None:
        return
    listing, root, data = drawn_run
    frames = frames_of(listing)
    strokes = strokes_of(frames)
    summary = root.find(f"{SVG}desc[@class='summary']")
    if root.get("data-summarised") != "true" or summary is None:
        fail("a run past the caps does not say that its picture summarises")
        return
    left_out = {m[2]: int(m[1]) for m in re.finditer(r"(\d+) ([a-z ]+)", summary.text.split("): ", 1)[1])}
    groups = root.findall(f"{SVG}g[@class='contact']")
    if len(groups) + left_out.get("strokes merged into the grey web", 0) != len(strokes) or \
            root.find(f"{SVG}path[@class='merged']") is None:
        fail(f"{len(groups)} strokes drawn, {left_out} left out, of {len(strokes)}")
    warned = sum(len(f["warnings"]) for f in frames.values())
    numbered = len(root.findall(f".//{SVG}g[@class='warning-time']"))
    if numbered + left_out.get("warnings", 0) != warned or not numbered:
        fail(f"{numbered} warnings numbered, {left_out} left out, of {warned}")
    refused = sum(1 for f in frames.values() if f["refused"] for _ in f["contacts"])
    if len(root.findall(f"{SVG}path[@class='refused']")) + left_out.get("refused contacts", 0) != refused:
        fail(f"refused contacts: {left_out}, of {refused}")
    # The long drag, simplified: its ends where they were, far fewer points.
    pointer, points = max(strokes, key=lambda s: len(s[1]))
    simplified = [g for g in groups if g.get("data-simplified") == "true"]
    if left_out.get("stroke simplified") != 1 or len(simplified) != 1:
        fail(f"simplified strokes: {left_out}, {len(simplified)} marked")
    else:
        d = simplified[0].find(f"{SVG}path[@class='contact']").get("d")
        kept = [tuple(map(int, p.split())) for p in re.split(r"[ML]", d)[1:]]
        if not 2 <= len(kept) < len(points) / 4 or kept[0] != points[0][1:] or kept[-1] != points[-1][1:]:
            fail(f"the long drag of {len(points)} points kept {len(kept)}: {kept[:3]}...{kept[-3:]}")
    if subprocess.run(["rsvg-convert"], input=data, capture_output=True).returncode:
        fail("rsvg-convert cannot render the summarised picture")
    print(f"summarised picture: {len(data)} bytes, {len(strokes)} strokes, {warned} warnings; left out {left_out}")


def browse(url, scratch, *args):
    """Loads `url` in headless Chromium: (the DOM it ends with, its console lines)."""
    done = subprocess.run(["chromium", "--headless", "--no-sandbox", "--disable-gpu", "--enable-logging=stderr",
                           "--v=0", "--user-data-dir=" + os.path.join(scratch, "profile"), *args, url],
                          capture_output=True, text=True, timeout=90)
    return done.stdout, [line for line in done.stderr.splitlines() if ":CONSOLE" in line]

ROW = re.compile(r'<tr class="contact" data-frame="(\d+)" data-pointer-id="(\d+)" data-x="(-?\d+)" data-y="(-?\d+)" '
                 r'data-flags="([A-Z|]+)"')


def contacts_in(dom):
    """The contacts table of the page's DOM: (frame, [(id, flags, x, y)])."""
    rows = ROW.findall(dom)
    frames = {int(r[0]) for r in rows}
    return (frames.pop() if len(frames) == 1 else None if not frames else frames), \
        [(int(i), set(f.split("|")), int(x), int(y)) for _, i, x, y, f in rows]


def check_frame_label(dom, frames, index, where):
    """The page names the frame shown, its answer, and whether it lifts a contact."""
    f = frames[index]
    expected = (f"frame {index} at {f['time']:.1f} ms, {'refused' if f['refused'] else 'accepted'}" +
                (" (lifting)" if any("UP" in flags for _, flags, _, _ in f["contacts"]) else ""))
    label = re.search(r'<p id="frame">([^<]*)</p>', dom)
    if not label or label[1] != expected:
        fail(f"{where}: {label and label[1]!r}, expected {expected!r}")


def check_shared_times(scratch):
    """SHARED_TIMES_LISTING read back from text and from its JSON Lines: at
    each case's time the listing panel shows every entry at that time, in
    listing order, so that no entry is hidden by another at its time."""
    text, jsonl = os.path.join(scratch, "shared.txt"), os.path.join(scratch, "shared.jsonl")
    with open(text, "w") as f:
        f.write(SHARED_TIMES_LISTING)
    for listing, also in [(text, ["--json", jsonl]), (jsonl, [])]:
        page = listing + ".html"
        done = run_windows([EMULATOR, TOOL, "--from", listing, "--html", page, *also])
        if done.returncode != 0 or not os.path.exists(page):
            fail(f"--from {os.path.basename(listing)}: exit {done.returncode}: {done.stderr.strip()}")
            continue
        with open(page, encoding="utf-8") as f:
            run_of = listing_formats.page_run(f.read())
        texts = {e["text"].split("(", 1)[0]: e["text"] for e in run_of["calls"]}
        shown_ever = set()
        for t, frame, names in SHARED_TIMES_CASES:
            dom, console = browse(f"file://{os.path.abspath(page)}#t={t}", scratch, "--dump-dom")
            entry = re.search(r'<pre id="entry"[^>]*>(.*?)</pre>', dom, re.S)
            panel = unescape(entry[1]) if entry else None
            shown, _ = contacts_in(dom)
            if console or shown != frame or panel != "".join(texts.get(n, n + "?\n") for n in names):
                fail(f"--from {os.path.basename(listing)} #t={t}: frame {shown} (expected {frame}), the panel shows\n"
                     f"{panel}\nexpected the entries {names}; console {console}")
            shown_ever.update(n for n, entry_text in texts.items() if panel and entry_text in panel)
        if set(texts) != shown_ever:
            fail(f"--from {os.path.basename(listing)}: the entries {sorted(set(texts) - shown_ever)} never shown")


def check_page(script, output_dir):
    """The page of SCRIPT in a real browser: no console line, self-contained,
    and at each `#t=` (and after playing) the contacts of the frame at that
    time and its call's listing entry. Keeps a screenshot in OUTPUT_DIR.
    Then a listing whose entries share times (check_shared_times)."""
    page = os.path.join(output_dir, "page-demo.html")
    code, out, err, listing = run_listed(script_path=script, args=["--html", page])
    if code != 0:
        fail(f"exit {code}: {err}")
        return
    with open(page, encoding="utf-8") as f:
        html = f.read()
    if len(html.encode()) > 10 * 1024 * 1024:
        fail(f"the page is {len(html.encode())} bytes")
    outside = re.findall(r"""(?:\b(?:src|href)\s*=|url\(|@import|https?://(?!www\.w3\.org/2000/svg"))[^\s>]*""", html)
    if outside:
        fail(f"the page refers outside itself: {outside[:5]}")
    frames = frames_of(listing)
    times = sorted((f["time"], i) for i, f in frames.items())
    gap = max(zip(times, times[1:]), key=lambda pair: pair[1][0] - pair[0][0])
    refused = min(i for i, f in frames.items() if f["refused"])
    # Each case: a time in the address, the frame whose contacts show then (None: no frame yet).
    cases = [(0, None), (times[0][0], times[0][1]), ((gap[0][0] + gap[1][0]) / 2, gap[0][1]),
             (frames[refused]["time"], refused), (times[-1][0] + 1000, times[-1][1])]
    url = "file://" + os.path.abspath(page)
    with tempfile.TemporaryDirectory(dir=os.getcwd()) as scratch:
        for t, expected in cases:
            dom, console = browse(f"{url}#t={t}", scratch, "--dump-dom")
            shown, contacts = contacts_in(dom)
            want = frames[expected]["contacts"] if expected is not None else []
            if console or shown != expected or contacts != want:
                fail(f"#t={t}: frame {shown} with {contacts}, expected frame {expected} with {want}; console {console}")
            if expected is not None:
                check_frame_label(dom, frames, expected, f"#t={t}")
            entry = re.search(r'<pre id="entry"[^>]*>(.*?)</pre>', dom, re.S)
            if expected is not None and (entry is None or f"frame {expected} at t=" not in entry[1]):
                fail(f"#t={t}: listing entry {entry and entry[1]!r} is not frame {expected}'s call")
        # Playing moves the slider on and the contacts with it.
        start = times[0][0]
        dom, console = browse(f"{url}#t={start}&play", scratch, "--virtual-time-budget=2000", "--dump-dom")
        clock = re.search(r'<span id="clock">([\d.]+) ms', dom)
        now = float(clock[1]) if clock else start
        shown, contacts = contacts_in(dom)
        expected = max((time, i) for time, i in times if time <= now)[1]
        if console or now <= start or shown != expected or contacts != frames[expected]["contacts"]:
            fail(f"after playing from {start} ms: {now} ms, frame {shown} with {contacts}, expected frame {expected}; "
                 f"console {console}")
        check_frame_label(dom, frames, expected, f"after playing from {start} ms")
        screenshot = os.path.join(output_dir, "page-demo.png")
        browse(f"{url}#t={frames[refused]['time']}", scratch, "--window-size=1300,1300", "--screenshot=" + screenshot)
        if not os.path.getsize(screenshot):
            fail("no screenshot of the page")
        check_shared_times(scratch)
    print(f"page: {len(html.encode())} bytes; screenshot {screenshot}")


def check_page_long():
    """A run past the page's sample: it replays one call in N and every call
    that warned, and says so."""
    lines = []
    for i in range(2500):
        lines += [f"cursor {200 + i % 1500} {200 + i % 600}", "OneFingerInjection 0 0 down free",
                  "OneFingerInjection 3 3 move free", "OneFingerInjection 3 3 up free"]
        if i % 47 == 0:  # a tap with no move: its up is refused (47: off the sample's stride)
            lines += ["OneFingerInjection 0 0 down free", "OneFingerInjection 0 0 up free"]
    with tempfile.TemporaryDirectory(dir=os.getcwd()) as scratch:
        page = os.path.join(scratch, "page.html")
        code, out, err, listing = run_listed("\n".join(lines) + "\n", args=["--html", page])
        with open(page, encoding="utf-8") as f:
            html = f.read()
    listed = listing_formats.calls(listing)
    warned_calls = {c["call"] for c in listed if any(f.startswith("warning: ") for f in listing_formats.findings(c))}
    sampled = re.search(r'<p id="sampled">This page replays (\d+) of (\d+) calls: one in (\d+)', html)
    data = listing_formats.page_run(html)
    kept = [c["number"] for c in data["calls"]]
    if code != 0 or not sampled or int(sampled[2]) != len(listed) or int(sampled[1]) != len(kept):
        fail(f"exit {code}, {sampled and sampled[0]!r} for {len(listed)} calls, {len(kept)} kept; {err.strip()}")
        return
    every = int(sampled[3])
    expected = sorted({n for n in range(1, len(listed) + 1) if (n - 1) % every == 0} | warned_calls)
    if kept != expected:
        fail(f"kept calls {kept[:10]}..., expected one in {every} and the {len(warned_calls)} that warned")


def legend_text(root, number):
    """The legend text of warning `number`, its wrapped lines joined."""
    legend = list(root.find(f"{SVG}g[@class='legend']"))
    start = next(i for i, e in enumerate(legend) if e.get("class") == "warning-text" and e.get("data-number") == str(number))
    lines = []
    for e in legend[start + 1:]:
        if e.get("class") == "warning-text" or e.tag != f"{SVG}text" or e.get("fill"):
            break
        lines.append(e.text)
    return " ".join(lines)


def check_demo(script):
    """The demonstration makes its one mistake on purpose and says so: --strict passes."""
    code, out, err, listing = run_listed(script_path=script, args=["--strict"])
    found = listed_warnings(listing)
    met = [c["expected"] for c in listing_formats.calls(listing) if c.get("expected")]
    end = listing_formats.end(listing)
    if code != 0 or len(found) != 1 or (found[0]["rule"], found[0]["finding"]["evidence"]) != ("up-location", "documented") \
            or [(e["rule"], e["met"]) for e in met] != [("up-location", True)] \
            or (end["warningCount"], end["expectedCount"]) != (1, 1):
        fail(f"the demonstration: exit {code}, warnings {[w['text'] for w in found]}, expectations {met}, "
             f"{end['warningCount']} warnings ({end['expectedCount']} expected); stderr {err.strip()!r}")


# What differs between two runs of one script: the process id and the script's path.
RUN_FIELDS = ("process", "program")


def check_json(script, expected_path):
    """The JSON Lines listing of SCRIPT equals the golden EXPECTED (but for RUN_FIELDS): every call,
    result, initialisation, frame, contact, warning and note, the expectations and the totals (the
    text listing of the same script is golden.txt's, demo.txt's); each line is one flat object of a
    known type. With MORVANA_WRITE_GOLDEN=1 the listing is written to EXPECTED instead."""
    code, out, err, listing = run_listed(script_path=script)
    if code != 0:
        fail(f"exit {code}: {err}")
    found = listing_formats.without(listing, *RUN_FIELDS)
    if os.environ.get("MORVANA_WRITE_GOLDEN") == "1":
        with open(expected_path, "w", encoding="utf-8") as f:
            f.write("".join(json.dumps(o, separators=(",", ":")) + "\n" for o in found))
        print("wrote " + expected_path)
    for problem in listing_formats.object_differences(listing_formats.read(expected_path), found):
        fail(f"{expected_path}: {problem}")
    types = [o["type"] for o in listing]
    if types[0] != "process" or types[-1] != "end" or not set(types) <= {"process", "setting", "call", "gesture", "end"}:
        fail(f"object types {sorted(set(types))}, first {types[0]}, last {types[-1]}")
    process = listing[0]
    if process["primaryScreen"] != [1920, 1080] or "window" not in process:
        fail(f"the process object's layout: {process}")


# Each case: a script, and the clamp notes of its frames ({frame: note}).
# The horizontal edge clamp keeps the pair's right contact a twentieth of
# the width from the right edge and its left one at x >= 0.
CLAMP_NOTE = "shifted {} px {} to keep the pair on the screen"
CLAMPS = [
    ("a down near the right edge, its pan and up", """
screen 1000 600
cursor 900 300
TwoFingerInjection 200 0 0 0 down free
TwoFingerInjection 700 0 0 0 move horizontal
TwoFingerInjection 0 0 0 0 move vertical
TwoFingerInjection 0 0 0 0 up horizontal
""", {0: (50, "left"), 1: (0, None), 2: (50, "left"), 3: (50, "left")}),
    ("a pinch is never clamped, and its up without a pan mode neither", """
screen 1000 600
cursor 500 300
TwoFingerInjection 200 0 0 0 down free
TwoFingerInjection 380 0 980 0 move free
TwoFingerInjection 0 0 0 0 up free
""", {}),
    ("over a Direct3D window contact 0 joins contact 1 (at 990) before the clamp", """
screen 1000 600
window Direct3DWindowClass 0 0 1000 600
cursor 980 300
TwoFingerInjection 20 200 0 0 down free
TwoFingerInjection 0 0 0 0 up vertical
""", {0: (40, "left"), 1: (40, "left")}),
    ("TwoFingerInjectionAbsolute left of the screen and at its right edge", """
screen 1000 600
TwoFingerInjectionAbsolute -30 100 70 100 down free
TwoFingerInjectionAbsolute 0 0 0 0 up vertical
TwoFingerInjectionAbsolute 900 100 990 100 down free
TwoFingerInjectionAbsolute 905 0 0 0 move horizontal
TwoFingerInjectionAbsolute 0 0 0 0 up horizontal
""", {0: (30, "right"), 1: (30, "right"), 2: (40, "left"), 3: (45, "left"), 4: (45, "left")}),
]
def check_clamp():
    for name, script, expected in CLAMPS:
        code, out, err, listing = run_listed(script)
        frames = listing_formats.all_frames(listing)
        notes = {f["frame"]: n["text"] for f in frames for n in listing_formats.notes(f)
                 if n["rule"] is None and n["text"].startswith("shifted ")}
        shifts = {f["frame"]: f["clampShiftX"] for f in frames if f.get("clampShiftX")}
        want = {f: CLAMP_NOTE.format(px, way) for f, (px, way) in expected.items() if px}
        if code != 0 or notes != want or shifts != {f: px if way == "right" else -px
                                                    for f, (px, way) in expected.items() if px}:
            fail(f"{name}: exit {code}, clamp notes {notes}, shifts {shifts}, expected {want}; stderr {err.strip()!r}")


# Each case: a script, whether --strict passes, its expectations: (the object that holds it (a call,
# or the end of the run), its rule, its line, met). Their lines' wording: the golden expect.txt.
EXPECTS = [
    ("met: the call's refusal is deliberate", """
cursor 500 500
OneFingerInjection 0 0 down free
expect up-location
OneFingerInjection 20 0 up free
""", 0, [("call", "up-location", 4, True)]),
    ("the same mistake not declared", """
cursor 500 500
OneFingerInjection 0 0 down free
OneFingerInjection 20 0 up free
""", 1, []),
    ("unmet: the call breaks nothing", """
cursor 500 500
expect up-location
OneFingerInjection 0 0 down free
OneFingerInjection 0 0 move free
OneFingerInjection 0 0 up free
""", 1, [("call", "up-location", 3, False)]),
    ("declared for another rule than the one broken", """
cursor 500 500
OneFingerInjection 0 0 down free
expect expiry
OneFingerInjection 20 0 up free
""", 1, [("call", "expiry", 4, False)]),
    ("as the last line: the end of the run", """
cursor 500 500
OneFingerInjection 0 0 down free
OneFingerInjection 0 0 move free
expect state-transition
""", 0, [("end", "state-transition", 5, True)]),
    # The clamp moved the down, not the up: it lifts off the screen and away from the down.
    ("a frame breaking two rows meets the second too", """
screen 1280 720
TwoFingerInjectionAbsolute 1200 100 1300 100 down free
expect up-location
TwoFingerInjectionAbsolute 0 0 0 0 up free
""", 0, [("call", "up-location", 4, True)]),
]


def check_expect():
    for name, script, status, expectations in EXPECTS:
        code, out, err, listing = run_listed(script, args=["--strict"])
        listed = [(o["type"], o["expected"]["rule"], o["expected"]["line"], o["expected"]["met"])
                  for o in listing if o.get("expected")]
        if code != status or listed != expectations:
            fail(f"{name}: exit {code} (expected {status}), expectations {listed}, expected {expectations}; "
                 f"{err.strip()!r}")
    code, out, err = run("expect up-locaton\n")
    if code != 2 or 'got "up-locaton"; did you mean "up-location"?' not in err:
        fail(f"a misspelt rule keyword: exit {code}, stderr {err.strip()!r}")


def check_unwritable():
    """An output the tool cannot write is its own failure: exit 4 and a message, before anything plays."""
    with tempfile.TemporaryDirectory(dir=os.getcwd()) as scratch:
        for option in ("--svg", "--html", "--json"):
            code, out, err = run("cursor 500 500\nOneFingerInjection 0 0 down free\n", args=[option, scratch])
            if code != 4 or out or f"cannot write {scratch}" not in err:
                fail(f"{option} to a directory: exit {code}, stdout {out[:100]!r}, stderr {err.strip()!r}")


# A dry-run listing of two calls, in both formats, as the dry run writes them.
TEXT_LISTING = """\
Morvana dry run (injects nothing) in process 7 (h.exe): virtual desktop (0, 0)-(800, 600), primary screen 800 x 600, \
monitors (0, 0)-(800, 600), clock: 10 ms per call (MORVANA_DRY_RUN_PACE), expiry 100 ms
call 1 (process 7): OneFingerInjection(dx=0, dy=0, phase=down, mode=free) -> TRUE
  InitializeTouchInjection(maxCount=1, feedback=NONE)
  frame 0 at t=0.0 ms: 1 contact, accepted
    contact 0  DOWN|INRANGE|INCONTACT   at (400, 300)     rect (398, 298)-(402, 302)
call 2 (process 7): OneFingerInjection(dx=0, dy=0, phase=up, mode=free) -> TRUE
  frame 1 at t=10.0 ms: 1 contact, accepted
    contact 0  UP                       at (400, 300)     rect (398, 298)-(402, 302)
end of process 7:
  2 frames, 0 refused, 0 warnings; largest gap while contacts were active 10.0 ms
"""
TEXT_LINES = TEXT_LISTING.splitlines(keepends=True)
JSON_PROCESS = '{"type":"process","process":7,"primaryScreen":[800,600],"desktop":[0,0,800,600]}\n'
JSON_CALL = ('{"type":"call","process":7,"call":%d,"timeMs":%s,"export":"OneFingerInjection",'
             '"arguments":{"dx":0,"dy":0,"phase":%d,"mode":0},"result":true,"submitted":true,'
             '"platformCalls":[{"function":"InjectTouchInput","count":1}],'
             '"frames":[{"frame":%d,"timeMs":%s,"result":true,"contacts":[{"id":0,"pointerFlags":%d,"x":400,"y":300}],'
             '"notes":[%s]}]}\n')
DOWN_FLAGS, UP_FLAGS = 0x10006, 0x40000


def json_call(number, time="0.0", note=""):
    phase, flags = (0, DOWN_FLAGS) if number == 1 else (2, UP_FLAGS)
    return JSON_CALL % (number, time, phase, number - 1, time, flags, note)


JSON_END = '{"type":"end","process":7,"timeMs":10.0}\n'
JSON_LISTING = JSON_PROCESS + json_call(1) + json_call(2, "10.0") + JSON_END


def lines(*numbers):
    """Those lines of TEXT_LISTING (from 1), in that order."""
    return "".join(TEXT_LINES[n - 1] for n in numbers)


def interleaved():
    """Two processes' text listings merged line by line, as no dry run writes them."""
    other = TEXT_LISTING.replace("process 7", "process 8")
    return "".join(a + b for a, b in zip(TEXT_LINES, other.splitlines(keepends=True)))


def processes_one_after_the_other():
    return TEXT_LISTING + TEXT_LISTING.replace("process 7", "process 8")


# A dry-run listing whose entries share times: gesture and setting calls
# refused before any frame, read back with the time of the entry before them
# (0 ms before any), and two frames at one time (the text's tenths); its
# header and first call are those of TEXT_LISTING's.
SHARED_TIMES_LISTING = lines(1) + """\
gesture 1 (process 7): MorvanaHold(x=500, y=500, durationMs=-5) begins, interval 10 ms, rest 0 ms
gesture 1 (process 7): MorvanaHold(x=500, y=500, durationMs=-5) -> FALSE, last error 87 (ERROR_INVALID_PARAMETER), \
no call made
  warning: gesture-duration (checked before any call): durationMs -5 is negative; a gesture takes 0 ms or more
setting (process 7): MorvanaSetGestureInterval(intervalMs=200) -> 0, last error ERROR_INVALID_PARAMETER (87)
  warning: gesture-interval (checked before any call): intervalMs 200 is outside 1 to 50 ms, the intervals that keep \
a gesture's frames under the platform's 100 ms expiry; the interval stays as it was
""" + lines(2, 3, 4, 5).replace("t=0.0 ms", "t=5.0 ms") + """\
call 2 (process 7): OneFingerInjection(dx=0, dy=0, phase=move, mode=free) -> TRUE
  frame 1 at t=15.0 ms: 1 contact, accepted
    contact 0  UPDATE|INRANGE|INCONTACT at (400, 300)     rect (398, 298)-(402, 302)
call 3 (process 7): OneFingerInjection(dx=0, dy=0, phase=move, mode=free) -> TRUE
  frame 2 at t=15.0 ms: 1 contact, accepted
    contact 0  UPDATE|INRANGE|INCONTACT at (400, 300)     rect (398, 298)-(402, 302)
gesture 2 (process 7): MorvanaDrag(x0=100, y0=100, x1=900, y1=100, durationMs=40) begins, interval 10 ms, rest 100 ms
gesture 2 (process 7): MorvanaDrag(x0=100, y0=100, x1=900, y1=100, durationMs=40) -> FALSE, last error 87 \
(ERROR_INVALID_PARAMETER), no call made
  warning: gesture-off-desktop (checked before any call): move 4 of 4 would put contact 0 at (900, 100), right of the \
virtual desktop's last column x = 799 (desktop (0, 0)-(800, 600))
setting (process 7): MorvanaSetRestTime(ms=2000) -> -1, last error ERROR_INVALID_PARAMETER (87)
  warning: gesture-rest (checked before any call): ms 2000 is outside 0 to 1000 ms, the rest before a drag, pinch, \
rotate or pan lifts; the rest stays as it was
call 4 (process 7): OneFingerInjection(dx=0, dy=0, phase=up, mode=free) -> TRUE
  frame 3 at t=25.0 ms: 1 contact, accepted
    contact 0  UP                       at (400, 300)     rect (398, 298)-(402, 302)
end of process 7:
  2 gestures, 2 failed (2 before any frame); 4 frames, 0 refused, 2 warnings; largest gap while contacts were active 10.0 ms
"""
# Each case: a time in the page's address, the frame shown then (None: no frame yet), and the entries the
# listing panel shows, in listing order, by their text up to the first "(".
SHARED_TIMES_CASES = [
    (0, None, ["gesture 1: MorvanaHold", "setting: MorvanaSetGestureInterval"]),
    (5, 0, ["call 1: OneFingerInjection"]),
    (15, 2, ["call 2: OneFingerInjection", "call 3: OneFingerInjection", "gesture 2: MorvanaDrag",
             "setting: MorvanaSetRestTime"]),
    (24.9, 2, ["call 2: OneFingerInjection", "call 3: OneFingerInjection", "gesture 2: MorvanaDrag",
               "setting: MorvanaSetRestTime"]),
    (25, 3, ["call 4: OneFingerInjection"]),
]


# Bytes as the file holds them (written as latin-1): U+FFFE is EF BF BE.
ODD_TEXT = "a\x01b, \xff, \xc0\xaf, \xed\xa0\x80, \xef\xbf\xbe and \x7f"

# Each case: (name, listing bytes, its suffix, exit status, what stderr says or None for nothing):
# each finding's reproducer beside its good twin. A listing cut short is drawn
# with a note; a damaged one or a bad time is an error naming its line, with
# no picture or page left behind.
LISTINGS = [
    ("a text listing", TEXT_LISTING, "txt", 0, None),
    ("cut inside an InitializeTouchInjection line", lines(1, 2) + "  InitializeTouchInjection(maxCount=1, feed", "txt", 0,
     "ends early at line 3"),
    ("an InitializeTouchInjection line cut, as the last", lines(1, 2) + "  InitializeTouchInjection(maxCount=1, feed\n",
     "txt", 0, "ends early at line 3"),
    ("an InitializeTouchInjection line cut, lines after it", lines(1, 2) + "  InitializeTouchInjection(maxCount=1, feed\n"
     + lines(4, 5, 6, 7, 8, 9, 10), "txt", 2, "line 3: damaged: "),
    ("a frame cut before its contact", lines(1, 2, 3, 4), "txt", 0, "ends early at line 4"),
    ("a frame number out of sequence", lines(1, 2, 3, 4, 5, 6) + TEXT_LINES[6].replace("frame 1", "frame 4")
     + lines(8, 9, 10), "txt", 2, "line 7: damaged: frame 4 where frame 1 of process 7 comes next"),
    ("more contact lines than the frame has", lines(1, 2, 3, 4, 5, 5, 6, 7, 8, 9, 10), "txt", 2,
     "line 6: damaged: more contact lines than frame 0 has"),
    ("processes one after the other", processes_one_after_the_other(), "txt", 0,
     "has 2 processes (one per start); drew the first"),
    ("processes interleaved line by line", interleaved(), "txt", 2, "damaged: "),
    ("a frame at t=inf", TEXT_LISTING.replace("t=10.0 ms", "t=inf ms"), "txt", 2,
     "line 7: a time that is not finite or not from 0 to 2^53 ms: t=inf"),
    ("a frame at a negative time", TEXT_LISTING.replace("t=10.0 ms", "t=-5.0 ms"), "txt", 2, "line 7: a time that is"),
    ("control characters and bytes that are not UTF-8 in a note", lines(1, 2, 3, 4, 5) + "    note: " + ODD_TEXT + "\n"
     + lines(6, 7, 8, 9, 10), "txt", 0, None),
    ("a JSON Lines listing", JSON_LISTING, "jsonl", 0, None),
    ("a JSON line cut short, as the last", JSON_PROCESS + json_call(1) + json_call(2, "10.0")[:125], "jsonl", 0,
     "ends early at line 3"),
    ("a JSON line cut short, lines after it", JSON_PROCESS + json_call(1)[:125] + "\n" + json_call(2, "10.0"), "jsonl", 2,
     "line 2: damaged: not JSON at character"),
    ("a JSON time of 1e999", JSON_PROCESS + json_call(1, "1e999") + json_call(2, "10.0"), "jsonl", 2,
     "line 2: timeMs is not a time from 0 to 2^53 ms"),
    ("a JSON time past 2^53 ms", JSON_PROCESS + json_call(1, "9007199254740994") + json_call(2, "10.0"), "jsonl", 2,
     "line 2: timeMs is not a time from 0 to 2^53 ms"),
    ("a JSON coordinate past 32 bits", JSON_LISTING.replace('"x":400', '"x":2147483648', 1), "jsonl", 2,
     "line 2: x is not a whole number from -2147483648 to 2147483647"),
    ("control characters and U+FFFE in a JSON note", JSON_PROCESS + json_call(1, note='{"text":"a\\u0001b \\ufffe \\u007f"}')
     + json_call(2, "10.0") + JSON_END, "jsonl", 0, None),
    ("a lone surrogate escape in JSON", JSON_PROCESS + json_call(1, note='{"text":"\\ud800"}') + json_call(2, "10.0"),
     "jsonl", 2, "line 2: damaged: not JSON at character"),
    ("an unknown export", '{"type":"process","process":7}\n{"type":"call","process":7,"export":"Swipe"}\n', "jsonl", 2,
     "line 2: an unknown export Swipe"),
    ("no process at all", "hello\n", "txt", 2, "no process in the listing"),
]


def well_formed(path):
    """xmllint's complaint about the file, or "" when it is well-formed XML."""
    done = subprocess.run(["xmllint", "--noout", path], capture_output=True, text=True)
    return done.stderr.strip() if done.returncode else ""


def valid_utf8(data):
    try:
        data.decode("utf-8")
        return True
    except UnicodeDecodeError:
        return False


def check_from_errors():
    with tempfile.TemporaryDirectory(dir=os.getcwd()) as scratch:
        outputs = [os.path.join(scratch, name) for name in ("run.svg", "run.html", "run.jsonl")]
        for name, text, suffix, status, message in LISTINGS:
            path = os.path.join(scratch, "listing." + suffix)
            with open(path, "wb") as f:
                f.write(text.encode("latin-1" if suffix == "txt" else "utf-8", ))
            for output in outputs:
                if os.path.exists(output):
                    os.remove(output)
            done = subprocess.run([EMULATOR, TOOL, "--from", path, "--svg", outputs[0], "--html", outputs[1],
                                   "--json", outputs[2]], capture_output=True, timeout=60)
            err = done.stderr.decode("utf-8", errors="replace")
            said = [line for line in err.splitlines() if line.startswith("morvana-trace: ")]
            if done.returncode != status or (message is None and said) or (message and not any(message in l for l in said)):
                fail(f"{name}: exit {done.returncode} (expected {status}), stderr {said!r}, expected {message!r}")
                continue
            if status == 2:
                left = [o for o in outputs if os.path.exists(o)]
                if left:
                    fail(f"{name}: a listing not drawn leaves {left}")
                continue
            if not valid_utf8(done.stdout):
                fail(f"{name}: the text listing is not UTF-8: {done.stdout[-300:]!r}")
            for output in outputs[:2]:
                if complaint := well_formed(output):
                    fail(f"{name}: {os.path.basename(output)} is not well-formed: {complaint[:300]}")
            page = open(outputs[1], encoding="utf-8").read()
            if page.count("<script") != 2:
                fail(f"{name}: the page has {page.count('<script')} script elements, not its own 2")
            with open(outputs[2], "rb") as f:
                for number, line in enumerate(f, 1):
                    try:
                        json.loads(line.decode("utf-8"))
                    except ValueError as e:
                        fail(f"{name}: --json line {number} is not UTF-8 JSON: {e}")
            if "note" in name:
                listed = done.stdout.decode("utf-8")
                if "a\\x01b" not in listed or "\\x7F" not in listed:
                    fail(f"{name}: the text listing does not show the control characters: {listed[-400:]!r}")
                if "\\u{FFFE}" not in listed:
                    fail(f"{name}: the text listing does not show U+FFFE: {listed[-400:]!r}")
        done = run_windows([EMULATOR, TOOL, "--from", os.path.join(scratch, "missing.txt")])
        if done.returncode != 2 or "cannot read" not in done.stderr:
            fail(f"a missing listing: exit {done.returncode}, stderr {done.stderr.strip()!r}")
        # --process past the listing's processes names how many it has.
        path = os.path.join(scratch, "listing.txt")
        with open(path, "w") as f:
            f.write(TEXT_LISTING)
        done = run_windows([EMULATOR, TOOL, "--from", path, "--process", "2"])
        if done.returncode != 2 or "the listing has 1 process, not 2" not in done.stderr:
            fail(f"no second process: exit {done.returncode}, stderr {done.stderr.strip()!r}")


def check_huge_lines():
    """A 100 MB line in a listing and a 100 MB word in a script: exit 2 at once, in bounded memory, naming the line."""
    with tempfile.TemporaryDirectory(dir=os.getcwd()) as scratch:
        huge = 100 << 20
        listing = os.path.join(scratch, "huge.jsonl")
        with open(listing, "w") as f:
            f.write(JSON_PROCESS + '{"type":"call","process":7,"frames":[' + "0," * (huge // 2) + "0]}\n")
        done = run_windows([EMULATOR, TOOL, "--from", listing], timeout=120)
        if done.returncode != 2 or "line 2: longer than 4194304 bytes" not in done.stderr:
            fail(f"a 100 MB listing line: exit {done.returncode}, stderr {done.stderr.strip()[:300]!r}")
        script = os.path.join(scratch, "huge.gesture")
        with open(script, "w") as f:
            f.write("cursor 1 1\n" + "x" * huge + "\n")
        done = run_windows([EMULATOR, TOOL, script], timeout=120)
        if done.returncode != 2 or "line 2: longer than 4194304 bytes" not in done.stderr or len(done.stderr) > 1000:
            fail(f"a 100 MB word: exit {done.returncode}, stderr {done.stderr.strip()[:300]!r}")


def check_readme(*pages):
    """Every ```gesture block of the README and of each docs/ page is a correct gesture: no warning."""
    played = 0
    for page in pages:
        blocks = re.findall(r"^```gesture\n(.*?)^```", open(page).read(), re.M | re.S)
        for block in blocks:
            code, out, err, listing = run_listed(block, args=["--strict"])
            if code != 0:
                fail(f"a block of {page} exits {code}: {[w['text'] for w in listed_warnings(listing)]} {err.strip()}\n"
                     f"{block}")
        played += len(blocks)
    if not played:
        fail("no gesture block in " + ", ".join(pages))
    print(f"{played} gesture blocks of {len(pages)} pages played")


def check_docs(trace_page, listings_page, *scripts):
    """The manual's tables that mirror the tool: its option list (docs/trace.md) against the options --help
    prints, and the JSON Lines field list (docs/listings.md) against every field the writer emits for SCRIPTS."""
    option = re.compile(r"^  (--[a-z]+)(?: ([A-Z]+))? ")
    done = run_windows([EMULATOR, TOOL, "--help"])
    helped = {m.groups() for m in map(option.match, normal(done.stdout).splitlines()) if m}
    if not helped:
        fail(f"--help lists no option: {done.stdout!r}")
    listed = set(re.findall(r"^- `(--[a-z]+)(?: ([A-Z]+))?`:", open(trace_page).read(), re.M))
    listed = {(name, argument or None) for name, argument in listed}
    for name, argument in sorted(helped - listed, key=str):
        fail(f"{trace_page} does not list {name} {argument or ''} as --help does")
    for name, argument in sorted(listed - helped, key=str):
        fail(f"{trace_page} lists {name} {argument or ''}, which --help does not")

    # Documented: every name in backquotes of the type's row, and of the text above the table (the finding's fields).
    text = open(listings_page).read()
    section = text[text.index("## The JSON Lines listing"):]
    names = lambda part: {word for quoted in re.findall(r"`([^`]*)`", part) for word in re.findall(r"\w+", quoted)}
    common = names(section[:section.index("| type | fields |")])
    documented = {m[1]: names(m[2]) | common for m in re.finditer(r"^\| `(\w+)` \| (.*) \|$", section, re.M)}

    def keys(value):
        # An object's `arguments` are named after the header's parameters, which the row does not repeat.
        if isinstance(value, dict):
            return set(value) | {k for name, v in value.items() if name != "arguments" for k in keys(v)}
        if isinstance(value, list):
            return {k for v in value for k in keys(v)}
        return set()

    emitted = {}
    with tempfile.TemporaryDirectory(dir=os.getcwd()) as scratch:
        for script in scripts:
            path = os.path.join(scratch, "run.jsonl")
            code, _, err = run(script_path=script, args=["--json", path])
            if code not in (0, 1):
                fail(f"{script}: exit {code}: {err.strip()}")
                continue
            for line in open(path, encoding="utf-8"):
                o = json.loads(line)
                emitted.setdefault(o["type"], set()).update(keys(o))
    for kind, fields in sorted(emitted.items()):
        if kind not in documented:
            fail(f"{listings_page} has no row for the type {kind}")
            continue
        for field in sorted(fields - documented[kind]):
            fail(f"{listings_page}: the writer emits {field!r} in {kind} objects, which the row does not name")


def check_architecture(other):
    """A module of the other architecture: the tool says so instead of a bare load error."""
    machine = {"x86": 0x14C, "x64": 0x8664}[other]
    with tempfile.TemporaryDirectory(dir=os.getcwd()) as scratch:
        module = os.path.join(scratch, "Morvana.dll")
        # The headers are enough for the loader to refuse the file and for the tool to read its machine.
        header = bytearray(512)
        header[0:2] = b"MZ"
        header[0x3C:0x40] = (0x40).to_bytes(4, "little")
        header[0x40:0x44] = b"PE\0\0"
        header[0x44:0x46] = machine.to_bytes(2, "little")
        with open(module, "wb") as f:
            f.write(header)
        code, out, err = run("cursor 0 0\n", args=["--dll", module])
    bits = "64-bit" if other == "x64" else "32-bit"
    if code != 3 or f"is a {bits} module" not in err or f"bin/{other}" not in err:
        fail(f"a {bits} module: exit {code}, stderr {err.strip()!r}")


def check_dryrun(module):
    code, out, err = run("cursor 0 0\n", args=["--dll", module])
    if code != 3 or "not the dry-run one" not in err:
        fail(f"the dry-run module: exit {code}, stderr {err.strip()!r}")


def check_stdout():
    """The tool writes standard output in 64 KiB pieces of its own: a listing
    of many pieces reads as one text stream, every entry whole and in order."""
    lines = ["screen 1920 1080"]
    for i in range(600):
        lines += [f"cursor {300 + i} 400", "OneFingerInjection 0 0 down free", "OneFingerInjection 4 4 move free",
                  "OneFingerInjection 0 0 up free"]
    with tempfile.TemporaryDirectory(dir=os.getcwd()) as scratch:
        path = os.path.join(scratch, "many.gesture")
        with open(path, "w") as f:
            f.write("\n".join(lines) + "\n")
        done = subprocess.run([EMULATOR, TOOL, path], capture_output=True, timeout=120)
    raw = done.stdout
    if done.returncode != 0 or len(raw) < 4 * 64 * 1024:
        fail(f"exit {done.returncode}, {len(raw)} bytes of listing, stderr {done.stderr[-300:]!r}")
        return
    lf, cr, crlf = raw.count(b"\n"), raw.count(b"\r"), raw.count(b"\r\n")
    if not lf == cr == crlf:
        fail(f"lines not ended by CR LF: {lf} LF, {cr} CR, {crlf} CR LF")
    listed = [int(n) for n in re.findall(rb"^line (\d+): ", raw, re.M)]
    if listed != list(range(1, len(lines) + 1)):
        missing = sorted(set(range(1, len(lines) + 1)) - set(listed))
        fail(f"{len(listed)} script lines listed of {len(lines)}, out of order or repeated; missing {missing[:5]}")
    frames = [int(n) for n in re.findall(rb"^  frame (\d+) at ", raw, re.M)]
    if frames != list(range(3 * 600)) or not raw.endswith(b"1800 frames, 0 refused, 0 warnings; "
                                                          b"largest gap while contacts were active 10.0 ms\r\n"):
        fail(f"{len(frames)} frames listed of 1800, or the summary is not the last line: {raw[-120:]!r}")


def contact_flags(frames, index, pointer):
    return next(flags for p, flags, _, _ in frames[index]["contacts"] if p == pointer)


if __name__ == "__main__":
    EMULATOR, TOOL, check, *rest = sys.argv[1:]
    {"golden": check_golden, "malformed": check_malformed, "errors": check_errors, "rules": check_rules,
     "expiry": check_expiry, "svg": check_svg, "svg_long": check_svg_long, "page": check_page,
     "page_long": check_page_long,
     "demo": check_demo, "json": check_json, "clamp": check_clamp, "expect": check_expect,
     "unwritable": check_unwritable, "from_errors": check_from_errors, "huge_lines": check_huge_lines, "readme": check_readme, "docs": check_docs, "architecture": check_architecture,
     "dryrun": check_dryrun, "stdout": check_stdout}[check](*rest)
    print(f"{check}: {'FAILED' if failures else 'passed'}")
    sys.exit(1 if failures else 0)
