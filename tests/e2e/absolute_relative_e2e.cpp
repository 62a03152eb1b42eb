// TwoFingerInjectionAbsolute and OneFingerInjectionRelative in the Windows
// host: neither reads the cursor or a window, only the absolute pair is clamped.
#include "e2e.h"

using recorder::Api;
using recorder::Call;

E2E_SCENARIO(AbsolutePairMovesFreelyAndPansWithinTheRightLimit) {
  auto inject = e2e::module().twoFingerInjectionAbsolute;
  // Far from every point below, so a position taken from the cursor would show in the frames.
  e2e::SetCursor(1000, 900);
  E2E_CHECK(inject(100, 500, 300, 520, PhaseDown, 0) == TRUE, "down refused");
  // A free move takes each finger's point as given: the gap in x grows from 200 to 250, and no
  // screen width is read.
  inject(150, 450, 400, 480, PhaseMove, ModeFree);
  // The pan is the first finger's change from its down, 600 - 500 = 100, added to both down
  // points. The second finger's zeros are ignored, and so are the free move's positions.
  inject(0, 600, 0, 0, PhaseMove, ModeVertical);     // the start shape, 100 lower
  inject(1700, 0, 0, 0, PhaseMove, ModeHorizontal);  // to x 1900: 76 past 1920 - 96
  inject(0, 0, 0, 0, PhaseUp, ModeHorizontal);       // clamped like the pan before it
  // The width is read before each injection except the free move's. The comparison is exact, so an
  // extra or missing query fails the scenario.
  const Call width{Api::GetSystemMetrics, SM_CXSCREEN};
  const Call injection{Api::InjectTouchInput, 2};
  E2E_CHECK_CALLS({{Api::InitializeTouchInjection, 2, TOUCH_FEEDBACK_NONE},
                   {Api::Sleep, 20},
                   width, injection,
                   injection,
                   width, injection,
                   width, injection,
                   width, injection});

  E2E_CHECK_FRAME(0, {{e2e::kDownFlags, 100, 500}, {e2e::kDownFlags, 300, 520}});
  E2E_CHECK_FRAME(1, {{e2e::kMoveFlags, 150, 450}, {e2e::kMoveFlags, 400, 480}});
  E2E_CHECK_FRAME(2, {{e2e::kMoveFlags, 100, 600}, {e2e::kMoveFlags, 300, 620}});
  E2E_CHECK_FRAME(3, {{e2e::kMoveFlags, 1624, 500}, {e2e::kMoveFlags, 1824, 520}});
  E2E_CHECK_FRAME(4, {{e2e::kUpFlags, 1624, 500}, {e2e::kUpFlags, 1824, 520}});
  E2E_CHECK(recorder::frames().size() == 5, "expected five frames");
}

E2E_SCENARIO(RelativeDragMeasuresEveryMoveFromTheStart) {
  auto inject = e2e::module().oneFingerInjectionRelative;
  e2e::SetCursor(1000, 900);
  E2E_CHECK(inject(400, 300, PhaseDown, 0) == TRUE, "down refused");
  inject(10, -20, PhaseMove, ModeFree);
  // Only y counts here: 300 + 15 = 315. The 999 is dropped, and x returns to the start's 400
  // instead of staying at the 410 of the free move.
  inject(999, 15, PhaseMove, ModeVertical);
  inject(-25, 999, PhaseMove, ModeHorizontal);
  inject(-25, 999, PhaseMove, ModeHorizontal);  // the same offsets again: no drift
  // The up's zero offsets do not bring the finger back to (400, 300); it lifts at the last move's
  // point, 375.
  inject(0, 0, PhaseUp, 0);
  const Call injection{Api::InjectTouchInput, 1};
  E2E_CHECK_CALLS({{Api::InitializeTouchInjection, 1, TOUCH_FEEDBACK_NONE},
                   {Api::Sleep, 20},
                   injection, injection, injection, injection, injection, injection});

  E2E_CHECK_FRAME(0, {{e2e::kDownFlags, 400, 300}});
  E2E_CHECK_FRAME(1, {{e2e::kMoveFlags, 410, 280}});
  E2E_CHECK_FRAME(2, {{e2e::kMoveFlags, 400, 315}});
  E2E_CHECK_FRAME(3, {{e2e::kMoveFlags, 375, 300}});
  E2E_CHECK_FRAME(4, {{e2e::kMoveFlags, 375, 300}});
  E2E_CHECK_FRAME(5, {{e2e::kUpFlags, 375, 300}});
  E2E_CHECK(recorder::frames().size() == 6, "expected six frames");
}
