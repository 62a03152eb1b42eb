#!/usr/bin/python3
"""Plays gesture scripts through the dry-run Morvana.dll with a host that
calls its exports directly (the player), and checks the module's listing and
answers. Listings are read as JSON Lines (listing_formats.py): a text listing
is read back by morvana-trace --from, and its wording held to golden files
beside the scripts (tap.listing.txt, settings.first-lines.txt).

usage: check_dry_run.py EMULATOR PLAYER DRY_RUN_DLL CHECK [ARGS...]
  (morvana-trace, which reads the text listings back, is taken from beside PLAYER)
  same-frames TRACE SCRIPT  morvana-trace (real module) and the dry run list the same calls and frames
  listing SCRIPT            default path, standard error, appending, timeline, unloading: the golden listing
  from TRACE SCRIPT         morvana-trace --from the dry run's listing (text, JSON) draws what the script draws,
                            and its --json names the listing it read
  processes TRACE SCRIPT    --process N picks the N-th process of a listing of two
  json SCRIPT               the text listing read back by --from is the JSON Lines listing of the same run,
                            less what the text does not carry
  unwritable SCRIPT         a listing that cannot be written: every call answered, said once
  concurrent SCRIPT         two processes of four threads each, one listing (text, JSON Lines): every entry
                            whole, written as it comes and with MORVANA_DRY_RUN_FLUSH=exit
  scaled SCRIPT DPI         in a prefix whose display runs at DPI: the monitors' scale on the first line,
                            the dpi-unaware warning for an unaware thread's frames and not for an aware one's,
                            no display change when a thread switches
  settings SCRIPT           MORVANA_DRY_RUN_PACE, MORVANA_DRY_RUN_EXPIRY and MORVANA_DRY_RUN_FLUSH: good, bad and
                            empty values, each start line golden
  gestures TRACE LIBRARY SCRIPT
                            a host's gestures through MorvanaGestures.dll beside the dry run, on the
                            real clock: listed beneath each gesture call, accepted, no warning
  overlap TRACE LIBRARY SCRIPT
                            a host thread's export calls during another thread's gesture: listed on
                            their own with gesture-overlap, in both formats and by --from
  refusals TRACE LIBRARY HOST
                            a host's refused and cancelled gestures: the text it reads, the listing's checks
                            (both formats) and --from's counts
"""
import difflib
import json
import shutil
import os
import re
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
import listing_formats  # noqa: E402
from checking import fail, failures, normal, run_windows, wine_path  # noqa: E402

HOST_ERROR = 4242  # the player's last error before each call
NO_DESKTOP_QUERIES = ("OneFingerInjectionRelative(", "TwoFingerInjectionAbsolute(")
PACE = "10"
# On the real clock a loaded machine may pause a process for longer than the
# platform's 100 ms: those runs expire nothing.
GENEROUS_EXPIRY = "60000"



def play(script, listing=None, pace=PACE, cwd=None, args=(), wine_debug=None, expiry=None, flush=None):
    """Runs the player on the dry-run module; returns (exit code, stdout, stderr).
    `pace`, `expiry` and `flush` None: the variable is unset."""
    env = dict(os.environ)
    if wine_debug:
        env["WINEDEBUG"] = wine_debug
    for name, value in [("MORVANA_DRY_RUN_LISTING", listing), ("MORVANA_DRY_RUN_PACE", pace),
                        ("MORVANA_DRY_RUN_EXPIRY", expiry), ("MORVANA_DRY_RUN_FLUSH", flush)]:
        env.pop(name, None)
        if value is not None:
            env[name] = value
    done = run_windows([EMULATOR, PLAYER, DRY_RUN, script, *args], timeout=120, env=env, cwd=cwd)
    return done.returncode, normal(done.stdout), normal(done.stderr)


HERE = os.path.dirname(os.path.abspath(__file__))


def golden_listing(script, variant=""):
    """The paced text listing of a script, normalised, is kept beside it: tap.gesture, tap.listing.txt
    (a variant's, tap.VARIANT.listing.txt)."""
    return os.path.splitext(script)[0] + (f".{variant}" if variant else "") + ".listing.txt"


def read(path):
    with open(path, newline="") as f:
        return f.read()

def listed(path, *options):
    """The objects of a listing file: a JSON Lines one as written, a text one read back by
    morvana-trace --from (--json), which must read all of it (options: --process N)."""
    if path.endswith(".jsonl"):
        return listing_formats.objects(read(path))
    done, objects = listing_formats.read_back(EMULATOR, TRACE, path, *options)
    if done.returncode != 0 or done.stderr.strip():
        fail(f"--from {os.path.basename(path)}: exit {done.returncode}, {done.stderr.strip()}")
    return objects


def ends_of(objects):
    """The end objects of a listing: one per process, none when the listing stopped early."""
    return listing_formats.of_type(objects, "end")


def answered(call):
    """A listed call's answer as the host reads it: TRUE, FALSE with its last error, or FALSE with no frame."""
    if call["result"]:
        return "TRUE"
    return f"FALSE, last error {call['lastError']}" if call["submitted"] else "FALSE, no frame submitted"


def calls_and_frames(objects):
    """What each call of a listing made, its times and numbering left out, and the totals:
    morvana-trace's and the dry run's listings of one script come out equal."""
    out = []
    for call in listing_formats.calls(objects):
        out.append(f"call {call['described']} -> {answered(call)}")
        for kind, made in listing_formats.made(call):
            if kind == "init":
                out.append(f"  InitializeTouchInjection(maxCount={made['maxCount']}, feedback={made['feedback']})"
                           f" -> {made['result']}, {made['error']}")
            else:
                out.append(f"  frame {made['frame']}: {made['result']}, {made['error']}")
                out += [f"    contact {c['id']} {c['flags']} at ({c['x']}, {c['y']}) rect {c['rect']}"
                        for c in listing_formats.contacts(made)]
            out += ["    " + m for m in listing_formats.findings(made)]
    for end in ends_of(objects):
        out += ["  " + m for m in listing_formats.findings(end)]
        out.append(f"{end['frames']} frames, {end['refused']} refused, {end['warningCount']} warnings")
    return out

