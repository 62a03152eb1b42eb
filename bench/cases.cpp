#include "cases.h"

#include <cmath>
#include <cstdio>
#include <string>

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
constexpr StepKind C = StepKind::OneContact;
constexpr StepKind P = StepKind::Pair;
constexpr StepKind Pan = StepKind::ClampedPan;
constexpr StepKind T = StepKind::ToviPair;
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
    {"TwoFingerInjection move free", P, kPair, DownTwoFinger, TwoFinger<PhaseMove, ModeFree>, true},
    {"TwoFingerInjection move vertical", Pan, kPairAfterWidthRead, DownTwoFinger, TwoFinger<PhaseMove, ModeVertical>},
    {"TwoFingerInjection move horizontal", Pan, kPairAfterWidthRead, DownTwoFinger,
     TwoFinger<PhaseMove, ModeHorizontal>},
    {"TwoFingerInjection move step up", P, kPair, DownTwoFinger, TwoFinger<PhaseMove, ModeStepUp>},
    {"TwoFingerInjection move step down", P, kPair, DownTwoFinger, TwoFinger<PhaseMove, ModeStepDown>},
    {"TwoFingerInjection move step left", P, kPair, DownTwoFinger, TwoFinger<PhaseMove, ModeStepLeft>},
    {"TwoFingerInjection move step right", P, kPair, DownTwoFinger, TwoFinger<PhaseMove, ModeStepRight>},
    {"TwoFingerInjection move undefined mode", P, kPair, DownTwoFinger, TwoFinger<PhaseMove, kUndefinedMode>},
    {"TwoFingerInjection up", P, kPair, DownTwoFinger, TwoFinger<PhaseUp, 0>},
    {"TwoFingerInjection up vertical", Pan, kPairAfterWidthRead, DownTwoFinger, TwoFinger<PhaseUp, ModeVertical>},
    {"TwoFingerInjection up horizontal", Pan, kPairAfterWidthRead, DownTwoFinger, TwoFinger<PhaseUp, ModeHorizontal>},
    {"TwoFingerInjection undefined phase", O, kPair, Nothing, TwoFinger<kUndefinedPhase, 0>},

    {"OneFingerInjection down", D, kOneFingerDown, Nothing, OneFinger<PhaseDown, 0>},
    {"OneFingerInjection move free", C, kContactAfterCursorRead, DownOneFinger, OneFinger<PhaseMove, ModeFree>, true},
    {"OneFingerInjection move vertical", C, kContactAfterCursorRead, DownOneFinger, OneFinger<PhaseMove, ModeVertical>},
    {"OneFingerInjection move horizontal", C, kContactAfterCursorRead, DownOneFinger,
     OneFinger<PhaseMove, ModeHorizontal>},
    {"OneFingerInjection up", C, kContactAfterCursorRead, DownOneFinger, OneFinger<PhaseUp, 0>},
    {"OneFingerInjection undefined phase", O, kContactAfterCursorRead, Nothing, OneFinger<kUndefinedPhase, 0>},

    {"OneFingerInjectionRelative down", D, kRelativeDown, Nothing, Relative<PhaseDown, 0>},
    {"OneFingerInjectionRelative move free", C, kContact, DownRelative, Relative<PhaseMove, ModeFree>, true},
    {"OneFingerInjectionRelative move vertical", C, kContact, DownRelative, Relative<PhaseMove, ModeVertical>},
    {"OneFingerInjectionRelative move horizontal", C, kContact, DownRelative, Relative<PhaseMove, ModeHorizontal>},
    {"OneFingerInjectionRelative up", C, kContact, DownRelative, Relative<PhaseUp, 0>},
    {"OneFingerInjectionRelative undefined phase", O, kContact, Nothing, Relative<kUndefinedPhase, 0>},

    {"TwoFingerInjectionAbsolute down", D, kAbsoluteDown, Nothing, Absolute<PhaseDown, 0>},
    {"TwoFingerInjectionAbsolute move free", P, kPair, DownAbsolute, Absolute<PhaseMove, ModeFree>, true},
    {"TwoFingerInjectionAbsolute move vertical", Pan, kPairAfterWidthRead, DownAbsolute,
     Absolute<PhaseMove, ModeVertical>},
    {"TwoFingerInjectionAbsolute move horizontal", Pan, kPairAfterWidthRead, DownAbsolute,
     Absolute<PhaseMove, ModeHorizontal>},
    {"TwoFingerInjectionAbsolute up", P, kPair, DownAbsolute, Absolute<PhaseUp, 0>},
    {"TwoFingerInjectionAbsolute up vertical", Pan, kPairAfterWidthRead, DownAbsolute, Absolute<PhaseUp, ModeVertical>},
    {"TwoFingerInjectionAbsolute up horizontal", Pan, kPairAfterWidthRead, DownAbsolute,
     Absolute<PhaseUp, ModeHorizontal>},
    {"TwoFingerInjectionAbsolute undefined phase", O, kPair, Nothing, Absolute<kUndefinedPhase, 0>},

    {"TwoFingerInjectionTovi down", D, kToviDown, Nothing, Tovi<PhaseDown>},
    {"TwoFingerInjectionTovi move", T, kBarePairAfterScreenRead, DownTovi, Tovi<PhaseMove>, true},
    {"TwoFingerInjectionTovi up", T, kBarePairAfterScreenRead, DownTovi, Tovi<PhaseUp>},
    {"TwoFingerInjectionTovi undefined phase", O, kBarePairAfterScreenRead, Nothing, Tovi<kUndefinedPhase>},
};
const std::size_t kBenchCaseCount = sizeof kBenchCases / sizeof kBenchCases[0];

