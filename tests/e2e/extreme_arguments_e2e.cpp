// The real module with arguments at the ends of the 32-bit range: each
// argument of each export through its extremes, the others ordinary. Every
// call must return the platform's answer and submit records that keep the
// template, the ids and the flags of the phase. Sleep is not passed on, so
// the down calls do not wait.
#include <climits>
#include <cstring>
#include <string>

#include "e2e.h"

namespace {

constexpr INT32 kPhases[] = {0, 1, 2, 3, -1, INT_MIN, INT_MAX};
constexpr INT32 kModes[] = {0, 1, 2, 3, 4, 5, 6, 7, -1, INT_MIN, INT_MAX};
constexpr INT32 kCoordinates[] = {INT_MIN, INT_MIN + 1, -1, 0, 1, INT_MAX - 1, INT_MAX};

struct Args {
  INT32 v[6];  // four coordinates (two for the one-finger exports), phase, mode
};

// Phases outside 0 to 2 are not expected to be refused: their frame must still be submitted, with
// flags 0.
UINT32 FlagsOfPhase(INT32 phase) {
  return phase == 0 ? e2e::kDownFlags : phase == 1 ? e2e::kMoveFlags : phase == 2 ? e2e::kUpFlags : 0;
}

// Takes a 64-bit value so that the sum itself cannot overflow, then keeps the low 32 bits: INT_MIN
// - 2 becomes INT_MAX - 1.
LONG Wrapped(long long value) { return static_cast<LONG>(static_cast<UINT32>(value)); }

// |a - b| + 1 with 32-bit wrapping: the absolute value of INT_MIN stays INT_MIN.
INT32 PairExtent(INT32 a, INT32 b) {
  // For 300 and 500 the extent is 201. A difference of exactly INT_MIN gives INT_MIN + 1, which is
  // negative and so passes a signed "less than the screen" test.
  const UINT32 difference = static_cast<UINT32>(static_cast<long long>(a) - b);
  const UINT32 magnitude = static_cast<INT32>(difference) < 0 ? 0u - difference : difference;
  return static_cast<INT32>(magnitude + 1u);
}

struct Export {
  const char* name;
  int coordinates;  // 2 or 4
  e2e::Form form;
  bool sizeChecked;
  // A plain function pointer, so the lambdas stored here cannot capture. One-finger exports skip
  // v[2] and v[3]; phase and mode stay in v[4] and v[5] for all.
  BOOL (*call)(const Args&);
};

std::string Describe(const Export& e, const Args& s) {
  std::string text = std::string(e.name) + "(";
  for (int i = 0; i < e.coordinates; ++i) text += std::to_string(s.v[i]) + ", ";
  return text + "phase " + std::to_string(s.v[4]) + ", mode " + std::to_string(s.v[5]) + ")";
}

// Returns what is wrong with the call's frame, or an empty string.
std::string CheckCall(const Export& e, const Args& s, BOOL answer) {
  // The platform's answer is set before the call, so a FALSE must come back through the export
  // although its frame was recorded.
  recorder::options().injectResult = answer;
  // Frames pile up over the whole sweep, so only the growth during this call is counted.
  const size_t before = recorder::frames().size();
  const BOOL result = e.call(s);
  const size_t submitted = recorder::frames().size() - before;
  // The limit is strict: an extent of 1919 fits and 1920 does not. With the second x at 500, a
  // first x of -1 gives 502 and must be submitted, while INT_MAX gives 2147483148 and must not.
  // For a pair that does not fit, only the absence of a frame is checked, not the return value.
  if (e.sizeChecked &&
      !(PairExtent(s.v[0], s.v[2]) < e2e::kScreenWidth && PairExtent(s.v[1], s.v[3]) < e2e::kScreenHeight))
    return submitted == 0 ? "" : "a pair that does not fit on the screen was submitted";
  if (submitted != 1) return "submitted " + std::to_string(submitted) + " frames";
  if (result != answer) return "returned " + std::to_string(result) + ", not the platform's answer";
  const auto& contacts = recorder::frames().back().contacts;
  const UINT32 count = e.coordinates / 2;
  if (contacts.size() != count) return "frame of " + std::to_string(contacts.size()) + " records";
  for (UINT32 id = 0; id < count; ++id) {
    const POINTER_TOUCH_INFO& got = contacts[id];
    POINTER_TOUCH_INFO model;
    // The records are compared byte by byte, so padding and the fields not set below must be zero
    // too.
    std::memset(&model, 0, sizeof model);
    model.pointerInfo.pointerType = PT_TOUCH;
    model.pointerInfo.pointerId = id;
    model.pointerInfo.pointerFlags = FlagsOfPhase(s.v[4]);
    // The position is copied from the record itself, so this check does not judge where the
    // contact landed, only that the rest of the record agrees with it.
    const POINT at = got.pointerInfo.ptPixelLocation;
    model.pointerInfo.ptPixelLocation = at;
    // A bare record keeps mask, orientation, pressure and contact rectangle at zero.
    if (e.form == e2e::Form::Full) {
      model.touchMask = TOUCH_MASK_CONTACTAREA | TOUCH_MASK_ORIENTATION | TOUCH_MASK_PRESSURE;
      model.orientation = 90;
      model.pressure = 32000;
      model.rcContact = {Wrapped(at.x - 2LL), Wrapped(at.y - 2LL), Wrapped(at.x + 2LL), Wrapped(at.y + 2LL)};
    }
    if (std::memcmp(&got, &model, sizeof model) != 0)
      return "record " + std::to_string(id) + " at (" + std::to_string(at.x) + ", " + std::to_string(at.y) +
             ") breaks the template: id " + std::to_string(got.pointerInfo.pointerId) + " flags " +
             std::to_string(got.pointerInfo.pointerFlags) + " rect left " + std::to_string(got.rcContact.left);
  }
  return "";
}

}  // namespace