PLAYED = re.compile(r"^call \d+: (\w+\(.*\)) -> (TRUE|FALSE), last error (\d+)$", re.M)


def host_answers(played):
    """What the host read after each call, less what Wine's cursor and window
    queries may leave in the last error of an accepted call."""
    return [(call, result, error if result == "FALSE" or call.startswith(NO_DESKTOP_QUERIES) else None)
            for call, result, error in PLAYED.findall(played)]


def check_answers(played, objects):
    """What the host read after each call is what the listing says it got."""
    host = PLAYED.findall(played)
    listed_calls = listing_formats.calls(objects)
    if len(host) != len(listed_calls):
        fail(f"the player made {len(host)} calls, the listing has {len(listed_calls)}")
    for (call, result, error), listed_call in zip(host, listed_calls):
        error = int(error)
        listed_result = answered(listed_call)
        if call != listed_call["described"]:
            fail(f"played {call}, listed {listed_call['described']}")
        elif result == "TRUE" or not listed_call["submitted"]:
            # Accepted, or nothing submitted: the dry run's own file writes leave the
            # host's last error alone. (Under Wine the cursor and window queries of
            # the other exports may leave an error of their own.)
            untouched = error == HOST_ERROR or not call.startswith(NO_DESKTOP_QUERIES)
            if not listed_result.startswith(result) or not untouched:
                fail(f"{call}: host got {result} with last error {error}, listing says {listed_result}")
        elif listed_result != f"FALSE, last error {error}":
            fail(f"{call}: host got FALSE with last error {error}, listing says {listed_result}")


def check_same_frames(trace, script):
    with tempfile.TemporaryDirectory(dir=os.getcwd()) as scratch:
        traced_path, path = os.path.join(scratch, "traced.jsonl"), os.path.join(scratch, "listing.jsonl")
        done = run_windows([EMULATOR, trace, "--json", traced_path, script], timeout=120)
        if done.returncode != 0:
            fail(f"morvana-trace exited {done.returncode}: {done.stderr}")
        code, played, err = play(script, listing=wine_path(path))
        if code != 0:
            fail(f"player exited {code}: {played}{err}")
        traced, listing = listing_formats.objects(read(traced_path)), read(path)
    objects = listing_formats.objects(listing)
    expected, got = calls_and_frames(traced), calls_and_frames(objects)
    if expected != got:
        fail("the dry run's calls and frames differ from morvana-trace's:\n" +
             "\n".join(difflib.unified_diff(expected, got, "morvana-trace", "dry run", lineterm="")))
    if not any(not f["result"] for f in listing_formats.all_frames(objects)) or not listing_formats.warning_rules(objects):
        fail("the script drew no refusal or warning: the comparison would not show the model's answers")
    check_answers(played, objects)
    print(listing, end="")


def marks(svg_path):
    """What a picture draws where, its times and texts left out: each contact's
    path, and every marker with its frame and point."""
    import xml.etree.ElementTree as ET
    drawn = []
    for element in ET.parse(svg_path).getroot().iter():
        cls = element.get("class") or ""
        if element.get("data-frame") is not None:
            drawn.append((cls, element.get("data-frame"), element.get("data-x"), element.get("data-y")))
        elif cls == "contact" and element.get("d"):
            drawn.append(("path", element.get("d")))
    return drawn


def totals(objects):
    return [(e["frames"], e["refused"], e["warningCount"]) for e in ends_of(objects)]


def check_from(trace, script):
    """morvana-trace --from a dry-run listing, text or JSON, draws the strokes
    and markers that the script of the same calls draws, with the same totals
    and --strict status."""
    with tempfile.TemporaryDirectory(dir=os.getcwd()) as scratch:
        traced_svg, traced_json = os.path.join(scratch, "script.svg"), os.path.join(scratch, "script.jsonl")
        done = run_windows([EMULATOR, trace, "--strict", "--svg", traced_svg, "--json", traced_json, script],
                           timeout=120)
        expected_totals = totals(listing_formats.objects(read(traced_json)))
        expected = marks(traced_svg)
        for name in ("listing.txt", "listing.jsonl"):
            listing, svg = os.path.join(scratch, name), os.path.join(scratch, name + ".svg")
            code, played, err = play(script, listing=wine_path(listing))
            json_out = os.path.join(scratch, name + ".out.jsonl")
            drawn = run_windows([EMULATOR, trace, "--strict", "--from", listing, "--svg", svg, "--json", json_out],
                                timeout=120)
            read_back = listing_formats.objects(read(json_out)) if os.path.exists(json_out) else []
            start = read_back[0] if read_back else {}
            if start.get("program") != listing or "listing" not in start.get("clock", ""):
                fail(f"--from {name} --json: its process object names {start.get('program')!r}, clock "
                     f"{start.get('clock')!r}: not the listing read")
            got = totals(read_back)
            if drawn.returncode != done.returncode or got != expected_totals:
                fail(f"--from {name}: exit {drawn.returncode}, totals {got}; the script: exit {done.returncode}, "
                     f"totals {expected_totals}; {drawn.stderr.strip()}")
                continue
            if marks(svg) != expected:
                fail(f"--from {name} draws otherwise than the script:\n" + "\n".join(difflib.unified_diff(
                    [str(m) for m in expected], [str(m) for m in marks(svg)], "script", name, lineterm="")))
    if not expected:
        fail("the script's picture has no marker to compare")


STARTED = re.compile(r"^\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d[+-]\d\d:\d\d$")


