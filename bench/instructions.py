#!/usr/bin/python3
"""Instructions per call of every benchmarked step, counted by callgrind.

Usage: instructions.py BINARY. Runs BINARY (morvana_bench_instructions) under
valgrind --tool=callgrind with instrumentation off except around each step's
timed calls, reads the one profile it dumps per step, and has BINARY --report
print the instructions per call of every step against its floor.
"""
import glob
import os
import re
import subprocess
import sys
import tempfile


def main():
    binary = sys.argv[1]
    with tempfile.TemporaryDirectory() as work:
        out = subprocess.run(
            ["valgrind", "--tool=callgrind", "--instr-atstart=no", "--collect-atstart=yes",
             "--callgrind-out-file=" + os.path.join(work, "profile.%p"), binary],
            check=True, capture_output=True, text=True).stdout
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
        sys.exit("instructions.py: no profile for: %s" % (", ".join(missing) or "any step"))
    report = "".join("%s\t%r\n" % (name, counts[name] / int(calls)) for name, calls in steps)
    subprocess.run([binary, "--report"], input=report, text=True, check=True)


if __name__ == "__main__":
    main()
