"""Morvana.dll for Python hosts on Windows: the five exports of morvana.h,
their constants, and the platform's reason when a call is refused; and
MorvanaGestures.dll's whole gestures (morvana_gestures.h).

Copy this file beside the host. A 32-bit Python loads the module of bin/x86,
a 64-bit one that of bin/x64:

    import morvana
    dll = morvana.load(r"C:\\path\\to\\Morvana.dll")
    morvana.call(dll.OneFingerInjection, 10, 0, morvana.PHASE_DOWN, 0)

Both DLLs are loaded by full path: a bare name ("Morvana.dll", the default)
is taken in the folder this file is in, a path as given. Since Python 3.8
ctypes on Windows looks for a bare name neither in the current folder nor
in the script's.

Every export returns nonzero when the platform accepted the frame. `call`
raises Refused after a zero, carrying `ctypes.get_last_error()`: the
platform's reason, which nothing in the module overwrites. The exports can
also be called directly (`dll.OneFingerInjection(...)`); read
`ctypes.get_last_error()` right after one returned 0.

Whole gestures, each played through the Morvana.dll beside the library:

    gestures = morvana.load_gestures(r"C:\\path\\to\\MorvanaGestures.dll")
    morvana.call(gestures.MorvanaHold, 960, 540, 1000)

A path, here a press of one second and then a drag (touch drag and drop):

    points = morvana.waypoints([(500, 500, 0), (500, 500, 1000), (900, 700, 1500), (900, 700, 1600)])
    morvana.call(gestures.MorvanaPath, points, len(points))

A gesture returns nonzero when every frame was accepted; Refused carries
ERROR_INVALID_PARAMETER for a gesture that cannot be played exactly
(nothing was sent; `problem(gestures)` says what failed), ERROR_CANCELLED
after MorvanaCancelGesture, or the platform's reason for the first refused
frame. `call` returns what a setter returns (the previous value) and
MorvanaCancelGesture's answer (False: no gesture was running).
"""
import ctypes
import os
from ctypes import c_int, c_int32, c_wchar_p

# Values of the phase argument.
PHASE_DOWN, PHASE_MOVE, PHASE_UP = 0, 1, 2

# Values of the mode argument of a move; the stepping modes belong to
# TwoFingerInjection alone.
MODE_FREE, MODE_VERTICAL, MODE_HORIZONTAL = 0, 1, 2
MODE_STEP_UP, MODE_STEP_DOWN, MODE_STEP_LEFT, MODE_STEP_RIGHT = 3, 4, 5, 6

# The reasons the platform gives for refusing a frame.
ERROR_ACCESS_DENIED = 5
ERROR_NOT_READY = 21
ERROR_INVALID_PARAMETER = 87
ERROR_TIMEOUT = 1460
ERROR_CANCELLED = 1223  # a gesture stopped by MorvanaCancelGesture

# Values of MorvanaSetCoordinates: the calling thread's coordinates (the
# default), or physical pixels for a host that converts its points itself.
MORVANA_COORDINATES_CALLER, MORVANA_COORDINATES_PHYSICAL = 1, 2

# Each export's arguments, all 32-bit signed integers, in order.
EXPORTS = {
    "TwoFingerInjection": ("x0", "y0", "x1", "y1", "phase", "mode"),
    "OneFingerInjection": ("dx", "dy", "phase", "mode"),
    "OneFingerInjectionRelative": ("x", "y", "phase", "mode"),
    "TwoFingerInjectionAbsolute": ("x0", "y0", "x1", "y1", "phase", "mode"),
    "TwoFingerInjectionTovi": ("x0", "y0", "x1", "y1", "phase", "ignored"),
}


class MORVANA_WAYPOINT(ctypes.Structure):
    """The contact at (x, y) atMs after the down (12 bytes)."""
    _fields_ = [("x", c_int32), ("y", c_int32), ("atMs", c_int32)]


class MORVANA_PAIR_WAYPOINT(ctypes.Structure):
    """The contacts at (x0, y0) and (x1, y1) atMs after the down (20 bytes)."""
    _fields_ = [("x0", c_int32), ("y0", c_int32), ("x1", c_int32), ("y1", c_int32), ("atMs", c_int32)]