def check_processes(trace, script):
    """A listing's processes are its starts, whatever their ids: two runs
    appended to one file, given the same id as Wine gives every run, are two.
    --process N picks the N-th; past the last one it says how many there are;
    without --process the note on standard error says which was drawn. The
    first run is on the real clock (its start says when), the second paced."""
    for name in ("two.txt", "two.jsonl"):
        with tempfile.TemporaryDirectory(dir=os.getcwd()) as scratch:
            listing = os.path.join(scratch, name)
            play(script, listing=wine_path(listing), pace=None, expiry="1000")
            _, played, _ = play(script, listing=wine_path(listing))
            per_run = len(PLAYED.findall(played))
            text = read(listing)
            if name.endswith(".txt"):
                ids = [listed(listing, "--process", str(n))[:1] for n in (1, 2)]
                ids = [o[0]["process"] for o in ids if o]
            else:
                ids = [o["process"] for o in listing_formats.processes(listing_formats.objects(text))]
            if len(ids) != 2:
                fail(f"{name}: {len(ids)} starts in the listing")
                continue
            # The second run under the first one's id (the start line or object begins the second run).
            first_end = text.index("Morvana dry run", 1) if name.endswith(".txt") else text.index('{"type":"process"', 1)
            second = re.sub(r"(process[ \"]:?)" + str(ids[1]) + r"\b", r"\g<1>" + str(ids[0]), text[first_end:]) \
                if ids[0] != ids[1] else text[first_end:]
            with open(listing, "w", newline="") as f:
                f.write(text[:first_end] + second)
            for n in (1, 2):
                out = os.path.join(scratch, f"drawn{n}.jsonl")
                drawn = run_windows([EMULATOR, trace, "--from", listing, "--process", str(n), "--json", out],
                                    timeout=120)
                drawn_objects = listing_formats.objects(read(out)) if os.path.exists(out) else []
                calls = len(listing_formats.calls(drawn_objects))
                if drawn.returncode != 0 or calls != per_run or not calls:
                    fail(f"{name} --process {n}: exit {drawn.returncode}, {calls} calls; {drawn.stderr.strip()}")
                    continue
                # The real clock's run alone gives its start time (the text's start line ends with it).
                start = drawn_objects[0]
                if (n == 1) != bool(STARTED.match(start.get("startedAt", ""))):
                    fail(f"{name} --process {n} drew the wrong run: its process object {start}")
                if drawn.stderr.strip():
                    fail(f"{name} --process {n} says {drawn.stderr.strip()!r}")
            drawn = run_windows([EMULATOR, trace, "--from", listing, "--process", "3"], timeout=120)
            if drawn.returncode != 2 or "has 2 processes, not 3" not in drawn.stderr:
                fail(f"{name} --process 3: exit {drawn.returncode}, stderr {drawn.stderr.strip()!r}")
            drawn = run_windows([EMULATOR, trace, "--from", listing], timeout=120)
            if drawn.returncode != 0 or "has 2 processes (one per start); drew the first" not in drawn.stderr:
                fail(f"{name} without --process: exit {drawn.returncode}, stderr {drawn.stderr.strip()!r}")


def frame_times(objects):
    return [f["timeMs"] for f in listing_formats.all_frames(objects)]


def check_golden(listing, golden, what):
    """The text listing, normalised, is the golden file's."""
    check_text(listing_formats.normalise_text(listing), golden, what)


def check_text(got, golden, what):
    """`got` is the golden file's text; MORVANA_WRITE_GOLDEN=1 writes it there instead."""
    if os.environ.get("MORVANA_WRITE_GOLDEN") == "1":
        with open(golden, "w", newline="") as f:
            f.write(got)
        return
    expected = read(golden)
    if got != expected:
        fail(f"{what} differs from {os.path.basename(golden)}:\n" + "\n".join(difflib.unified_diff(
            expected.splitlines(), got.splitlines(), golden, what, lineterm="")))


def check_listing(script):
    """The paced listing of SCRIPT in the default path: its golden file (normalised), and in JSON."""
    golden = golden_listing(script)
    with tempfile.TemporaryDirectory(dir=os.getcwd()) as scratch:
        # By default in the current directory, created at the first call, each entry there on return.
        default = os.path.join(scratch, "morvana-dry-run.txt")
        code, played, err = play(script, cwd=scratch,
                                 args=["--expect-absent", "morvana-dry-run.txt", "--watch", "morvana-dry-run.txt"])
        if code != 0 or not os.path.exists(default):
            fail(f"default listing: exit {code}, file {'there' if os.path.exists(default) else 'missing'}: {played}{err}")
            return
        listing = read(default)
        # The text, with its start line and its end of process's totals.
        check_golden(listing, golden, "the default listing")
        objects = listed(default)
        check_answers(played, objects)
        # The paced clock: call k starts at (k - 1) x 10 ms, and its frame goes out then.
        calls = len(listing_formats.calls(objects))
        if frame_times(objects) != [10.0 * k for k in range(calls)]:
            fail(f"frame times {frame_times(objects)}, expected 0, 10, ... ms")
        if [(e["refused"], e["warningCount"], e["largestGapMs"]) for e in ends_of(objects)] != [(0, 0, 10.0)]:
            fail(f"the listing does not end with the process's totals: {ends_of(objects)}")

        # A second process appends to the same file; unloading writes the end as exiting does.
        code, played, err = play(script, cwd=scratch, args=["--free"])
        again = read(default)
        check_answers(played, listed(default, "--process", "2"))
        if code != 0 or not again.startswith(listing):
            fail(f"second run: exit {code}, the listing was not appended whole: {err}")
        check_golden(again[len(listing):], golden, "the second run's listing")

        # "-": standard error, and no file.
        os.remove(default)
        code, _, err = play(script, listing="-", cwd=scratch)
        if code != 0 or os.path.exists(default):
            fail(f"MORVANA_DRY_RUN_LISTING=-: exit {code}, file {os.path.exists(default)}, stderr:\n{err}")
        check_golden(err, golden, "the listing on standard error")

        # The real clock: frames measured from the first call, the down frame after its settle delay.
        code, _, err = play(script, listing=wine_path(default), pace=None, expiry=GENEROUS_EXPIRY)
        times = frame_times(listed(default))
        if code != 0 or not times or times[0] < 20 or times != sorted(times):
            fail(f"real clock: frame times {times}")


