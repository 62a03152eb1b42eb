// MorvanaGestures.dll on the real Morvana.dll under Wine, on the real clock:
// the recorder answers touch injection with the rule model, refuses the
// frames a scenario chooses, and threads call gestures as hosts would.
#include <windows.h>

#include <functional>
#include <string>
#include <vector>

#include "e2e.h"
#include "touch_injection_model.h"

namespace {

struct Gestures {
  BOOL(WINAPI* tap)(INT32, INT32) = nullptr;
  BOOL(WINAPI* hold)(INT32, INT32, INT32) = nullptr;
  BOOL(WINAPI* drag)(INT32, INT32, INT32, INT32, INT32) = nullptr;
  BOOL(WINAPI* pan)(INT32, INT32, INT32, INT32, INT32, INT32) = nullptr;
  BOOL(WINAPI* cancel)() = nullptr;
  INT32(WINAPI* problem)(WCHAR*, INT32) = nullptr;
};

template <typename Fn>
void Resolve(HMODULE library, const char* name, Fn* out) {
  *out = reinterpret_cast<Fn>(reinterpret_cast<void*>(GetProcAddress(library, name)));
  E2E_CHECK(*out, std::string("MorvanaGestures.dll lacks ") + name);
}

// The library beside this host: it imports the Morvana.dll loaded (and redirected) already.
const Gestures& Library() {
  static Gestures gestures;
  static bool loaded = false;
  if (!loaded) {
    loaded = true;
    std::wstring path = e2e::module().path;
    path.replace(path.size() - std::wstring(L"Morvana.dll").size(), std::wstring::npos, L"MorvanaGestures.dll");
    HMODULE library = LoadLibraryW(path.c_str());
    E2E_CHECK(library, "cannot load MorvanaGestures.dll");
    if (!library) return gestures;
    Resolve(library, "MorvanaTap", &gestures.tap);
    Resolve(library, "MorvanaHold", &gestures.hold);
    Resolve(library, "MorvanaDrag", &gestures.drag);
    Resolve(library, "MorvanaPan", &gestures.pan);
    Resolve(library, "MorvanaCancelGesture", &gestures.cancel);
    Resolve(library, "MorvanaGetGestureProblem", &gestures.problem);
  }
  return gestures;
}

// A thread of the platform's own (this MinGW has no std::thread), joined by Join.
class Thread {
 public:
  explicit Thread(std::function<void()> work) : work_(std::move(work)) {
    handle_ = CreateThread(nullptr, 0, &Thread::Run, this, 0, nullptr);
  }
  void Join() {
    if (!handle_) return;
    WaitForSingleObject(handle_, INFINITE);
    CloseHandle(handle_);
    handle_ = nullptr;
  }
  ~Thread() { Join(); }