int InstructionBudget(StepKind kind) {
  switch (kind) {
    case StepKind::OneContact: return 22;
    case StepKind::Pair: return 60;
    case StepKind::ClampedPan: return 70;
    case StepKind::ToviPair: return 80;
    default: return 0;
  }
}

int PrintAgainstFloors(const char* title, Measure measure, const std::vector<double>& perCall) {
  const bool instructions = measure == Measure::Instructions;
  std::printf("%-46s %10s %10s %8s %7s%s\n", title, instructions ? "instr/call" : "ns/call", "floor", "above",
              "ratio", instructions ? "  budget" : "");
  // In instructions the step with the least to spare (or the most over);
  // in time the one at the largest ratio.
  const BenchCase* nearest = nullptr;
  double nearestMargin = 0;
  double nearestRatio = 0;
  std::string over;
  int overCount = 0;
  for (std::size_t c = 0; c < kBenchCaseCount && c < perCall.size(); ++c) {
    const BenchCase& bench = kBenchCases[c];
    const double floor = perCall[bench.floor];
    if (std::isnan(perCall[c]) || std::isnan(floor)) continue;
    const double above = perCall[c] - floor;
    const double ratio = perCall[c] / floor;
    const int budget = InstructionBudget(bench.kind);
    std::printf("%-46s %10.1f %10.1f %8.1f %7.2f", bench.name, perCall[c], floor, above, ratio);
    if (instructions && budget > 0) std::printf("  %6d", budget);
    std::printf("\n");
    if (budget == 0) continue;
    const double margin = instructions ? budget - above : -ratio;
    if (!nearest || margin < nearestMargin) {
      nearest = &bench;
      nearestMargin = margin;
      nearestRatio = ratio;
    }
    if (instructions && above > budget) {
      char item[160];
      std::snprintf(item, sizeof item, "%s%s (%.0f above its floor, budget %d)", overCount ? ", " : "", bench.name,
                    above, budget);
      over += item;
      ++overCount;
    }
  }
  if (!nearest) return 0;
  if (!instructions) {
    std::printf("largest ratio of a move or up step: %s, %.2f times its floor (the budgets are instruction counts)\n",
                nearest->name, nearestRatio);
    return 0;
  }
  std::printf("nearest its budget: %s, %.0f instructions above its floor, budget %d\n", nearest->name,
              InstructionBudget(nearest->kind) - nearestMargin, InstructionBudget(nearest->kind));
  if (overCount == 0) {
    std::printf("every move and up step within budget\n");
  } else {
    std::printf("over budget: %s\n", over.c_str());
  }
  return overCount;
}