def check_json(script):
    """A listing path ending in .jsonl: JSON Lines that say what the text listing of the same run says
    (the text read back by --from)."""
    with tempfile.TemporaryDirectory(dir=os.getcwd()) as scratch:
        text_path, json_path = os.path.join(scratch, "run.txt"), os.path.join(scratch, "run.jsonl")
        code, played, err = play(script, listing=wine_path(text_path))
        code2, played2, err2 = play(script, listing=wine_path(json_path))
        read_back, objects = listed(text_path), listed(json_path)
    if code != 0 or code2 != 0 or host_answers(played) != host_answers(played2):
        fail(f"exit {code} and {code2}, or the host's answers differ: {err}{err2}")
    for problem in listing_formats.round_trip_differences(read_back, objects):
        fail(problem)
    first, last = objects[0], objects[-1]
    if first["type"] != "process" or first["tool"] != "dry run" or first["primaryScreen"] != [1920, 1080] \
            or not first["monitors"] or last["type"] != "end" or not last["active"]:
        fail(f"process object {first}, end object {last}")
    if not any(n["text"].startswith("shifted ") for f in listing_formats.all_frames(objects) for n in f["notes"]):
        fail("no frame of the script notes the edge clamp's shift")


def check_unwritable(script):
    with tempfile.TemporaryDirectory(dir=os.getcwd()) as scratch:
        _, answered, _ = play(script, listing=wine_path(os.path.join(scratch, "ok.txt")))
        cases = [
            ("a missing directory", wine_path(os.path.join(scratch, "missing", "listing.txt")), "cannot open"),
            ("a directory", wine_path(scratch), "cannot open"),
            ("a full disk", "Z:\\dev\\full", "cannot write"),
        ]
        for name, path, said in cases:
            # Wine's debugstr channel shows what reaches the debugger.
            code, played, err = play(script, listing=path, wine_debug="-all,+debugstr")
            messages = [line for line in err.splitlines() if line.startswith("Morvana dry run: ")]
            debugger = [line for line in err.splitlines() if 'OutputDebugStringA "Morvana dry run: ' in line]
            if code != 0 or host_answers(played) != host_answers(answered):
                fail(f"{name}: exit {code}, answers differ from a writable run:\n{played}")
            if len(messages) != 1 or said not in messages[0] or "every call is still answered" not in messages[0]:
                fail(f"{name}: expected one message saying '{said}' on standard error, got:\n{err}")
            elif len(debugger) != 1:
                fail(f"{name}: expected the message once in the debugger's output, got:\n{err}")
            else:
                print(f"{name}: {messages[0]}")


def first_line(listing):
    """The start line, normalised (its process id, and its start time, which only the real clock has)."""
    return listing_formats.normalise_text(listing.split("\n", 1)[0])


def check_settings(script):
    """Each case's start line is its line in settings.first-lines.txt: the clock and the expiry limit
    it names, and the value it rejected."""
    # (name, pace, expiry, listing in the current directory, a value rejected)
    cases = [
        ("both unset", None, GENEROUS_EXPIRY, False, False),
        ("a paced clock", PACE, None, False, False),
        ("a longer expiry", PACE, "1000", False, False),
        # Empty counts as unset, whether or not the listing's path was looked up first.
        ("an empty pace", "", GENEROUS_EXPIRY, False, False),
        ("an empty pace, listing named", "", GENEROUS_EXPIRY, True, False),
        ("an empty expiry", PACE, "", False, False),
        ("an empty expiry, listing named", PACE, "", True, False),
    ] + [(f"pace {v!r}", v, GENEROUS_EXPIRY, True, True) for v in ["abc", "-5", "10ms", "0", "60001"]
    ] + [(f"expiry {v!r}", PACE, v, True, True) for v in ["abc", "0", "60001", "1.5"]]
    first_lines = []
    with tempfile.TemporaryDirectory(dir=os.getcwd()) as scratch:
        default = os.path.join(scratch, "morvana-dry-run.txt")
        for name, pace, expiry, named, rejected in cases:
            if os.path.exists(default):
                os.remove(default)
            code, played, err = play(script, listing=wine_path(default) if named else None, pace=pace, expiry=expiry,
                                     cwd=scratch, wine_debug="-all,+debugstr")
            listing = read(default) if os.path.exists(default) else ""
            first_lines.append(f"{name}: {first_line(listing)}")
            messages = [line for line in err.splitlines() if line.startswith("Morvana dry run: ")]
            debugger = [line for line in err.splitlines() if 'OutputDebugStringA "Morvana dry run: ' in line]
            if code != 0:
                fail(f"{name}: exit {code}, first line {first_line(listing)!r}")
            elif len(messages) != rejected or len(debugger) != rejected:
                fail(f"{name}: {len(messages)} messages on standard error, {len(debugger)} to the debugger:\n{err}")
            elif rejected and "the default is used" not in messages[0]:
                fail(f"{name}: {messages[0]}")
            else:
                print(f"{name}: {first_line(listing)[first_line(listing).index('clock:'):]}" +
                      (f"; said: {messages[0]}" if messages else ""))
        # The flush setting: "exit" is said on the first line; another value is said once and ignored.
        # Either way the rest of the listing is the paced run's, whole.
        rest = read(golden_listing(script)).split("\n", 1)[1]
        for flush, said in [("exit", False), ("soon", True)]:
            if os.path.exists(default):
                os.remove(default)
            code, played, err = play(script, listing=wine_path(default), flush=flush, wine_debug="-all,+debugstr")
            listing = read(default)
            os.remove(default)
            first_lines.append(f"flush {flush}: {first_line(listing)}")
            messages = [line for line in err.splitlines() if line.startswith("Morvana dry run: ")]
            if code != 0 or len(messages) != said or listing_formats.normalise_text(listing).split("\n", 1)[1] != rest:
                fail(f"MORVANA_DRY_RUN_FLUSH={flush}: exit {code}, messages {messages}:\n{listing}")
            else:
                print(f"flush {flush}: {first_line(listing)[first_line(listing).index('expiry'):]}" +
                      (f"; said: {messages[0]}" if messages else ""))
        check_text("".join(line + "\n" for line in first_lines), os.path.join(HERE, "settings.first-lines.txt"),
                   "the list of start lines")
        # The limit at work on a paced clock: 150 ms per call expires the tap's move at
        # the default, and is accepted with a note under a limit of 1000 ms.
        # The listings are golden files: the expiry's warning and note as worded.
        for expiry, first_code, notes, variant in [(None, "1460", False, "pace150"),
                                                   ("1000", None, True, "pace150-expiry1000")]:
            code, played, _ = play(script, listing=wine_path(default), pace="150", expiry=expiry)
            check_golden(read(default), golden_listing(script, variant), f"pace 150, expiry {expiry}")
            objects = listed(default)
            os.remove(default)
            refused = [error for _, result, error in host_answers(played) if result == "FALSE"]
            found = sum(1 for f in listing_formats.all_frames(objects) for n in f["notes"]
                        if n["rule"] == "expiry" and n["evidence"] == "older reference"
                        and "more than the older reference's 100 ms" in n["text"])
            if code != 0 or refused[:1] != ([first_code] if first_code else []) or bool(found) != notes:
                fail(f"pace 150, expiry {expiry}: refused {refused}, {found} expiry notes:\n{objects}")