# Each gesture function's arguments, in order: 32-bit signed integers, but
# for a path's waypoints, a pointer to the structure named beside them.
# Every one returns a BOOL but the settings, which return the previous value
# (an INT32).
GESTURES = {
    "MorvanaTap": ("x", "y"),
    "MorvanaDoubleTap": ("x", "y"),
    "MorvanaHold": ("x", "y", "durationMs"),
    "MorvanaDrag": ("x0", "y0", "x1", "y1", "durationMs"),
    "MorvanaTwoFingerTap": ("x", "y", "distance"),
    "MorvanaPinch": ("x", "y", "fromDistance", "toDistance", "angleDegrees", "durationMs"),
    "MorvanaRotate": ("x", "y", "distance", "fromDegrees", "toDegrees", "durationMs"),
    "MorvanaPan": ("x", "y", "distance", "dx", "dy", "durationMs"),
    "MorvanaSetGestureInterval": ("intervalMs",),
    "MorvanaCancelGesture": (),
    "MorvanaSetRestTime": ("ms",),
    "MorvanaFlick": ("x0", "y0", "x1", "y1", "durationMs"),
    "MorvanaPath": ("points", "count"),
    "MorvanaPairPath": ("points", "count"),
    "MorvanaGetGestureProblem": ("text", "capacity"),
    "MorvanaSetCoordinates": ("space",),
}
SETTINGS = {"MorvanaSetGestureInterval", "MorvanaSetRestTime", "MorvanaSetCoordinates"}


def waypoints(points):
    """An array for MorvanaPath from (x, y, atMs) tuples, or for MorvanaPairPath
    from (x0, y0, x1, y1, atMs) ones."""
    kind = MORVANA_PAIR_WAYPOINT if points and len(points[0]) == 5 else MORVANA_WAYPOINT
    return (kind * len(points))(*(kind(*p) for p in points))


# What is not a 32-bit integer.
_ARGUMENT_TYPES = {"MorvanaGetGestureProblem": (c_wchar_p, c_int32),
                   "MorvanaPath": (ctypes.POINTER(MORVANA_WAYPOINT), c_int32),
                   "MorvanaPairPath": (ctypes.POINTER(MORVANA_PAIR_WAYPOINT), c_int32)}
# The functions that return an INT32 rather than a BOOL, and what each setting returns when refused.
_INT32_RESULTS = SETTINGS | {"MorvanaGetGestureProblem"}
_REFUSED = {"MorvanaSetGestureInterval": 0, "MorvanaSetRestTime": -1, "MorvanaSetCoordinates": -1}


def _declare(dll, functions):
    for name, arguments in functions.items():
        function = getattr(dll, name)
        function.argtypes = list(_ARGUMENT_TYPES.get(name, [c_int32] * len(arguments)))
        function.restype = c_int32 if name in _INT32_RESULTS else c_int
    return dll


def full_path(path):
    """A bare file name in this file's folder; a path (any folder in it) as given."""
    if os.path.dirname(path):
        return path
    return os.path.join(os.path.dirname(os.path.abspath(__file__)), path)


def load_gestures(path="MorvanaGestures.dll"):
    """Loads the gesture library by full path, after the Morvana.dll beside
    it (which it imports), and declares its functions as load() does the exports."""
    path = full_path(path)
    load(os.path.join(os.path.dirname(path), "Morvana.dll"))
    return _declare(ctypes.WinDLL(path, use_last_error=True), GESTURES)


def load(path="Morvana.dll"):
    """Loads the module by full path and declares its exports: stdcall
    (WinDLL), 32-bit integer arguments, a BOOL result; ctypes keeps each
    call's last error."""
    return _declare(ctypes.WinDLL(full_path(path), use_last_error=True), EXPORTS)


def problem(gestures):
    """What the gesture library's checks found wrong with this thread's last
    gesture or setting call ("" when nothing)."""
    length = gestures.MorvanaGetGestureProblem(None, 0)
    if length <= 0:
        return ""
    text = ctypes.create_unicode_buffer(length + 1)
    gestures.MorvanaGetGestureProblem(text, length + 1)
    return text.value


class Refused(Exception):
    """An export returned FALSE. `error` is the platform's reason (one of
    the ERROR_ values above, or another Windows error code), or 0 when the
    call set none: a TwoFingerInjectionTovi call whose pair is as wide or as
    tall as the screen is skipped without one."""

    def __init__(self, export, arguments, error):
        super().__init__(f"{export}{tuple(arguments)} was refused: error {error}")
        self.export, self.arguments, self.error = export, tuple(arguments), error


def call(export, *arguments):
    """Calls one export or gesture function; raises Refused when it returns
    FALSE (a setting: its refused value, 0 or -1). Returns a setting's value (the previous setting), and
    MorvanaCancelGesture's answer as a bool: False is no failure, only that
    no gesture was running."""
    ctypes.set_last_error(0)  # so that a call which sets no reason reads 0
    result = export(*arguments)
    name = export.__name__
    if name == "MorvanaCancelGesture":
        return bool(result)
    if name in SETTINGS and result != _REFUSED[name]:
        return result
    if name not in SETTINGS and result:
        return None
    raise Refused(name, arguments, ctypes.get_last_error())