E2E_SCENARIO(EveryArgumentThroughItsExtremesKeepsTheFrameInvariants) {
  const e2e::Module& m = e2e::module();
  // Static, because the lambdas below must stay free of captures to convert to Export::call, and
  // they can name static locals without capturing them.
  static e2e::TwoFingerFn two, absolute, tovi;
  static e2e::OneFingerFn one, relative;
  two = m.twoFingerInjection;
  one = m.oneFingerInjection;
  relative = m.oneFingerInjectionRelative;
  absolute = m.twoFingerInjectionAbsolute;
  tovi = m.twoFingerInjectionTovi;
  const Export exports[] = {
      {"TwoFingerInjection", 4, e2e::Form::Full, false,
       [](const Args& s) { return two(s.v[0], s.v[1], s.v[2], s.v[3], s.v[4], s.v[5]); }},
      {"OneFingerInjection", 2, e2e::Form::Full, false,
       [](const Args& s) { return one(s.v[0], s.v[1], s.v[4], s.v[5]); }},
      {"OneFingerInjectionRelative", 2, e2e::Form::Full, false,
       [](const Args& s) { return relative(s.v[0], s.v[1], s.v[4], s.v[5]); }},
      {"TwoFingerInjectionAbsolute", 4, e2e::Form::Full, false,
       [](const Args& s) { return absolute(s.v[0], s.v[1], s.v[2], s.v[3], s.v[4], s.v[5]); }},
      {"TwoFingerInjectionTovi", 4, e2e::Form::Bare, true,
       [](const Args& s) { return tovi(s.v[0], s.v[1], s.v[2], s.v[3], s.v[4], s.v[5]); }},
  };
  recorder::options().passSleepOn = false;
  e2e::SetCursor(960, 540);

  // This pair spans 201 by 21 pixels, so it passes the size check and the phase and mode sweeps
  // expect a frame from every export.
  const Args ordinary{{300, 400, 500, 420, PhaseMove, ModeFree}};
  int calls = 0;
  for (const Export& e : exports) {
    std::string firstWrong;
    auto run = [&](const Args& s) {
      // Every third call is answered FALSE. The counter runs on across exports, and as the seven
      // coordinate values are no multiple of three, the refusals fall on different values from one
      // pass to the next.
      const std::string wrong = CheckCall(e, s, calls++ % 3 == 2 ? FALSE : TRUE);
      // Keeps the first failure of each export and lets the sweep go on.
      if (!wrong.empty() && firstWrong.empty()) firstWrong = Describe(e, s) + ": " + wrong;
    };
    // Each coordinate through the extremes, in each of the three phases.
    for (int position = 0; position < e.coordinates; ++position) {
      // All seven values go through as downs, then as moves, then as ups, so the moves follow a
      // down made with INT_MAX.
      for (INT32 phase : {0, 1, 2}) {
        for (INT32 value : kCoordinates) {
          Args s = ordinary;
          s.v[position] = value;
          s.v[4] = phase;
          run(s);
        }
      }
    }
    for (INT32 phase : kPhases) {
      Args s = ordinary;
      s.v[4] = phase;
      run(s);
    }
    for (INT32 mode : kModes) {
      Args s = ordinary;
      s.v[5] = mode;
      run(s);
    }
    E2E_CHECK(firstWrong.empty(), firstWrong);
  }
  // Two-finger exports make 4 * 3 * 7 + 7 + 11 = 102 calls and one-finger exports 60, 426 in all.
  // Shortening the tables or the export list can drop below the bound.
  E2E_CHECK(calls > 400, "the sweep made only " + std::to_string(calls) + " calls");
}
