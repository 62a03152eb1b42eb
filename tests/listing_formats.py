"""The checkers' one reader of listings (tests/trace, tests/dryrun): reads a
listing of either format, text or JSON Lines, into one shape, so that the
two listings of one run can be compared: each call with its result,
its InitializeTouchInjection calls and frames (time, answer, contacts,
warnings, notes), and the totals."""
import json
import re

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
