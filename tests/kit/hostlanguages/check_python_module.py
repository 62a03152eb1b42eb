#!/usr/bin/python3
"""examples/python/morvana.py on a ctypes stand-in (Windows Python is not
available here): the full paths it loads the DLLs by, and what call()
returns or raises for each kind of function and answer.

usage: check_python_module.py PYTHON_FILE
"""
import os
import sys
import types

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from fake_windows import FakeWindows  # noqa: E402

failures = []


def check(condition, message):
    if not condition:
        failures.append(message)
        print("FAIL: " + message)


class Answering(FakeWindows):
    """Each function answers `result` and leaves `error` as the last error."""

    def __init__(self):
        super().__init__()
        self.result, self.error = 1, 0

    def answer(self, name, arguments):
        self.last_error = self.error
        return self.result


def module(path):
    morvana = types.ModuleType("morvana")
    morvana.__file__ = path
    with open(path) as source:
        exec(compile(source.read(), path, "exec"), morvana.__dict__)
    return morvana


def check_loading(path):
    folder = os.path.dirname(os.path.abspath(path))
    rows = (  # what the host passes, the paths loaded in order
        (("load_gestures",), [f"{folder}/Morvana.dll", f"{folder}/MorvanaGestures.dll"]),
        (("load",), [f"{folder}/Morvana.dll"]),
        (("load", "dryrun.dll"), [f"{folder}/dryrun.dll"]),
        (("load", "/opt/kit/bin/x86/Morvana.dll"), ["/opt/kit/bin/x86/Morvana.dll"]),
        (("load", "bin/Morvana.dll"), ["bin/Morvana.dll"]),  # a relative path stays the host's
        (("load_gestures", "/opt/kit/MorvanaGestures.dll"), ["/opt/kit/Morvana.dll", "/opt/kit/MorvanaGestures.dll"]),
    )
    for (function, *arguments), loaded in rows:
        windows = FakeWindows()
        with windows.installed():
            getattr(module(path), function)(*arguments)
        check(list(windows.libraries) == loaded, f"{function}{tuple(arguments)} loaded {list(windows.libraries)}")


def check_call(path):
    windows = Answering()
    with windows.installed():
        morvana = module(path)
        gestures = morvana.load_gestures()
        rows = (  # function, arguments, its answer, the last error, what call() returns (or the error it raises)
            ("MorvanaHold", (960, 540, 600), 1, 0, None),
            ("MorvanaHold", (960, 540, -5), 0, 87, ("raises", 87)),
            ("MorvanaCancelGesture", (), 0, 0, False),  # nothing was running: not a failure
            ("MorvanaCancelGesture", (), 1, 0, True),
            ("MorvanaSetGestureInterval", (20,), 10, 0, 10),  # the previous interval
            ("MorvanaSetGestureInterval", (200,), 0, 87, ("raises", 87)),
            ("MorvanaSetCoordinates", (2,), 1, 0, 1),
            ("MorvanaSetCoordinates", (7,), -1, 87, ("raises", 87)),  # refused with -1: 0 is no refusal there
        )
        for name, arguments, result, error, expected in rows:
            windows.result, windows.error = result, error
            try:
                got = morvana.call(getattr(gestures, name), *arguments)
            except morvana.Refused as refused:
                got = ("raises", refused.error)
            check(got == expected and type(got) is type(expected),
                  f"call({name}, {arguments}) answered {result}: {got!r}, not {expected!r}")
        windows.result = 0
        check(morvana.problem(gestures) == "", "problem() with a length of 0 is not empty")


if __name__ == "__main__":
    python_file = sys.argv[1]
    check_loading(python_file)
    check_call(python_file)
    print(f"python module: {'FAILED' if failures else 'passed'}")
    sys.exit(1 if failures else 0)