 private:
  static DWORD WINAPI Run(LPVOID self) {
    static_cast<Thread*>(self)->work_();
    return 0;
  }
  std::function<void()> work_;
  HANDLE handle_ = nullptr;
};

// The rule model answers; on a loaded machine the real clock may stretch an
// interval, so the model's expiry is no part of these checks.
struct ModelAnswers {
  touch_model::Model model{{0, 0, e2e::kScreenWidth, e2e::kScreenHeight}};
  ModelAnswers() {
    model.SetExpiryMs(touch_model::kLongestExpiryMs);
    recorder::options().model = &model;
  }
  ~ModelAnswers() { recorder::options().model = nullptr; }
};

std::string Where(size_t frame) {
  const auto& frames = recorder::frames();
  if (frame >= frames.size()) return "frame " + std::to_string(frame) + " missing";
  const POINT p = frames[frame].contacts[0].pointerInfo.ptPixelLocation;
  return "frame " + std::to_string(frame) + " at (" + std::to_string(p.x) + ", " + std::to_string(p.y) + ")";
}

bool At(size_t frame, UINT32 flags, LONG x, LONG y) {
  const auto& frames = recorder::frames();
  if (frame >= frames.size()) return false;
  const POINTER_INFO& info = frames[frame].contacts[0].pointerInfo;
  return info.pointerFlags == flags && info.ptPixelLocation.x == x && info.ptPixelLocation.y == y;
}

E2E_SCENARIO(GestureRefusedMidwayWithTimeoutLiftsCleanly) {
  const Gestures& g = Library();
  if (!g.drag) return;
  ModelAnswers answers;
  recorder::options().refuseFrames = {{3, ERROR_TIMEOUT}};
  SetLastError(0);
  // Ten moves 10 px apart: a step the loaded real clock makes late skips a
  // move, so which points frames 2 and 3 carry may vary, but both stay moves.
  const BOOL result = g.drag(100, 500, 200, 500, 100);
  const DWORD error = GetLastError();
  E2E_CHECK(result == FALSE && error == ERROR_TIMEOUT,
            "drag answers " + std::to_string(result) + ", last error " + std::to_string(error));
  // Down, two moves, the refused third, the move back to the second, the up there.
  E2E_CHECK(recorder::frames().size() == 6, std::to_string(recorder::frames().size()) + " frames");
  if (recorder::frames().size() != 6) return;
  const LONG accepted = recorder::frames()[2].contacts[0].pointerInfo.ptPixelLocation.x;
  const LONG refused = recorder::frames()[3].contacts[0].pointerInfo.ptPixelLocation.x;
  E2E_CHECK(accepted > 100 && refused > accepted && refused <= 200, Where(2) + ", " + Where(3));
  E2E_CHECK(At(2, e2e::kMoveFlags, accepted, 500), Where(2));
  E2E_CHECK(At(3, e2e::kMoveFlags, refused, 500) && !recorder::frames()[3].result, Where(3) + ", refused");
  E2E_CHECK(At(4, e2e::kMoveFlags, accepted, 500), "the move back: " + Where(4));
  E2E_CHECK(At(5, e2e::kUpFlags, accepted, 500), "the up: " + Where(5));
  E2E_CHECK(answers.model.Active().empty(), "contacts left active");
}

E2E_SCENARIO(NotReadyIsSentAgainThenGivenUp) {
  const Gestures& g = Library();
  if (!g.tap) return;
  {
    ModelAnswers answers;
    recorder::options().refuseFrames = {{1, ERROR_NOT_READY}, {2, ERROR_NOT_READY}};
    E2E_CHECK(g.tap(300, 300) == TRUE, "a move taken at the third try");
    E2E_CHECK(recorder::frames().size() == 5, std::to_string(recorder::frames().size()) + " frames");
    for (size_t f = 1; f <= 3; ++f) E2E_CHECK(At(f, e2e::kMoveFlags, 300, 300), "the same move: " + Where(f));
    E2E_CHECK(answers.model.Active().empty(), "contacts left active");
  }
  recorder::Clear();
  ModelAnswers answers;
  recorder::options().refuseFrames = {{1, ERROR_NOT_READY}, {2, ERROR_NOT_READY}, {3, ERROR_NOT_READY},
                                      {4, ERROR_NOT_READY}};
  SetLastError(0);
  const BOOL result = g.tap(300, 300);
  const DWORD error = GetLastError();
  E2E_CHECK(result == FALSE && error == ERROR_NOT_READY,
            "four refusals: " + std::to_string(result) + ", last error " + std::to_string(error));
  // The move four times, then the move back to the down point and the up.
  E2E_CHECK(recorder::frames().size() == 7, std::to_string(recorder::frames().size()) + " frames");
  E2E_CHECK(At(5, e2e::kMoveFlags, 300, 300) && At(6, e2e::kUpFlags, 300, 300), Where(5) + ", " + Where(6));
  E2E_CHECK(answers.model.Active().empty(), "contacts left active");
}

E2E_SCENARIO(CancelFromAnotherThreadEndsAHold) {
  const Gestures& g = Library();
  if (!g.hold) return;
  ModelAnswers answers;
  BOOL cancelled = FALSE;
  Thread canceller([&] {
    // Once the hold has begun (FALSE while no gesture runs).
    Sleep(100);
    for (int tries = 0; tries < 400 && !cancelled; ++tries) {
      cancelled = g.cancel();
      if (!cancelled) Sleep(5);
    }
  });
  const DWORD start = GetTickCount();
  SetLastError(0);
  const BOOL result = g.hold(700, 400, 5000);
  const DWORD error = GetLastError();
  const DWORD tookMs = GetTickCount() - start;
  canceller.Join();
  E2E_CHECK(cancelled == TRUE, "the cancel found no gesture running");
  E2E_CHECK(result == FALSE && error == ERROR_CANCELLED,
            "hold answers " + std::to_string(result) + ", last error " + std::to_string(error));
  E2E_CHECK(tookMs < 4000, "the hold ran on for " + std::to_string(tookMs) + " ms");
  const size_t n = recorder::frames().size();
  E2E_CHECK(n >= 3 && At(n - 2, e2e::kMoveFlags, 700, 400) && At(n - 1, e2e::kUpFlags, 700, 400),
            "ends with a move in place and the up: " + Where(n - 1));
  E2E_CHECK(answers.model.Active().empty(), "contacts left active");
  E2E_CHECK(g.cancel() == FALSE, "nothing runs any more");
}

E2E_SCENARIO(TwoThreadsPlayTheirGesturesOneAfterTheOther) {
  const Gestures& g = Library();
  if (!g.drag || !g.pan) return;
  ModelAnswers answers;
  BOOL dragged = FALSE, panned = FALSE;
  Thread one([&] { dragged = g.drag(100, 300, 400, 300, 150); });
  Thread two([&] { panned = g.pan(900, 600, 200, 0, -200, 150); });
  one.Join();
  two.Join();
  E2E_CHECK(dragged == TRUE && panned == TRUE, "both gestures accepted");
  // Each gesture whole: the contact count changes only after an up.
  const auto& frames = recorder::frames();
  int gestures = frames.empty() ? 0 : 1;
  for (size_t f = 1; f < frames.size(); ++f) {
    const bool afterUp = frames[f - 1].contacts[0].pointerInfo.pointerFlags == e2e::kUpFlags;
    if (frames[f].contacts.size() != frames[f - 1].contacts.size()) {
      E2E_CHECK(afterUp, "frames of the two gestures interleave at " + Where(f));
      ++gestures;
    }
  }
  E2E_CHECK(gestures == 2, std::to_string(gestures) + " runs of frames");
  for (const auto& frame : frames)
    E2E_CHECK(frame.predicted.warnings.empty() || frame.predicted.warnings[0].rule == touch_model::Rule::Expiry,
              "a warning: " + touch_model::Describe(frame.predicted.warnings[0]));
  E2E_CHECK(answers.model.Active().empty(), "contacts left active");
}

// The text of a refusal before any call, per thread, in the real DLL (its
// TLS slot and heap blocks), cut to the host's capacity.
E2E_SCENARIO(ARefusalBeforeAnyCallIsTextPerThread) {
  const Gestures& g = Library();
  if (!g.problem) return;
  const std::wstring expected = L"durationMs -5 is negative; a gesture takes 0 ms or more";
  E2E_CHECK(g.hold(500, 500, -5) == FALSE && GetLastError() == ERROR_INVALID_PARAMETER, "the hold was not refused");
  WCHAR text[100];
  E2E_CHECK(g.problem(text, 100) == INT32(expected.size()) && expected == text, "the text is not the duration's");
  E2E_CHECK(g.problem(text, 9) == INT32(expected.size()) && std::wstring(text) == L"duration", "cut to 8 characters");
  INT32 otherLength = -1;
  Thread other([&] {
    WCHAR none[4] = L"#";
    otherLength = g.problem(none, 4);
    E2E_CHECK(none[0] == 0, "another thread's text is not empty");
  });
  other.Join();
  E2E_CHECK(otherLength == 0, "another thread reads " + std::to_string(otherLength) + " characters");
  E2E_CHECK(g.tap(500, 500) == TRUE && g.problem(nullptr, 0) == 0, "a tap that played leaves a text");
}

}  // namespace
