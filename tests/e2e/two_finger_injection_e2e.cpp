// TwoFingerInjection over real root windows, with the real cursor: the pair
// around the cursor, the Direct3D alignment, the pinch guard, the clamped
// pans and the stepping counter.
#include <vector>

#include "e2e.h"
#include "window_under_cursor.h"

using recorder::Api;
using recorder::Call;

namespace {

constexpr wchar_t kOrdinaryClass[] = L"MorvanaOrdinaryRoot";
constexpr wchar_t kDirect3DClass[] = L"Direct3DWindowClass";

// Everything a down call asks of the platform, in order: the injection start,
// the two cursor reads around the root-window class lookup, the clamp's width.
std::vector<Call> DownCalls(const e2e::TestWindow& window, POINT cursor) {
  return {{Api::InitializeTouchInjection, 2, TOUCH_FEEDBACK_NONE},
          {Api::Sleep, 20},
          {Api::GetCursorPos},
          {Api::GetCursorPos},
          {Api::WindowFromPoint, cursor.x, cursor.y},
          {Api::GetAncestor, e2e::HandleNumber(window.child), GA_ROOT},
          {Api::GetClassNameW, e2e::HandleNumber(window.root), 260},
          {Api::lstrcmpW},
          {Api::GetSystemMetrics, SM_CXSCREEN},
          {Api::InjectTouchInput, 2}};
}

void Append(std::vector<Call>& calls, std::initializer_list<Call> more) { calls.insert(calls.end(), more); }

}  // namespace

E2E_SCENARIO(TwoFingerPinchAroundTheCursorOverAnOrdinaryWindow) {
  auto inject = e2e::module().twoFingerInjection;
  const POINT cursor{500, 400};
  const e2e::TestWindow window = e2e::CreateTestWindow(kOrdinaryClass, {300, 200, 900, 700});
  if (!e2e::PlaceCursorOver(window, cursor)) return e2e::DestroyTestWindow(window);

  E2E_CHECK(inject(200, 0, 0, 0, PhaseDown, 0) == TRUE, "down refused");
  std::vector<Call> calls = DownCalls(window, cursor);
  E2E_CHECK_CALLS(calls);

  // Moves never read the cursor: the pinch stays where the down call put it.
  e2e::SetCursor(50, 50);
  inject(390, 0, 610, 0, PhaseMove, ModeFree);
  inject(396, 0, 616, 0, PhaseMove, ModeFree);  // both 6 to the right: a drag, refused
  inject(395, 0, 640, 0, PhaseMove, ModeFree);  // 5 and 30 to the right: a pinch
  inject(0, 0, 0, 0, PhaseUp, ModeFree);
  Append(calls, {{Api::InjectTouchInput, 2}, {Api::InjectTouchInput, 2}, {Api::InjectTouchInput, 2},
                 {Api::InjectTouchInput, 2}});
  E2E_CHECK_CALLS(calls);

  E2E_CHECK_FRAME(0, {{e2e::kDownFlags, 400, 400}, {e2e::kDownFlags, 600, 400}});
  E2E_CHECK_FRAME(1, {{e2e::kMoveFlags, 390, 400}, {e2e::kMoveFlags, 610, 400}});
  E2E_CHECK_FRAME(2, {{e2e::kMoveFlags, 390, 400}, {e2e::kMoveFlags, 610, 400}});
  E2E_CHECK_FRAME(3, {{e2e::kMoveFlags, 395, 400}, {e2e::kMoveFlags, 640, 400}});
  E2E_CHECK_FRAME(4, {{e2e::kUpFlags, 395, 400}, {e2e::kUpFlags, 640, 400}});
  E2E_CHECK(recorder::frames().size() == 5, "expected five frames");
  e2e::DestroyTestWindow(window);
}

