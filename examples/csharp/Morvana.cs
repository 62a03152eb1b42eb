// Morvana.dll for C# hosts: the five exports of morvana.h and their
// constants, and MorvanaGestures.dll's whole gestures (morvana_gestures.h).
// Copy this file into the host; put the Morvana.dll (and MorvanaGestures.dll)
// of the process's architecture beside it (bin/x86 for a 32-bit process,
// bin/x64 for a 64-bit one).
//
// Every export returns true when the platform accepted the frame. After a
// false, Marshal.GetLastWin32Error() holds the platform's reason (the
// declarations ask the runtime to keep it), for instance:
//
//     if (!Morvana.TwoFingerInjection(200, 0, 0, 0, Morvana.PhaseDown, 0)) {
//         int reason = Marshal.GetLastWin32Error();
//         if (reason == Morvana.ErrorNotReady) { /* send the same call again */ }
//     }
//
// or Morvana.Check(Morvana.OneFingerInjection(10, 0, Morvana.PhaseMove, Morvana.ModeFree));
// which throws the reason as a Win32Exception. A skipped TwoFingerInjectionTovi
// call (a pair as wide or as tall as the screen) returns false without a reason
// of its own: compare the pair's size with the screen to tell it from a refusal.
using System.ComponentModel;
using System.Runtime.InteropServices;

public static class Morvana {
    // Values of the phase argument.
    public const int PhaseDown = 0;
    public const int PhaseMove = 1;
    public const int PhaseUp = 2;

    // Values of the mode argument of a move; the stepping modes belong to
    // TwoFingerInjection alone.
    public const int ModeFree = 0;
    public const int ModeVertical = 1;
    public const int ModeHorizontal = 2;
    public const int ModeStepUp = 3;
    public const int ModeStepDown = 4;
    public const int ModeStepLeft = 5;
    public const int ModeStepRight = 6;

    // The reasons the platform gives for refusing a frame.
    public const int ErrorAccessDenied = 5;
    public const int ErrorNotReady = 21;
    public const int ErrorInvalidParameter = 87;
    public const int ErrorTimeout = 1460;
    // A gesture stopped by MorvanaGestures.MorvanaCancelGesture.
    public const int ErrorCancelled = 1223;

    const string Module = "Morvana.dll";

    [DllImport(Module, CallingConvention = CallingConvention.StdCall, SetLastError = true)]
    [return: MarshalAs(UnmanagedType.Bool)]
    public static extern bool TwoFingerInjection(int x0, int y0, int x1, int y1, int phase, int mode);

    [DllImport(Module, CallingConvention = CallingConvention.StdCall, SetLastError = true)]
    [return: MarshalAs(UnmanagedType.Bool)]
    public static extern bool OneFingerInjection(int dx, int dy, int phase, int mode);

    [DllImport(Module, CallingConvention = CallingConvention.StdCall, SetLastError = true)]
    [return: MarshalAs(UnmanagedType.Bool)]
    public static extern bool OneFingerInjectionRelative(int x, int y, int phase, int mode);

    [DllImport(Module, CallingConvention = CallingConvention.StdCall, SetLastError = true)]
    [return: MarshalAs(UnmanagedType.Bool)]
    public static extern bool TwoFingerInjectionAbsolute(int x0, int y0, int x1, int y1, int phase, int mode);

    [DllImport(Module, CallingConvention = CallingConvention.StdCall, SetLastError = true)]
    [return: MarshalAs(UnmanagedType.Bool)]
    public static extern bool TwoFingerInjectionTovi(int x0, int y0, int x1, int y1, int phase, int ignored);

    // Throws the platform's reason when the export whose result this is
    // returned false. Call it on the result directly, before any other call
    // into native code that keeps a last error.
    public static void Check(bool accepted) {
        if (!accepted) throw new Win32Exception(Marshal.GetLastWin32Error());
    }
}

// Whole gestures in one call, each played through Morvana.dll beside it; see
// morvana_gestures.h. True when every frame was accepted; after false,
// Marshal.GetLastWin32Error() is ErrorInvalidParameter for a gesture that
// could not be played exactly (nothing was sent), ErrorCancelled after a
// cancel, or the platform's reason for the first refused frame:
//
//     Morvana.Check(MorvanaGestures.MorvanaHold(960, 540, 1000));
//
// A path: press for a second, then drag (touch drag and drop):
//
//     var path = new[] { new MorvanaWaypoint(500, 500, 0), new MorvanaWaypoint(500, 500, 1000),
//                        new MorvanaWaypoint(900, 700, 1500), new MorvanaWaypoint(900, 700, 1600) };
//     Morvana.Check(MorvanaGestures.MorvanaPath(path, path.Length));
public static class MorvanaGestures {
    const string Library = "MorvanaGestures.dll";

    // Values of MorvanaSetCoordinates: the calling thread's coordinates (the
    // default), or physical pixels for a host that converts its points itself.
    public const int MorvanaCoordinatesCaller = 1;
    public const int MorvanaCoordinatesPhysical = 2;

    [DllImport(Library, CallingConvention = CallingConvention.StdCall, SetLastError = true)]
    [return: MarshalAs(UnmanagedType.Bool)]
    public static extern bool MorvanaTap(int x, int y);

