// Gestures on a scaled display, on the stand-in: points in the caller's
// coordinates mapped to physical pixels through the monitor holding each
// contact, the gesture run per-monitor aware and the caller's context given
// back, and the platforms that refuse Per-Monitor V2 or lack the functions.
#include <string>
#include <vector>

#include "coordinates.h"
#include "fixture.h"
#include "morvana_gestures.h"

// Found by argument lookup: POINT lives in the global namespace.
inline bool operator==(const POINT& a, const POINT& b) { return a.x == b.x && a.y == b.y; }
inline void PrintTo(const POINT& p, std::ostream* out) { *out << "(" << p.x << ", " << p.y << ")"; }

namespace {

using standin::Desktop;
using Frame = std::vector<POINT>;

// The primary at 150 % (1920 x 1080, 1280 x 720 to an unaware thread), and a
// second monitor at 125 % left of it and lower (2560 x 1440 at (-2560, 200)).
const Desktop::Monitor kPrimary{{0, 0, 1920, 1080}, {0, 0, 1280, 720}};
const Desktop::Monitor kSecond{{-2560, 200, 0, 1640}, {-2048, 160, 0, 1312}};

struct Mapped {
  POINT caller;
  POINT physical;  // kOff: on no monitor
};
constexpr LONG kOff = 0x7fffffff;

TEST(CoordinatesTest, MapsEachPointThroughTheMonitorHoldingIt) {
  gestures::PhysicalMap map;
  for (const Desktop::Monitor& m : {kPrimary, kSecond}) ASSERT_TRUE(map.Add(m.unaware, m.physical));
  const Mapped rows[] = {
      {{640, 360}, {960, 540}},     // the primary's centre
      {{0, 0}, {0, 0}},
      {{1, 1}, {2, 2}},             // 1.5: half away from zero
      {{1279, 719}, {1919, 1079}},  // the last pixel: 1918.5, 1078.5
      {{853, 480}, {1280, 720}},    // 1279.5 rounds up
      {{-2048, 160}, {-2560, 200}},  // the second's corner
      {{-1024, 736}, {-1280, 920}},  // its centre
      {{-1, 1311}, {-1, 1639}},      // its last pixel: 2558.75 and 1438.75 from its origin
      {{-3, 161}, {-4, 201}},        // 2556.25 from the origin rounds down, 1.25 too
      {{1280, 0}, {kOff, kOff}},     // right of the primary
      {{0, 720}, {kOff, kOff}},      // below it
      {{-2049, 500}, {kOff, kOff}},  // left of the second
      {{-100, 100}, {kOff, kOff}},   // above the second, inside the desktop's bounding rectangle
      {{100, 1000}, {kOff, kOff}},   // below the primary, beside the second
  };
  for (const Mapped& row : rows) {
    const gestures::Point64 p = map.Map({row.caller.x, row.caller.y});
    if (row.physical.x == kOff) {
      EXPECT_GT(p.x, 2147483647LL) << row.caller.x << ", " << row.caller.y << " is on no monitor";
    } else {
      EXPECT_EQ(p.x, row.physical.x) << row.caller.x << ", " << row.caller.y;
      EXPECT_EQ(p.y, row.physical.y) << row.caller.x << ", " << row.caller.y;
    }
  }
  // For a per-monitor-aware caller the map is the identity.
  gestures::PhysicalMap same;
  ASSERT_TRUE(same.Add(kSecond.physical, kSecond.physical));
  const gestures::Point64 p = same.Map({-1, 1639});
  EXPECT_EQ(p.x, -1);
  EXPECT_EQ(p.y, 1639);
}

class ScaledGestureTest : public ModuleTest {
 protected:
  void SetUp() override {
    ModuleTest::SetUp();
    MorvanaSetGestureInterval(10);
    MorvanaSetCoordinates(MORVANA_COORDINATES_CALLER);
    Scale();
  }
  static void Scale(intptr_t context = Desktop::kUnaware) {
    standin::Reset();
    standin::desktop().monitors = {kPrimary, kSecond};
    standin::desktop().threadContext = context;
  }
  // Every contact of every frame, in order.
  static std::vector<std::vector<POINT>> Contacts() {
    std::vector<std::vector<POINT>> out;
    for (const auto& frame : standin::trace().frames) {
      out.emplace_back();
      for (const POINTER_TOUCH_INFO& record : frame) out.back().push_back(record.pointerInfo.ptPixelLocation);
    }
    return out;
  }
};

// The same gesture from an unaware thread and, at the physical points it
// means, from a per-monitor-aware one: the same frames, all sent per-monitor
// aware, and each thread's context as it was afterwards.
TEST_F(ScaledGestureTest, AnUnawareCallersGestureSendsWhatAnAwareCallerAtThePhysicalPointsSends) {
  struct Row {
    const char* what;
    BOOL (*unaware)();
    BOOL (*aware)();
    std::vector<POINT> down;  // the physical down, as the table gives it where it does
  } rows[] = {
      {"tap at the centre", [] { return MorvanaTap(640, 360); }, [] { return MorvanaTap(960, 540); }, {{960, 540}}},
      {"pinch at (1728, 540) ending 192 px apart", [] { return MorvanaPinch(1152, 360, 64, 128, 0, 40); },
       [] { return MorvanaPinch(1728, 540, 96, 192, 0, 40); }, {{1680, 540}, {1776, 540}}},
      {"drag into the bottom right corner", [] { return MorvanaDrag(1000, 600, 1278, 718, 20); },
       [] { return MorvanaDrag(1500, 900, 1917, 1077, 20); }, {{1500, 900}}},
      {"rotate near the top edge", [] { return MorvanaRotate(640, 40, 64, 0, 180, 20); },
       [] { return MorvanaRotate(960, 60, 96, 0, 180, 20); }, {{912, 60}, {1008, 60}}},
      {"pan near the bottom edge", [] { return MorvanaPan(640, 700, 64, 0, -100, 20); },
       [] { return MorvanaPan(960, 1050, 96, 0, -150, 20); }, {{912, 1050}, {1008, 1050}}},
      {"drag across the second monitor, at 125 %", [] { return MorvanaDrag(-2000, 200, -40, 1300, 20); },
       [] { return MorvanaDrag(-2500, 250, -50, 1625, 20); }, {{-2500, 250}}},
  };
  for (const Row& row : rows) {
    Scale(Desktop::kPerMonitorAwareV2);
    ASSERT_EQ(row.aware(), TRUE) << row.what;
    const auto expected = Contacts();
    Scale(Desktop::kUnaware);
    EXPECT_EQ(row.unaware(), TRUE) << row.what;
    EXPECT_EQ(Contacts(), expected) << row.what;
    ASSERT_FALSE(expected.empty());
    EXPECT_EQ(expected.front(), row.down) << row.what;
    for (intptr_t context : standin::trace().frameContexts)
      EXPECT_EQ(context, Desktop::kPerMonitorAwareV2) << row.what << ": a frame sent in another context";
    EXPECT_EQ(desktop().threadContext, Desktop::kUnaware) << row.what << ": the caller's context not given back";
  }
}

// Each contact on its own monitor: a drag from the primary onto the second
// is no straight line in physical pixels.
TEST_F(ScaledGestureTest, AContactCrossingMonitorsTakesEachMonitorsScale) {
  // A flick: a drag's frames without the rest's moves at the end point.
  EXPECT_EQ(MorvanaFlick(400, 400, -400, 400, 20), TRUE);
  EXPECT_EQ(Contacts(), (std::vector<std::vector<POINT>>{{{600, 600}}, {{0, 600}}, {{-500, 500}}, {{-500, 500}}}));
}

// Whatever way the gesture ends, the caller's context is the one it had.
TEST_F(ScaledGestureTest, TheCallersContextComesBackOnEveryWayOut) {
  struct Row {
    const char* what;
    BOOL (*play)();
    DWORD error;  // 0: accepted
  } rows[] = {
      {"completed", [] { return MorvanaHold(100, 100, 30); }, 0},
      {"refused by the checks: on no monitor", [] { return MorvanaTap(100, 1000); }, ERROR_INVALID_PARAMETER},
      {"refused by the checks: a distance of 1", [] { return MorvanaTwoFingerTap(100, 100, 1); },
       ERROR_INVALID_PARAMETER},
      {"a point an unaware caller took from an aware source", [] { return MorvanaTap(1500, 500); },
       ERROR_INVALID_PARAMETER},
      {"refused by the platform", [] { return MorvanaHold(100, 100, 30); }, ERROR_TIMEOUT},
      {"cancelled", [] { return MorvanaHold(100, 100, 100); }, ERROR_CANCELLED},
  };
  for (const Row& row : rows) {
    Scale();
    if (row.error == ERROR_TIMEOUT) desktop().injectAnswers = {{TRUE, 0}, {FALSE, ERROR_TIMEOUT}};
    if (row.error == ERROR_CANCELLED)
      desktop().onFrame = [](size_t index) {
        if (index == 1) MorvanaCancelGesture();
      };
    SetLastError(0);
    EXPECT_EQ(row.play(), row.error ? FALSE : TRUE) << row.what;
    EXPECT_EQ(GetLastError(), row.error) << row.what;
    EXPECT_EQ(desktop().threadContext, Desktop::kUnaware) << row.what;
    EXPECT_EQ(standin::trace().contextsAsked, (std::vector<intptr_t>{Desktop::kPerMonitorAwareV2, Desktop::kUnaware}))
        << row.what;
  }
}

// A refusal's text gives the caller's point and, where the map moves it, the physical one.
TEST_F(ScaledGestureTest, ARefusalNamesTheCallersPointAndThePhysicalOne) {
  struct Row {
    const char* what;
    intptr_t context;
    BOOL (*play)();
    std::wstring text;
  } rows[] = {
      {"a drag ending right of the unaware thread's screen", Desktop::kUnaware,
       [] { return MorvanaDrag(1000, 600, 1300, 600, 20); },
       L"move 2 of 2 would put contact 0 at (1300, 600), on none of the monitors as the calling thread reads them"},
      {"a pair by the right edge", Desktop::kUnaware, [] { return MorvanaTwoFingerTap(1250, 300, 40); },
       L"contact 0 would start at (1230, 300) [physical (1845, 450)], right of the two-finger down's exact range 0 to "
       L"1824"},
      {"an aware thread's drag off the right edge", Desktop::kPerMonitorAwareV2,
       [] { return MorvanaDrag(1800, 600, 2000, 600, 20); },
       L"move 2 of 2 would put contact 0 at (2000, 600), right of the virtual desktop's last column x = 1919"},
      {"an aware thread's tap between the monitors", Desktop::kPerMonitorAwareV2, [] { return MorvanaTap(-100, 100); },
       L"the down would put contact 0 at (-100, 100), on none of the monitors as the calling thread reads them"},
  };
  for (const Row& row : rows) {
    Scale(row.context);
    EXPECT_EQ(row.play(), FALSE) << row.what;
    std::vector<WCHAR> text(512);
    MorvanaGetGestureProblem(text.data(), INT32(text.size()));
    const std::wstring got(text.data());
    EXPECT_NE(got.find(row.text), std::wstring::npos) << row.what << ": " << std::string(got.begin(), got.end());
  }
}

// Per-Monitor V2 refused (Windows 10 1607, Wine): V1 maps alike. The
// functions missing (Windows 8 to early 10), or the monitors unreadable: the
// points as given, as before.
TEST_F(ScaledGestureTest, FallsBackToPerMonitorV1AndThenToThePointsAsGiven) {
  struct Row {
    const char* what;
    void (*platform)(Desktop&);
    POINT sent;
    intptr_t frameContext;
    std::vector<intptr_t> asked;
  } rows[] = {
      {"V2 refused", [](Desktop& d) { d.refusesPerMonitorV2 = true; }, {960, 540}, Desktop::kPerMonitorAware,
       {Desktop::kPerMonitorAwareV2, Desktop::kPerMonitorAware, Desktop::kUnaware}},
      {"no context functions", [](Desktop& d) { d.lacksContextFunctions = true; }, {640, 360}, Desktop::kUnaware, {}},
      {"monitors unreadable", [](Desktop& d) { d.monitorInfoFails = true; }, {640, 360},
       Desktop::kPerMonitorAwareV2, {Desktop::kPerMonitorAwareV2, Desktop::kUnaware}},
  };
  for (const Row& row : rows) {
    Scale();
    row.platform(desktop());
    EXPECT_EQ(MorvanaTap(640, 360), TRUE) << row.what;
    for (const auto& frame : Contacts()) EXPECT_EQ(frame, Frame{row.sent}) << row.what;
    for (intptr_t context : standin::trace().frameContexts) EXPECT_EQ(context, row.frameContext) << row.what;
    EXPECT_EQ(standin::trace().contextsAsked, row.asked) << row.what;
    EXPECT_EQ(desktop().threadContext, Desktop::kUnaware) << row.what;
  }
}

TEST_F(ScaledGestureTest, PhysicalCoordinatesArePlayedAsGivenPerMonitorAware) {
  struct Row {
    INT32 set;
    INT32 returned;
    DWORD error;  // 0: the last error is left alone
  } rows[] = {{MORVANA_COORDINATES_PHYSICAL, MORVANA_COORDINATES_CALLER, 0},
              {0, -1, ERROR_INVALID_PARAMETER},
              {3, -1, ERROR_INVALID_PARAMETER},
              {-1, -1, ERROR_INVALID_PARAMETER},
              {MORVANA_COORDINATES_PHYSICAL, MORVANA_COORDINATES_PHYSICAL, 0}};
  for (const Row& row : rows) {
    SetLastError(0);
    EXPECT_EQ(MorvanaSetCoordinates(row.set), row.returned) << row.set;
    EXPECT_EQ(GetLastError(), row.error) << row.set;
  }
  // A point beyond the unaware thread's 1280 x 720, checked against the physical desktop.
  EXPECT_EQ(MorvanaTap(1500, 900), TRUE);
  for (const auto& frame : Contacts()) EXPECT_EQ(frame, (Frame{{1500, 900}}));
  for (intptr_t context : standin::trace().frameContexts) EXPECT_EQ(context, Desktop::kPerMonitorAwareV2);
  EXPECT_EQ(desktop().threadContext, Desktop::kUnaware);
  // The two-finger down's edge check reads the physical width as the module then does.
  Scale();
  EXPECT_EQ(MorvanaTwoFingerTap(1800, 500, 40), TRUE);
  Scale();
  EXPECT_EQ(MorvanaTwoFingerTap(1850, 500, 40), FALSE);
  EXPECT_EQ(MorvanaSetCoordinates(MORVANA_COORDINATES_CALLER), MORVANA_COORDINATES_PHYSICAL);
}

}  // namespace
