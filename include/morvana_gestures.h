/* MorvanaGestures: whole touch gestures in one call, played through the
 * five exports of Morvana.dll (the real module or the dry-run one, beside
 * the host).
 *
 * Points are screen pixels of the virtual desktop in the calling thread's
 * coordinates (MorvanaSetCoordinates): the gesture maps each contact to
 * physical pixels through the monitor that holds it and runs with the thread
 * per-monitor aware, its context restored when the call returns. A pair of contacts is
 * centred on (x, y) at an angle in degrees, clockwise on the screen from the
 * positive x axis (0: side by side). A gesture is a down, moves one interval
 * apart (MorvanaSetGestureInterval, default 10 ms) that spread its duration,
 * and an up one interval after the last move; the call returns when the
 * gesture has ended. A drag, pinch, rotate or pan then rests before its up:
 * m = ceil(rest / interval) moves at the end point, one interval apart after
 * the last move, the up one interval after them (MorvanaSetRestTime, default
 * 100 ms), so that an application takes the lift as a stop and not as a
 * fling. MorvanaFlick lifts while moving; a path says itself when it stops.
 *
 * The contacts carry the module's template: pressure 32000, outside the
 * 0 to 1024 that POINTER_TOUCH_INFO documents (no refusal of it is
 * reported), so an application that reads pressure sees an unusual value.
 *
 * Answers: TRUE when every frame was accepted (the last error is then as the
 * platform left it). FALSE with ERROR_INVALID_PARAMETER and no frame sent
 * when a frame would leave the virtual desktop, a two-finger down would not
 * be exact (a contact left of x = 0 or right of W - W/20, W the primary
 * screen's width: the module shifts such a down), a duration is negative or
 * a distance below 2. After a refusal the contacts are lifted cleanly and
 * the call returns FALSE with the first refusal's code (ERROR_NOT_READY only
 * after three retries); after a cancel that MorvanaCancelGesture answered
 * TRUE, FALSE with ERROR_CANCELLED.
 *
 * One gesture runs at a time per process: a second caller waits for the
 * first to end. Do not call the five exports while a gesture runs.
 */
#ifndef MORVANA_GESTURES_H
#define MORVANA_GESTURES_H

#include <windows.h>

/* MORVANA_GESTURES_API: set by the build, as MORVANA_API in morvana.h. */
#if defined(MORVANA_STATIC)
#define MORVANA_GESTURES_API
#elif defined(MORVANA_GESTURES_BUILDING)
#define MORVANA_GESTURES_API __declspec(dllexport)
#else
#define MORVANA_GESTURES_API __declspec(dllimport)
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* A waypoint of MorvanaPath: the contact at (x, y) atMs after the down.
 * 12 bytes on every architecture. */
typedef struct MORVANA_WAYPOINT {
  INT32 x, y, atMs;
} MORVANA_WAYPOINT;

/* A waypoint of MorvanaPairPath: contacts at (x0, y0) and (x1, y1) atMs
 * after the down. 20 bytes on every architecture. */
typedef struct MORVANA_PAIR_WAYPOINT {
  INT32 x0, y0, x1, y1, atMs;
} MORVANA_PAIR_WAYPOINT;

/* A down, one move at the same point one interval later, an up. */
MORVANA_GESTURES_API BOOL WINAPI MorvanaTap(INT32 x, INT32 y);

/* Two taps at the same point, the second down one interval after the first up. */
MORVANA_GESTURES_API BOOL WINAPI MorvanaDoubleTap(INT32 x, INT32 y);

/* A press held at one point for durationMs, kept alive by moves in place. */
MORVANA_GESTURES_API BOOL WINAPI MorvanaHold(INT32 x, INT32 y, INT32 durationMs);

/* One finger from (x0, y0) to (x1, y1) in durationMs. */
MORVANA_GESTURES_API BOOL WINAPI MorvanaDrag(INT32 x0, INT32 y0, INT32 x1, INT32 y1, INT32 durationMs);

/* A drag that lifts while moving, whatever the rest time: the up one
 * interval after the last move, for content that should fling. */
MORVANA_GESTURES_API BOOL WINAPI MorvanaFlick(INT32 x0, INT32 y0, INT32 x1, INT32 y1, INT32 durationMs);

/* One finger through count waypoints (2 to 10000): the down at the first,
 * whose atMs must be 0; a straight line to each next one, reached at its
 * atMs (never going back, the last at most 600000). Two waypoints at one
 * point make a pause, kept alive by moves in place; where two share an atMs
 * the path is at the later one. T = the last atMs, n = max(1, ceil(T /
 * interval)): move k is due T * k / n after the down, at the path's point
 * then (each coordinate rounded half away from zero), move n at the last
 * waypoint, the up one interval later (no rest: the path says when it
 * stops). Press and hold, then drag: {x, y, 0}, {x, y, 1000},
 * {x2, y2, 1500}, {x2, y2, 1600}. FALSE with ERROR_INVALID_PARAMETER and no
 * frame sent for a null pointer, a count or time out of bounds, or a point
 * that a frame could not have (as for every gesture). */
