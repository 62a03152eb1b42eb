#!/usr/bin/python3
"""Plays gesture scripts through the dry-run Morvana.dll with a host that
calls its exports directly (the player), and checks the module's listing and
answers.

usage: check_dry_run.py EMULATOR PLAYER DRY_RUN_DLL CHECK [ARGS...]
  same-frames TRACE SCRIPT  morvana-trace (real module) and the dry run list the same calls and frames
  listing SCRIPT            default path, standard error, appending, timeline, unloading
  from TRACE SCRIPT         morvana-trace --from the dry run's listing (text, JSON) draws what the script draws,
                            and its --json names the listing it read
  processes TRACE SCRIPT    --process N picks the N-th process of a listing of two
  json SCRIPT               a .jsonl listing says what the text listing of the same run says
  unwritable SCRIPT         a listing that cannot be written: every call answered, said once
  concurrent SCRIPT         two processes of four threads each, one listing: every entry whole, written as
                            it comes and with MORVANA_DRY_RUN_FLUSH=exit
  scaled SCRIPT DPI         in a prefix whose display runs at DPI: the monitors' scale on the first line,
                            the dpi-unaware warning for an unaware thread's frames and not for an aware one's,
                            no display change when a thread switches
  settings SCRIPT           MORVANA_DRY_RUN_PACE and MORVANA_DRY_RUN_EXPIRY: good, bad and empty values
  gestures TRACE LIBRARY SCRIPT
                            a host's gestures through MorvanaGestures.dll beside the dry run, on the
                            real clock: listed beneath each gesture call, accepted, no warning
  overlap TRACE LIBRARY SCRIPT
                            a host thread's export calls during another thread's gesture: listed on
                            their own with gesture-overlap, in both formats and by --from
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
from checking import fail, failures, normal, run_windows  # noqa: E402

HOST_ERROR = 4242  # the player's last error before each call
NO_DESKTOP_QUERIES = ("OneFingerInjectionRelative(", "TwoFingerInjectionAbsolute(")
PACE = "10"
# On the real clock a loaded machine may pause a process for longer than the
# platform's 100 ms: those runs expire nothing.
GENEROUS_EXPIRY = "60000"


def wine_path(path):
    return "Z:" + os.path.abspath(path).replace("/", "\\")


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


def read(path):
    with open(path, newline="") as f:
        return f.read()

CALL = re.compile(r"^(?:line \d+|call \d+ \(process (\d+)\)): (\w+\(.*\)) -> (.*)$")
TIME = re.compile(r" at t=[\d.]+ ms")
# The totals; the largest gap that follows depends on the clock.
SUMMARY = re.compile(r"^ *(\d+ frames?, \d+ refused, \d+ warnings?)(; largest gap while contacts were active [\d.]+ ms)?$")


def calls_and_frames(listing):
    """The calls of a listing with what each made, its times and numbering left out:
    morvana-trace's and the dry run's listings of one script come out equal."""
    out, inside = [], False
    for line in listing.splitlines():
        if m := CALL.match(line):
            out.append(f"call {m[2]} -> {m[3]}")
            inside = True
        elif m := SUMMARY.match(line):
            out.append(m[1])
        elif re.match(r"^end of (script|process \d+):$", line):
            inside = True
        elif line.startswith("  ") and inside:
            out.append(TIME.sub("", line))
        else:
            inside = False
    return out


def answers(listing):
    """(call, result) of each call line: the result as the host gets it."""
    return [(m[2], m[3]) for line in listing.splitlines() if (m := CALL.match(line))]

PLAYED = re.compile(r"^call \d+: (\w+\(.*\)) -> (TRUE|FALSE), last error (\d+)$", re.M)


def host_answers(played):
    """What the host read after each call, less what Wine's cursor and window
    queries may leave in the last error of an accepted call."""
    return [(call, result, error if result == "FALSE" or call.startswith(NO_DESKTOP_QUERIES) else None)
            for call, result, error in PLAYED.findall(played)]


def check_answers(played, listing):
    """What the host read after each call is what the listing says it got."""
    host = PLAYED.findall(played)
    listed = answers(listing)
    if len(host) != len(listed):
        fail(f"the player made {len(host)} calls, the listing has {len(listed)}")
    for (call, result, error), (listed_call, listed_result) in zip(host, listed):
        error = int(error)
        if call != listed_call:
            fail(f"played {call}, listed {listed_call}")
        elif result == "TRUE" or "no frame submitted" in listed_result:
            # Accepted, or nothing submitted: the dry run's own file writes leave the
            # host's last error alone. (Under Wine the cursor and window queries of
            # the other exports may leave an error of their own.)
            untouched = error == HOST_ERROR or not call.startswith(NO_DESKTOP_QUERIES)
            if not listed_result.startswith(result) or not untouched:
                fail(f"{call}: host got {result} with last error {error}, listing says {listed_result}")
        elif not listed_result.startswith(f"FALSE, last error {error} "):
            fail(f"{call}: host got FALSE with last error {error}, listing says {listed_result}")


def check_same_frames(trace, script):
    done = run_windows([EMULATOR, trace, script], timeout=120)
    traced = done.stdout.replace("\r\n", "\n")
    if done.returncode != 0:
        fail(f"morvana-trace exited {done.returncode}: {done.stderr}")
    with tempfile.TemporaryDirectory(dir=os.getcwd()) as scratch:
        path = os.path.join(scratch, "listing.txt")
        code, played, err = play(script, listing=wine_path(path))
        if code != 0:
            fail(f"player exited {code}: {played}{err}")
        listing = read(path)
    expected, got = calls_and_frames(traced), calls_and_frames(listing)
    if expected != got:
        import difflib
        fail("the dry run's calls and frames differ from morvana-trace's:\n" +
             "\n".join(difflib.unified_diff(expected, got, "morvana-trace", "dry run", lineterm="")))
    if not any("refused" in line for line in got) or not any("warning" in line for line in got):
        fail("the script drew no refusal or warning: the comparison would not show the model's answers")
    check_answers(played, listing)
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


def check_from(trace, script):
    """morvana-trace --from a dry-run listing, text or JSON, draws the strokes
    and markers that the script of the same calls draws, with the same totals
    and --strict status."""
    with tempfile.TemporaryDirectory(dir=os.getcwd()) as scratch:
        traced_svg = os.path.join(scratch, "script.svg")
        done = run_windows([EMULATOR, trace, "--strict", "--svg", traced_svg, script], timeout=120)
        totals = [m[1] for m in map(SUMMARY.match, done.stdout.replace("\r", "").splitlines()) if m]
        expected = marks(traced_svg)
        for name in ("listing.txt", "listing.jsonl"):
            listing, svg = os.path.join(scratch, name), os.path.join(scratch, name + ".svg")
            code, played, err = play(script, listing=wine_path(listing))
            json_out = os.path.join(scratch, name + ".out.jsonl")
            drawn = run_windows([EMULATOR, trace, "--strict", "--from", listing, "--svg", svg, "--json", json_out],
                                timeout=120)
            start = {}
            if os.path.exists(json_out):
                with open(json_out, encoding="utf-8") as f:
                    start = json.loads(f.readline())
            if start.get("program") != listing or "listing" not in start.get("clock", ""):
                fail(f"--from {name} --json: its process object names {start.get('program')!r}, clock "
                     f"{start.get('clock')!r}: not the listing read")
            got = [m[1] for m in map(SUMMARY.match, drawn.stdout.replace("\r", "").splitlines()) if m]
            if drawn.returncode != done.returncode or got != totals:
                fail(f"--from {name}: exit {drawn.returncode}, totals {got}; the script: exit {done.returncode}, "
                     f"totals {totals}; {drawn.stderr.strip()}")
                continue
            if marks(svg) != expected:
                import difflib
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
            play(script, listing=wine_path(listing))
            text = read(listing)
            ids = re.findall(r"^Morvana dry run \(injects nothing\) in process (\d+)|^\{\"type\":\"process\",\"process\":(\d+)",
                             text, re.M)
            ids = [a or b for a, b in ids]
            if len(ids) != 2:
                fail(f"{name}: {len(ids)} starts in the listing")
                continue
            # The second run under the first one's id.
            first_end = text.index("Morvana dry run", 1) if name.endswith(".txt") else text.index('{"type":"process"', 1)
            second = re.sub(r"(process[ \"]:?)" + ids[1] + r"\b", r"\g<1>" + ids[0], text[first_end:]) \
                if ids[0] != ids[1] else text[first_end:]
            with open(listing, "w", newline="") as f:
                f.write(text[:first_end] + second)
            if name.endswith(".txt"):
                starts = re.findall(r"^Morvana dry run .*$", text, re.M)
                started = [re.search(r", started (\S+)$", line) for line in starts]
                if not (started[0] and STARTED.match(started[0][1])) or started[1]:
                    fail(f"the start lines do not end with the real clock's start time only:\n" + "\n".join(starts))
            per_run = len(answers(text)) // 2 if name.endswith(".txt") else None
            for n in (1, 2):
                out = os.path.join(scratch, f"drawn{n}.jsonl")
                drawn = run_windows([EMULATOR, trace, "--from", listing, "--process", str(n), "--json", out],
                                    timeout=120)
                calls = len(re.findall(r"^call \d+: ", drawn.stdout.replace("\r", ""), re.M))
                if drawn.returncode != 0 or (per_run is not None and calls != per_run) or not calls:
                    fail(f"{name} --process {n}: exit {drawn.returncode}, {calls} calls; {drawn.stderr.strip()}")
                    continue
                start = json.loads(read(out).splitlines()[0])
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


def frame_times(listing):
    return [float(t) for t in re.findall(r"^  frame \d+ at t=([\d.]+) ms", listing, re.M)]


def check_listing(script):
    with tempfile.TemporaryDirectory(dir=os.getcwd()) as scratch:
        # By default in the current directory, created at the first call, each entry there on return.
        default = os.path.join(scratch, "morvana-dry-run.txt")
        code, played, err = play(script, cwd=scratch,
                                 args=["--expect-absent", "morvana-dry-run.txt", "--watch", "morvana-dry-run.txt"])
        if code != 0 or not os.path.exists(default):
            fail(f"default listing: exit {code}, file {'there' if os.path.exists(default) else 'missing'}: {played}{err}")
            return
        listing = read(default)
        check_answers(played, listing)
        # The paced clock: call k starts at (k - 1) x 10 ms, and its frame goes out then.
        calls = len(answers(listing))
        if frame_times(listing) != [10.0 * k for k in range(calls)]:
            fail(f"frame times {frame_times(listing)}, expected 0, 10, ... ms")
        if not re.search(r"^end of process \d+:\n  \d+ frames, 0 refused, 0 warnings; largest gap while contacts "
                         r"were active 10.0 ms\n\Z", listing, re.M):
            fail("the listing does not end with the process's totals:\n" + listing)

        # A second process appends to the same file; unloading writes the end as exiting does.
        code, played, err = play(script, cwd=scratch, args=["--free"])
        again = read(default)
        check_answers(played, again[len(listing):])
        if code != 0 or not again.startswith(listing) or again.count("Morvana dry run (injects nothing)") != 2 \
                or again.count("\nend of process") != 2:
            fail(f"second run: exit {code}, the listing was not appended whole: {err}")

        # "-": standard error, and no file.
        os.remove(default)
        code, _, err = play(script, listing="-", cwd=scratch)
        if code != 0 or os.path.exists(default) or calls_and_frames(err) != calls_and_frames(listing):
            fail(f"MORVANA_DRY_RUN_LISTING=-: exit {code}, file {os.path.exists(default)}, stderr:\n{err}")

        # The real clock: frames measured from the first call, the down frame after its settle delay.
        code, _, err = play(script, listing=wine_path(default), pace=None, expiry=GENEROUS_EXPIRY)
        times = frame_times(read(default))
        if code != 0 or not times or times[0] < 20 or times != sorted(times):
            fail(f"real clock: frame times {times}")


def check_json(script):
    """A listing path ending in .jsonl: JSON Lines that say what the text listing of the same run says."""
    with tempfile.TemporaryDirectory(dir=os.getcwd()) as scratch:
        text_path, json_path = os.path.join(scratch, "run.txt"), os.path.join(scratch, "run.jsonl")
        code, played, err = play(script, listing=wine_path(text_path))
        code2, played2, err2 = play(script, listing=wine_path(json_path))
        text, jsonl = read(text_path), read(json_path)
    if code != 0 or code2 != 0 or host_answers(played) != host_answers(played2):
        fail(f"exit {code} and {code2}, or the host's answers differ: {err}{err2}")
    for problem in listing_formats.differences(text, jsonl):
        fail(problem)
    _, _, objects = listing_formats.from_json(jsonl)
    first, last = objects[0], objects[-1]
    if first["type"] != "process" or first["tool"] != "dry run" or first["primaryScreen"] != [1920, 1080] \
            or not first["monitors"] or last["type"] != "end" or not last["active"]:
        fail(f"process object {first}, end object {last}")
    if not any(n["text"].startswith("shifted ") for o in objects if o["type"] == "call"
               for f in o["frames"] for n in f["notes"]):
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
    """The start line without its start time, which only the real clock has (checked by check_processes)."""
    return re.sub(r", started \S+$", "", listing.split("\n", 1)[0])


def check_settings(script):
    real = "clock: the real one, from the first call"
    paced = "clock: 10 ms per call (MORVANA_DRY_RUN_PACE)"
    bad = lambda name, value: f" ({name}={value} is not 1 to 60000 whole milliseconds)"
    # (name, pace, expiry, listing in the current directory, what the first line ends with)
    cases = [
        ("both unset", None, GENEROUS_EXPIRY, False, f"{real}, expiry 60000 ms"),
        ("a paced clock", PACE, None, False, f"{paced}, expiry 100 ms"),
        ("a longer expiry", PACE, "1000", False, f"{paced}, expiry 1000 ms"),
        # Empty counts as unset, whether or not the listing's path was looked up first.
        ("an empty pace", "", GENEROUS_EXPIRY, False, f"{real}, expiry 60000 ms"),
        ("an empty pace, listing named", "", GENEROUS_EXPIRY, True, f"{real}, expiry 60000 ms"),
        ("an empty expiry", PACE, "", False, f"{paced}, expiry 100 ms"),
        ("an empty expiry, listing named", PACE, "", True, f"{paced}, expiry 100 ms"),
    ] + [(f"pace {v!r}", v, GENEROUS_EXPIRY, True, f"{real}{bad('MORVANA_DRY_RUN_PACE', v)}, expiry 60000 ms")
         for v in ["abc", "-5", "10ms", "0", "60001"]
    ] + [(f"expiry {v!r}", PACE, v, True, f"{paced}, expiry 100 ms{bad('MORVANA_DRY_RUN_EXPIRY', v)}")
         for v in ["abc", "0", "60001", "1.5"]]
    with tempfile.TemporaryDirectory(dir=os.getcwd()) as scratch:
        default = os.path.join(scratch, "morvana-dry-run.txt")
        for name, pace, expiry, named, ending in cases:
            if os.path.exists(default):
                os.remove(default)
            code, played, err = play(script, listing=wine_path(default) if named else None, pace=pace, expiry=expiry,
                                     cwd=scratch, wine_debug="-all,+debugstr")
            listing = read(default) if os.path.exists(default) else ""
            messages = [line for line in err.splitlines() if line.startswith("Morvana dry run: ")]
            debugger = [line for line in err.splitlines() if 'OutputDebugStringA "Morvana dry run: ' in line]
            rejected = "is not 1 to" in ending
            if code != 0 or not first_line(listing).endswith(ending):
                fail(f"{name}: exit {code}, first line {first_line(listing)!r}, expected it to end {ending!r}")
            elif len(messages) != rejected or len(debugger) != rejected:
                fail(f"{name}: {len(messages)} messages on standard error, {len(debugger)} to the debugger:\n{err}")
            elif rejected and "the default is used" not in messages[0]:
                fail(f"{name}: {messages[0]}")
            else:
                print(f"{name}: {first_line(listing)[first_line(listing).index('clock:'):]}" +
                      (f"; said: {messages[0]}" if messages else ""))
        # The flush setting: "exit" is said on the first line; another value is said once and ignored.
        for flush, ending, said in [("exit", ", listing written at gesture ends and at exit (MORVANA_DRY_RUN_FLUSH=exit)",
                                     False),
                                    ("soon", " (MORVANA_DRY_RUN_FLUSH=soon is not exit)", True)]:
            if os.path.exists(default):
                os.remove(default)
            code, played, err = play(script, listing=wine_path(default), flush=flush, wine_debug="-all,+debugstr")
            listing = read(default)
            os.remove(default)
            messages = [line for line in err.splitlines() if line.startswith("Morvana dry run: ")]
            if code != 0 or not first_line(listing).endswith(ending) or len(messages) != said \
                    or not listing.rstrip().endswith("0 warnings; largest gap while contacts were active 10.0 ms"):
                fail(f"MORVANA_DRY_RUN_FLUSH={flush}: exit {code}, first line {first_line(listing)!r}, "
                     f"messages {messages}:\n{listing}")
            else:
                print(f"flush {flush}: {first_line(listing)[first_line(listing).index('expiry'):]}" +
                      (f"; said: {messages[0]}" if messages else ""))
        # The limit at work on a paced clock: 150 ms per call expires the tap's move at
        # the default, and is accepted with a note under a limit of 1000 ms.
        for expiry, first_code, notes in [(None, "1460", False), ("1000", None, True)]:
            code, played, _ = play(script, listing=wine_path(default), pace="150", expiry=expiry)
            listing = read(default)
            os.remove(default)
            refused = [error for _, result, error in host_answers(played) if result == "FALSE"]
            found = len(re.findall(r"^    note: expiry \(older reference\): .* more than the older reference's 100 ms",
                                   listing, re.M))
            if code != 0 or refused[:1] != ([first_code] if first_code else []) or bool(found) != notes:
                fail(f"pace 150, expiry {expiry}: refused {refused}, {found} expiry notes:\n{listing}")

ENTRY_LINES = [re.compile(p) for p in [
    r"^Morvana dry run \(injects nothing\) in process \d+ \(.*\): virtual desktop .*, clock: .*$",
    r"^call \d+ \(process \d+\): \w+\(.*\) -> (TRUE|FALSE, .*)$",
    r"^  InitializeTouchInjection\(maxCount=\d, feedback=NONE\)( -> FALSE, .*)?$",
    r"^  frame \d+ at t=[\d.]+ ms: [12] contacts?, (accepted|refused: \w+ \(\d+\))$",
    r"^    contact [01]  [A-Z|]+ +at \(-?\d+, -?\d+\) +(rect \(.*\)-\(.*\)|no contact area)$",
    r"^ {2,4}(warning|note): .*[^ ]$",
    r"^end of process \d+:$",
    r"^  \d+ frames?, \d+ refused, \d+ warnings?(; largest gap while contacts were active [\d.]+ ms)?$",
]]


def check_concurrent(script):
    for flush in (None, "exit"):
        check_concurrent_writers(script, flush)


def check_concurrent_writers(script, flush):
    threads, processes = 4, 2
    with tempfile.TemporaryDirectory(dir=os.getcwd()) as scratch:
        path = os.path.join(scratch, "shared.txt")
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
        listing = read(path)
    lines = listing.splitlines()
    for number, line in enumerate(lines, 1):
        if not any(p.match(line) for p in ENTRY_LINES):
            fail(f"line {number} is garbled: {line!r}")
    calls = {}
    for m in re.finditer(r"^call (\d+) \(process (\d+)\)", listing, re.M):
        calls.setdefault(m[2], []).append(int(m[1]))
    expected = list(range(1, threads * per_thread + 1))
    if len(calls) != processes or any(sorted(numbers) != expected for numbers in calls.values()):
        fail(f"calls per process {({p: len(n) for p, n in calls.items()})}, expected {len(expected)} each")
    # Each entry whole: a call line, then its frames with every contact line they announce.
    for entry in re.split(r"^(?=call |end of )", listing, flags=re.M)[1:]:
        for frame in re.finditer(r"^  frame \d+ .*: (\d) contacts?, .*\n((?:    contact .*\n)*)", entry, re.M):
            if frame[2].count("\n") != int(frame[1]):
                fail(f"a frame lost contact lines:\n{entry}")
    ends = re.findall(r"^end of process \d+:$", listing, re.M)
    if len(ends) != processes:
        fail(f"{len(ends)} end-of-process entries, expected {processes}")
    print(f"{processes} processes x {threads} threads, flush {flush or 'as it comes'}: {len(lines)} lines, "
          f"{sum(len(n) for n in calls.values())} calls")

GESTURE_LINE = re.compile(r"^(?:line \d+|gesture \d+ \(process \d+\)): (Morvana\w+\(.*\)) (begins, .*|-> .*)$")


def gesture_calls(listing):
    """[(gesture call, its end, [export call with its result])] of a listing, in order."""
    gestures = []
    for line in listing.splitlines():
        if m := GESTURE_LINE.match(line):
            if m[2].startswith("begins"):
                gestures.append([m[1], None, []])
            elif gestures and gestures[-1][0] == m[1]:
                gestures[-1][1] = m[2]
        elif (m := CALL.match(line)) and gestures and gestures[-1][1] is None:
            gestures[-1][2].append(f"{m[2]} -> {m[3]}")
    return gestures


def is_subsequence(part, whole):
    remaining = iter(whole)
    return all(item in remaining for item in part)


def check_gestures(trace, library, script):
    """The real clock may make a step late, and a late step sends only the
    latest move: so the dry run's calls of each gesture are morvana-trace's
    (whose timeline is exact) or a part of them, with the same down, last
    move and up."""
    done = run_windows([EMULATOR, trace, "--strict", script], timeout=120)
    if done.returncode != 0:
        fail(f"morvana-trace --strict exited {done.returncode}: {done.stdout}{done.stderr}")
    expected = gesture_calls(done.stdout.replace("\r\n", "\n"))
    with tempfile.TemporaryDirectory(dir=os.getcwd()) as scratch:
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
    got = gesture_calls(listing)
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
    warnings = re.findall(r"^ *warning: .*$", listing, re.M)
    if [w.split(" (")[0] for w in warnings] != ["  warning: gesture-clamp-range"] \
            or not re.search(r"^  13 gestures, 1 failed \(1 before any frame\); \d+ frames, 0 refused, 1 warning;", listing, re.M):
        fail("the dry run warned or refused otherwise than the script declares:\n" + listing)
    # The script's interval line: a setting call, listed with the value it returned.
    for setting in (r"MorvanaSetRestTime\(ms=50\) -> 100", r"MorvanaSetGestureInterval\(intervalMs=20\) -> 10"):
        if not re.search(r"^setting \(process \d+\): " + setting + "$", listing, re.M):
            fail(f"the setting {setting} is not listed:\n" + listing)
    print(listing, end="")


def check_scaled(script, dpi):
    """The tap script at a display scale, from a per-monitor-aware thread (Wine
    starts every program so), an unaware one, and one that turns unaware after
    its first call."""
    percent = (int(dpi) * 100 + 48) // 96
    warning = re.compile(r"^    warning: dpi-unaware \(reported\): the frame comes from a DPI-unaware thread, .*"
                         r"contact 0 at \((\d+), (\d+)\), on a monitor at (\d+) %, lands at physical \(\1, \2\), "
                         r"not at \((\d+), (\d+)\) where the thread sees \(\1, \2\)[;.]", re.M)
    with tempfile.TemporaryDirectory(dir=os.getcwd()) as scratch:
        path = os.path.join(scratch, "listing.txt")
        runs = {}
        for name, args in [("aware", []), ("unaware", ["--awareness", "unaware"]),
                           ("switching", ["--switch-after", "1", "unaware"])]:
            if os.path.exists(path):
                os.remove(path)
            code, played, err = play(script, listing=wine_path(path), args=args)
            if code != 0:
                fail(f"{name}: player exited {code}: {played}{err}")
            runs[name] = read(path)
        code, _, err = play(script, listing=wine_path(os.path.join(scratch, "listing.jsonl")))
        _, _, objects = listing_formats.from_json(read(os.path.join(scratch, "listing.jsonl")))
    frames = lambda listing: len(frame_times(listing))
    for name, listing in runs.items():
        if f"monitors (0, 0)-(1920, 1080), scale {percent} %, clock:" not in first_line(listing):
            fail(f"{name}: the first line does not give the monitor's scale {percent} %: {first_line(listing)}")
        if "display change" in listing or not re.search(r"^  \d+ frames, 0 refused, ", listing, re.M):
            fail(f"{name}: a display change or a refusal:\n{listing}")
    if "dpi-unaware" in runs["aware"]:
        fail("a per-monitor-aware thread's frames drew the dpi-unaware warning:\n" + runs["aware"])
    found = warning.findall(runs["unaware"])
    if len(found) != frames(runs["unaware"]) or any(
            int(meant) != (int(x) * percent * 2 + 100) // 200 or int(scale) != percent for x, _, scale, meant, _ in found):
        fail(f"unaware: {len(found)} dpi-unaware warnings for {frames(runs['unaware'])} frames, "
             f"landing {found}:\n{runs['unaware']}")
    # The switching thread: its first call's frame is aware, the rest unaware; nothing reads as a display change.
    if len(warning.findall(runs["switching"])) != frames(runs["switching"]) - 1:
        fail("switching: the frames after the switch do not all draw the warning:\n" + runs["switching"])
    if objects[0].get("monitorScales") != [percent]:
        fail(f"JSON Lines: the process object's monitorScales is {objects[0].get('monitorScales')}")
    print(runs["unaware"], end="")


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
GESTURE_TOTALS = "5 gestures, 4 failed (3 before any frame, 1 cancelled)"


def check_refusals(trace, library, host):
    """A host's refused gestures through the dry-run module: the text the
    host reads, the listing's warnings (text and JSON), and --from's totals,
    --strict and JSON counts."""
    for name in ("refusals.txt", "refusals.jsonl"):
        with tempfile.TemporaryDirectory(dir=os.getcwd()) as scratch:
            shutil.copy(DRY_RUN, os.path.join(scratch, "Morvana.dll"))
            shutil.copy(library, os.path.join(scratch, "MorvanaGestures.dll"))
            # Beside the DLLs, as a host ships: the folder of the program is searched first.
            host_copy = shutil.copy(host, os.path.join(scratch, "host.exe"))
            path = os.path.join(scratch, name)
            env = dict(os.environ, MORVANA_DRY_RUN_LISTING=wine_path(path), MORVANA_DRY_RUN_EXPIRY="1000")
            env.pop("MORVANA_DRY_RUN_PACE", None)
            ran = run_windows([EMULATOR, host_copy, wine_path(os.path.join(scratch, "MorvanaGestures.dll"))],
                              timeout=120, env=env)
            got = ran.stdout.replace("\r\n", "\n").splitlines()
            want = [f"{call} -> {answer}: {text}" for call, answer, _, text in REFUSALS]
            if ran.returncode != 0 or got != want:
                fail(f"the host exited {ran.returncode} and printed:\n" + "\n".join(difflib.unified_diff(want, got, lineterm="")))
            listing = read(path)
            if name.endswith(".txt"):
                for call, _, rule, text in REFUSALS:
                    if rule and f"\n  warning: {rule} (checked before any call): {text}\n" not in listing:
                        fail(f"the listing has no {rule} warning under {call}:\n{listing}")
                if not re.search(r"^gesture 4 \(process \d+\): MorvanaHold\(x=960, y=540, durationMs=3000\) -> FALSE, "
                                 r"last error 1223 \(ERROR_CANCELLED\), cancelled$", listing, re.M):
                    fail(f"the cancelled hold is not listed as cancelled:\n{listing}")
                if not re.search(r"^setting \(process \d+\): MorvanaSetGestureInterval\(intervalMs=200\) -> 0", listing, re.M):
                    fail(f"the rejected interval is not listed:\n{listing}")
                if f"  {GESTURE_TOTALS}; " not in listing:
                    fail(f"the end of process does not count the gestures:\n{listing}")
            else:
                objects = [json.loads(line) for line in listing.splitlines()]
                rules = [(o["name"], o["problemRule"], o["cancelled"]) for o in objects if o["type"] == "gesture"]
                if rules != [("MorvanaDrag", "gesture-off-desktop", False), ("MorvanaPinch", "gesture-clamp-range", False),
                             ("MorvanaHold", "gesture-duration", False), ("MorvanaHold", None, True),
                             ("MorvanaTap", None, False)]:
                    fail(f"the gesture objects: {rules}")
                settings = [o for o in objects if o["type"] == "setting"]
                if [s.get("problemRule") for s in settings] != ["gesture-interval"]:
                    fail(f"the setting objects: {settings}")
            out = os.path.join(scratch, "drawn.jsonl")
            drawn = run_windows([EMULATOR, trace, "--strict", "--from", path, "--json", out], timeout=120)
            totals = drawn.stdout.replace("\r\n", "\n").strip().splitlines()[-1:]
            if drawn.returncode != 1 or not totals or not totals[0].startswith(GESTURE_TOTALS + "; ") \
                    or ", 3 warnings;" not in totals[0]:
                fail(f"--strict --from {name}: exit {drawn.returncode}, totals {totals}; {drawn.stderr.strip()}")
            end = json.loads(read(out).splitlines()[-1])
            counts = {k: end.get(k) for k in ("gestures", "failedGestures", "failedBeforeAnyFrame", "cancelledGestures")}
            if counts != {"gestures": 5, "failedGestures": 4, "failedBeforeAnyFrame": 3, "cancelledGestures": 1}:
                fail(f"--from {name} --json: the end object counts {counts}")
            for call, _, rule, text in REFUSALS[:3]:
                if f"  warning: {rule} (checked before any call): {text}\n" not in drawn.stdout.replace("\r\n", "\n"):
                    fail(f"--from {name} lists no {rule} warning")


def json_objects(text):
    return [json.loads(line) for line in text.splitlines() if line.strip()]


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
            if name.endswith(".jsonl"):
                objects = json_objects(listing)
                calls = [o for o in objects if o["type"] == "call"]
                gesture = next(o for o in objects if o["type"] == "gesture")
                overlapping = [c for c in calls if c["overlappedGesture"] == gesture["gesture"]]
                if len(overlapping) != own_calls or any(c["gesture"] is not None for c in overlapping):
                    fail(f"{name}: {len(overlapping)} calls overlap the gesture, expected {own_calls}, "
                         f"none of them its own:\n{listing}")
                ours = sum(1 for c in calls if c["gesture"] == gesture["gesture"])
                if gesture["exportCalls"] != ours or ours < 3:
                    fail(f"{name}: the gesture's exportCalls is {gesture['exportCalls']}, its own thread made {ours}")
                if objects[-1]["warningCount"] < own_calls:
                    fail(f"{name}: the end counts {objects[-1]['warningCount']} warnings, fewer than the overlaps")
            else:
                warnings = re.findall(r"^  warning: gesture-overlap: another thread made this call while gesture 1 "
                                      r"was playing", listing, re.M)
                begins = listing.find(" begins, interval ")
                end = re.search(r"^gesture 1 \(process \d+\): MorvanaHold\(.*\) -> ", listing, re.M)
                if len(warnings) != own_calls or not end or not 0 <= begins < listing.find("gesture-overlap") < end.start():
                    fail(f"{name}: {len(warnings)} gesture-overlap warnings, expected {own_calls} "
                         f"within the gesture:\n{listing}")
            out, svg = os.path.join(scratch, name + ".out.jsonl"), os.path.join(scratch, name + ".svg")
            strict = run_windows([EMULATOR, trace, "--strict", "--from", path, "--json", out, "--svg", svg],
                                 timeout=120)
            drawn_warnings = len(re.findall(r"<title>\d+\. [^<]*: gesture-overlap: another thread",
                                            read(svg))) if os.path.exists(svg) else 0
            if drawn_warnings != own_calls:
                fail(f"--from {name} --svg: {drawn_warnings} gesture-overlap warnings drawn, expected {own_calls}")
            if strict.returncode != 1 or strict.stdout.count("warning: gesture-overlap:") != own_calls:
                fail(f"--strict --from {name}: exit {strict.returncode}, expected 1 with {own_calls} "
                     f"gesture-overlap warnings:\n{strict.stdout}{strict.stderr}")
            drawn = json_objects(read(out)) if os.path.exists(out) else []
            if sum(1 for o in drawn if o["type"] == "call" and o.get("overlappedGesture")) != own_calls:
                fail(f"--from {name} --json: the overlapping calls are not marked:\n{read(out) if drawn else ''}")
            plain = run_windows([EMULATOR, trace, "--from", path], timeout=120)
            if plain.returncode != 0:
                fail(f"--from {name} without --strict: exit {plain.returncode}")
    print(shown, end="")


if __name__ == "__main__":
    EMULATOR, PLAYER, DRY_RUN, check, *rest = sys.argv[1:]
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
            shutil.copy(dry_run, os.path.join(scratch, "Morvana.dll"))
            shutil.copy(library, os.path.join(scratch, "MorvanaGestures.dll"))
            host_copy = shutil.copy(host, os.path.join(scratch, "host.exe"))
            path = os.path.join(scratch, name)
            env = dict(os.environ, MORVANA_DRY_RUN_LISTING=wine_path(path), MORVANA_DRY_RUN_EXPIRY="1000")
            env.pop("MORVANA_DRY_RUN_PACE", None)
            ran = run_windows([emulator, host_copy, wine_path(os.path.join(scratch, "MorvanaGestures.dll"))],
                              timeout=120, env=env)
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
            objects = json_objects(read(out)) if os.path.exists(out) else []
            settings = [(o["text"], o.get("problemRule"), o.get("problemText")) for o in objects if o["type"] == "setting"]
            if settings != [(called, rule, text)]:
                fail(f"--from {name} --json: the setting objects are {settings}")
            html = read(page) if os.path.exists(page) else ""
            found = re.search(r'<script type="application/json" id="run">(.*?)</script>', html, re.S)
            entries = json.loads(found.group(1))["calls"] if found else []
            texts = [e["text"] for e in entries]
            at = texts.index(f"setting: {called}\n{checked}") if f"setting: {called}\n{checked}" in texts else -1
            # After the refused hold's entry and before the cancelled hold's first call, at the time of the one before.
            if at < 1 or entries[at]["frames"] or "MorvanaHold(x=500, y=500, durationMs=-5)" not in texts[at - 1] \
                    or entries[at]["t"] < entries[at - 1]["t"] or "durationMs=3000" not in texts[at + 1]:
                fail(f"--from {name} --html: the setting's entry is not where it was made:\n" +
                     "\n".join(f"{e['t']}: {e['text'][:100]}" for e in entries[:at + 2]))
