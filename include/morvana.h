/* Morvana: synthesised touch input for Windows hosts.
 *
 * Each export drives one kind of gesture over a series of calls: one call
 * with PhaseDown, any number with PhaseMove, one with PhaseUp. Every call
 * builds one frame of one or two contacts, hands it to the platform's touch
 * injection and returns the platform's answer (nonzero: frame accepted).
 * Calls of one export must not overlap; play one gesture at a time.
 *
 * After a FALSE, GetLastError() holds the platform's reason for refusing the
 * frame: nothing in the module runs between the platform's InjectTouchInput
 * and the export's return. A TwoFingerInjectionTovi call skipped for a pair
 * as wide or as tall as the screen returns FALSE without setting an error of
 * its own.
 */
#ifndef MORVANA_H
#define MORVANA_H

#include <windows.h>

/* MORVANA_API: set by the build. Building the DLL exports (the 32-bit link
 * strips the stdcall "@N" suffix that dllexport would otherwise export beside
 * each name), a host imports; MORVANA_STATIC (the module's own native test
 * build) declares plainly. */
#if defined(MORVANA_STATIC)
#define MORVANA_API
#elif defined(MORVANA_BUILDING)
#define MORVANA_API __declspec(dllexport)
#else
#define MORVANA_API __declspec(dllimport)
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* Values of the phase argument. Any other value builds an empty frame. */
enum MorvanaPhase { PhaseDown = 0, PhaseMove = 1, PhaseUp = 2 };

/* Values of the mode argument of a move call. The stepping modes belong to
 * TwoFingerInjection alone. */
enum MorvanaMode {
  ModeFree = 0,
  ModeVertical = 1,
  ModeHorizontal = 2,
  ModeStepUp = 3,
  ModeStepDown = 4,
  ModeStepLeft = 5,
  ModeStepRight = 6
};

/* Two contacts around the mouse cursor. Down: x0, y0 are the horizontal and
 * vertical separation of the pair. Move: ModeFree pinches along the axis on
 * which the pair started farther apart (new x0, x1 or new y0, y1),
 * ModeVertical pans to y0, ModeHorizontal to x0, the stepping modes move the
 * pair 4 pixels further per call. Ordinal 1. */
MORVANA_API BOOL WINAPI TwoFingerInjection(INT32 x0, INT32 y0, INT32 x1, INT32 y1,
                                           INT32 phase, INT32 mode);

/* One contact at the cursor plus (dx, dy). ModeVertical keeps x at the down
 * position, ModeHorizontal keeps y. Up lifts where the last move put it.
 * Ordinal 2. */
MORVANA_API BOOL WINAPI OneFingerInjection(INT32 dx, INT32 dy, INT32 phase, INT32 mode);

/* One contact from an absolute start point. Down: (x, y) is the start.
 * Move: (x, y) are offsets from the start, never from the previous move;
 * ModeVertical keeps x at the start, ModeHorizontal keeps y. Ordinal 3. */
MORVANA_API BOOL WINAPI OneFingerInjectionRelative(INT32 x, INT32 y, INT32 phase, INT32 mode);

/* Two contacts at absolute points. Down and ModeFree moves: both points.
 * ModeVertical pans the start shape to y0, ModeHorizontal to x0. Ordinal 4. */
MORVANA_API BOOL WINAPI TwoFingerInjectionAbsolute(INT32 x0, INT32 y0, INT32 x1, INT32 y1,
                                                   INT32 phase, INT32 mode);

/* Two contacts replayed on the centre of the root window under the cursor:
 * only the pair's shape counts. A pair as wide or as tall as the screen is
 * not submitted (returns FALSE). The sixth argument is never read. Ordinal 5. */
MORVANA_API BOOL WINAPI TwoFingerInjectionTovi(INT32 x0, INT32 y0, INT32 x1, INT32 y1,
                                               INT32 phase, INT32 ignored);

#ifdef __cplusplus
}
#endif

#endif /* MORVANA_H */
