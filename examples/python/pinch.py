"""A pinch around the mouse cursor from Python, in one call: the gesture
library touches a pair down 40 pixels apart around the cursor, spreads it
to 280 pixels in 300 ms and lifts it.

usage: python pinch.py [PATH_TO_MorvanaGestures.dll]

MorvanaGestures.dll plays the pinch through the Morvana.dll beside it. By
the screen's left and right edges a two-finger down cannot be played
exactly (the module shifts a pair whose right contact comes within a
twentieth of the screen's width of the right edge, or whose left contact
lies left of x = 0): there the call sends nothing and returns FALSE with
ERROR_INVALID_PARAMETER, and so it does for a pinch that would leave the
desktop.
"""
import ctypes
import sys
from ctypes import wintypes

import morvana

FROM_DISTANCE, TO_DISTANCE = 40, 280
ANGLE = 0  # side by side
DURATION_MS = 300


def main():
    gestures = morvana.load_gestures(sys.argv[1] if len(sys.argv) > 1 else "MorvanaGestures.dll")
    user32 = ctypes.WinDLL("user32", use_last_error=True)
    user32.GetCursorPos.argtypes = [ctypes.POINTER(wintypes.POINT)]
    cursor = wintypes.POINT()
    if not user32.GetCursorPos(ctypes.byref(cursor)):
        sys.exit(f"pinch: cannot read the cursor (error {ctypes.get_last_error()})")
    try:
        morvana.call(gestures.MorvanaPinch, cursor.x, cursor.y, FROM_DISTANCE, TO_DISTANCE, ANGLE, DURATION_MS)
    except morvana.Refused as refused:
        if refused.error == morvana.ERROR_INVALID_PARAMETER:
            sys.exit(f"pinch: nothing sent: at ({cursor.x}, {cursor.y}) the pair would not be played exactly "
                     "(by the screen's left or right edge, or off the desktop)")
        sys.exit(f"pinch: {refused}")  # the library has lifted the contacts


if __name__ == "__main__":
    main()
