// Demonstration host: loads Morvana.dll, plays a few gestures with the real
// cursor and screen, and prints every frame the module injected. The touch
// injection itself goes to the recorder, since this runs without a touch
// screen (and under Wine, which has no touch injection).
#include <windows.h>

#include <cstdio>
#include <string>

#include "morvana.h"
#include "recorder.h"

namespace {

using TwoFingerFn = BOOL(WINAPI*)(INT32, INT32, INT32, INT32, INT32, INT32);
using OneFingerFn = BOOL(WINAPI*)(INT32, INT32, INT32, INT32);

// Joins the names of the set bits in table order, so a down frame can read
// "DOWN|INRANGE|INCONTACT". Bits outside the table are dropped, and a value with none of the
// listed bits gives "NONE".
std::string FlagNames(UINT32 flags) {
  static const struct {
    UINT32 bit;
    const char* name;
  } names[] = {{POINTER_FLAG_DOWN, "DOWN"},       {POINTER_FLAG_UPDATE, "UPDATE"}, {POINTER_FLAG_UP, "UP"},
               {POINTER_FLAG_INRANGE, "INRANGE"}, {POINTER_FLAG_INCONTACT, "INCONTACT"}};
  std::string text;
  for (const auto& n : names)
    if (flags & n.bit) text += (text.empty() ? "" : "|") + std::string(n.name);
  return text.empty() ? "NONE" : text;
}

// Prints the recorded frames from index shown on and leaves shown at the end of the list, so each
// frame appears once, under the call that caused it. A call that injected nothing prints nothing.
// The recorder's list must not be cleared between calls, or shown would point past its end.
void PrintNewFrames(const char* call, size_t& shown) {
  const auto& frames = recorder::frames();
  for (; shown < frames.size(); ++shown) {
    std::printf("%-44s -> %s\n", call, frames[shown].result ? "accepted" : "refused");
    for (const POINTER_TOUCH_INFO& c : frames[shown].contacts)
      std::printf("    contact %u  %-24s at (%ld, %ld)  rect (%ld, %ld)-(%ld, %ld)\n", c.pointerInfo.pointerId,
                  FlagNames(c.pointerInfo.pointerFlags).c_str(), long(c.pointerInfo.ptPixelLocation.x),
                  long(c.pointerInfo.ptPixelLocation.y), long(c.rcContact.left), long(c.rcContact.top),
                  long(c.rcContact.right), long(c.rcContact.bottom));
  }
}

}  // namespace

int main() {
  HMODULE module = LoadLibraryW(L"Morvana.dll");
  if (!module) {
    std::printf("cannot load Morvana.dll (error %lu)\n", GetLastError());
    return 1;
  }
  std::string error;
  // Must succeed before any export is called: until the imports are redirected, an injection would
  // reach the platform's own functions, in which Wine aborts.
  if (!recorder::Attach(module, &error)) {
    std::printf("%s\n", error.c_str());
    return 1;
  }
  // The casts check nothing: the function types above must match the exports' parameters and
  // WINAPI convention in morvana.h.
  auto oneFinger = reinterpret_cast<OneFingerFn>(reinterpret_cast<void*>(GetProcAddress(module, "OneFingerInjection")));
  auto twoFinger = reinterpret_cast<TwoFingerFn>(reinterpret_cast<void*>(GetProcAddress(module, "TwoFingerInjection")));
  if (!oneFinger || !twoFinger) {
    std::printf("Morvana.dll lacks an export\n");
    return 1;
  }
  std::printf("screen %d x %d\n\n", GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN));
  size_t shown = 0;
  char call[64];

  std::printf("One-finger drag beside the cursor at (600, 400):\n");
  SetCursorPos(600, 400);
  oneFinger(10, 10, PhaseDown, 0);
  PrintNewFrames("OneFingerInjection(10, 10, down)", shown);
  // The offsets count from the cursor, not from the previous move: dx is 50, 90, then 130, with dy
  // kept at 10.
  for (int step = 1; step <= 3; ++step) {
    std::snprintf(call, sizeof call, "OneFingerInjection(%d, 10, move, free)", 10 + 40 * step);
    oneFinger(10 + 40 * step, 10, PhaseMove, ModeFree);
    PrintNewFrames(call, shown);
  }
  oneFinger(0, 0, PhaseUp, 0);
  PrintNewFrames("OneFingerInjection(up)", shown);

  std::printf("\nTwo-finger pinch around the cursor at (960, 540):\n");
  SetCursorPos(960, 540);
  twoFinger(200, 0, 0, 0, PhaseDown, 0);
  PrintNewFrames("TwoFingerInjection(200, 0, down)", shown);
  // The down's separation of 200 around x = 960 puts the pair at 860 and 1060. Moves take absolute
  // x positions instead: 855 and 1065 first, 845 and 1075 last, so the distance grows from 200 to
  // 230.
  for (int step = 1; step <= 3; ++step) {
    std::snprintf(call, sizeof call, "TwoFingerInjection(%d, _, %d, _, move, free)", 860 - 5 * step, 1060 + 5 * step);
    twoFinger(860 - 5 * step, 0, 1060 + 5 * step, 0, PhaseMove, ModeFree);
    PrintNewFrames(call, shown);
  }
  twoFinger(0, 0, 0, 0, PhaseUp, 0);
  PrintNewFrames("TwoFingerInjection(up)", shown);

  std::printf("\n%u frames injected\n", unsigned(recorder::frames().size()));
  // Refused frames show only in the printout; the exit code is 1 for setup failures alone.
  return 0;
}
