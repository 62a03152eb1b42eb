"""The checkers' one reader of listings (tests/trace, tests/dryrun, ...).

Checkers read a run's listing as JSON Lines (the programs' `--json FILE`, or a
dry-run listing path ending in `.jsonl`) through the functions below, which
name the objects and fields as docs/listings.md does. The text listing is
not parsed here with patterns of its own: it is compared with golden files
after normalise_text(), and read back by the tool itself (`morvana-trace
--from LISTING --json OUT`) where a round trip shows it whole."""
import json
import re


def objects(jsonl_text):
    """Every object of a JSON Lines listing, in order (blank lines skipped)."""
    return [json.loads(line) for line in jsonl_text.splitlines() if line.strip()]


def read(path):
    """objects() of the JSON Lines file at `path`."""
    with open(path, encoding="utf-8") as f:
        return objects(f.read())


def of_type(objs, kind):
    return [o for o in objs if o["type"] == kind]


def calls(objs):
    return of_type(objs, "call")


def gestures(objs):
    return of_type(objs, "gesture")


def settings(objs):
    return of_type(objs, "setting")


def processes(objs):
    return of_type(objs, "process")


def end(objs, process=None):
    """The end object of the listing (of `process`, for a listing of several processes)."""
    ends = [o for o in of_type(objs, "end") if process is None or o["process"] == process]
    if len(ends) != 1:
        raise ValueError(f"{len(ends)} end objects" + (f" of process {process}" if process is not None else ""))
    return ends[0]


def frames(call):
    """The frames a call object submitted, in order."""
    return call["frames"]


def contacts(frame):
    return frame["contacts"]


def all_frames(objs):
    """Every frame of the listing's calls, in order."""
    return [f for c in calls(objs) for f in frames(c)]


def findings(obj):
    """The "warning: ..." and "note: ..." lines (each finding's `message`) of a frame, an
    initialisation, a setting or an end object, warnings first; of a call, those of its
    initialisations and frames in the order it made them."""
    if obj.get("type") == "call":
        made = {"InitializeTouchInjection": iter(obj["initializations"]), "InjectTouchInput": iter(obj["frames"])}
        return [m for p in obj["platformCalls"] if p["function"] in made for m in findings(next(made[p["function"]]))]
    return [f["message"] for f in obj.get("warnings", []) + obj.get("notes", [])]


def warnings(obj):
    """The warning objects (findings) of a frame, initialisation, setting or end object."""
    return obj.get("warnings", [])


def notes(obj):
    return obj.get("notes", [])


def without(objs, *names):
    """Copies of the objects with the fields of those names left out, at any depth: what two
    listings of one run may say otherwise (the process id, the program's path), or what one
    format does not carry."""
    def strip(value):
        if isinstance(value, dict):
            return {k: strip(v) for k, v in value.items() if k not in names}
        if isinstance(value, list):
            return [strip(v) for v in value]
        return value
    return [strip(o) for o in objs]


def object_differences(expected, found, most=5):
    """How the objects `found` differ from those `expected`, object by object: [text] (empty when equal)."""
    problems = []
    if len(found) != len(expected):
        problems.append(f"{len(found)} objects, expected {len(expected)}")
    for number, (e, f) in enumerate(zip(expected, found), 1):
        if e != f and len(problems) < most:
            keys = sorted(k for k in e.keys() | f.keys() if e.get(k) != f.get(k))
            problems.append(f"object {number} ({e.get('type')}) differs in {keys}:\n  expected "
                            + json.dumps({k: e.get(k) for k in keys})[:600] + "\n  found    "
                            + json.dumps({k: f.get(k) for k in keys})[:600])
    return problems


# A dry run's process id, its program's start stamp ("started 2026-12-25T12:34:56+01:00"),
# and line ends: what differs between two runs of one program.
PROCESS_ID = re.compile(r"\bprocess \d+")
STARTED = re.compile(r", started [0-9T:+-]+")


def normalise_text(text):
    """A text listing as golden files keep it: CR LF ends as LF, process ids as "process N",
    a start stamp as "started STAMP". The one normalisation before a golden comparison."""
    text = text.replace("\r\n", "\n")
    text = PROCESS_ID.sub("process N", text)
    return STARTED.sub(", started STAMP", text)



