/* The examples' one piece of work: a two-finger pinch around the mouse
 * cursor, played through Morvana.dll. Returns nonzero when the platform
 * accepted every frame. */
#ifndef MORVANA_EXAMPLE_PINCH_H
#define MORVANA_EXAMPLE_PINCH_H

#ifdef __cplusplus
extern "C" {
#endif

int PinchAroundCursor(void);

#ifdef __cplusplus
}
#endif

#endif
