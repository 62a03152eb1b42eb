#!/usr/bin/python3
"""Instructions per call of every benchmarked step, counted by callgrind.

Usage: instructions.py [--no-gate] BINARY. Runs BINARY
(morvana_bench_instructions) under valgrind --tool=callgrind with
instrumentation off except around each step's timed calls, reads the one
profile it dumps per step, and has BINARY --report print the instructions per
call of every step against its floor and its budget. Exits 1 when a step is
over its budget, unless --no-gate (the test command's brief run, which only
shows the table), and 2 when the count itself fails.
"""
import glob
import os
import re
import subprocess
import sys
import tempfile


def main():
    args = sys.argv[1:]
    gate = "--no-gate" not in args
    binary = [arg for arg in args if arg != "--no-gate"][0]
    with tempfile.TemporaryDirectory() as work:
        run = subprocess.run(
            ["valgrind", "--tool=callgrind", "--instr-atstart=no", "--collect-atstart=yes",
             "--callgrind-out-file=" + os.path.join(work, "profile.%p"), binary],
            capture_output=True, text=True)
        if run.returncode != 0:
            sys.stderr.write(run.stderr)
            sys.exit(2)
        out = run.stdout
        steps = [line.split("\t") for line in out.splitlines() if line.count("\t") == 1]
        counts = {}
        for path in glob.glob(os.path.join(work, "profile.*")):
            text = open(path).read()
            trigger = re.search(r"^desc: Trigger: Client Request: (.*)$", text, re.M)
            totals = re.search(r"^(?:totals|summary): (\d+)", text, re.M)
            if trigger and totals:
                counts[trigger.group(1)] = int(totals.group(1))
    missing = [name for name, _ in steps if name not in counts]
    if not steps or missing:
        print("instructions.py: no profile for: %s" % (", ".join(missing) or "any step"), file=sys.stderr)
        sys.exit(2)
    report = "".join("%s\t%r\n" % (name, counts[name] / int(calls)) for name, calls in steps)
    status = subprocess.run([binary, "--report"], input=report, text=True).returncode
    if status != 0 and (gate or status != 1):
        sys.exit(status if status > 0 else 2)


if __name__ == "__main__":
    main()
