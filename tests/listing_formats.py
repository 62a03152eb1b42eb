"""The checkers' one reader of listings (tests/trace, tests/dryrun, ...).

Checkers read a run's listing as JSON Lines (the programs' `--json FILE`, or a
dry-run listing path ending in `.jsonl`) through the functions below, which
name the objects and fields as docs/listings.md does. The text listing is
not parsed here with patterns of its own: it is compared with golden files
after normalise_text(), and read back by the tool itself (`morvana-trace
--from LISTING --json OUT`) where a round trip shows it whole."""
import json
import os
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


def made(call):
    """What a call made, in order: [("init", initialisation) or ("frame", frame)]."""
    inits, frames_ = iter(call["initializations"]), iter(call["frames"])
    return [("init", next(inits)) if p["function"] == "InitializeTouchInjection" else ("frame", next(frames_))
            for p in call["platformCalls"] if p["function"] in ("InitializeTouchInjection", "InjectTouchInput")]


def findings(obj):
    """The "warning: ..." and "note: ..." lines (each finding's `message`) of a frame, an
    initialisation, a setting or an end object, warnings first; of a call, those of its
    initialisations and frames in the order it made them."""
    if obj.get("type") == "call":
        return [m for _, o in made(obj) for m in findings(o)]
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


def page_run(html):
    """The run object a page carries in its <script id="run">, or None for a page without one."""
    found = re.search(r'<script type="application/json" id="run">(.*?)</script>', html, re.S)
    return json.loads(found[1]) if found else None


# --- dry-run checkers' additions below ---

def warning_rules(objs):
    """Every warning of a listing, as its rule keyword, in order: the initialisations' and frames',
    a gesture's check that refused it, a call made during another thread's gesture (gesture-overlap),
    a setting's (a display change), the end's."""
    found = []
    for o in objs:
        if o["type"] == "call":
            found += ["gesture-overlap"] * (o["overlappedGesture"] is not None)
            found += [w["rule"] for m in o["initializations"] + o["frames"] for w in m["warnings"]]
        elif o["type"] == "gesture":
            found += [o["problemRule"]] if o["problemRule"] else []
        else:
            found += [w["rule"] for w in o.get("warnings", [])]
    return found


def read_back(emulator, trace, listing, *options):
    """morvana-trace --from LISTING --json OUT [options]: (the finished run, the objects of OUT, [] when
    it wrote none): how a checker reads a text listing."""
    from checking import run_windows
    out = listing + ".read.jsonl"
    if os.path.exists(out):
        os.remove(out)
    done = run_windows([emulator, trace, "--from", listing, "--json", out, *options], timeout=120)
    if not os.path.exists(out):
        return done, []
    return done, read(out)


CONTACT_FIELDS_NOT_IN_TEXT = ("touchMask", "orientation", "pressure")


def as_text_carries(obj):
    """An object of a run's own JSON Lines less what its text listing does not carry: the process's
    id, tool, program and clock (--from names itself and the listing read), the last error unless a
    submitted call failed, the time of a call that made nothing, the contacts' touch mask,
    orientation and pressure, and the end's active contacts."""
    o = {k: v for k, v in obj.items() if k != "process"}
    if o["type"] == "process":
        for key in ("tool", "program", "clock"):
            o.pop(key, None)
    elif o["type"] == "call":
        if o["result"] or not o["submitted"]:
            o.pop("lastError")
        if not o["frames"] and not o["initializations"]:
            o.pop("timeMs")
        o["frames"] = [dict(f, contacts=[{k: v for k, v in c.items() if k not in CONTACT_FIELDS_NOT_IN_TEXT}
                                         for c in contacts(f)]) for f in frames(o)]
    elif o["type"] == "end":
        o.pop("active")
    return o


def round_trip_differences(read_back_objs, own_objs):
    """What the text listing read back by --from says otherwise than the run's own JSON Lines."""
    found = []
    if len(read_back_objs) != len(own_objs):
        found.append(f"{len(read_back_objs)} objects read back from the text, {len(own_objs)} in the JSON")
    for back, own in zip(read_back_objs, own_objs):
        back, own = as_text_carries(back), as_text_carries(own)
        if back != own:
            found.append(f"read back {json.dumps(back)}\n     JSON {json.dumps(own)}")
    return found
