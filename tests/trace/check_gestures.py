#!/usr/bin/python3
"""Plays the gesture library's calls through morvana-trace (dry run, the
rule model answering) and holds every frame to the library's formulas,
worked out here again in Python: at points all over the screen, by its
edges and corners and on a monitor left of it. Where the gesture can be
played exactly: no warning, each frame's contacts where the formulas put
them, the up where the last move was, the moves spread over the duration
and the up one interval later on the timeline. Where it cannot (a frame off
the desktop, a two-finger down that the edge clamp would shift), and for
the checks on the arguments: FALSE, 87, and no call at all. A drag, pinch,
rotate or pan rests before its up (ceil(rest / interval) moves at its end
point, one interval apart); a flick and a path do not.

usage: check_gestures.py EMULATOR TOOL
"""
import json
import math
import os
from fractions import Fraction
import re
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import check_trace  # noqa: E402

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
import listing_formats  # noqa: E402
from checking import fail, failures  # noqa: E402

WIDTH, HEIGHT = 1920, 1080
RIGHT_LIMIT = WIDTH - WIDTH // 20  # where the edge clamp leaves a two-finger down alone
LEFT_MONITOR = "monitor -1920 0 0 1080"


def rounded(value):
    """Half away from zero; a value within 1e-9 of a half may round either way (a set of both)."""
    near = math.floor(abs(value)) + 0.5
    sign = -1 if value < 0 else 1
    if abs(abs(value) - near) < 1e-9:
        return {sign * math.floor(abs(value)), sign * math.ceil(abs(value))}
    return {sign * math.floor(abs(value) + 0.5)}


def step(p0, p1, k, n):
    return {p0 + r for r in rounded((p1 - p0) * k / n)}


def pair(x, y, distance, degrees):
    """Contact 0 and contact 1 as sets of allowed points."""
    radians = math.radians(degrees)
    dx, dy = rounded(distance / 2 * math.cos(radians)), rounded(distance / 2 * math.sin(radians))
    return ({(x - a, y - b) for a in dx for b in dy}, {(x + a, y + b) for a in dx for b in dy})


def moves(duration, interval):
    return max(1, math.ceil(duration / interval))


RESTING = ("drag", "pinch", "rotate", "pan")


def waypoints(words, stride):
    """[(x, y, ..., atMs)] of a path line's words "x,y@ms"."""
    points = []
    for word in words:
        where, at = word.split("@")
        points.append(tuple(int(v) for v in where.split(",")) + (int(at),))
        assert len(points[-1]) == stride
    return points


def waypoint_path(points, interval):
    """Each frame's allowed points: at T k / n, on the segment from the last waypoint due by then."""
    total = points[-1][-1]
    n = moves(total, interval)
    contacts = (len(points[0]) - 1) // 2
    frames = []
    for k in range(n + 1):
        i = max(j for j, p in enumerate(points) if p[-1] * n <= total * k)
        frame = []
        for c in range(contacts):
            if i == len(points) - 1:
                frame.append({(points[-1][2 * c], points[-1][2 * c + 1])})
                continue
            p, q = points[i], points[i + 1]
            f = Fraction(total * k - p[-1] * n, (q[-1] - p[-1]) * n)
            frame.append({(x, y) for x in step(p[2 * c], q[2 * c], f, 1) for y in step(p[2 * c + 1], q[2 * c + 1], f, 1)})
        frames.append(frame)
    return frames


def expected_path(name, a, interval, rest=0):
    """The allowed points of every frame, down first, then each move (the rest's
    moves of a gesture that rests at the end): [[set per contact]]."""
    frames = gesture_path(name, a, interval)
    if name in RESTING and rest:
        frames += [frames[-1]] * math.ceil(rest / interval)
    return frames


