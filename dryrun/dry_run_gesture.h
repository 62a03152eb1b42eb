/* What MorvanaGestures.dll tells the dry-run Morvana.dll of each gesture or
 * setting call, through the dry run's export "MorvanaDryRunGesture" (ordinal
 * 7). One struct whatever the call, so that a library and a dry run of
 * different builds never disagree on a stdcall's arguments: the dry run reads
 * only the fields within `size`, and lists a name it does not know as
 * nothing. The export shares the struct's name: C code and the dry run's
 * own source name the type `struct MorvanaDryRunGesture`. Ordinal 6 (MorvanaDryRunGestureCall) stays as it was for older
 * libraries. Plain C, so that any host's tool may read it. */
#ifndef MORVANA_DRY_RUN_GESTURE_H
#define MORVANA_DRY_RUN_GESTURE_H

#include <windows.h>

#ifdef __cplusplus
extern "C" {
#endif

struct MorvanaDryRunGesture {
  UINT32 size;               /* sizeof(MorvanaDryRunGesture); the dry run reads only fields within it */
  INT32 stage;               /* 0: a gesture begins; 1: it has ended (result, lastError, problem set); 2: a setting call (whole, once) */
  const char* name;          /* "MorvanaPath", "MorvanaSetRestTime", ... (the exported name) */
  const INT32* arguments;    /* the call's INT32 arguments in header order (paths: none, see points) */
  INT32 argumentCount;
  INT32 intervalMs;          /* the interval this gesture plays at (the setting's value in force for stage 2) */
  INT32 restMs;              /* the rest time this gesture plays with (0 for gestures that do not rest) */
  const INT32* points;       /* MorvanaPath: count*3 INT32 (x, y, atMs); MorvanaPairPath: count*5 (x0, y0, x1, y1, atMs); else null */
  INT32 pointCount;          /* waypoints, 0 when none */
  INT32 pointStride;         /* 3 or 5, 0 when none */
  BOOL result;               /* stage 1: the gesture's answer; stage 2: the setting's return value */
  DWORD lastError;           /* stage 1 and 2: the last error the call leaves */
  const char* problemRule;   /* stage 1/2: the keyword (gesture_rules.h) of the check before any call that refused it; null: none */
  const WCHAR* problemText;  /* its text (what failed: frame, contact, point, bound); null: none */
};

#ifdef __cplusplus
}
#endif

#ifdef __cplusplus
using ListDryRunGestureFn = void(WINAPI*)(const MorvanaDryRunGesture* call);
#else
typedef void(WINAPI* ListDryRunGestureFn)(const struct MorvanaDryRunGesture* call);
#endif

/* The dry run's export of that name, at ordinal 7. */
#define MORVANA_DRY_RUN_GESTURE_EXPORT "MorvanaDryRunGesture"

#endif /* MORVANA_DRY_RUN_GESTURE_H */
