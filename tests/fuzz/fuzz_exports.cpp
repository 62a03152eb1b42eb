// Turns its input into a sequence of calls across the five exports, each
// call with its own platform answers (cursor, windows and class names,
// screen size, accept or reject), and checks what must hold for any
// sequence: the frame invariants, the size check and on-screen placement of
// the window-centred pair, the platform's answer as the result, and that
// each export submits the same frames when replayed without the others.
#include <fuzzer/FuzzedDataProvider.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "exports.h"
#include "fuzz_check.h"
#include "standin.h"

namespace {

constexpr INT32 kExtremes[] = {INT_MIN, INT_MIN + 1, -1, 0, 1, 2, INT_MAX - 1, INT_MAX, 65535, 65536, 1920, 1080};

INT32 PickInt(FuzzedDataProvider& in) {
  switch (in.ConsumeIntegralInRange<int>(0, 3)) {
    case 0: return in.PickValueInArray(kExtremes);
    case 1: return in.ConsumeIntegralInRange<INT32>(-3000, 3000);
    case 2: return in.ConsumeIntegralInRange<INT32>(-5, 70000);
    default: return in.ConsumeIntegral<INT32>();
  }
}

const wchar_t* const kClassNames[] = {L"Direct3DWindowClass", L"HostWindow", L"", L"direct3dwindowclass",
                                      L"Direct3DWindowClassX"};

// What the platform answers during one call.
struct Answers {
  POINT cursor;
  bool secondCursor;  // the second cursor read of the call sees another point
  POINT cursor2;
  BOOL cursorResult;
  INT32 screenWidth, screenHeight;
  std::vector<standin::Window> windows;
  BOOL initializeResult, injectResult;
};

struct Call {
  size_t exportIndex;
  ExportArgs args;
  Answers answers;
};

Answers DrawAnswers(FuzzedDataProvider& in) {
  Answers a;
  a.cursor = {PickInt(in), PickInt(in)};
  a.secondCursor = in.ConsumeBool();
  a.cursor2 = a.secondCursor ? POINT{PickInt(in), PickInt(in)} : a.cursor;
  a.cursorResult = in.ConsumeIntegralInRange<int>(0, 7) != 0;
  a.screenWidth = PickInt(in);
  a.screenHeight = PickInt(in);
  const int windowCount = in.ConsumeIntegralInRange<int>(0, 2);
  for (int w = 1; w <= windowCount; ++w) {
    standin::Window window;
    window.id = static_cast<uintptr_t>(w);
    window.root = w == 2 && in.ConsumeBool() ? 1 : 0;  // window 2 may be a child of window 1
    if (in.ConsumeBool()) {
      window.className = in.PickValueInArray(kClassNames);
    } else {
      // Any length, past the module's 260-character buffer included.
      const size_t length = in.ConsumeIntegralInRange<size_t>(0, 300);
      for (size_t i = 0; i < length; ++i) window.className.push_back(static_cast<wchar_t>(in.ConsumeIntegralInRange<int>(1, 0xFFFF)));
    }
    window.rect = {PickInt(in), PickInt(in), PickInt(in), PickInt(in)};
    a.windows.push_back(window);
  }
  a.initializeResult = in.ConsumeBool();
  a.injectResult = in.ConsumeBool() ? in.ConsumeBool() : PickInt(in);
  return a;
}

ExportArgs DrawArgs(FuzzedDataProvider& in) {
  ExportArgs s;
  s.a = PickInt(in);
  s.b = PickInt(in);
  s.c = PickInt(in);
  s.d = PickInt(in);
  s.phase = in.ConsumeIntegralInRange<int>(0, 7) < 7 ? in.ConsumeIntegralInRange<INT32>(0, 3) : PickInt(in);
  s.mode = in.ConsumeIntegralInRange<int>(0, 7) < 7 ? in.ConsumeIntegralInRange<INT32>(0, 8) : PickInt(in);
  return s;
}

void Script(const Answers& a) {
  standin::Reset();
  standin::Desktop& d = standin::desktop();
  d.cursor = a.cursor;
  if (a.secondCursor) d.cursorReads = {a.cursor, a.cursor2};
  d.cursorResult = a.cursorResult;
  d.screenWidth = a.screenWidth;
  d.screenHeight = a.screenHeight;
  d.windows = a.windows;
  d.initializeResult = a.initializeResult;
  d.injectResult = a.injectResult;
}

bool Fits(long long v) { return v >= INT_MIN && v <= INT_MAX; }

// The centre a down call of the window-centred export takes, when the
// platform delivers one: the root window under the cursor, by the stand-in's
// rules (first window containing the point, then its root).
bool RootCentre(const Answers& a, long long* centreX, long long* centreY) {
  if (!a.cursorResult) return false;
  const POINT p = a.cursor;
  for (const standin::Window& w : a.windows) {
    const RECT& r = w.rect;
    if (p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom) {
      const standin::Window& root = w.root ? a.windows[w.root - 1] : w;
      const long long sumX = static_cast<long long>(root.rect.left) + root.rect.right;
      const long long sumY = static_cast<long long>(root.rect.top) + root.rect.bottom;
      if (!Fits(sumX) || !Fits(sumY)) return false;
      *centreX = sumX / 2;  // C++ division truncates toward zero
      *centreY = sumY / 2;
      return true;
    }
  }
  return false;
}

// Placement of one axis of the window-centred pair in exact arithmetic;
// false when any step leaves the 32-bit range, where wrapping may put the
// pair anywhere.
bool PlaceAxisExactly(long long v0, long long v1, long long centre, long long size, long long* out0,
                      long long* out1, long long* newCentre) {
  const long long extent = (v0 > v1 ? v0 - v1 : v1 - v0) + 1;
  const long long sum = v0 + v1;
  if (!Fits(v0 - v1) || !Fits(extent) || !Fits(sum)) return false;
  const long long offset = centre - sum / 2;
  const long long p0 = v0 + offset, p1 = v1 + offset;
  if (!Fits(offset) || !Fits(p0) || !Fits(p1)) return false;
  const long long lo = p0 < p1 ? p0 : p1, hi = p0 < p1 ? p1 : p0;
  long long shift = 0;
  if (hi >= size) shift = size - 1 - hi;
  if (lo < 0) shift = -lo;
  if (!Fits(shift) || !Fits(p0 + shift) || !Fits(p1 + shift) || !Fits(centre + shift)) return false;
  *out0 = p0 + shift;
  *out1 = p1 + shift;
  *newCentre = centre + shift;
  return true;
}

struct Output {
  bool submitted;
  BOOL result;
  std::vector<POINTER_TOUCH_INFO> frame;
};

Output Run(const Call& call) {
  const ExportInfo& e = kExports[call.exportIndex];
  const TwoFingerInjectionToviState toviBefore = twoFingerInjectionToviState;
  Script(call.answers);
  const BOOL result = e.call(call.args);
  const auto& frames = standin::trace().frames;
  FUZZ_CHECK(frames.size() <= 1, "at most one frame per call");
  Output out{!frames.empty(), result, frames.empty() ? std::vector<POINTER_TOUCH_INFO>{} : frames.back()};

  const ExportArgs& s = call.args;
  const Answers& a = call.answers;
  if (call.exportIndex == kToviExport) {
    FUZZ_CHECK(out.submitted == ToviSubmits(s, a.screenWidth, a.screenHeight),
               "the window-centred pair is submitted exactly when it fits on the screen");
  } else {
    FUZZ_CHECK(out.submitted, "every call of the other exports submits");
  }
  if (!out.submitted) return out;
  FUZZ_CHECK(result == a.injectResult, "the result is the platform's answer");
  FUZZ_CHECK(out.frame.size() == e.contactCount, "one record per contact");
  for (UINT32 id = 0; id < out.frame.size(); ++id) {
    const char* broken = RecordInvariantBroken(out.frame[id], id, s.phase, e.form);
    if (broken) std::fprintf(stderr, "record %u: %s\n", id, broken);
    FUZZ_CHECK(!broken, "record invariants");
  }

  if (call.exportIndex == kToviExport && (s.phase == PhaseDown || s.phase == PhaseMove)) {
    long long centreX = toviBefore.centreX, centreY = toviBefore.centreY;
    const bool centreKnown = s.phase == PhaseMove || RootCentre(a, &centreX, &centreY);
    long long x0, x1, y0, y1, newX, newY;
    if (centreKnown && PlaceAxisExactly(s.a, s.c, centreX, a.screenWidth, &x0, &x1, &newX) &&
        PlaceAxisExactly(s.b, s.d, centreY, a.screenHeight, &y0, &y1, &newY)) {
      for (const POINTER_TOUCH_INFO& record : out.frame) {
        const POINT p = record.pointerInfo.ptPixelLocation;
        FUZZ_CHECK(p.x >= 0 && p.x < a.screenWidth && p.y >= 0 && p.y < a.screenHeight,
                   "a pair that fits and does not wrap lands inside the screen");
      }
      FUZZ_CHECK(out.frame[0].pointerInfo.ptPixelLocation.x == x0 && out.frame[1].pointerInfo.ptPixelLocation.x == x1 &&
                     out.frame[0].pointerInfo.ptPixelLocation.y == y0 && out.frame[1].pointerInfo.ptPixelLocation.y == y1,
                 "the pair keeps its shape around the centre");
    }
  }
  return out;
}

bool SameOutput(const Output& a, const Output& b) {
  if (a.submitted != b.submitted || a.frame.size() != b.frame.size()) return false;
  if (a.submitted && a.result != b.result) return false;
  return a.frame.empty() ||
         std::memcmp(a.frame.data(), b.frame.data(), a.frame.size() * sizeof(POINTER_TOUCH_INFO)) == 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzedDataProvider in(data, size);
  std::vector<Call> calls;
  while (in.remaining_bytes() > 0 && calls.size() < 64) {
    Call call;
    call.exportIndex = in.ConsumeIntegralInRange<size_t>(0, kExportCount - 1);
    call.args = DrawArgs(in);
    call.answers = DrawAnswers(in);
    calls.push_back(std::move(call));
  }

  ZeroAllStates();
  std::vector<Output> together;
  for (const Call& call : calls) together.push_back(Run(call));

  // Each export alone, from the load-time state: the same frames.
  for (size_t e = 0; e < kExportCount; ++e) {
    ZeroAllStates();
    for (size_t i = 0; i < calls.size(); ++i) {
      if (calls[i].exportIndex != e) continue;
      FUZZ_CHECK(SameOutput(Run(calls[i]), together[i]), "an export's frames do not depend on the other exports' calls");
    }
  }
  return 0;
}
