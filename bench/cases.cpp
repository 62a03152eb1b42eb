#include "cases.h"

#include "baseline.h"
#include "morvana.h"

namespace {

constexpr UINT32 kMoveFlags = POINTER_FLAG_UPDATE | POINTER_FLAG_INRANGE | POINTER_FLAG_INCONTACT;
constexpr INT32 kUndefinedPhase = 7;
constexpr INT32 kUndefinedMode = 9;

// Coordinates that change with every call and stay well on screen.
INT32 X(INT32 i) { return 400 + (i & 255); }
INT32 Y(INT32 i) { return 300 + (i & 127); }

void Nothing(const Exports&) {}
void DownTwoFinger(const Exports& e) { e.twoFinger(200, 100, 0, 0, PhaseDown, 0); }
void DownOneFinger(const Exports& e) { e.oneFinger(10, 10, PhaseDown, 0); }
void DownRelative(const Exports& e) { e.oneFingerRelative(500, 400, PhaseDown, 0); }
void DownAbsolute(const Exports& e) { e.twoFingerAbsolute(400, 300, 600, 300, PhaseDown, 0); }
void DownTovi(const Exports& e) { e.twoFingerTovi(400, 300, 600, 300, PhaseDown, 0); }

// A two-finger move along x keeps the pinch from reading as a drag.
template <INT32 Phase, INT32 Mode>
BOOL TwoFinger(const Exports& e, INT32 i) {
  return e.twoFinger(X(i), Y(i), X(i) + 200 + (i & 3), Y(i), Phase, Mode);
}
template <INT32 Phase, INT32 Mode>
BOOL OneFinger(const Exports& e, INT32 i) { return e.oneFinger(X(i), Y(i), Phase, Mode); }
template <INT32 Phase, INT32 Mode>
BOOL Relative(const Exports& e, INT32 i) { return e.oneFingerRelative(X(i), Y(i), Phase, Mode); }
template <INT32 Phase, INT32 Mode>
BOOL Absolute(const Exports& e, INT32 i) {
  return e.twoFingerAbsolute(X(i), Y(i), X(i) + 200, Y(i), Phase, Mode);
}
template <INT32 Phase>
BOOL Tovi(const Exports& e, INT32 i) { return e.twoFingerTovi(X(i), Y(i), X(i) + 200, Y(i), Phase, 0); }

BOOL BaselineOne(const Exports&, INT32 i) { return BaselineOneContact(X(i), Y(i), kMoveFlags); }
BOOL BaselineTwo(const Exports&, INT32 i) { return BaselineTwoContacts(X(i), Y(i), X(i) + 200, Y(i), kMoveFlags); }

constexpr std::size_t kOne = 0;
constexpr std::size_t kTwo = 1;

}  // namespace

const BenchCase kBenchCases[] = {
    {"baseline, one contact", kOne, Nothing, BaselineOne},
    {"baseline, two contacts", kTwo, Nothing, BaselineTwo},

    {"TwoFingerInjection down", kTwo, Nothing, TwoFinger<PhaseDown, 0>},
    {"TwoFingerInjection move free", kTwo, DownTwoFinger, TwoFinger<PhaseMove, ModeFree>, true},
    {"TwoFingerInjection move vertical", kTwo, DownTwoFinger, TwoFinger<PhaseMove, ModeVertical>},
    {"TwoFingerInjection move horizontal", kTwo, DownTwoFinger, TwoFinger<PhaseMove, ModeHorizontal>},
    {"TwoFingerInjection move step up", kTwo, DownTwoFinger, TwoFinger<PhaseMove, ModeStepUp>},
    {"TwoFingerInjection move step down", kTwo, DownTwoFinger, TwoFinger<PhaseMove, ModeStepDown>},
    {"TwoFingerInjection move step left", kTwo, DownTwoFinger, TwoFinger<PhaseMove, ModeStepLeft>},
    {"TwoFingerInjection move step right", kTwo, DownTwoFinger, TwoFinger<PhaseMove, ModeStepRight>},
    {"TwoFingerInjection move undefined mode", kTwo, DownTwoFinger, TwoFinger<PhaseMove, kUndefinedMode>},
    {"TwoFingerInjection up", kTwo, DownTwoFinger, TwoFinger<PhaseUp, 0>},
    {"TwoFingerInjection undefined phase", kTwo, Nothing, TwoFinger<kUndefinedPhase, 0>},

    {"OneFingerInjection down", kOne, Nothing, OneFinger<PhaseDown, 0>},
    {"OneFingerInjection move free", kOne, DownOneFinger, OneFinger<PhaseMove, ModeFree>, true},
    {"OneFingerInjection move vertical", kOne, DownOneFinger, OneFinger<PhaseMove, ModeVertical>},
    {"OneFingerInjection move horizontal", kOne, DownOneFinger, OneFinger<PhaseMove, ModeHorizontal>},
    {"OneFingerInjection up", kOne, DownOneFinger, OneFinger<PhaseUp, 0>},
    {"OneFingerInjection undefined phase", kOne, Nothing, OneFinger<kUndefinedPhase, 0>},

    {"OneFingerInjectionRelative down", kOne, Nothing, Relative<PhaseDown, 0>},
    {"OneFingerInjectionRelative move free", kOne, DownRelative, Relative<PhaseMove, ModeFree>, true},
    {"OneFingerInjectionRelative move vertical", kOne, DownRelative, Relative<PhaseMove, ModeVertical>},
    {"OneFingerInjectionRelative move horizontal", kOne, DownRelative, Relative<PhaseMove, ModeHorizontal>},
    {"OneFingerInjectionRelative up", kOne, DownRelative, Relative<PhaseUp, 0>},
    {"OneFingerInjectionRelative undefined phase", kOne, Nothing, Relative<kUndefinedPhase, 0>},

    {"TwoFingerInjectionAbsolute down", kTwo, Nothing, Absolute<PhaseDown, 0>},
    {"TwoFingerInjectionAbsolute move free", kTwo, DownAbsolute, Absolute<PhaseMove, ModeFree>, true},
    {"TwoFingerInjectionAbsolute move vertical", kTwo, DownAbsolute, Absolute<PhaseMove, ModeVertical>},
    {"TwoFingerInjectionAbsolute move horizontal", kTwo, DownAbsolute, Absolute<PhaseMove, ModeHorizontal>},
    {"TwoFingerInjectionAbsolute up", kTwo, DownAbsolute, Absolute<PhaseUp, 0>},
    {"TwoFingerInjectionAbsolute undefined phase", kTwo, Nothing, Absolute<kUndefinedPhase, 0>},

    {"TwoFingerInjectionTovi down", kTwo, Nothing, Tovi<PhaseDown>},
    {"TwoFingerInjectionTovi move", kTwo, DownTovi, Tovi<PhaseMove>, true},
    {"TwoFingerInjectionTovi up", kTwo, DownTovi, Tovi<PhaseUp>},
    {"TwoFingerInjectionTovi undefined phase", kTwo, Nothing, Tovi<kUndefinedPhase>},
};
const std::size_t kBenchCaseCount = sizeof kBenchCases / sizeof kBenchCases[0];

