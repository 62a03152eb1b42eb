"""What the Python checkers share: failures collected with their messages,
and a Windows program run under Wine, started again when Wine could not
launch it at all.

A checker puts this folder on its path and imports it:
    sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
    from checking import fail, failures, run_windows
"""
import os
import subprocess

failures = []

# What Wine prints when it could not start the program at all.
WINE_LAUNCH_FAILURE = "could not be started"
LAUNCH_ATTEMPTS = 3


def fail(message):
    """Records a failure and prints it at once, so that it stands beside the output that led to it."""
    failures.append(message)
    print("FAIL: " + message)


def check(condition, message):
    if not condition:
        fail(message)


def exit_status():
    """0 when nothing failed, else 1: what a checker's main returns."""
    return 1 if failures else 0


def wine_path(path):
    """A Linux path as a Windows program under Wine names it (drive Z: is the root)."""
    return "Z:" + os.path.abspath(path).replace("/", "\\")


def normal(text):
    """A Windows program's output with its line ends as Python writes them."""
    return text.replace("\r\n", "\n")


def run_windows(command, timeout=60, **options):
    """subprocess.run(command, capture_output=True, text=True, ...) for a Windows program under Wine
    (command[0] the emulator): on a heavily loaded machine Wine now and then fails to start a program,
    which says nothing about the program, so it is started again (up to LAUNCH_ATTEMPTS times).
    The output keeps its line ends; see normal()."""
    options.setdefault("input", "")
    for _ in range(LAUNCH_ATTEMPTS):
        done = subprocess.run(command, capture_output=True, text=True, timeout=timeout, **options)
        if WINE_LAUNCH_FAILURE not in done.stdout + done.stderr:
            break
    return done