MORVANA_GESTURES_API BOOL WINAPI MorvanaPath(const MORVANA_WAYPOINT* points, INT32 count);

/* Two fingers through count waypoints, as MorvanaPath. Each contact moves in
 * a straight line, so a pair turned between two waypoints comes closer
 * mid-segment (about 0.71 of the distance for 90 degrees): give a rotation
 * dense waypoints. */
MORVANA_GESTURES_API BOOL WINAPI MorvanaPairPath(const MORVANA_PAIR_WAYPOINT* points, INT32 count);

/* Two fingers side by side, distance apart, down and up around (x, y). */
MORVANA_GESTURES_API BOOL WINAPI MorvanaTwoFingerTap(INT32 x, INT32 y, INT32 distance);

/* A pair around (x, y) at angleDegrees, from fromDistance to toDistance apart. */
MORVANA_GESTURES_API BOOL WINAPI MorvanaPinch(INT32 x, INT32 y, INT32 fromDistance, INT32 toDistance,
                                              INT32 angleDegrees, INT32 durationMs);

/* A pair distance apart around (x, y), turned from fromDegrees to toDegrees
 * (any angles, several turns allowed). */
MORVANA_GESTURES_API BOOL WINAPI MorvanaRotate(INT32 x, INT32 y, INT32 distance, INT32 fromDegrees,
                                               INT32 toDegrees, INT32 durationMs);

/* A pair side by side, distance apart around (x, y), moved by (dx, dy). */
MORVANA_GESTURES_API BOOL WINAPI MorvanaPan(INT32 x, INT32 y, INT32 distance, INT32 dx, INT32 dy,
                                            INT32 durationMs);

/* Sets the interval between frames, 1 to 50 ms, from the next gesture on;
 * returns the previous one. Another value: returns 0, sets
 * ERROR_INVALID_PARAMETER and changes nothing. */
MORVANA_GESTURES_API INT32 WINAPI MorvanaSetGestureInterval(INT32 intervalMs);

/* Sets the rest time of a drag, pinch, rotate and pan, 0 to 1000 ms (0: the
 * up one interval after the last move), from the next gesture on; returns
 * the previous one. Another value: returns -1, sets ERROR_INVALID_PARAMETER
 * and changes nothing. */
MORVANA_GESTURES_API INT32 WINAPI MorvanaSetRestTime(INT32 ms);

/* From any thread: cancels the running gesture if it can still be cancelled,
 * which it can from the moment its checks passed until it is about to send
 * its last up (or to return for another reason). TRUE exactly when it
 * cancelled one: that gesture then lifts at its next step and returns FALSE
 * with ERROR_CANCELLED. Otherwise FALSE, with the last error unchanged, and
 * the gesture (if any) ends as it would have. A caller still waiting for its
 * turn is not cancelled. */
MORVANA_GESTURES_API BOOL WINAPI MorvanaCancelGesture(void);

/* Why the calling thread's last gesture or setting call was refused before
 * it sent anything (FALSE or 0 with ERROR_INVALID_PARAMETER): which frame,
 * contact, point and bound failed, as text. Returns the text's length in
 * characters without the terminator (0: that call had no such refusal).
 * With capacity 1 or more, writes min(length, capacity - 1) characters and
 * a terminator; text may be NULL only with capacity 0. A negative capacity
 * returns -1 with ERROR_INVALID_PARAMETER. Each thread has its own text;
 * every gesture and setting call of the thread replaces it. */
MORVANA_GESTURES_API INT32 WINAPI MorvanaGetGestureProblem(WCHAR* text, INT32 capacity);

/* What the gestures' points are, per process, from the next gesture on:
 * MORVANA_COORDINATES_CALLER (the default), the calling thread's coordinates
 * as it reads the desktop, mapped to physical pixels; or
 * MORVANA_COORDINATES_PHYSICAL, physical pixels played as given (for a host
 * that converts its points itself). Returns the previous value; another
 * value: returns -1, sets ERROR_INVALID_PARAMETER and changes nothing. */
enum MorvanaCoordinates { MORVANA_COORDINATES_CALLER = 1, MORVANA_COORDINATES_PHYSICAL = 2 };
MORVANA_GESTURES_API INT32 WINAPI MorvanaSetCoordinates(INT32 space);

#ifdef __cplusplus
}
#endif

#endif /* MORVANA_GESTURES_H */
