#include "cases.h"

#include <cmath>
#include <cstdio>

#include "floors.h"
#include "morvana.h"

namespace {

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

// A floor at the coordinates its steps are given, called as they are.
template <OneContactFloor Floors::*Floor>
BOOL One(const Exports&, INT32 i) { return (floors.*Floor)(X(i), Y(i), PhaseMove, ModeFree); }
template <PairFloor Floors::*Floor>
BOOL Two(const Exports&, INT32 i) { return (floors.*Floor)(X(i), Y(i), X(i) + 200, Y(i), PhaseMove, ModeFree); }

// The floors' rows.
enum : std::size_t {
  kContact,
  kContactAfterCursorRead,
  kOneFingerDown,
  kRelativeDown,
  kPair,
  kPairAfterWidthRead,
  kAbsoluteDown,
  kTwoFingerDown,
  kBarePairAfterScreenRead,
  kToviDown,
};

constexpr StepKind F = StepKind::Floor;
constexpr StepKind D = StepKind::Down;
constexpr StepKind M = StepKind::MoveOrUp;
constexpr StepKind O = StepKind::Other;

}  // namespace

const BenchCase kBenchCases[] = {
    {"floor: contact", F, kContact, Nothing, One<&Floors::contact>},
    {"floor: contact after a cursor read", F, kContactAfterCursorRead, Nothing, One<&Floors::contactAfterCursorRead>},
    {"floor: OneFingerInjection down", F, kOneFingerDown, Nothing, One<&Floors::oneFingerDown>},
    {"floor: OneFingerInjectionRelative down", F, kRelativeDown, Nothing, One<&Floors::relativeDown>},
    {"floor: pair", F, kPair, Nothing, Two<&Floors::pair>},
    {"floor: pair after a width read", F, kPairAfterWidthRead, Nothing, Two<&Floors::pairAfterWidthRead>},
    {"floor: TwoFingerInjectionAbsolute down", F, kAbsoluteDown, Nothing, Two<&Floors::absoluteDown>},
    {"floor: TwoFingerInjection down", F, kTwoFingerDown, Nothing, Two<&Floors::twoFingerDown>},
    {"floor: bare pair after a screen read", F, kBarePairAfterScreenRead, Nothing,
     Two<&Floors::barePairAfterScreenRead>},
    {"floor: TwoFingerInjectionTovi down", F, kToviDown, Nothing, Two<&Floors::toviDown>},

    {"TwoFingerInjection down", D, kTwoFingerDown, Nothing, TwoFinger<PhaseDown, 0>},
    {"TwoFingerInjection move free", M, kPair, DownTwoFinger, TwoFinger<PhaseMove, ModeFree>, true},
    {"TwoFingerInjection move vertical", M, kPairAfterWidthRead, DownTwoFinger, TwoFinger<PhaseMove, ModeVertical>},
    {"TwoFingerInjection move horizontal", M, kPairAfterWidthRead, DownTwoFinger,
     TwoFinger<PhaseMove, ModeHorizontal>},
    {"TwoFingerInjection move step up", M, kPair, DownTwoFinger, TwoFinger<PhaseMove, ModeStepUp>},
    {"TwoFingerInjection move step down", M, kPair, DownTwoFinger, TwoFinger<PhaseMove, ModeStepDown>},
    {"TwoFingerInjection move step left", M, kPair, DownTwoFinger, TwoFinger<PhaseMove, ModeStepLeft>},
    {"TwoFingerInjection move step right", M, kPair, DownTwoFinger, TwoFinger<PhaseMove, ModeStepRight>},
    {"TwoFingerInjection move undefined mode", M, kPair, DownTwoFinger, TwoFinger<PhaseMove, kUndefinedMode>},
    {"TwoFingerInjection up", M, kPair, DownTwoFinger, TwoFinger<PhaseUp, 0>},
    {"TwoFingerInjection up vertical", M, kPairAfterWidthRead, DownTwoFinger, TwoFinger<PhaseUp, ModeVertical>},
    {"TwoFingerInjection undefined phase", O, kPair, Nothing, TwoFinger<kUndefinedPhase, 0>},

    {"OneFingerInjection down", D, kOneFingerDown, Nothing, OneFinger<PhaseDown, 0>},
    {"OneFingerInjection move free", M, kContactAfterCursorRead, DownOneFinger, OneFinger<PhaseMove, ModeFree>, true},
    {"OneFingerInjection move vertical", M, kContactAfterCursorRead, DownOneFinger, OneFinger<PhaseMove, ModeVertical>},
    {"OneFingerInjection move horizontal", M, kContactAfterCursorRead, DownOneFinger,
     OneFinger<PhaseMove, ModeHorizontal>},
    {"OneFingerInjection up", M, kContactAfterCursorRead, DownOneFinger, OneFinger<PhaseUp, 0>},
    {"OneFingerInjection undefined phase", O, kContactAfterCursorRead, Nothing, OneFinger<kUndefinedPhase, 0>},

    {"OneFingerInjectionRelative down", D, kRelativeDown, Nothing, Relative<PhaseDown, 0>},
    {"OneFingerInjectionRelative move free", M, kContact, DownRelative, Relative<PhaseMove, ModeFree>, true},
    {"OneFingerInjectionRelative move vertical", M, kContact, DownRelative, Relative<PhaseMove, ModeVertical>},
    {"OneFingerInjectionRelative move horizontal", M, kContact, DownRelative, Relative<PhaseMove, ModeHorizontal>},
    {"OneFingerInjectionRelative up", M, kContact, DownRelative, Relative<PhaseUp, 0>},
    {"OneFingerInjectionRelative undefined phase", O, kContact, Nothing, Relative<kUndefinedPhase, 0>},

    {"TwoFingerInjectionAbsolute down", D, kAbsoluteDown, Nothing, Absolute<PhaseDown, 0>},
    {"TwoFingerInjectionAbsolute move free", M, kPair, DownAbsolute, Absolute<PhaseMove, ModeFree>, true},
    {"TwoFingerInjectionAbsolute move vertical", M, kPairAfterWidthRead, DownAbsolute,
     Absolute<PhaseMove, ModeVertical>},
    {"TwoFingerInjectionAbsolute move horizontal", M, kPairAfterWidthRead, DownAbsolute,
     Absolute<PhaseMove, ModeHorizontal>},
    {"TwoFingerInjectionAbsolute up", M, kPair, DownAbsolute, Absolute<PhaseUp, 0>},
    {"TwoFingerInjectionAbsolute up vertical", M, kPairAfterWidthRead, DownAbsolute, Absolute<PhaseUp, ModeVertical>},
    {"TwoFingerInjectionAbsolute undefined phase", O, kPair, Nothing, Absolute<kUndefinedPhase, 0>},

    {"TwoFingerInjectionTovi down", D, kToviDown, Nothing, Tovi<PhaseDown>},
    {"TwoFingerInjectionTovi move", M, kBarePairAfterScreenRead, DownTovi, Tovi<PhaseMove>, true},
    {"TwoFingerInjectionTovi up", M, kBarePairAfterScreenRead, DownTovi, Tovi<PhaseUp>},
    {"TwoFingerInjectionTovi undefined phase", O, kBarePairAfterScreenRead, Nothing, Tovi<kUndefinedPhase>},
};
const std::size_t kBenchCaseCount = sizeof kBenchCases / sizeof kBenchCases[0];

void PrintAgainstFloors(const char* title, const char* unit, const std::vector<double>& perCall) {
  std::printf("%-46s %10s %10s %7s\n", title, unit, "floor", "ratio");
  const BenchCase* worst = nullptr;
  double worstRatio = 0;
  for (std::size_t c = 0; c < kBenchCaseCount && c < perCall.size(); ++c) {
    const BenchCase& bench = kBenchCases[c];
    const double floor = perCall[bench.floor];
    if (std::isnan(perCall[c]) || std::isnan(floor)) continue;
    const double ratio = perCall[c] / floor;
    std::printf("%-46s %10.1f %10.1f %7.2f\n", bench.name, perCall[c], floor, ratio);
    if (bench.kind == StepKind::MoveOrUp && ratio > worstRatio) {
      worst = &bench;
      worstRatio = ratio;
    }
  }
  if (worst) {
    std::printf("worst move or up step: %s, %.2f times its floor (target %.2f: %s)\n", worst->name, worstRatio,
                kStepTarget, worstRatio <= kStepTarget ? "met" : "not met");
  }
}