    [DllImport(Library, CallingConvention = CallingConvention.StdCall, SetLastError = true)]
    [return: MarshalAs(UnmanagedType.Bool)]
    public static extern bool MorvanaDoubleTap(int x, int y);

    [DllImport(Library, CallingConvention = CallingConvention.StdCall, SetLastError = true)]
    [return: MarshalAs(UnmanagedType.Bool)]
    public static extern bool MorvanaHold(int x, int y, int durationMs);

    [DllImport(Library, CallingConvention = CallingConvention.StdCall, SetLastError = true)]
    [return: MarshalAs(UnmanagedType.Bool)]
    public static extern bool MorvanaDrag(int x0, int y0, int x1, int y1, int durationMs);

    [DllImport(Library, CallingConvention = CallingConvention.StdCall, SetLastError = true)]
    [return: MarshalAs(UnmanagedType.Bool)]
    public static extern bool MorvanaTwoFingerTap(int x, int y, int distance);

    [DllImport(Library, CallingConvention = CallingConvention.StdCall, SetLastError = true)]
    [return: MarshalAs(UnmanagedType.Bool)]
    public static extern bool MorvanaPinch(int x, int y, int fromDistance, int toDistance, int angleDegrees,
                                           int durationMs);

    [DllImport(Library, CallingConvention = CallingConvention.StdCall, SetLastError = true)]
    [return: MarshalAs(UnmanagedType.Bool)]
    public static extern bool MorvanaRotate(int x, int y, int distance, int fromDegrees, int toDegrees,
                                            int durationMs);

    [DllImport(Library, CallingConvention = CallingConvention.StdCall, SetLastError = true)]
    [return: MarshalAs(UnmanagedType.Bool)]
    public static extern bool MorvanaPan(int x, int y, int distance, int dx, int dy, int durationMs);

    // The previous interval; 0 (and ErrorInvalidParameter) for a value outside 1 to 50.
    [DllImport(Library, CallingConvention = CallingConvention.StdCall, SetLastError = true)]
    public static extern int MorvanaSetGestureInterval(int intervalMs);

    [DllImport(Library, CallingConvention = CallingConvention.StdCall, SetLastError = true)]
    [return: MarshalAs(UnmanagedType.Bool)]
    public static extern bool MorvanaCancelGesture();

    // The previous value; -1 (and ErrorInvalidParameter) for another value.
    [DllImport(Library, CallingConvention = CallingConvention.StdCall, SetLastError = true)]
    public static extern int MorvanaSetCoordinates(int space);

    // Why this thread's last gesture or setting call was refused before it
    // sent anything: the text's length, min(length, capacity - 1) characters
    // written; 0 when that call had no such refusal. GestureProblem() reads it whole.
    [DllImport(Library, CallingConvention = CallingConvention.StdCall, SetLastError = true, CharSet = CharSet.Unicode)]
    public static extern int MorvanaGetGestureProblem(System.Text.StringBuilder text, int capacity);

    public static string GestureProblem() {
        int length = MorvanaGetGestureProblem(null, 0);
        if (length <= 0) return "";
        var text = new System.Text.StringBuilder(length + 1);
        MorvanaGetGestureProblem(text, length + 1);
        return text.ToString();
    }

    // The previous rest time; -1 (and ErrorInvalidParameter) for a value outside 0 to 1000.
    [DllImport(Library, CallingConvention = CallingConvention.StdCall, SetLastError = true)]
    public static extern int MorvanaSetRestTime(int ms);

    [DllImport(Library, CallingConvention = CallingConvention.StdCall, SetLastError = true)]
    [return: MarshalAs(UnmanagedType.Bool)]
    public static extern bool MorvanaFlick(int x0, int y0, int x1, int y1, int durationMs);

    [DllImport(Library, CallingConvention = CallingConvention.StdCall, SetLastError = true)]
    [return: MarshalAs(UnmanagedType.Bool)]
    public static extern bool MorvanaPath([In] MorvanaWaypoint[] points, int count);

    [DllImport(Library, CallingConvention = CallingConvention.StdCall, SetLastError = true)]
    [return: MarshalAs(UnmanagedType.Bool)]
    public static extern bool MorvanaPairPath([In] MorvanaPairWaypoint[] points, int count);
}

// MORVANA_WAYPOINT: the contact at (x, y) atMs after the down.
[StructLayout(LayoutKind.Sequential)]
public struct MorvanaWaypoint {
    public int x, y, atMs;
    public MorvanaWaypoint(int x, int y, int atMs) {
        this.x = x;
        this.y = y;
        this.atMs = atMs;
    }
}

// MORVANA_PAIR_WAYPOINT: the contacts at (x0, y0) and (x1, y1) atMs after the down.
[StructLayout(LayoutKind.Sequential)]
public struct MorvanaPairWaypoint {
    public int x0, y0, x1, y1, atMs;
    public MorvanaPairWaypoint(int x0, int y0, int x1, int y1, int atMs) {
        this.x0 = x0;
        this.y0 = y0;
        this.x1 = x1;
        this.y1 = y1;
        this.atMs = atMs;
    }
}
