#!/usr/bin/python3
"""Gestures on a scaled display under Wine: scaled_host plays the same
physical gestures from threads in different DPI awareness contexts through
the dry-run Morvana.dll, and the dry run's listings are compared frame by
frame. Run in a Wine prefix whose LogPixels is DPI.

usage: check_scaling.py EMULATOR HOST DRY_RUN_DLL GESTURES_DLL DPI CHECK
  frames    an unaware thread's gestures, an aware thread's at the same
            physical points and an unaware thread's with
            MORVANA_COORDINATES_PHYSICAL list the same frames
  contexts  the thread's context is its own again after a completed, a refused
            and a cancelled gesture
  exports   the dry run warns of an unaware thread's tap through the exports,
            and not of MorvanaTap at the same point from the same thread

The window-centred export (TwoFingerInjectionTovi) is not among these: under
Wine a window's rectangle read across contexts is not scaled as on Windows.
"""
import os
import re
import sys
import tempfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
from checking import exit_status, fail, run_windows  # noqa: E402


def wine_path(path):
    return "Z:" + os.path.abspath(path).replace("/", "\\")


def run(mode, folder):
    """Runs the host in `mode`; returns its output and its listing's lines."""
    listing = os.path.join(folder, mode + ".txt")
    env = dict(os.environ, MORVANA_DRY_RUN_LISTING=wine_path(listing), MORVANA_DRY_RUN_PACE="10",
               MORVANA_DRY_RUN_EXPIRY="60000")
    done = run_windows([EMULATOR, HOST, wine_path(DRY_RUN), wine_path(GESTURES), DPI, mode], timeout=100, env=env)
    if done.returncode != 0:
        fail(f"{mode}: exit {done.returncode}\n{done.stdout}{done.stderr}")
    if not os.path.exists(listing):
        fail(f"{mode}: no listing")
        return done.stdout, []
    with open(listing) as f:
        return done.stdout, f.read().splitlines()


# A frame's line and its contacts' lines, without the frame's number and time:
# what the platform would receive, whatever came before it.
FRAME = re.compile(r"^  frame \d+ at t=[0-9.]+ ms: (.*)$")


def frames(lines):
    out = []
    for line in lines:
        m = FRAME.match(line)
        if m:
            out.append([m.group(1)])
        elif out and (line.startswith("    contact ") or line.startswith("    warning")):
            out[-1].append(line.strip())
    return out


def sees_scaling(lines):
    """True when the dry run names each monitor's scale: that dry run reads the
    desktop in one context whatever the thread's, and warns of unaware threads."""
    return bool(lines) and re.search(r", scale \d+ %", lines[0]) is not None


def check_frames(folder):
    listed = {mode: run(mode, folder)[1] for mode in ("aware", "unaware", "physical")}
    expected = frames(listed["aware"])
    if len(expected) < 30:
        fail(f"the aware thread's listing has {len(expected)} frames")
    for mode in ("unaware", "physical"):
        got = frames(listed[mode])
        for index, (a, b) in enumerate(zip(expected, got)):
            if a != b:
                fail(f"{mode}: frame {index} differs from the aware thread's:\n  " + "\n  ".join(b) +
                     "\nexpected\n  " + "\n  ".join(a))
                break
        if len(got) != len(expected):
            fail(f"{mode}: {len(got)} frames, the aware thread {len(expected)}")
    for mode, lines in listed.items():
        for line in lines:
            if line.startswith("display change") and sees_scaling(lines):
                fail(f"{mode}: the dry run logged {line!r}")
            if line.startswith("    warning"):
                fail(f"{mode}: {line.strip()}")


def check_contexts(folder):
    out, _ = run("contexts", folder)
    print(out, end="")


def check_exports(folder):
    out, lines = run("exports", folder)
    print(out, end="")
    if not sees_scaling(lines):
        print("the dry run does not see the display's scale: its warning is not checked")
        return
    gesture = next((i for i, line in enumerate(lines) if " MorvanaTap(" in line), len(lines))
    exports, tapped = lines[:gesture], lines[gesture:]
    if not any("dpi-unaware" in line for line in exports):
        fail("no dpi-unaware warning for the unaware thread's export calls:\n" + "\n".join(exports))
    for line in tapped:
        if line.startswith("    warning"):
            fail(f"MorvanaTap from the same thread: {line.strip()}")
    for line in lines:
        if line.startswith("display change"):
            fail(f"the dry run logged {line!r} when the thread switched")


CHECKS = {"frames": check_frames, "contexts": check_contexts, "exports": check_exports}

if __name__ == "__main__":
    EMULATOR, HOST, DRY_RUN, GESTURES, DPI, check = sys.argv[1:]
    with tempfile.TemporaryDirectory() as folder:
        CHECKS[check](folder)
    print(f"scaling {check} at {DPI} dpi: {'FAILED' if exit_status() else 'passed'}")
    sys.exit(exit_status())
