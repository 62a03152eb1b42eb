// The fixed phrases of the text listing that its reader recognises
// (read_text_listing.cpp), named once for the writers (listing.cpp, the dry
// run's dry_run.cpp) and the reader: a change of wording changes both.
#pragma once

namespace listing::phrase {

// A dry run's first line: "Morvana dry run (injects nothing) in process 32 (host.exe): virtual desktop
// (0, 0)-(1920, 1080), primary screen 1920 x 1080, monitors (0, 0)-(1920, 1080), clock: ..."
inline constexpr char kDryRunHeader[] = "Morvana dry run (injects nothing) in ";
inline constexpr char kProcess[] = "process ";  // "process 32", in the header and in "call 1 (process 32): "
inline constexpr char kVirtualDesktop[] = "virtual desktop ";
inline constexpr char kPrimaryScreen[] = "primary screen ";
inline constexpr char kMonitors[] = ", monitors";
inline constexpr char kScale[] = ", scale ";  // after a monitor's rectangle: ", scale 150 %"
// On the real clock the header ends ", started 2026-12-25T12:34:56+01:00", the process's local start time.
inline constexpr char kStarted[] = ", started ";
// "display change: virtual desktop (0, 0)-(1280, 720)"
inline constexpr char kDisplayChange[] = "display change: ";
// "end of process 32:", then its warnings and totals
inline constexpr char kEndOf[] = "end of ";
inline constexpr char kLargestGap[] = "; largest gap while contacts were active ";
// "gesture 1 (process 32): MorvanaHold(x=960, y=540, durationMs=600) begins, interval 10 ms, rest 0 ms"
inline constexpr char kGesture[] = "gesture ";
inline constexpr char kBegins[] = " begins, interval ";
inline constexpr char kRest[] = " ms, rest ";
// Under a gesture's (or a setting call's) end: "  warning: gesture-off-desktop (checked before any call): TEXT"
inline constexpr char kCheckedBeforeAnyCall[] = " (checked before any call): ";
// A setting call of the gesture library, with the value it returned:
// "setting (process 32): MorvanaSetGestureInterval(intervalMs=200) -> 0, last error ERROR_INVALID_PARAMETER (87)"
inline constexpr char kSetting[] = "setting ";
inline constexpr char kReturned[] = " -> ";
// "call 1 (process 32): OneFingerInjection(...) -> FALSE, last error 87 (ERROR_INVALID_PARAMETER)"
inline constexpr char kCall[] = "call ";
inline constexpr char kLastError[] = ", last error ";
// "  InitializeTouchInjection(maxCount=1, feedback=NONE)"
inline constexpr char kInitialize[] = "  InitializeTouchInjection(maxCount=";
inline constexpr char kFeedback[] = ", feedback=";
// "  frame 0 at t=20.6 ms: 1 contact, accepted" (or "refused: ...", or "the platform accepted it")
inline constexpr char kFrame[] = "  frame ";
inline constexpr char kAtTime[] = " at t=";
inline constexpr char kAccepted[] = "accepted";
inline constexpr char kRefused[] = "refused: ";
inline constexpr char kPlatform[] = "the platform ";
// "    contact 0  DOWN|INRANGE|INCONTACT   at (960, 540)     rect (958, 538)-(962, 542)"
inline constexpr char kContact[] = "    contact ";
inline constexpr char kNoContactArea[] = "no contact area";
// A note of the edge clamp's: "shifted 76 px left to keep the pair on the screen"
inline constexpr char kShifted[] = "shifted ";

}  // namespace listing::phrase
