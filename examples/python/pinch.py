"""A pinch around the mouse cursor from Python, on the primary screen:
the pair touches down on either side of the cursor, spreads apart in small
steps and lifts where the last step left it.

usage: python pinch.py [PATH_TO_Morvana.dll]

A free move of TwoFingerInjection takes the contacts' new x and is dropped
(the previous frame is sent again) when both contacts go more than 5 pixels
the same way. Spreading moves the two apart, never the same way, so every
step is a new frame wherever the cursor is. The separation stays on the
screen: by the left or right edge the contact on that side stays put.
(Within a twentieth of the screen's width of the right edge the module
shifts the down frame left; the first move puts the pair back around the
cursor.)
"""
import ctypes
import sys
import time
from ctypes import wintypes

import morvana

START_HALF = 20  # each contact this far from the cursor at the down, at most
STEPS = 30
STEP = 8  # pixels each contact moves outwards per step
FRAME_SECONDS = 0.016  # well within the platform's 100 ms between frames
SM_CXSCREEN = 0


def spread(cursor_x, width):
    """The down's separation and each move's (x0, x1): around the cursor,
    clamped to the screen's columns 0 to width - 1."""
    half = max(1, min(START_HALF, cursor_x, width - 1 - cursor_x))
    left, right = cursor_x - half, cursor_x + half
    moves = [(max(0, left - STEP * k), min(width - 1, right + STEP * k)) for k in range(1, STEPS + 1)]
    return 2 * half, moves


def main():
    dll = morvana.load(sys.argv[1] if len(sys.argv) > 1 else "Morvana.dll")
    user32 = ctypes.WinDLL("user32", use_last_error=True)
    user32.GetCursorPos.argtypes = [ctypes.POINTER(wintypes.POINT)]
    user32.GetSystemMetrics.argtypes = [ctypes.c_int]
    cursor = wintypes.POINT()
    if not user32.GetCursorPos(ctypes.byref(cursor)):
        sys.exit(f"pinch: cannot read the cursor (error {ctypes.get_last_error()})")
    separation, moves = spread(cursor.x, user32.GetSystemMetrics(SM_CXSCREEN))

    pinch = dll.TwoFingerInjection

    def send_again_when_not_ready(*arguments):
        # The platform was not ready for the frame: a free move or an up
        # sent again is the same frame.
        for attempt in range(3):
            try:
                return morvana.call(pinch, *arguments)
            except morvana.Refused as refused:
                if refused.error != morvana.ERROR_NOT_READY or attempt == 2:
                    raise

    try:
        # Down: the arguments are the pair's separation, centred on the cursor.
        morvana.call(pinch, separation, 0, 0, 0, morvana.PHASE_DOWN, 0)
    except morvana.Refused as refused:
        sys.exit(f"pinch: {refused}")  # nothing is down, so there is nothing to lift
    try:
        for x0, x1 in moves:
            send_again_when_not_ready(x0, 0, x1, 0, morvana.PHASE_MOVE, morvana.MODE_FREE)
            time.sleep(FRAME_SECONDS)
    finally:
        # Up where the last move put the pair; the coordinates are not read.
        send_again_when_not_ready(0, 0, 0, 0, morvana.PHASE_UP, morvana.MODE_FREE)


if __name__ == "__main__":
    main()
