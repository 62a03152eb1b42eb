// OneFingerInjection with the real cursor.
#include "e2e.h"

using recorder::Api;
using recorder::Call;

E2E_SCENARIO(OneFingerDragFollowsTheRealCursor) {
  auto inject = e2e::module().oneFingerInjection;
  e2e::SetCursor(500, 400);
  LARGE_INTEGER frequency, start, end;
  QueryPerformanceFrequency(&frequency);
  QueryPerformanceCounter(&start);
  E2E_CHECK(inject(10, -20, PhaseDown, 0) == TRUE, "down refused");
  QueryPerformanceCounter(&end);
  const double elapsedMs = 1000.0 * double(end.QuadPart - start.QuadPart) / double(frequency.QuadPart);
  // The call list below only shows that a 40 ms sleep was requested; the measured time shows that
  // the caller really waited.
  E2E_CHECK(elapsedMs >= 40.0, "the down call returned after " + std::to_string(elapsedMs) + " ms");
  E2E_CHECK_CALLS({{Api::InitializeTouchInjection, 1, TOUCH_FEEDBACK_NONE},
                   {Api::Sleep, 40},
                   {Api::GetCursorPos},
                   {Api::InjectTouchInput, 1}});

  e2e::SetCursor(520, 400);
  inject(30, 0, PhaseMove, ModeFree);
  e2e::SetCursor(600, 410);
  // A locked axis ignores both its offset and the cursor and keeps the down position: x stays 510,
  // while y is 410 + 50 = 460.
  inject(999, 50, PhaseMove, ModeVertical);
  // Here y returns to the down call's 380, not the 460 of the move before, and x is 600 - 5 = 595.
  inject(-5, 999, PhaseMove, ModeHorizontal);
  e2e::SetCursor(10, 10);
  // The refused up is still recorded as frame 4, at the last move's 595, 380 despite the cursor
  // now being at 10, 10.
  recorder::options().injectResult = FALSE;
  E2E_CHECK(inject(0, 0, PhaseUp, 0) == FALSE, "the platform's refusal was not passed on");

  E2E_CHECK_FRAME(0, {{e2e::kDownFlags, 510, 380}});
  E2E_CHECK_FRAME(1, {{e2e::kMoveFlags, 550, 400}});
  E2E_CHECK_FRAME(2, {{e2e::kMoveFlags, 510, 460}});
  E2E_CHECK_FRAME(3, {{e2e::kMoveFlags, 595, 380}});
  E2E_CHECK_FRAME(4, {{e2e::kUpFlags, 595, 380}});
  E2E_CHECK(recorder::frames().size() == 5, "expected five frames");
}

E2E_SCENARIO(OneFingerUndefinedPhaseSubmitsAnEmptyContact) {
  auto inject = e2e::module().oneFingerInjection;
  e2e::SetCursor(300, 300);
  inject(5, 5, 3, 0);
  inject(5, 5, -1, 0);
  // Both calls still read the cursor, but 300 + 5 never reaches the contact, which stays at 0, 0
  // without flags.
  E2E_CHECK_CALLS({{Api::GetCursorPos}, {Api::InjectTouchInput, 1}, {Api::GetCursorPos}, {Api::InjectTouchInput, 1}});
  E2E_CHECK_FRAME(0, {{0, 0, 0}});
  E2E_CHECK_FRAME(1, {{0, 0, 0}});
}
