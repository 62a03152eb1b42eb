// The five exports behind one call shape, for tests that treat them alike:
// sweeps, fault tables, threads and the fuzzer. No test framework here.
#pragma once

#include <windows.h>

#include <cstring>

#include "contact.h"
#include "morvana.h"
#include "state.h"

struct ExportArgs {
  INT32 a, b, c, d;  // x0 y0 x1 y1, or dx dy / x y for the one-finger exports
  INT32 phase;
  INT32 mode;        // the sixth argument: ignored by TwoFingerInjectionTovi
};

struct ExportInfo {
  const char* name;
  UINT32 contactCount;
  ContactForm form;
  BOOL (*call)(const ExportArgs&);
  void* state;  // the export's state record, for snapshots and resets
  size_t stateSize;
};

inline const ExportInfo kExports[] = {
    {"TwoFingerInjection", 2, ContactForm::Full,
     [](const ExportArgs& s) { return TwoFingerInjection(s.a, s.b, s.c, s.d, s.phase, s.mode); },
     &twoFingerInjectionState, sizeof twoFingerInjectionState},
    {"OneFingerInjection", 1, ContactForm::Full,
     [](const ExportArgs& s) { return OneFingerInjection(s.a, s.b, s.phase, s.mode); }, &oneFingerInjectionState,
     sizeof oneFingerInjectionState},
    {"OneFingerInjectionRelative", 1, ContactForm::Full,
     [](const ExportArgs& s) { return OneFingerInjectionRelative(s.a, s.b, s.phase, s.mode); },
     &oneFingerInjectionRelativeState, sizeof oneFingerInjectionRelativeState},
    {"TwoFingerInjectionAbsolute", 2, ContactForm::Full,
     [](const ExportArgs& s) { return TwoFingerInjectionAbsolute(s.a, s.b, s.c, s.d, s.phase, s.mode); },
     &twoFingerInjectionAbsoluteState, sizeof twoFingerInjectionAbsoluteState},
    {"TwoFingerInjectionTovi", 2, ContactForm::Bare,
     [](const ExportArgs& s) { return TwoFingerInjectionTovi(s.a, s.b, s.c, s.d, s.phase, s.mode); },
     &twoFingerInjectionToviState, sizeof twoFingerInjectionToviState},
};
constexpr size_t kExportCount = sizeof kExports / sizeof kExports[0];
constexpr size_t kToviExport = 4;

inline void ZeroAllStates() {
  for (const ExportInfo& e : kExports) std::memset(e.state, 0, e.stateSize);
}

inline UINT32 FlagsOfPhase(INT32 phase) {
  switch (phase) {
    case 0: return 0x10006;
    case 1: return 0x20006;
    case 2: return 0x40000;
    default: return 0;
  }
}

// The record invariants that hold whatever the arguments: type, id, flags of
// the phase, the template of the form, and in the full form a contact
// rectangle of location ± 2 (wrapping, computed here in 64 bits and cut to
// 32). Returns the first field that is wrong, or nullptr.
inline const char* RecordInvariantBroken(const POINTER_TOUCH_INFO& record, UINT32 pointerId, INT32 phase,
                                         ContactForm form) {
  POINTER_TOUCH_INFO want;
  std::memset(&want, 0, sizeof want);
  want.pointerInfo.pointerType = PT_TOUCH;
  want.pointerInfo.pointerId = pointerId;
  want.pointerInfo.pointerFlags = FlagsOfPhase(phase);
  want.pointerInfo.ptPixelLocation = record.pointerInfo.ptPixelLocation;
  if (form == ContactForm::Full) {
    const long long x = record.pointerInfo.ptPixelLocation.x;
    const long long y = record.pointerInfo.ptPixelLocation.y;
    want.touchMask = 7;
    want.orientation = 90;
    want.pressure = 32000;
    want.rcContact = {static_cast<LONG>(static_cast<UINT32>(x - 2)), static_cast<LONG>(static_cast<UINT32>(y - 2)),
                      static_cast<LONG>(static_cast<UINT32>(x + 2)), static_cast<LONG>(static_cast<UINT32>(y + 2))};
  }
  if (record.pointerInfo.pointerId != pointerId) return "pointerId";
  if (record.pointerInfo.pointerFlags != want.pointerInfo.pointerFlags) return "pointerFlags";
  if (std::memcmp(&record.rcContact, &want.rcContact, sizeof want.rcContact) != 0) return "rcContact";
  if (std::memcmp(&record, &want, sizeof want) != 0) return "template field";
  return nullptr;
}

// Tovi's size check, from its arguments: |a - b| + 1 with 32-bit wrapping,
// so that the absolute value of INT32_MIN stays INT32_MIN.
inline INT32 WrappedPairExtent(INT32 a, INT32 b) {
  const UINT32 difference = static_cast<UINT32>(static_cast<long long>(a) - b);
  const UINT32 magnitude = static_cast<INT32>(difference) < 0 ? 0u - difference : difference;
  return static_cast<INT32>(magnitude + 1u);
}

inline bool ToviSubmits(const ExportArgs& s, INT32 screenWidth, INT32 screenHeight) {
  return WrappedPairExtent(s.a, s.c) < screenWidth && WrappedPairExtent(s.b, s.d) < screenHeight;
}

// One ordinary gesture per export, in kExports order: each move depends on
// what the down call stored and the up on what the last move stored, so a
// state record written wrongly (or by another export) shows in the frames.
struct GestureScript {
  ExportArgs steps[5];
};
inline const GestureScript kGestureScripts[kExportCount] = {
    {{{200, 40, 0, 0, PhaseDown, 0},
      {0, 0, 0, 0, PhaseMove, ModeStepRight},
      {0, 520, 0, 0, PhaseMove, ModeVertical},
      {0, 0, 0, 0, PhaseUp, 0},
      {0, 0, 0, 0, 3, ModeHorizontal}}},
    {{{10, -20, 0, 0, PhaseDown, 0},
      {30, 5, 0, 0, PhaseMove, ModeFree},
      {999, 50, 0, 0, PhaseMove, ModeVertical},
      {0, 0, 0, 0, PhaseUp, 0},
      {0, 0, 0, 0, -1, 0}}},
    {{{400, 300, 0, 0, PhaseDown, 0},
      {10, -20, 0, 0, PhaseMove, ModeFree},
      {-25, 999, 0, 0, PhaseMove, ModeHorizontal},
      {0, 0, 0, 0, PhaseUp, 0},
      {0, 0, 0, 0, 3, 0}}},
    {{{100, 500, 300, 520, PhaseDown, 0},
      {120, 480, 260, 560, PhaseMove, ModeFree},
      {150, 0, 0, 0, PhaseMove, ModeHorizontal},
      {0, 0, 0, 0, PhaseUp, ModeVertical},
      {0, 0, 0, 0, 3, ModeHorizontal}}},
    {{{0, 0, 100, 40, PhaseDown, 0},
      {10, 0, 90, 60, PhaseMove, 0},
      {0, 0, 2000, 20, PhaseMove, 0},  // too wide: stored, not submitted
      {0, 0, 60, 20, PhaseUp, 0},
      {0, 0, 60, 20, -1, 0}}},
};
constexpr size_t kGestureSteps = 5;