def check_concurrent(script):
    for name in ("shared.txt", "shared.jsonl"):
        for flush in (None, "exit"):
            check_concurrent_writers(script, name, flush)


def json_lines(text):
    """The objects of a JSON Lines listing, each line whole: a line that is not one object fails."""
    found = []
    for number, line in enumerate(text.splitlines(), 1):
        try:
            found.append(json.loads(line))
        except ValueError:
            fail(f"line {number} is garbled: {line!r}")
    return found


def check_concurrent_writers(script, name, flush):
    """Every entry whole, in a listing that two processes of four threads each write: in JSON Lines each
    line one object; in text each process read back by --from, every line of it (a frame short of a
    contact line stops it), to its end."""
    threads, processes = 4, 2
    with tempfile.TemporaryDirectory(dir=os.getcwd()) as scratch:
        path = os.path.join(scratch, name)
        _, alone, _ = play(script, listing=wine_path(os.path.join(scratch, "alone.txt")))
        per_thread = len(PLAYED.findall(alone))
        env = dict(os.environ, MORVANA_DRY_RUN_LISTING=wine_path(path), MORVANA_DRY_RUN_PACE=PACE)
        env.pop("MORVANA_DRY_RUN_FLUSH", None)
        if flush:
            env["MORVANA_DRY_RUN_FLUSH"] = flush
        running = [subprocess.Popen([EMULATOR, PLAYER, DRY_RUN, script, "--threads", str(threads)], env=env)
                   for _ in range(processes)]
        codes = [p.wait(timeout=120) for p in running]
        if codes != [0] * processes:
            fail(f"players exited {codes}")
        text = read(path)
        if name.endswith(".jsonl"):
            everything = json_lines(text)
            runs = [[o for o in everything if o["process"] == p["process"]]
                    for p in listing_formats.processes(everything)]
        else:
            runs = [listed(path, "--process", str(n)) for n in range(1, processes + 1)]
            beyond = run_windows([EMULATOR, TRACE, "--from", path, "--process", str(processes + 1)], timeout=120)
            if f"has {processes} processes, not {processes + 1}" not in beyond.stderr:
                fail(f"--process {processes + 1}: {beyond.stderr.strip()!r}")
    calls = {}
    for objects in runs:
        for call in listing_formats.calls(objects):
            calls.setdefault(call["process"], []).append(call["call"])
        injected = [p["count"] for c in listing_formats.calls(objects) for p in c["platformCalls"]
                    if p["function"] == "InjectTouchInput"]
        if [len(f["contacts"]) for f in listing_formats.all_frames(objects)] != injected:
            fail(f"{name}: a frame lost contacts")
    expected = list(range(1, threads * per_thread + 1))
    if len(calls) != processes or any(sorted(numbers) != expected for numbers in calls.values()):
        fail(f"{name}: calls per process {({p: len(n) for p, n in calls.items()})}, expected {len(expected)} each")
    ends = sum(len(ends_of(objects)) for objects in runs)
    if ends != processes:
        fail(f"{name}: {ends} end-of-process entries, expected {processes}")
    print(f"{name}: {processes} processes x {threads} threads, flush {flush or 'as it comes'}: "
          f"{len(text.splitlines())} lines, {sum(len(n) for n in calls.values())} calls")


def gesture_calls(objects):
    """[(gesture call, its end, [export call with its answer])] of a listing, in order."""
    calls = listing_formats.calls(objects)
    return [((g["name"], g["arguments"], g.get("points")),
             (g["result"], None if g["result"] else g["lastError"], g["cancelled"], g["problemRule"]),
             [f"{c['described']} -> {answered(c)}" for c in calls if c["gesture"] == g["gesture"]])
            for g in listing_formats.gestures(objects)]


def is_subsequence(part, whole):
    remaining = iter(whole)
    return all(item in remaining for item in part)


