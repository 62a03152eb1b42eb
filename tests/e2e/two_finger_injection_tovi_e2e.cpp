// TwoFingerInjectionTovi over a real root window: the pair replayed on the
// window's centre and shifted back onto the 1920 x 1080 screen on both axes.
#include "e2e.h"
#include "window_under_cursor.h"

using recorder::Api;
using recorder::Call;

E2E_SCENARIO(ToviPairFollowsTheRootWindowCentreAndStaysOnScreen) {
  auto inject = e2e::module().twoFingerInjectionTovi;
  // The bottom-right corner of the screen: centre (1660, 890).
  const RECT rect{1400, 700, 1920, 1080};
  const POINT cursor{1600, 900};
  const e2e::TestWindow window = e2e::CreateTestWindow(L"MorvanaToviRoot", rect);
  if (!e2e::PlaceCursorOver(window, cursor)) return e2e::DestroyTestWindow(window);
  RECT placed{};
  GetWindowRect(window.root, &placed);
  E2E_CHECK(EqualRect(&placed, &rect), "the test window did not land at (1400, 700)-(1920, 1080)");

  E2E_CHECK(inject(100, 500, 500, 500, PhaseDown, 0) == TRUE, "down refused");
  const long long root = e2e::HandleNumber(window.root);
  std::vector<Call> calls = {{Api::GetSystemMetrics, SM_CXSCREEN},
                             {Api::GetSystemMetrics, SM_CYSCREEN},
                             {Api::InitializeTouchInjection, 2, TOUCH_FEEDBACK_NONE},
                             {Api::Sleep, 20},
                             {Api::GetCursorPos},
                             {Api::WindowFromPoint, cursor.x, cursor.y},
                             {Api::GetAncestor, e2e::HandleNumber(window.child), GA_ROOT},
                             {Api::GetWindowRect, root},
                             {Api::InjectTouchInput, 2}};
  E2E_CHECK_CALLS(calls);

  // Moves do not look at the cursor or the window again.
  e2e::SetCursor(10, 10);
  inject(0, 500, 600, 500, PhaseMove, 0);  // to x 1960: 41 left, centre x 1619
  inject(0, 300, 600, 700, PhaseMove, 0);  // to y 1090: 11 up, centre y 879
  // Past both edges, 100 left and 200 up; the sixth argument is never read.
  inject(-100, 0, 700, 800, PhaseMove, 99);
  // A pair as wide as the screen is not injected, and the skipped up call
  // leaves the stored pair for the next one.
  E2E_CHECK(inject(0, 0, 1919, 0, PhaseUp, 0) == FALSE, "a pair as wide as the screen was not refused");
  E2E_CHECK(inject(0, 0, 0, 0, PhaseUp, 0) == TRUE, "up refused");
  const Call width{Api::GetSystemMetrics, SM_CXSCREEN};
  const Call height{Api::GetSystemMetrics, SM_CYSCREEN};
  const Call injection{Api::InjectTouchInput, 2};
  calls.insert(calls.end(), {width, height, injection, width, height, injection, width, height, injection, width,
                             height, width, height, injection});
  E2E_CHECK_CALLS(calls);

  const auto bare = e2e::Form::Bare;
  E2E_CHECK_FRAME(0, {{e2e::kDownFlags, 1460, 890}, {e2e::kDownFlags, 1860, 890}}, bare);
  E2E_CHECK_FRAME(1, {{e2e::kMoveFlags, 1319, 890}, {e2e::kMoveFlags, 1919, 890}}, bare);
  E2E_CHECK_FRAME(2, {{e2e::kMoveFlags, 1319, 679}, {e2e::kMoveFlags, 1919, 1079}}, bare);
  E2E_CHECK_FRAME(3, {{e2e::kMoveFlags, 1119, 279}, {e2e::kMoveFlags, 1919, 1079}}, bare);
  E2E_CHECK_FRAME(4, {{e2e::kUpFlags, 1119, 279}, {e2e::kUpFlags, 1919, 1079}}, bare);
  E2E_CHECK(recorder::frames().size() == 5, "expected five frames: the skipped call injects none");
  e2e::DestroyTestWindow(window);
}
