#!/usr/bin/python3
"""The dry run's call against a host's own GetCursorPos in the same process,
as a ratio: one-finger and two-finger moves with a text listing, a JSON Lines
listing, a text listing buffered to the end (MORVANA_DRY_RUN_FLUSH=exit) and
no listing file (NUL). Each kind runs in a process of its own
(morvana_bench_dry_run), three times, alternating with the "before" DLL when
one is given; the table gives the median of the three.

usage: dry_run_bench.py BENCH_EXE AFTER_DLL [BEFORE_DLL]   (under Wine, WINEPREFIX set)
"""
import os
import re
import statistics
import subprocess
import sys
import tempfile

KINDS = [  # (call, listing, file name or None for NUL, flush)
    ("one", "text", "listing.txt", None), ("one", "JSON Lines", "listing.jsonl", None),
    ("one", "text, MORVANA_DRY_RUN_FLUSH=exit", "listing.txt", "exit"), ("one", "none (NUL)", None, None),
    ("two", "text", "listing.txt", None), ("two", "JSON Lines", "listing.jsonl", None),
    ("two", "text, MORVANA_DRY_RUN_FLUSH=exit", "listing.txt", "exit"), ("two", "none (NUL)", None, None),
]
CALLS = {"one": "OneFingerInjectionRelative move", "two": "TwoFingerInjectionAbsolute move"}
RESULT = re.compile(r"ratio ([\d.]+) \(move ([\d.]+) us, GetCursorPos ([\d.]+) us\)")


def run(bench, dll, call, name, flush, scratch):
    env = dict(os.environ, MORVANA_DRY_RUN_PACE="1")  # 1 ms a call: no frame too close, none expired
    env.pop("MORVANA_DRY_RUN_FLUSH", None)
    if flush:
        env["MORVANA_DRY_RUN_FLUSH"] = flush
    path = os.path.join(scratch, name) if name else None
    env["MORVANA_DRY_RUN_LISTING"] = "Z:" + path.replace("/", "\\") if path else "NUL"
    done = subprocess.run(["wine", bench, dll, call], capture_output=True, text=True, env=env, timeout=600)
    if path and os.path.exists(path):
        os.remove(path)
    m = RESULT.search(done.stdout)
    if done.returncode != 0 or not m:
        sys.exit(f"{bench} {dll} {call}: exit {done.returncode}: {done.stdout}{done.stderr}")
    return float(m[1]), float(m[2]), float(m[3])


def main():
    bench, after, *rest = sys.argv[1:]
    before = rest[0] if rest else None
    dlls = [("before", before)] * bool(before) + [("after", after)]
    results = {}
    # Wine's server and desktop process started first, away from the runs'
    # pipes: started by a run, they would hold its output open after it ends.
    subprocess.run("wineserver -p; wineboot", shell=True, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                   stderr=subprocess.DEVNULL)
    with tempfile.TemporaryDirectory() as scratch:
        for _ in range(3):
            for kind in KINDS:
                for label, dll in dlls:
                    results.setdefault((kind, label), []).append(run(bench, dll, kind[0], kind[2], kind[3], scratch))
    median = lambda runs, i: statistics.median(r[i] for r in runs)
    head = "| the dry run's call | listing |" + "".join(f" {label}: ratio (µs per call / GetCursorPos µs) |"
                                                      for label, _ in dlls)
    print(head)
    print("|---|---|" + "---:|" * len(dlls))
    for kind in KINDS:
        cells = "".join(f" {median(results[kind, label], 0):.2f} ({median(results[kind, label], 1):.1f} / "
                        f"{median(results[kind, label], 2):.1f}) |" for label, _ in dlls)
        print(f"| {CALLS[kind[0]]} | {kind[1]} |{cells}")


if __name__ == "__main__":
    main()
