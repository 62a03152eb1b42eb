#!/usr/bin/python3
"""Checks of the end-to-end program itself.

usage: check_e2e.py EMULATOR PROGRAM CHECK [ARGS...]
  list REGISTERED...   its own scenarios (--list) are exactly those registered as tests in
                       CMakeLists.txt: one left out would never run, and a registered name the
                       program lacks would only fail at its turn
  display SCENARIO     run on a display of the wrong size (640 x 480), the scenario fails
                       saying so, with the size it wants
"""
import os
import shutil
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
from checking import exit_status, fail, normal, run_windows  # noqa: E402


def check_list(emulator, program, *registered):
    done = run_windows([emulator, program, "--list"])
    if done.returncode != 0:
        fail(f"{program} --list exited with {done.returncode}: {normal(done.stdout + done.stderr)}")
        return
    listed = normal(done.stdout).split()
    for name in sorted(set(listed) - set(registered)):
        fail(f"scenario {name} is not registered in tests/e2e/CMakeLists.txt (MORVANA_E2E_SCENARIOS)")
    for name in sorted(set(registered) - set(listed)):
        fail(f"{name} is registered, but the program has no such scenario")
    for name in sorted({name for name in listed if listed.count(name) > 1}):
        fail(f"two scenarios are named {name}")
    if not listed:
        fail("the program lists no scenario")
    print(f"{len(listed)} scenarios listed, {len(registered)} registered")


def check_display(emulator, program, scenario):
    # A display of its own, 640 x 480, and so a Wine server of its own (a
    # server keeps the display it started on), in a prefix of its own: the
    # shared one linked file by file, which costs no space, except for the
    # registry files, which Wine rewrites in place and are copied.
    with tempfile.TemporaryDirectory(dir=os.getcwd()) as scratch:
        shared, prefix = os.environ["WINEPREFIX"], os.path.join(scratch, "prefix")
        subprocess.run(["cp", "-al", shared, prefix], check=True)
        for name in os.listdir(shared):
            if name.endswith(".reg"):
                os.remove(os.path.join(prefix, name))
                shutil.copy2(os.path.join(shared, name), os.path.join(prefix, name))
        script = '"$0" "$@"; status=$?; wineserver -k; exit $status'
        done = run_windows(["xvfb-run", "-a", "-s", "-screen 0 640x480x24", "sh", "-c", script, emulator, program,
                            scenario], timeout=110, env=dict(os.environ, WINEPREFIX=prefix))
    output = normal(done.stdout + done.stderr)
    said = "the display is 640 x 480, and the end-to-end tests are written for 1920 x 1080"
    if done.returncode == 0 or f"FAIL: {scenario}" not in output:
        fail(f"{scenario} did not fail on a 640 x 480 display (exit {done.returncode}):\n{output}")
    if not any(said in line for line in output.splitlines() if line.startswith(f"  {scenario}: ")):
        fail(f"no failure of {scenario} names the display's size:\n{output}")
    if not output.startswith("note: " + said):
        fail(f"the program does not begin by naming the display's size:\n{output}")


def main(emulator, program, check, *args):
    {"list": check_list, "display": check_display}[check](emulator, program, *args)
    return exit_status()


if __name__ == "__main__":
    sys.exit(main(*sys.argv[1:]))
