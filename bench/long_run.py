#!/usr/bin/python3
"""Times morvana-trace on a long generated script, piped to it on standard
input as it is generated, its listing discarded (so the run needs no disk
beyond its pictures): the wall-clock time and GNU time's maximum resident
set size of the Wine process.

usage: long_run.py TOOL CALLS [--check] [--pictures DIR]
  --check         also require: peak resident size at most 150 MB, the run
                  within 120 s; with --pictures, the picture below 5 MB and
                  rendered by rsvg-convert, the page at most 10 MB
  --pictures DIR  also write the picture and the page (DIR/long-run.svg,
                  .html)
Prints one row of the table in docs/benchmarks.md.
"""
import os
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import long_script  # noqa: E402

PEAK_LIMIT_KB = 150 * 1000
TIME_LIMIT_S = 120
SVG_LIMIT = 5 * 1000 * 1000
PAGE_LIMIT = 10 * 1000 * 1000


def grouped(n):
    return f"{n:,}".replace(",", " ")


def run(tool, calls, outputs):
    with tempfile.NamedTemporaryFile("r", suffix=".time") as measured:
        command = ["/usr/bin/time", "-f", "%e %M", "-o", measured.name, "wine", tool, *outputs, "-"]
        process = subprocess.Popen(command, stdin=subprocess.PIPE, stdout=subprocess.DEVNULL, text=True)
        try:
            long_script.write(calls, process.stdin)
            process.stdin.close()
        except BrokenPipeError:
            pass
        status = process.wait()
        fields = measured.read().split()
    seconds, peak_kb = float(fields[-2]), int(fields[-1])
    return status, seconds, peak_kb


def main():
    args = sys.argv[1:]
    check = "--check" in args
    if check:
        args.remove("--check")
    pictures = None
    if "--pictures" in args:
        pictures = args[args.index("--pictures") + 1]
        del args[args.index("--pictures"):args.index("--pictures") + 2]
    tool, calls = args[0], int(args[1])
    outputs, svg, page = [], None, None
    if pictures:
        svg, page = os.path.join(pictures, "long-run.svg"), os.path.join(pictures, "long-run.html")
        outputs += ["--svg", svg, "--html", page]
    status, seconds, peak_kb = run(tool, calls, outputs)
    print(f"| {grouped(calls)} calls | {seconds:.1f} s | {peak_kb / 1000:.1f} MB |"
          + (f" SVG {os.path.getsize(svg) / 1e6:.2f} MB |" if svg and os.path.exists(svg) else "")
          + (f" page {os.path.getsize(page) / 1e6:.2f} MB |" if page and os.path.exists(page) else ""))
    problems = []
    if status != 0:
        problems.append(f"morvana-trace exited {status}")
    if check:
        if peak_kb > PEAK_LIMIT_KB:
            problems.append(f"peak resident size {peak_kb} kB, above {PEAK_LIMIT_KB} kB")
        if seconds > TIME_LIMIT_S:
            problems.append(f"{seconds:.1f} s, above {TIME_LIMIT_S} s")
        if svg:
            size = os.path.getsize(svg) if os.path.exists(svg) else -1
            if not 0 < size < SVG_LIMIT:
                problems.append(f"the SVG is {size} bytes, not below {SVG_LIMIT}")
            rendered = subprocess.run(["rsvg-convert", "-o", os.path.splitext(svg)[0] + ".png", svg],
                                      capture_output=True, text=True)
            if rendered.returncode != 0:
                problems.append("rsvg-convert cannot render the SVG: " + rendered.stderr.strip())
        if page:
            size = os.path.getsize(page) if os.path.exists(page) else -1
            if not 0 < size <= PAGE_LIMIT:
                problems.append(f"the page is {size} bytes, not at most {PAGE_LIMIT}")
    for p in problems:
        print("FAIL: " + p)
    sys.exit(1 if problems else 0)


if __name__ == "__main__":
    main()