def check_gestures(trace, library, script):
    """The real clock may make a step late, and a late step sends only the
    latest move: so the dry run's calls of each gesture are morvana-trace's
    (whose timeline is exact) or a part of them, with the same down, last
    move and up."""
    with tempfile.TemporaryDirectory(dir=os.getcwd()) as scratch:
        traced = os.path.join(scratch, "traced.jsonl")
        done = run_windows([EMULATOR, trace, "--strict", "--json", traced, script], timeout=120)
        if done.returncode != 0:
            fail(f"morvana-trace --strict exited {done.returncode}: {done.stdout}{done.stderr}")
        expected = gesture_calls(listing_formats.objects(read(traced)))
        # As a host has them: both DLLs beside each other.
        shutil.copy(DRY_RUN, os.path.join(scratch, "Morvana.dll"))
        shutil.copy(library, os.path.join(scratch, "MorvanaGestures.dll"))
        path = os.path.join(scratch, "listing.txt")
        env = dict(os.environ, MORVANA_DRY_RUN_LISTING=wine_path(path), MORVANA_DRY_RUN_EXPIRY="1000")
        env.pop("MORVANA_DRY_RUN_PACE", None)
        played = run_windows([EMULATOR, PLAYER, wine_path(os.path.join(scratch, "Morvana.dll")), script,
                              "--gestures", wine_path(os.path.join(scratch, "MorvanaGestures.dll"))],
                             timeout=120, env=env)
        if played.returncode != 0:
            fail(f"player exited {played.returncode}: {played.stdout}{played.stderr}")
        listing = read(path)
        objects = listed(path)
    got = gesture_calls(objects)
    if len(got) != len(expected) or not expected:
        fail(f"{len(got)} gesture calls listed, morvana-trace has {len(expected)}:\n{listing}")
    for (call, end, calls), (want_call, want_end, want_calls) in zip(got, expected):
        if (call, end) != (want_call, want_end):
            fail(f"listed {call} {end}, morvana-trace has {want_call} {want_end}")
        elif want_calls and (calls[:1] != want_calls[:1] or calls[-2:] != want_calls[-2:]
                             or not is_subsequence(calls, want_calls)):
            fail(f"{call}: the dry run's calls are not morvana-trace's:\n" + "\n".join(calls))
        elif not want_calls and calls:
            fail(f"{call}: refused before any call, yet {len(calls)} calls are listed")
    # The one warning is the script's deliberate refusal before any call.
    ends = ends_of(objects)
    if listing_formats.warning_rules(objects) != ["gesture-clamp-range"] or [
            (e["gestures"], e["failedGestures"], e["failedBeforeAnyFrame"], e["refused"], e["warningCount"])
            for e in ends] != [(13, 1, 1, 0, 1)]:
        fail("the dry run warned or refused otherwise than the script declares:\n" + listing)
    # The script's interval line: a setting call, listed with the value it returned.
    listed_settings = [o["text"] for o in listing_formats.settings(objects)]
    for setting in ("MorvanaSetRestTime(ms=50) -> 100", "MorvanaSetGestureInterval(intervalMs=20) -> 10"):
        if setting not in listed_settings:
            fail(f"the setting {setting} is not listed:\n" + listing)
    print(listing, end="")