CALL = re.compile(r"^(?:line \d+|call \d+ \(process \d+\)): (\w+\(.*\)) -> (TRUE|FALSE)(?:, last error (\d+))?")
INIT = re.compile(r"^  InitializeTouchInjection\(maxCount=(\d+), feedback=(\w+)\)")
FRAME = re.compile(r"^  frame (\d+) at t=(-?[\d.]+) ms: \d+ contacts?, (accepted|refused)")
CONTACT = re.compile(r"^    contact (\d+)  (\S+)\s+at \((-?\d+), (-?\d+)\)")
FINDING = re.compile(r"^ +(warning|note): (.*)$")
EXPECTED = re.compile(r"^  (expected: .*|warning: expected .*)$")
SUMMARY = re.compile(r"^ *(\d+) frames?, (\d+) refused, (\d+) warnings?")


def from_text(listing):
    """(calls, totals) of a text listing; totals: (frames, refused, warnings)."""
    calls, totals, current, made = [], None, None, None
    for line in listing.splitlines():
        if m := CALL.match(line):
            current = {"call": m[1], "result": m[2] == "TRUE", "lastError": int(m[3]) if m[3] else None,
                       "made": [], "expected": None}
            calls.append(current)
            made = None
        elif current is None:
            if m := SUMMARY.match(line):
                totals = tuple(int(g) for g in m.groups())
        elif m := INIT.match(line):
            made = {"init": int(m[1]), "findings": []}
            current["made"].append(made)
        elif m := FRAME.match(line):
            made = {"frame": int(m[1]), "time": round(float(m[2]), 1), "refused": m[3] == "refused",
                    "contacts": [], "findings": []}
            current["made"].append(made)
        elif (m := CONTACT.match(line)) and made is not None:
            made["contacts"].append((int(m[1]), m[2], int(m[3]), int(m[4])))
        elif m := EXPECTED.match(line):
            current["expected"] = m[1]
        elif (m := FINDING.match(line)) and made is not None and line.startswith("    "):
            made["findings"].append(f"{m[1]}: {m[2]}")
        elif m := SUMMARY.match(line):
            totals = tuple(int(g) for g in m.groups())
            current = None
        elif not line.startswith("  "):
            current = None  # a setting, a gesture line, the end: what follows is not this call's
    return calls, totals


def from_json(listing):
    """(calls, totals, objects) of a JSON Lines listing, in the shape of from_text."""
    calls, totals, objects = [], None, [json.loads(line) for line in listing.splitlines() if line.strip()]
    for o in objects:
        if o["type"] == "call":
            call = {"call": o["described"], "result": o["result"],
                    "lastError": o["lastError"] if not o["result"] and o["submitted"] else None,
                    "made": [], "expected": None}
            inits, frames = iter(o["initializations"]), iter(o["frames"])
            for p in o["platformCalls"]:
                if p["function"] == "InitializeTouchInjection":
                    i = next(inits)
                    call["made"].append({"init": i["maxCount"], "findings": [w["message"] for w in i["warnings"]]
                                         + [n["message"] for n in i["notes"]]})
                elif p["function"] == "InjectTouchInput":
                    f = next(frames)
                    call["made"].append({
                        "frame": f["frame"], "time": round(f["timeMs"], 1), "refused": not f["result"],
                        "contacts": [(c["id"], c["flags"], c["x"], c["y"]) for c in f["contacts"]],
                        "findings": [w["message"] for w in f["warnings"]] + [n["message"] for n in f["notes"]]})
            if "expected" in o:
                e = o["expected"]
                call["expected"] = e
            calls.append(call)
        elif o["type"] == "end":
            totals = (o["frames"], o["refused"], o["warningCount"])
    return calls, totals, objects


def differences(text_listing, json_listing):
    """What the JSON listing says otherwise than the text listing of the same run."""
    text_calls, text_totals = from_text(text_listing)
    json_calls, json_totals, _ = from_json(json_listing)
    found = []
    if len(text_calls) != len(json_calls):
        found.append(f"{len(text_calls)} calls in the text, {len(json_calls)} in the JSON")
    for t, j in zip(text_calls, json_calls):
        expected_text, expected_json = t.pop("expected"), j.pop("expected")
        if t != j:
            found.append(f"text {t}\n     JSON {j}")
        if bool(expected_text) != bool(expected_json) or (
                expected_json and expected_text.startswith("expected") != expected_json["met"]):
            found.append(f"{t['call']}: expectation {expected_text!r} listed, {expected_json} in the JSON")
    if text_totals != json_totals:
        found.append(f"totals {text_totals} in the text, {json_totals} in the JSON")
    return found


# --- dry-run checkers' additions below ---