E2E_SCENARIO(TwoFingerDownOverADirect3DWindowLinesThePairUp) {
  auto inject = e2e::module().twoFingerInjection;
  const POINT cursor{500, 400};
  const e2e::TestWindow window = e2e::CreateTestWindow(kDirect3DClass, {200, 100, 1000, 800});
  if (!e2e::PlaceCursorOver(window, cursor)) return e2e::DestroyTestWindow(window);

  // A square pair lines up vertically: contact 0 takes contact 1's x.
  inject(100, 100, 0, 0, PhaseDown, 0);
  std::vector<Call> calls = DownCalls(window, cursor);
  E2E_CHECK_CALLS(calls);
  inject(0, 340, 0, 460, PhaseMove, ModeFree);
  inject(0, 330, 0, 450, PhaseMove, ModeFree);  // both 10 up: refused
  inject(0, 0, 0, 0, PhaseUp, ModeFree);

  // A wider pair lines up horizontally, and its pinch keeps contact 0 on
  // contact 1's line.
  inject(200, 100, 0, 0, PhaseDown, 0);
  Append(calls, {{Api::InjectTouchInput, 2}, {Api::InjectTouchInput, 2}, {Api::InjectTouchInput, 2}});
  const std::vector<Call> secondDown = DownCalls(window, cursor);
  calls.insert(calls.end(), secondDown.begin(), secondDown.end());
  E2E_CHECK_CALLS(calls);
  inject(390, 0, 610, 0, PhaseMove, ModeFree);
  inject(0, 0, 0, 0, PhaseUp, ModeFree);

  E2E_CHECK_FRAME(0, {{e2e::kDownFlags, 550, 350}, {e2e::kDownFlags, 550, 450}});
  E2E_CHECK_FRAME(1, {{e2e::kMoveFlags, 550, 340}, {e2e::kMoveFlags, 550, 460}});
  E2E_CHECK_FRAME(2, {{e2e::kMoveFlags, 550, 340}, {e2e::kMoveFlags, 550, 460}});
  E2E_CHECK_FRAME(3, {{e2e::kUpFlags, 550, 340}, {e2e::kUpFlags, 550, 460}});
  E2E_CHECK_FRAME(4, {{e2e::kDownFlags, 400, 450}, {e2e::kDownFlags, 600, 450}});
  E2E_CHECK_FRAME(5, {{e2e::kMoveFlags, 390, 450}, {e2e::kMoveFlags, 610, 450}});
  E2E_CHECK_FRAME(6, {{e2e::kUpFlags, 390, 450}, {e2e::kUpFlags, 610, 450}});
  E2E_CHECK(recorder::frames().size() == 7, "expected seven frames");
  e2e::DestroyTestWindow(window);
}