def gesture_path(name, a, interval):
    if name == "path":
        return waypoint_path(waypoints(a, 3), interval)
    if name == "pairpath":
        return waypoint_path(waypoints(a, 5), interval)
    if name in ("tap", "doubletap"):
        return [[{(a[0], a[1])}]] * 2
    if name == "hold":
        return [[{(a[0], a[1])}]] * (moves(a[2], interval) + 1)
    if name in ("drag", "flick"):
        n = moves(a[4], interval)
        return [[{(x, y) for x in step(a[0], a[2], k, n) for y in step(a[1], a[3], k, n)}] for k in range(n + 1)]
    if name == "twofingertap":
        return [list(pair(a[0], a[1], a[2], 0))] * 2
    if name == "pinch":
        n = moves(a[5], interval)
        frames = []
        for k in range(n + 1):
            contacts = [set(), set()]
            for d in step(a[2], a[3], k, n):
                c0, c1 = pair(a[0], a[1], d, a[4])
                contacts[0] |= c0
                contacts[1] |= c1
            frames.append(contacts)
        return frames
    if name == "rotate":
        n = moves(a[5], interval)
        return [list(pair(a[0], a[1], a[2], a[3] + (a[4] - a[3]) * k / n)) for k in range(n + 1)]
    if name == "pan":
        n = moves(a[5], interval)
        frames = []
        for k in range(n + 1):
            contacts = [set(), set()]
            for ox in step(0, a[3], k, n):
                for oy in step(0, a[4], k, n):
                    c0, c1 = pair(a[0] + ox, a[1] + oy, a[2], 0)
                    contacts[0] |= c0
                    contacts[1] |= c1
            frames.append(contacts)
        return frames
    raise ValueError(name)


def duration_of(name, a):
    """The gesture's duration in ms; 0 for a tap."""
    if name in ("path", "pairpath"):
        return int(a[-1].split("@")[1])
    index = {"hold": 2, "drag": 4, "flick": 4, "pinch": 5, "rotate": 5, "pan": 5}.get(name)
    return 0 if index is None else int(a[index])


OFF, CLAMP, DURATION, DISTANCE = "gesture-off-desktop", "gesture-clamp-range", "gesture-duration", "gesture-distance"
WAYPOINTS = "gesture-waypoints"