def check_scaled(script, dpi):
    """The tap script at a display scale, from a per-monitor-aware thread (Wine
    starts every program so), an unaware one, and one that turns unaware after
    its first call."""
    percent = (int(dpi) * 100 + 48) // 96
    # What the warning says of the frame's contact: where it lands and where the thread meant it.
    warning = re.compile(r"^warning: dpi-unaware \(reported\): the frame comes from a DPI-unaware thread, .*"
                         r"contact 0 at \((\d+), (\d+)\), on a monitor at (\d+) %, lands at physical \(\1, \2\), "
                         r"not at \((\d+), (\d+)\) where the thread sees \(\1, \2\)[;.]")
    with tempfile.TemporaryDirectory(dir=os.getcwd()) as scratch:
        path = os.path.join(scratch, "listing.txt")
        runs, texts = {}, {}
        for name, args in [("aware", []), ("unaware", ["--awareness", "unaware"]),
                           ("switching", ["--switch-after", "1", "unaware"])]:
            if os.path.exists(path):
                os.remove(path)
            code, played, err = play(script, listing=wine_path(path), args=args)
            if code != 0:
                fail(f"{name}: player exited {code}: {played}{err}")
            texts[name], runs[name] = read(path), listed(path)
        code, _, err = play(script, listing=wine_path(os.path.join(scratch, "listing.jsonl")))
        objects = listed(os.path.join(scratch, "listing.jsonl"))
    frames = lambda run: len(listing_formats.all_frames(run))
    dpi_unaware = lambda run: [w["message"] for f in listing_formats.all_frames(run) for w in f["warnings"]
                               if w["rule"] == "dpi-unaware"]
    for name, run in runs.items():
        start = run[0] if run else {}
        if start.get("monitors") != [[0, 0, 1920, 1080]] or start.get("monitorScales") != [percent]:
            fail(f"{name}: the start does not give the monitor's scale {percent} %: {start}")
        if [s for s in listing_formats.settings(run) if s["text"] == "display change"] \
                or [e["refused"] for e in ends_of(run)] != [0]:
            fail(f"{name}: a display change or a refusal:\n{texts[name]}")
    if dpi_unaware(runs["aware"]):
        fail("a per-monitor-aware thread's frames drew the dpi-unaware warning:\n" + texts["aware"])
    found = [m.groups() for m in map(warning.match, dpi_unaware(runs["unaware"])) if m]
    if len(found) != frames(runs["unaware"]) or any(
            int(meant) != (int(x) * percent * 2 + 100) // 200 or int(scale) != percent for x, _, scale, meant, _ in found):
        fail(f"unaware: {len(found)} dpi-unaware warnings for {frames(runs['unaware'])} frames, "
             f"landing {found}:\n{texts['unaware']}")
    # The switching thread: its first call's frame is aware, the rest unaware; nothing reads as a display change.
    if len(dpi_unaware(runs["switching"])) != frames(runs["switching"]) - 1:
        fail("switching: the frames after the switch do not all draw the warning:\n" + texts["switching"])
    if objects[0].get("monitorScales") != [percent]:
        fail(f"JSON Lines: the process object's monitorScales is {objects[0].get('monitorScales')}")
    print(texts["unaware"], end="")


# What the refusing host's calls answer, and the text MorvanaGetGestureProblem then gives.
REFUSALS = [
    ("MorvanaDrag", "0, last error 87", "gesture-off-desktop",
     "move 8 of 10 would put contact 0 at (2020, 540), right of the virtual desktop's last column x = 1919 "
     "(desktop (0, 0)-(1920, 1080))"),
    ("MorvanaPinch", "0, last error 87", "gesture-clamp-range",
     "contact 1 would start at (1850, 540), right of the two-finger down's exact range 0 to 1824 on a 1920-pixel "
     "screen; move the centre left or start the pair upright"),
    ("MorvanaHold", "0, last error 87", "gesture-duration", "durationMs -5 is negative; a gesture takes 0 ms or more"),
    ("MorvanaSetGestureInterval", "0, last error 87", "gesture-interval",
     "intervalMs 200 is outside 1 to 50 ms, the intervals that keep a gesture's frames under the platform's 100 ms "
     "expiry; the interval stays as it was"),
    ("MorvanaHold", "0, last error 1223", None, ""),
    ("MorvanaTap", "1, last error 0", None, ""),
]
# The gestures among them, as listed: (name, last error (0: accepted), the check that refused it, its text).
GESTURES_LISTED = [(call, int(answer.rsplit(" ", 1)[1]), rule, text) for call, answer, rule, text in REFUSALS
                   if not call.startswith("MorvanaSet")]
CANCELLED_HOLD = {"x": 960, "y": 540, "durationMs": 3000}


def run_refusing_host(dry_run, library, host, emulator, scratch, name):
    """The refusing host run in SCRATCH beside the dry-run Morvana.dll and the
    gesture library, as a host ships (the folder of the program is searched
    first), on the real clock; its listing is SCRATCH/NAME. (run, listing path)"""
    shutil.copy(dry_run, os.path.join(scratch, "Morvana.dll"))
    shutil.copy(library, os.path.join(scratch, "MorvanaGestures.dll"))
    host_copy = shutil.copy(host, os.path.join(scratch, "host.exe"))
    path = os.path.join(scratch, name)
    env = dict(os.environ, MORVANA_DRY_RUN_LISTING=wine_path(path), MORVANA_DRY_RUN_EXPIRY="1000")
    env.pop("MORVANA_DRY_RUN_PACE", None)
    ran = run_windows([emulator, host_copy, wine_path(os.path.join(scratch, "MorvanaGestures.dll"))],
                      timeout=120, env=env)
    return ran, path


def check_refusals(trace, library, host):
    """A host's refused gestures through the dry-run module: the text the
    host reads, the listing's warnings (text and JSON), and --from's totals,
    --strict and JSON counts."""
    for name in ("refusals.txt", "refusals.jsonl"):
        with tempfile.TemporaryDirectory(dir=os.getcwd()) as scratch:
            ran, path = run_refusing_host(DRY_RUN, library, host, EMULATOR, scratch, name)
            got = normal(ran.stdout).splitlines()
            want = [f"{call} -> {answer}: {text}" for call, answer, _, text in REFUSALS]
            if ran.returncode != 0 or got != want:
                fail(f"the host exited {ran.returncode} and printed:\n" + "\n".join(difflib.unified_diff(want, got, lineterm="")))
            objects = listed(path)
            gesture_ends = [(g["name"], g["problemRule"], g["problemText"], g["cancelled"], g["result"],
                             None if g["result"] else g["lastError"]) for g in listing_formats.gestures(objects)]
            want_ends = [(call, rule, text or None, code == 1223, code == 0, code or None)
                         for call, code, rule, text in GESTURES_LISTED]
            if gesture_ends != want_ends:
                fail(f"{name}: the gestures listed\n  {gesture_ends}\nnot\n  {want_ends}")
            if [g["arguments"] for g in listing_formats.gestures(objects) if g["cancelled"]] != [CANCELLED_HOLD]:
                fail(f"{name}: the cancelled hold is not listed as cancelled")
            if [(s["text"].startswith("MorvanaSetGestureInterval(intervalMs=200) -> 0, "), s.get("problemRule"))
                    for s in listing_formats.settings(objects)] != [(True, "gesture-interval")]:
                fail(f"{name}: the rejected interval is not listed: {listing_formats.settings(objects)}")
            check_gesture_totals(f"{name}", objects)
            out = os.path.join(scratch, "drawn.jsonl")
            drawn = run_windows([EMULATOR, trace, "--strict", "--from", path, "--json", out], timeout=120)
            drawn_objects = listing_formats.objects(read(out)) if os.path.exists(out) else []
            if drawn.returncode != 1:
                fail(f"--strict --from {name}: exit {drawn.returncode}; {drawn.stderr.strip()}")
            check_gesture_totals(f"--from {name} --json", drawn_objects)
            drawn_problems = [(g["problemRule"], g["problemText"]) for g in listing_formats.gestures(drawn_objects)]
            for call, _, rule, text in REFUSALS[:3]:
                if (rule, text) not in drawn_problems:
                    fail(f"--from {name} lists no {rule} warning")


def check_gesture_totals(where, objects):
    counts = [{k: e.get(k) for k in ("gestures", "failedGestures", "failedBeforeAnyFrame", "cancelledGestures",
                                     "warningCount")} for e in ends_of(objects)]
    if counts != [{"gestures": 5, "failedGestures": 4, "failedBeforeAnyFrame": 3, "cancelledGestures": 1,
                   "warningCount": 3}]:
        fail(f"{where}: the end object counts {counts}")


def check_overlap(trace, library, script):
    """A host thread's export calls made while another thread's gesture plays
    are listed on their own with a gesture-overlap warning, in both formats:
    the gesture's export calls are those of its own thread; --from counts the
    warnings (--strict exits 1) and keeps those calls apart from the gesture."""
    own_calls = sum(1 for line in open(script) if re.match(r"^[A-Z]\w+Injection", line))
    shown = ""
    with tempfile.TemporaryDirectory(dir=os.getcwd()) as scratch:
        shutil.copy(DRY_RUN, os.path.join(scratch, "Morvana.dll"))
        shutil.copy(library, os.path.join(scratch, "MorvanaGestures.dll"))
        for name in ("listing.txt", "listing.jsonl"):
            path = os.path.join(scratch, name)
            env = dict(os.environ, MORVANA_DRY_RUN_LISTING=wine_path(path), MORVANA_DRY_RUN_EXPIRY=GENEROUS_EXPIRY)
            env.pop("MORVANA_DRY_RUN_PACE", None)
            played = run_windows([EMULATOR, PLAYER, wine_path(os.path.join(scratch, "Morvana.dll")), script,
                                  "--gestures", wine_path(os.path.join(scratch, "MorvanaGestures.dll")), "--overlap"],
                                 timeout=120, env=env)
            if played.returncode != 0:
                fail(f"player exited {played.returncode}: {played.stdout}{played.stderr}")
                continue
            listing = read(path)
            shown = shown or listing
            objects = listed(path)
            calls = listing_formats.calls(objects)
            gesture = listing_formats.gestures(objects)[0] if listing_formats.gestures(objects) else {"gesture": 1}
            overlapping = [c for c in calls if c["overlappedGesture"] == gesture["gesture"]]
            if len(overlapping) != own_calls or any(c["gesture"] is not None for c in overlapping):
                fail(f"{name}: {len(overlapping)} calls overlap the gesture, expected {own_calls}, "
                     f"none of them its own:\n{listing}")
            ours = sum(1 for c in calls if c["gesture"] == gesture["gesture"])
            if gesture.get("exportCalls") != ours or ours < 3:
                fail(f"{name}: the gesture's exportCalls is {gesture.get('exportCalls')}, its own thread made {ours}")
            if [e["warningCount"] >= own_calls for e in ends_of(objects)] != [True]:
                fail(f"{name}: the end counts {ends_of(objects)} warnings, fewer than the overlaps")
            out, svg = os.path.join(scratch, name + ".out.jsonl"), os.path.join(scratch, name + ".svg")
            strict = run_windows([EMULATOR, trace, "--strict", "--from", path, "--json", out, "--svg", svg],
                                 timeout=120)
            drawn_warnings = len(re.findall(r"<title>\d+\. [^<]*: gesture-overlap: another thread",
                                            read(svg))) if os.path.exists(svg) else 0
            if drawn_warnings != own_calls:
                fail(f"--from {name} --svg: {drawn_warnings} gesture-overlap warnings drawn, expected {own_calls}")
            drawn = listing_formats.objects(read(out)) if os.path.exists(out) else []
            if strict.returncode != 1 or listing_formats.warning_rules(drawn).count("gesture-overlap") != own_calls:
                fail(f"--strict --from {name}: exit {strict.returncode}, expected 1 with {own_calls} "
                     f"gesture-overlap warnings:\n{strict.stdout}{strict.stderr}")
            if sum(1 for c in listing_formats.calls(drawn) if c.get("overlappedGesture")) != own_calls:
                fail(f"--from {name} --json: the overlapping calls are not marked:\n{read(out) if drawn else ''}")
            plain = run_windows([EMULATOR, trace, "--from", path], timeout=120)
            if plain.returncode != 0:
                fail(f"--from {name} without --strict: exit {plain.returncode}")
    print(shown, end="")


if __name__ == "__main__":
    EMULATOR, PLAYER, DRY_RUN, check, *rest = sys.argv[1:]
    # morvana-trace reads the text listings back: built beside the player, which depends on it.
    TRACE = os.path.join(os.path.dirname(PLAYER), "morvana-trace.exe")
    {"same-frames": check_same_frames, "listing": check_listing, "json": check_json, "from": check_from,
     "processes": check_processes, "unwritable": check_unwritable,
     "concurrent": check_concurrent, "settings": check_settings, "gestures": check_gestures,
     "overlap": check_overlap, "refusals": check_refusals, "scaled": check_scaled}[check](*rest)
    print("PASS" if not failures else f"FAIL: {len(failures)} problems")
    sys.exit(1 if failures else 0)


def check_setting_read_back(emulator, dry_run, trace, library, host):
    """The refusing host's rejected MorvanaSetGestureInterval(200), listed by
    the dry run in each format and read back with --from: the trace tool's
    listing has it as the dry run listed it, with its check under it, its JSON
    Lines give the rule and text, its page lists it as an entry of no frames
    at its place among the others, and no total counts it (--strict counts
    the three refused gestures only). Run by itself (tests/dryrun/CMakeLists.txt),
    so it takes what it runs as arguments."""
    rule, text = next((rule, text) for call, _, rule, text in REFUSALS if call == "MorvanaSetGestureInterval")
    called = "MorvanaSetGestureInterval(intervalMs=200) -> 0, last error ERROR_INVALID_PARAMETER (87)"
    checked = f"  warning: {rule} (checked before any call): {text}\n"
    for name in ("settings.txt", "settings.jsonl"):
        with tempfile.TemporaryDirectory(dir=os.getcwd()) as scratch:
            ran, path = run_refusing_host(dry_run, library, host, emulator, scratch, name)
            if ran.returncode != 0 or not os.path.exists(path):
                fail(f"{name}: the host exited {ran.returncode}: {ran.stdout}{ran.stderr}")
                continue
            out, page = os.path.join(scratch, "drawn.jsonl"), os.path.join(scratch, "drawn.html")
            drawn = run_windows([emulator, trace, "--strict", "--from", path, "--json", out, "--html", page],
                                timeout=120)
            listed = normal(drawn.stdout)
            if f"\nsetting: {called}\n{checked}" not in listed:
                fail(f"--from {name}: the rejected interval is not listed with its check:\n{listed}")
            totals = listed.strip().splitlines()[-1:]
            if drawn.returncode != 1 or not totals or ", 0 refused, 3 warnings;" not in totals[0]:
                fail(f"--strict --from {name}: exit {drawn.returncode}, totals {totals}: the setting counted?")
            objects = listing_formats.objects(read(out)) if os.path.exists(out) else []
            settings = [(o["text"], o.get("problemRule"), o.get("problemText")) for o in objects if o["type"] == "setting"]
            if settings != [(called, rule, text)]:
                fail(f"--from {name} --json: the setting objects are {settings}")
            html = read(page) if os.path.exists(page) else ""
            run = listing_formats.page_run(html)
            entries = run["calls"] if run else []
            texts = [e["text"] for e in entries]
            at = texts.index(f"setting: {called}\n{checked}") if f"setting: {called}\n{checked}" in texts else -1
            # After the refused hold's entry and before the cancelled hold's first call, at the time of the one before.
            if at < 1 or entries[at]["frames"] or "MorvanaHold(x=500, y=500, durationMs=-5)" not in texts[at - 1] \
                    or entries[at]["t"] < entries[at - 1]["t"] or "durationMs=3000" not in texts[at + 1]:
                fail(f"--from {name} --html: the setting's entry is not where it was made:\n" +
                     "\n".join(f"{e['t']}: {e['text'][:100]}" for e in entries[:at + 2]))