E2E_SCENARIO(TwoFingerPanNearTheRightEdgeIsClamped) {
  auto inject = e2e::module().twoFingerInjection;
  // On the 1920-pixel screen the rightmost contact may reach 1920 - 96 = 1824.
  const POINT cursor{1880, 500};
  const e2e::TestWindow window = e2e::CreateTestWindow(kOrdinaryClass, {1500, 300, 1920, 800});
  if (!e2e::PlaceCursorOver(window, cursor)) return e2e::DestroyTestWindow(window);

  inject(200, 0, 0, 0, PhaseDown, 0);  // placed at x 1780 and 1980
  std::vector<Call> calls = DownCalls(window, cursor);
  E2E_CHECK_CALLS(calls);
  inject(1850, 0, 0, 0, PhaseMove, ModeHorizontal);
  inject(-30, 0, 0, 0, PhaseMove, ModeHorizontal);
  inject(1000, 0, 0, 0, PhaseMove, ModeHorizontal);
  inject(0, 600, 0, 0, PhaseMove, ModeVertical);  // back to the start x 1780 and 1980
  // The state keeps the unclamped pair: lifting with the pan's mode lifts
  // where the last frame was, lifting with mode 0 lifts off the screen.
  inject(0, 0, 0, 0, PhaseUp, ModeHorizontal);
  inject(0, 0, 0, 0, PhaseUp, ModeFree);
  for (int pan = 0; pan < 5; ++pan) Append(calls, {{Api::GetSystemMetrics, SM_CXSCREEN}, {Api::InjectTouchInput, 2}});
  Append(calls, {{Api::InjectTouchInput, 2}});
  E2E_CHECK_CALLS(calls);

  E2E_CHECK_FRAME(0, {{e2e::kDownFlags, 1624, 500}, {e2e::kDownFlags, 1824, 500}});
  E2E_CHECK_FRAME(1, {{e2e::kMoveFlags, 1624, 500}, {e2e::kMoveFlags, 1824, 500}});
  E2E_CHECK_FRAME(2, {{e2e::kMoveFlags, 0, 500}, {e2e::kMoveFlags, 200, 500}});
  E2E_CHECK_FRAME(3, {{e2e::kMoveFlags, 1000, 500}, {e2e::kMoveFlags, 1200, 500}});
  E2E_CHECK_FRAME(4, {{e2e::kMoveFlags, 1624, 600}, {e2e::kMoveFlags, 1824, 600}});
  E2E_CHECK_FRAME(5, {{e2e::kUpFlags, 1624, 600}, {e2e::kUpFlags, 1824, 600}});
  E2E_CHECK_FRAME(6, {{e2e::kUpFlags, 1780, 600}, {e2e::kUpFlags, 1980, 600}});
  E2E_CHECK(recorder::frames().size() == 7, "expected seven frames");
  e2e::DestroyTestWindow(window);
}

E2E_SCENARIO(TwoFingerSteppingRunSharesOneCounter) {
  auto inject = e2e::module().twoFingerInjection;
  const POINT cursor{500, 400};
  const e2e::TestWindow window = e2e::CreateTestWindow(kOrdinaryClass, {300, 200, 900, 700});
  if (!e2e::PlaceCursorOver(window, cursor)) return e2e::DestroyTestWindow(window);

  inject(200, 0, 0, 0, PhaseDown, 0);
  std::vector<Call> calls = DownCalls(window, cursor);
  E2E_CHECK_CALLS(calls);
  inject(0, 0, 0, 0, PhaseMove, ModeStepUp);
  inject(0, 0, 0, 0, PhaseMove, ModeStepUp);
  inject(0, 0, 0, 0, PhaseMove, ModeStepUp);
  inject(0, 0, 0, 0, PhaseMove, ModeStepLeft);  // the fourth step: 16 pixels left of the start
  inject(0, 0, 0, 0, PhaseUp, ModeFree);
  inject(0, 0, 0, 0, PhaseMove, ModeStepRight);  // the up call restarted the count
  // Stepping frames are not clamped, so they ask nothing but the injection.
  for (int frame = 0; frame < 6; ++frame) Append(calls, {{Api::InjectTouchInput, 2}});
  E2E_CHECK_CALLS(calls);

  E2E_CHECK_FRAME(0, {{e2e::kDownFlags, 400, 400}, {e2e::kDownFlags, 600, 400}});
  E2E_CHECK_FRAME(1, {{e2e::kMoveFlags, 400, 396}, {e2e::kMoveFlags, 600, 396}});
  E2E_CHECK_FRAME(2, {{e2e::kMoveFlags, 400, 392}, {e2e::kMoveFlags, 600, 392}});
  E2E_CHECK_FRAME(3, {{e2e::kMoveFlags, 400, 388}, {e2e::kMoveFlags, 600, 388}});
  E2E_CHECK_FRAME(4, {{e2e::kMoveFlags, 384, 400}, {e2e::kMoveFlags, 584, 400}});
  E2E_CHECK_FRAME(5, {{e2e::kUpFlags, 384, 400}, {e2e::kUpFlags, 584, 400}});
  E2E_CHECK_FRAME(6, {{e2e::kMoveFlags, 404, 400}, {e2e::kMoveFlags, 604, 400}});
  E2E_CHECK(recorder::frames().size() == 7, "expected seven frames");
  e2e::DestroyTestWindow(window);
}