# (what, setup lines, gesture line, the library's check that refuses it). The
# gestures that pass every check (None) must play cleanly; the others must be
# refused before any call with that check's warning, which fails --strict
# unless an expect line declares it.
CASES = [
    ("tap in the middle", [], "tap 960 540", None),
    ("tap in the top left corner", [], "tap 0 0", None),
    ("tap in the bottom right corner", [], "tap 1919 1079", None),
    ("tap just off the right edge", [], "tap 1920 500", OFF),
    ("tap just above the screen", [], "tap 500 -1", OFF),
    ("double tap by the right edge", [], "doubletap 1919 540", None),
    ("hold in the bottom left corner", [], "hold 0 1079 120", None),
    ("hold of 0 ms", [], "hold 300 300 0", None),
    ("hold of 25 ms: steps of 25/3 ms", [], "hold 300 300 25", None),
    ("hold with a longer interval", ["interval 25"], "hold 300 300 100", None),
    ("drag corner to corner", [], "drag 0 0 1919 1079 200", None),
    ("drag along the top edge, backwards", [], "drag 1919 0 0 0 95", None),
    ("drag that ends off the bottom", [], "drag 500 500 500 1080 50", OFF),
    ("drag onto a monitor left of the screen", [LEFT_MONITOR], "drag 100 500 -1800 400 120", None),
    ("drag off the screen's left without that monitor", [], "drag 100 500 -1800 400 120", OFF),
    ("two-finger tap in the middle", [], "twofingertap 960 540 200", None),
    ("two-finger tap with its right contact on the clamp's limit", [], f"twofingertap {RIGHT_LIMIT - 50} 540 100", None),
    ("two-finger tap one pixel past the limit", [], f"twofingertap {RIGHT_LIMIT - 49} 540 100", CLAMP),
    ("two-finger tap with its left contact on x = 0", [], "twofingertap 50 0 100", None),
    ("two-finger tap one pixel left of x = 0: off the desktop, checked first", [], "twofingertap 49 1079 100", OFF),
    ("two-finger down left of x = 0 even beside a monitor there", [LEFT_MONITOR], "twofingertap -500 540 100", CLAMP),
    ("pinch out at 30 degrees", [], "pinch 960 540 100 400 30 100", None),
    ("pinch in by the top edge", [], "pinch 960 1 300 2 0 60", None),
    ("pinch spreading past the clamp's limit: moves are exact", [], "pinch 1700 300 100 400 0 80", None),
    ("pinch that spreads off the screen", [], "pinch 1700 300 100 500 0 80", OFF),
    ("vertical pinch by the right edge: the down is not exact", [], "pinch 1900 540 100 300 90 60", CLAMP),
    ("vertical pinch within the limit", [], "pinch 1824 540 100 300 90 60", None),
    ("rotate by 90 degrees", [], "rotate 960 540 200 0 90 100", None),
    ("rotate two turns back", [], "rotate 960 540 300 45 -675 200", None),
    ("rotate close by the top edge", [], "rotate 960 150 300 -30 30 100", None),
    ("rotate that turns above the screen", [], "rotate 960 149 300 0 90 100", OFF),
    ("pan to the left edge", [], "pan 300 300 100 -250 0 100", None),
    ("pan down to the bottom edge", [], "pan 960 500 200 0 579 70", None),
    ("pan onto a monitor left of the screen", [LEFT_MONITOR], "pan 300 300 100 -1000 200 100", None),
    ("pan off the screen's left without that monitor", [], "pan 300 300 100 -1000 200 100", OFF),
    ("drag resting 1000 ms at a 50 ms interval", ["interval 50", "rest 1000"], "drag 100 100 500 500 200", None),
    ("drag resting 15 ms: two rest moves", ["rest 15"], "drag 100 100 500 500 30", None),
    ("drag with no rest", ["rest 0"], "drag 100 100 500 500 30", None),
    ("pinch with no rest", ["rest 0"], "pinch 960 540 100 400 30 100", None),
    ("flick: no rest, whatever the setting", ["rest 300"], "flick 100 100 1800 900 200", None),
    ("flick off the screen", [], "flick 100 100 1920 900 200", OFF),
    ("press and hold, then drag: docs/gestures.md's path", [], "path 500,500@0 500,500@1000 900,700@1500 900,700@1600",
     None),
    ("path whose speed changes, with half pixels", [], "path 100,100@0 201,100@20 211,95@47 0,0@50", None),
    ("path with two waypoints at one time", ["interval 7"], "path 10,10@0 10,10@20 300,10@20 300,300@41", None),
    ("path onto a monitor left of the screen", [LEFT_MONITOR], "path 100,500@0 -1800,400@120", None),
    ("path through a point off the screen", [], "path 100,500@0 -1,500@10 100,500@20", OFF),
    ("path of one waypoint", [], "path 100,500@0", WAYPOINTS),
    ("path that starts at 5 ms", [], "path 100,500@5 200,500@20", WAYPOINTS),
    ("path whose time goes back", [], "path 100,500@0 200,500@20 300,500@19", WAYPOINTS),
    ("path past 600000 ms", [], "path 100,500@0 200,500@600001", WAYPOINTS),
    ("pair path through a quarter turn in three steps", [],
     "pairpath 860,540,1060,540@0 889,469,1031,611@50 960,440,960,640@100", None),
    ("pair path crossing over", [], "pairpath 500,500,700,500@0 700,500,500,500@33", None),
    ("pair path whose down is past the clamp's limit", [], f"pairpath 500,500,{RIGHT_LIMIT + 1},500@0 500,500,900,500@30",
     CLAMP),
    ("pair path moving past the clamp's limit: moves are exact", [],
     f"pairpath 500,500,{RIGHT_LIMIT},500@0 500,500,1919,500@30", None),
    # The checks on the arguments.
    ("hold of a negative duration", [], "hold 500 500 -1", DURATION),
    ("drag of a negative duration", [], "drag 500 500 600 500 -5", DURATION),
    ("two-finger tap 1 px apart", [], "twofingertap 500 500 1", DISTANCE),
    ("pinch to a distance of 1", [], "pinch 500 500 100 1 0 50", DISTANCE),
    ("pinch of a negative duration", [], "pinch 500 500 100 200 0 -1", DURATION),
    ("rotate with a distance of 0", [], "rotate 500 500 0 0 90 50", DISTANCE),
    ("pan with a distance of -4", [], "pan 500 500 -4 10 10 50", DISTANCE),
]

