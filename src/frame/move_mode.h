#pragma once

#include <windows.h>

#include "morvana.h"
#include "wrap.h"

// Where a one-finger move puts its contact: ModeFree offsets both axes from
// `origin`; ModeVertical holds x at `held` and offsets y; ModeHorizontal
// holds y at `held` and offsets x. Any other mode puts the contact at the
// screen origin. The free move, the most frequent, is tested first.
inline POINT MoveByMode(POINT origin, POINT held, INT32 dx, INT32 dy, INT32 mode) {
  if (mode == ModeFree) return {WrapAdd(origin.x, dx), WrapAdd(origin.y, dy)};
  if (mode == ModeVertical) return {held.x, WrapAdd(origin.y, dy)};
  if (mode == ModeHorizontal) return {WrapAdd(origin.x, dx), held.y};
  return {0, 0};
}
