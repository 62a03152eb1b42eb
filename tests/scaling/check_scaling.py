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
import sys
import tempfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
import listing_formats  # noqa: E402
from checking import exit_status, fail, run_windows, wine_path  # noqa: E402



def run(mode, folder):
    """Runs the host in `mode`; returns its output and its listing's objects (JSON Lines)."""
    listing = os.path.join(folder, mode + ".jsonl")
    env = dict(os.environ, MORVANA_DRY_RUN_LISTING=wine_path(listing), MORVANA_DRY_RUN_PACE="10",
               MORVANA_DRY_RUN_EXPIRY="60000")
    done = run_windows([EMULATOR, HOST, wine_path(DRY_RUN), wine_path(GESTURES), DPI, mode], timeout=100, env=env)
    if done.returncode != 0:
        fail(f"{mode}: exit {done.returncode}\n{done.stdout}{done.stderr}")
    if not os.path.exists(listing):
        fail(f"{mode}: no listing")
        return done.stdout, []
    return done.stdout, listing_formats.read(listing)


def frames(objects):
    """Each frame's answer, contacts and warnings, without its number and time:
    what the platform would receive, whatever came before it."""
    return [[(f["result"], f["error"])] + [(c["id"], c["flags"], c["x"], c["y"], c["rect"])
                                           for c in listing_formats.contacts(f)]
            + [w["message"] for w in f["warnings"]] for f in listing_formats.all_frames(objects)]


def sees_scaling(objects):
    """True when the dry run names each monitor's scale: that dry run reads the
    desktop in one context whatever the thread's, and warns of unaware threads."""
    return bool(objects) and bool(objects[0].get("monitorScales"))


def display_changes(objects):
    return [s for s in listing_formats.settings(objects) if s["text"] == "display change"]


def frame_warnings(calls):
    return [w["message"] for c in calls for f in listing_formats.frames(c) for w in f["warnings"]]


def check_frames(folder):
    listed = {mode: run(mode, folder)[1] for mode in ("aware", "unaware", "physical")}
    expected = frames(listed["aware"])
    if len(expected) < 30:
        fail(f"the aware thread's listing has {len(expected)} frames")
    for mode in ("unaware", "physical"):
        got = frames(listed[mode])
        for index, (a, b) in enumerate(zip(expected, got)):
            if a != b:
                fail(f"{mode}: frame {index} differs from the aware thread's:\n  {b}\nexpected\n  {a}")
                break
        if len(got) != len(expected):
            fail(f"{mode}: {len(got)} frames, the aware thread {len(expected)}")
    for mode, objects in listed.items():
        if display_changes(objects) and sees_scaling(objects):
            fail(f"{mode}: the dry run logged a display change: {display_changes(objects)}")
        for warning in frame_warnings(listing_formats.calls(objects)):
            fail(f"{mode}: {warning}")


def check_contexts(folder):
    out, _ = run("contexts", folder)
    print(out, end="")


def check_exports(folder):
    out, objects = run("exports", folder)
    print(out, end="")
    if not sees_scaling(objects):
        print("the dry run does not see the display's scale: its warning is not checked")
        return
    calls = listing_formats.calls(objects)
    # The exports' calls, then those of the gesture.
    exports, tapped = [c for c in calls if c["gesture"] is None], [c for c in calls if c["gesture"] is not None]
    if not any("dpi-unaware" in w for w in frame_warnings(exports)):
        fail("no dpi-unaware warning for the unaware thread's export calls:\n" +
             "\n".join(c["described"] for c in exports))
    if [g["name"] for g in listing_formats.gestures(objects)] != ["MorvanaTap"]:
        fail(f"the gestures listed: {listing_formats.gestures(objects)}")
    for warning in frame_warnings(tapped):
        fail(f"MorvanaTap from the same thread: {warning}")
    if display_changes(objects):
        fail(f"the dry run logged a display change when the thread switched: {display_changes(objects)}")


CHECKS = {"frames": check_frames, "contexts": check_contexts, "exports": check_exports}

if __name__ == "__main__":
    EMULATOR, HOST, DRY_RUN, GESTURES, DPI, check = sys.argv[1:]
    with tempfile.TemporaryDirectory() as folder:
        CHECKS[check](folder)
    print(f"scaling {check} at {DPI} dpi: {'FAILED' if exit_status() else 'passed'}")
    sys.exit(exit_status())