def check_case(what, setup, gesture, rule):
    script = f"screen {WIDTH} {HEIGHT}\n" + "".join(line + "\n" for line in setup) + gesture + "\n"
    code, out, err, listing = check_trace.run_listed(script, args=["--strict"])
    played = listing_formats.gestures(listing)
    if code != (1 if rule else 0) or len(played) != 1:
        fail(f"{what}: exit {code}, {len(played)} gestures listed:\n{out}{err}")
        return
    played, calls = played[0], listing_formats.calls(listing)
    frames = [f for _, f in sorted(check_trace.frames_of(listing).items())]
    if rule:
        end = listing_formats.end(listing)
        totals = {k: end[k] for k in ("gestures", "failedGestures", "failedBeforeAnyFrame", "frames", "refused",
                                      "warningCount")}
        if (played["result"], played["lastError"], played["exportCalls"]) != (False, 87, 0) or calls or frames \
                or played["problemRule"] != rule or not played["problemText"] or totals != {
                    "gestures": 1, "failedGestures": 1, "failedBeforeAnyFrame": 1, "frames": 0, "refused": 0,
                    "warningCount": 1}:
            fail(f"{what}: expected FALSE, 87, no call and one {rule} warning, got:\n{out}")
        declared = script.replace(gesture, f"expect {rule}\n{gesture}")
        code, out, err, listing = check_trace.run_listed(declared, args=["--strict"])
        expected = [g.get("expected") for g in listing_formats.gestures(listing)]
        if code != 0 or expected != [{"rule": rule, "line": script.count("\n"), "met": True}]:
            fail(f"{what}: declared with expect {rule}, exit {code}, expectations {expected}:\n{out}{err}")
        return
    if not played["result"]:
        fail(f"{what}: answers FALSE, last error {played['lastError']}:\n{out}")
        return
    name = gesture.split()[0]
    arguments = gesture.split()[1:] if name in ("path", "pairpath") else [int(w) for w in gesture.split()[1:]]
    interval, rest = played["intervalMs"], played["restMs"]
    setting = next((int(line.split()[1]) for line in reversed(setup) if line.startswith("rest ")), 100)
    if rest != (setting if name in RESTING else 0):
        fail(f"{what}: begins with a rest of {rest} ms")
    path = expected_path(name, arguments, interval, rest)
    rest_moves = len(path) - len(gesture_path(name, arguments, interval))
    strokes = [frames[:len(path) + 1], frames[len(path) + 1:]] if name == "doubletap" else [frames]
    if name == "doubletap" and len(frames) != 2 * (len(path) + 1):
        fail(f"{what}: {len(frames)} frames, expected two taps of {len(path) + 1}")
        return
    for stroke in strokes:
        check_stroke(what, stroke, path, name, arguments, interval, rest_moves)
    if name == "doubletap":
        gap = strokes[1][0]["time"] - strokes[0][-1]["time"]
        # The second down call one interval after the first up, its frame after the 20 ms settle delay.
        if abs(gap - (interval + 20)) > interval:
            fail(f"{what}: the second tap's down {gap} ms after the first up")


def check_stroke(what, frames, path, name, arguments, interval, rest_moves):
    if len(frames) != len(path) + 1:
        fail(f"{what}: {len(frames)} frames, expected a down, {len(path) - 1} moves and an up")
        return
    kinds = ["DOWN"] + ["UPDATE"] * (len(path) - 1) + ["UP"]
    for index, (frame, kind) in enumerate(zip(frames, kinds)):
        allowed = path[min(index, len(path) - 1)]  # the up where the last move was
        contacts = frame["contacts"]
        if len(contacts) != len(allowed) or frame["refused"] or frame["warnings"]:
            fail(f"{what}: frame {index} {contacts} refused={frame['refused']} {frame['warnings']}")
            return
        for (pointer, flags, x, y), points in zip(contacts, allowed):
            if kind not in flags or (x, y) not in points:
                fail(f"{what}: frame {index} ({kind}) has contact {pointer} at ({x}, {y}), expected one of "
                     f"{sorted(points)}")
                return
    duration = duration_of(name, arguments)
    down, last_move, up = frames[0]["time"], frames[-2 - rest_moves]["time"], frames[-1]["time"]
    if abs((last_move - down) - max(duration, interval)) > interval:
        fail(f"{what}: the moves span {last_move - down} ms after the down, for {duration} ms")
    # The rest's moves one interval apart after the last move, the up one interval after them.
    if abs((up - last_move) - interval * (rest_moves + 1)) > interval:
        fail(f"{what}: the up {up - last_move} ms after the last move, with {rest_moves} rest moves")


def check_loading():
    """The library is found beside the tool, named with --gestures, or said to be missing; a piped
    script plays gestures too; an interval outside 1 to 50 ms is a script error."""
    code, out, err = check_trace.run("tap 10 10\n", args=["--gestures", "Z:\\no\\such\\MorvanaGestures.dll"])
    if code != 3 or "cannot load the gesture library" not in err:
        fail(f"a missing --gestures library: exit {code}, {err.strip()!r}")
    code, out, err, listing = check_trace.run_listed(stdin="tap 10 10\nhold 20 20 30\n", args=["--strict"])
    if code != 0 or [g["result"] for g in listing_formats.gestures(listing)] != [True, True]:
        fail(f"gestures on standard input: exit {code}:\n{out}{err}")
    for interval in ("0", "51"):
        code, out, err = check_trace.run(f"interval {interval}\ntap 10 10\n")
        if code != 2 or "line 1: expected an interval of 1 to 50 milliseconds" not in err or out:
            fail(f"interval {interval}: exit {code}, {err.strip()!r}")
    for rest in ("-1", "1001"):
        code, out, err = check_trace.run(f"rest {rest}\ntap 10 10\n")
        if code != 2 or "line 1: expected a rest of 0 to 1000 milliseconds" not in err or out:
            fail(f"rest {rest}: exit {code}, {err.strip()!r}")
    for line in ("path", "path 1,2", "path 1,2@0 3@4", "pairpath 1,2@0 3,4@5"):
        code, out, err = check_trace.run(f"{line}\n")
        if code != 2 or "line 1: " not in err or out:
            fail(f"{line!r}: exit {code}, {err.strip()!r}")
    code, out, err, listing = check_trace.run_listed("OneFingerInjection 0 0 down free\n")
    if code != 0 or "MorvanaGestures" in out or listing_formats.gestures(listing):
        fail(f"a script without gestures: exit {code}")


def check_drawn():
    """A gesture refused before any frame is drawn as the path it asked for,
    dashed and numbered with its warning; a tap's three frames are labelled a
    tap; the page names the script, counts the gestures and lists the refused
    gesture at its time, and the answer of a gesture that played in its last
    call's entry."""
    script = "drag 100 540 2500 540 100\ntap 300 300\n"
    with tempfile.TemporaryDirectory(dir=os.getcwd()) as scratch:
        svg, page = os.path.join(scratch, "run.svg"), os.path.join(scratch, "run.html")
        code, out, err = check_trace.run(script, args=["--svg", svg, "--html", page])
        if code != 0:
            fail(f"drawing a refused gesture: exit {code}: {err}")
            return
        with open(svg, encoding="utf-8") as f:
            picture = f.read()
        with open(page, encoding="utf-8") as f:
            html = f.read()
    refused = re.search(r'<g class="refused-gesture" data-number="1">.*?</g>', picture, re.S)
    if not refused or 'stroke-dasharray' not in refused[0] or "M100 540 L2500 540" not in refused[0]:
        fail(f"the refused drag is not drawn dashed from (100, 540) to (2500, 540):\n{picture[:3000]}")
    if not re.search(r'<g class="warning"[^>]*data-numbers="1"', picture) or "gesture-off-desktop" not in picture:
        fail("the refused drag's warning is not numbered in the picture")
    if not re.search(r'<text class="held"[^>]*>tap<', picture):
        fail("the tap is not labelled a tap")
    if not re.search(r'<p id="run-of">script [^<]*script\.gesture</p>', html) \
            or "2 gestures, 1 failed (1 before any frame)" not in html:
        fail("the page's header does not name the script or count the gestures:\n" + html[:1500])
    run_json = listing_formats.page_run(html)
    frameless = [c for c in run_json["calls"] if not c["frames"]]
    if len(frameless) != 1 or "gesture-off-desktop (checked before any call)" not in frameless[0]["text"]:
        fail(f"the page does not list the refused drag on its own: {frameless}")
    if not run_json["calls"][-1]["text"].rstrip().endswith("MorvanaTap(x=300, y=300) -> TRUE"):
        fail(f"the tap's answer does not end its last call's entry: {run_json['calls'][-1]['text']!r}")


if __name__ == "__main__":
    check_trace.EMULATOR, check_trace.TOOL = sys.argv[1:]
    check_loading()
    check_drawn()
    for case in CASES:
        check_case(*case)
    rules = {rule for *_, rule in CASES}
    if rules != {None, OFF, CLAMP, DURATION, DISTANCE, WAYPOINTS}:
        fail(f"the table covers the checks {rules}")
    print(f"gestures ({len(CASES)} cases): {'FAILED' if failures else 'passed'}")
    sys.exit(1 if failures else 0)
