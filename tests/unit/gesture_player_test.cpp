// The gesture library played through the module's own exports on the
// stand-in: the frames each gesture sends, their times on the stand-in's
// clock, the rule model's verdict on them, and what the library does after
// a refusal, a platform that is not ready, and a cancel.
#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "fixture.h"
#include "morvana_gestures.h"
#include "touch_injection_model.h"

namespace {

using standin::Api;

struct Sent {
  UINT32 flags;
  std::vector<POINT> at;  // one point per contact
  double timeMs;
  bool operator==(const Sent& other) const {
    // The sizes must match before the loop below, which indexes both lists by the same i. POINT
    // has no equality of its own, so its fields are compared one by one.
    if (flags != other.flags || at.size() != other.at.size() || timeMs != other.timeMs) return false;
    for (size_t i = 0; i < at.size(); ++i)
      if (at[i].x != other.at[i].x || at[i].y != other.at[i].y) return false;
    return true;
  }
};

// googletest finds this by argument lookup and uses it when an expectation on frames fails. The
// switch back to decimal matters: hex is sticky on the stream and would carry over to the
// coordinates.
void PrintTo(const Sent& s, std::ostream* out) {
  *out << std::hex << s.flags << std::dec << " at t=" << s.timeMs << ":";
  for (const POINT& p : s.at) *out << " (" << p.x << ", " << p.y << ")";
}

constexpr UINT32 kDown = kDownFlags, kMove = kMoveFlags, kUp = kUpFlags;

// The times in the tables rest on the two settings made here. They belong to the library and
// survive standin::Reset(), and some tests leave others behind (an interval of 20 ms, a rest of 30
// ms), so they are set before every test.
class GesturePlayerTest : public ModuleTest {
 protected:
  void SetUp() override {
    ModuleTest::SetUp();
    MorvanaSetGestureInterval(10);
    MorvanaSetRestTime(20);  // two rest moves: short rows, and a rest that shows
  }

  // Frames and their times are parallel lists with one index. The flags come from a frame's first
  // contact; ModelWarnings() hands the model the whole records of every contact.
  std::vector<Sent> Sends() {
    std::vector<Sent> out;
    for (size_t f = 0; f < frames().size(); ++f) {
      Sent s{frames()[f][0].pointerInfo.pointerFlags, {}, standin::trace().frameTimesMs[f]};
      for (const POINTER_TOUCH_INFO& record : frames()[f]) s.at.push_back(record.pointerInfo.ptPixelLocation);
      out.push_back(s);
    }
    return out;
  }

  // The rule model's warnings on the frames as sent, each initialisation
  // taken at the time of the frame that follows it.
  std::vector<std::string> ModelWarnings() {
    touch_model::Model model({0, 0, desktop().screenWidth, desktop().screenHeight});
    std::vector<std::string> warnings;
    // Index of the next frame not yet replayed. It advances on injections alone, so at an
    // initialisation it already names the frame that follows; with no such frame the time is taken
    // as 0.
    size_t frame = 0;
    for (const standin::Call& call : calls()) {
      if (call.api == Api::InitializeTouchInjection) {
        const double at = frame < frames().size() ? standin::trace().frameTimesMs[frame] : 0;
        for (const auto& f : model.Initialize(UINT32(call.a), DWORD(call.b), at).warnings)
          warnings.push_back(touch_model::Describe(f));
      } else if (call.api == Api::InjectTouchInput) {
        // Each recorded injection has exactly one recorded frame, refused ones included; without
        // that pairing the index would run away from the calls.
        const auto& records = frames()[frame];
        for (const auto& f :
             model.Inject(records.data(), UINT32(records.size()), standin::trace().frameTimesMs[frame]).warnings)
          warnings.push_back(touch_model::Describe(f));
        ++frame;
      }
    }
    // The replay is closed at the last frame's time, so what Finish() reports counts as a warning
    // like those of single calls.
    const double end = frames().empty() ? 0 : standin::trace().frameTimesMs[frames().size() - 1];
    for (const auto& f : model.Finish(end)) warnings.push_back(touch_model::Describe(f));
    return warnings;
  }

  bool AnyExportCall() {
    for (const standin::Call& call : calls())
      if (call.api == Api::InitializeTouchInjection || call.api == Api::InjectTouchInput) return true;
    return false;
  }
};

// The down call waits the export's 20 ms settle delay before its frame; the
// moves follow at their deadlines after the down returned.
TEST_F(GesturePlayerTest, EachGestureSendsItsPathOnTime) {
  // Each play is a lambda without captures, since it has to convert to a plain function pointer. A
  // row that changes the rest time puts back 20 itself, because the next row relies on it.
  struct Row {
    const char* what;
    BOOL (*play)();
    // Deadlines count from the down's return, not from the previous move. The hold of 25 ms has
    // three moves due at 28.33, 36.67 and 45, sent at 29, 37 and 45; adding up rounded steps of 9
    // would reach 47. In the double tap the second down is begun at 50, one interval after the
    // first up, and its settle delay brings the frame to 70.
    std::vector<Sent> sent;
  } rows[] = {
      {"tap", [] { return MorvanaTap(700, 400); },
       {{kDown, {{700, 400}}, 20}, {kMove, {{700, 400}}, 30}, {kUp, {{700, 400}}, 40}}},
      {"double tap: the second down one interval after the first up", [] { return MorvanaDoubleTap(700, 400); },
       {{kDown, {{700, 400}}, 20}, {kMove, {{700, 400}}, 30}, {kUp, {{700, 400}}, 40},
        {kDown, {{700, 400}}, 70}, {kMove, {{700, 400}}, 80}, {kUp, {{700, 400}}, 90}}},
      {"hold of 25 ms: deadlines at 25/3 ms steps, waited in whole milliseconds without drift",
       [] { return MorvanaHold(500, 500, 25); },
       {{kDown, {{500, 500}}, 20}, {kMove, {{500, 500}}, 29}, {kMove, {{500, 500}}, 37},
        {kMove, {{500, 500}}, 45}, {kUp, {{500, 500}}, 55}}},
      {"drag: two rest moves at the end point, one interval apart, then the up",
       [] { return MorvanaDrag(100, 100, 130, 90, 30); },
       {{kDown, {{100, 100}}, 20}, {kMove, {{110, 97}}, 30}, {kMove, {{120, 93}}, 40}, {kMove, {{130, 90}}, 50},
        {kMove, {{130, 90}}, 60}, {kMove, {{130, 90}}, 70}, {kUp, {{130, 90}}, 80}}},
      {"drag with a rest of 15 ms: still two rest moves (rounded up)",
       [] { MorvanaSetRestTime(15); const BOOL r = MorvanaDrag(100, 100, 130, 90, 30); MorvanaSetRestTime(20); return r; },
       {{kDown, {{100, 100}}, 20}, {kMove, {{110, 97}}, 30}, {kMove, {{120, 93}}, 40}, {kMove, {{130, 90}}, 50},
        {kMove, {{130, 90}}, 60}, {kMove, {{130, 90}}, 70}, {kUp, {{130, 90}}, 80}}},
      {"drag with a rest of 0: the up one interval after the last move",
       [] { MorvanaSetRestTime(0); const BOOL r = MorvanaDrag(100, 100, 130, 90, 30); MorvanaSetRestTime(20); return r; },
       {{kDown, {{100, 100}}, 20}, {kMove, {{110, 97}}, 30}, {kMove, {{120, 93}}, 40}, {kMove, {{130, 90}}, 50},
        {kUp, {{130, 90}}, 60}}},
      {"flick: the up one interval after the last move, whatever the rest",
       [] { return MorvanaFlick(100, 100, 130, 90, 30); },
       {{kDown, {{100, 100}}, 20}, {kMove, {{110, 97}}, 30}, {kMove, {{120, 93}}, 40}, {kMove, {{130, 90}}, 50},
        {kUp, {{130, 90}}, 60}}},
      {"drag of 0 ms: one move at the end point, one interval after the down, then the rest",
       [] { return MorvanaDrag(100, 100, 300, 100, 0); },
       {{kDown, {{100, 100}}, 20}, {kMove, {{300, 100}}, 30}, {kMove, {{300, 100}}, 40}, {kMove, {{300, 100}}, 50},
        {kUp, {{300, 100}}, 60}}},
      {"two-finger tap", [] { return MorvanaTwoFingerTap(960, 540, 200); },
       {{kDown, {{860, 540}, {1060, 540}}, 20}, {kMove, {{860, 540}, {1060, 540}}, 30},
        {kUp, {{860, 540}, {1060, 540}}, 40}}},
      {"pinch out at 90 degrees", [] { return MorvanaPinch(960, 540, 100, 200, 90, 20); },
       {{kDown, {{960, 490}, {960, 590}}, 20}, {kMove, {{960, 465}, {960, 615}}, 30},
        {kMove, {{960, 440}, {960, 640}}, 40}, {kMove, {{960, 440}, {960, 640}}, 50},
        {kMove, {{960, 440}, {960, 640}}, 60}, {kUp, {{960, 440}, {960, 640}}, 70}}},
      {"rotate by 90 degrees", [] { return MorvanaRotate(960, 540, 200, 0, 90, 20); },
       {{kDown, {{860, 540}, {1060, 540}}, 20}, {kMove, {{889, 469}, {1031, 611}}, 30},
        {kMove, {{960, 440}, {960, 640}}, 40}, {kMove, {{960, 440}, {960, 640}}, 50},
        {kMove, {{960, 440}, {960, 640}}, 60}, {kUp, {{960, 440}, {960, 640}}, 70}}},
      {"rotate by more than a turn, backwards", [] { return MorvanaRotate(960, 540, 200, 90, -360, 20); },
       {{kDown, {{960, 440}, {960, 640}}, 20}, {kMove, {{1031, 611}, {889, 469}}, 30},
        {kMove, {{860, 540}, {1060, 540}}, 40}, {kMove, {{860, 540}, {1060, 540}}, 50},
        {kMove, {{860, 540}, {1060, 540}}, 60}, {kUp, {{860, 540}, {1060, 540}}, 70}}},
      {"pan", [] { return MorvanaPan(500, 500, 100, 30, -20, 20); },
       {{kDown, {{450, 500}, {550, 500}}, 20}, {kMove, {{465, 490}, {565, 490}}, 30},
        {kMove, {{480, 480}, {580, 480}}, 40}, {kMove, {{480, 480}, {580, 480}}, 50},
        {kMove, {{480, 480}, {580, 480}}, 60}, {kUp, {{480, 480}, {580, 480}}, 70}}},
      {"path: press and hold, then drag, then still (no rest added)",
       [] {
         // Waypoint times count from the down's return at 20, so the point of time 30 is reached
         // at 50 and the last, of time 60, at 80. The up follows one interval later.
         const MORVANA_WAYPOINT points[] = {{500, 500, 0}, {500, 500, 30}, {530, 520, 50}, {530, 520, 60}};
         return MorvanaPath(points, 4);
       },
       {{kDown, {{500, 500}}, 20}, {kMove, {{500, 500}}, 30}, {kMove, {{500, 500}}, 40}, {kMove, {{500, 500}}, 50},
        {kMove, {{515, 510}}, 60}, {kMove, {{530, 520}}, 70}, {kMove, {{530, 520}}, 80}, {kUp, {{530, 520}}, 90}}},
      {"path whose segments differ in speed, a half pixel rounded away from zero",
       [] {
         // Halfway through the first segment the offset is 50.5, which rounds to 51 and gives x =
         // 151. The second segment covers 10 px in the same 20 ms, so its middle is at 206.
         const MORVANA_WAYPOINT points[] = {{100, 100, 0}, {201, 100, 20}, {211, 100, 40}};
         return MorvanaPath(points, 3);
       },
       {{kDown, {{100, 100}}, 20}, {kMove, {{151, 100}}, 30}, {kMove, {{201, 100}}, 40}, {kMove, {{206, 100}}, 50},
        {kMove, {{211, 100}}, 60}, {kUp, {{211, 100}}, 70}}},
      {"path with two waypoints at one time: at the later one from then on",
       [] {
         // The segment between the two equal times has no duration to interpolate over. The move
         // due at 10 ms takes the later point, and the contact jumps from 100 to 300 with nothing
         // in between.
         const MORVANA_WAYPOINT points[] = {{100, 100, 0}, {100, 100, 10}, {300, 100, 10}, {300, 100, 20}};
         return MorvanaPath(points, 4);
       },
       {{kDown, {{100, 100}}, 20}, {kMove, {{300, 100}}, 30}, {kMove, {{300, 100}}, 40}, {kUp, {{300, 100}}, 50}}},
      {"pair path through a quarter turn: straight segments bring the pair closer mid-way",
       [] {
         // Each contact moves on its own straight line. Midway they are at (910, 490) and (1010,
         // 590), about 141 px apart instead of 200, whereas the rotation above keeps 200
         // throughout.
         const MORVANA_PAIR_WAYPOINT points[] = {{860, 540, 1060, 540, 0}, {960, 440, 960, 640, 20}};
         return MorvanaPairPath(points, 2);
       },
       {{kDown, {{860, 540}, {1060, 540}}, 20}, {kMove, {{910, 490}, {1010, 590}}, 30},
        {kMove, {{960, 440}, {960, 640}}, 40}, {kUp, {{960, 440}, {960, 640}}, 50}}},
  };
  for (const Row& row : rows) {
    // Reset also starts the clock at zero again, which is why every row's first down can be
    // expected at 20.
    standin::Reset();
    SetLastError(0);
    EXPECT_EQ(row.play(), TRUE) << row.what;
    EXPECT_EQ(Sends(), row.sent) << row.what;
    // An empty list means that the rule model had nothing to object to in the whole sequence,
    // initialisations included.
    EXPECT_EQ(ModelWarnings(), std::vector<std::string>{}) << row.what;
    EXPECT_EQ(standin::trace().timerPeriods, 0) << row.what << ": the timer resolution is given back";
  }
}

TEST_F(GesturePlayerTest, OneFingerMovesAreOffsetsFromTheDownAndTwoFingerMovesFreeAbsolutePairs) {
  MorvanaDrag(100, 100, 130, 90, 10);
  // The one-finger state keeps the down point as start beside the last move, so after the drag it
  // shows 100 and 130.
  EXPECT_EQ(oneFingerInjectionRelativeState.startX, 100);
  EXPECT_EQ(oneFingerInjectionRelativeState.lastX, 130);
  MorvanaPan(500, 500, 100, 30, -20, 10);
  // The two values of 480 have different origins: contact 0 starts at x = 450 and moves by 30,
  // contact 1 starts at y = 500 and moves by -20.
  EXPECT_EQ(twoFingerInjectionAbsoluteState.lastX0, 480);
  EXPECT_EQ(twoFingerInjectionAbsoluteState.lastY1, 480);
}

// These two are at namespace scope because the frame handler below captures nothing and still has
// to read the row's values.
double lateCallMs = 0;  // how long the late call takes
size_t lateFrame = 0;    // the frame whose call is late

TEST_F(GesturePlayerTest, ALateStepSendsOnlyTheLatestDueMove) {
  // Moves of a 50 ms drag are due every 10 ms from 30 (the down returned at
  // 20), then its two rest moves; one call is late, and the next move goes
  // out a millisecond after that call returned, never back to back with it.
  struct Row {
    const char* what;
    // Frame 0 is the down, 1 to 5 are the moves, 6 and 7 the rest moves and 8 the up.
    size_t lateFrame;
    // With 25 ms the call sent at 30 returns at 55. Moves 2 and 3 were due at 40 and 50, so only
    // move 3 goes out, at 56, and move 4 is on time again at 60. With 19 ms the return is at 49
    // and the next send at 50, exactly when move 3 falls due, so move 2 is dropped there as well.
    double callMs;
    std::vector<Sent> sent;
  } rows[] = {
      {"25 ms late: the move due meanwhile is skipped", 1, 25,
       {{kDown, {{0, 500}}, 20}, {kMove, {{10, 500}}, 30}, {kMove, {{30, 500}}, 56}, {kMove, {{40, 500}}, 60},
        {kMove, {{50, 500}}, 70}, {kMove, {{50, 500}}, 80}, {kMove, {{50, 500}}, 90}, {kUp, {{50, 500}}, 100}}},
      {"19 ms late, landing on the third move's deadline: that move, not the second just before it", 1, 19,
       {{kDown, {{0, 500}}, 20}, {kMove, {{10, 500}}, 30}, {kMove, {{30, 500}}, 50}, {kMove, {{40, 500}}, 60},
        {kMove, {{50, 500}}, 70}, {kMove, {{50, 500}}, 80}, {kMove, {{50, 500}}, 90}, {kUp, {{50, 500}}, 100}}},
      {"the last move 25 ms late: only the last rest move goes out", 5, 25,
       {{kDown, {{0, 500}}, 20}, {kMove, {{10, 500}}, 30}, {kMove, {{20, 500}}, 40}, {kMove, {{30, 500}}, 50},
        {kMove, {{40, 500}}, 60}, {kMove, {{50, 500}}, 70}, {kMove, {{50, 500}}, 96}, {kUp, {{50, 500}}, 100}}},
  };
  for (const Row& row : rows) {
    standin::Reset();
    lateCallMs = row.callMs;
    lateFrame = row.lateFrame;
    desktop().onFrame = [](size_t index) {
      // The clock advances inside the call, after the frame's own time was recorded: the late
      // frame still shows when it was sent, and the delay shows in the next one.
      if (index == lateFrame) standin::trace().clockMs += lateCallMs;
    };
    EXPECT_EQ(MorvanaDrag(0, 500, 50, 500, 50), TRUE) << row.what;
    EXPECT_EQ(Sends(), row.sent) << row.what;
  }
}

// The setter returns the previous interval, or 0 when it refuses, which no valid interval can be.
// The rows build on each other: 1 finds the fixture's 10, 50 finds 1 and 20 finds 50, so their
// order matters.
TEST_F(GesturePlayerTest, IntervalSettingIsCheckedAndAppliesToTheNextGesture) {
  struct Row {
    INT32 set;
    INT32 returned;
    DWORD error;  // 0: the last error is left alone
  } rows[] = {{0, 0, ERROR_INVALID_PARAMETER}, {51, 0, ERROR_INVALID_PARAMETER}, {-5, 0, ERROR_INVALID_PARAMETER},
              {1, 10, 0}, {50, 1, 0}, {20, 50, 0}};
  for (const Row& row : rows) {
    SetLastError(0);
    EXPECT_EQ(MorvanaSetGestureInterval(row.set), row.returned) << row.set;
    EXPECT_EQ(GetLastError(), row.error) << row.set;
  }
  // At the interval of 20 ms left by the last row, 40 ms make two moves, due at 40 and 60, and the
  // up follows a full interval later, at 80.
  EXPECT_EQ(MorvanaHold(300, 300, 40), TRUE);
  EXPECT_EQ(Sends(), (std::vector<Sent>{{kDown, {{300, 300}}, 20}, {kMove, {{300, 300}}, 40},
                                        {kMove, {{300, 300}}, 60}, {kUp, {{300, 300}}, 80}}));
}

// A refusal returns -1 here and not 0, because 0 is a valid rest and therefore a possible previous
// value, as the last row shows. These rows are chained too: 20, 1000, 0.
TEST_F(GesturePlayerTest, RestSettingIsCheckedAndAppliesToTheNextGesture) {
  struct Row {
    INT32 set;
    INT32 returned;
    DWORD error;  // 0: the last error is left alone
  } rows[] = {{-1, -1, ERROR_INVALID_PARAMETER}, {1001, -1, ERROR_INVALID_PARAMETER}, {1000, 20, 0},
              {0, 1000, 0}, {30, 0, 0}};
  for (const Row& row : rows) {
    SetLastError(0);
    EXPECT_EQ(MorvanaSetRestTime(row.set), row.returned) << row.set;
    EXPECT_EQ(GetLastError(), row.error) << row.set;
  }
  // The rest of 30 ms left by the last row gives three moves at the end point, at 40, 50 and 60,
  // after the single move of the pan at 30.
  EXPECT_EQ(MorvanaPan(500, 500, 100, 10, 0, 10), TRUE);
  EXPECT_EQ(Sends(), (std::vector<Sent>{{kDown, {{450, 500}, {550, 500}}, 20}, {kMove, {{460, 500}, {560, 500}}, 30},
                                        {kMove, {{460, 500}, {560, 500}}, 40}, {kMove, {{460, 500}, {560, 500}}, 50},
                                        {kMove, {{460, 500}, {560, 500}}, 60}, {kUp, {{460, 500}, {560, 500}}, 70}}));
  // A hold does not rest.
  standin::Reset();
  // The down, one move and the up: the rest applies to gestures that travel to an end point.
  EXPECT_EQ(MorvanaHold(300, 300, 10), TRUE);
  EXPECT_EQ(Sends().size(), 3u);
}

TEST_F(GesturePlayerTest, TheDefaultRestIsATenthOfASecond) {
  const INT32 before = MorvanaSetRestTime(100);
  EXPECT_EQ(before, 20);  // the fixture's; the library starts at 100, which the quick start relies on
  EXPECT_EQ(MorvanaDrag(100, 500, 200, 500, 20), TRUE);
  const std::vector<Sent> sent = Sends();
  // This has to be an assertion, since the lines after it index up to 13. Frames 1 and 2 are the
  // moves at 30 and 40, 3 to 12 the rest moves from 50 to 140, and 13 is the up at 150.
  ASSERT_EQ(sent.size(), 1u + 2u + 10u + 1u);  // the down, two moves, ten rest moves, the up
  EXPECT_EQ(sent[2].timeMs, 40);
  EXPECT_EQ(sent[12].timeMs, 140);
  EXPECT_EQ(sent[12].at[0].x, 200);
  EXPECT_EQ(sent[13].timeMs, 150);
}

// Each bad path beside a good twin: the bad one returns FALSE with 87 and
// makes no call, the twin plays.
TEST_F(GesturePlayerTest, PathChecksRefuseBeforeAnyCall) {
  // Static, so that the lambdas below can use it without capturing. It holds one waypoint more
  // than a path may have, all at one point and 1 ms apart; starting at its second element gives a
  // path whose first time is 1 instead of 0.
  static std::vector<MORVANA_WAYPOINT> many(10001);
  for (size_t i = 0; i < many.size(); ++i) many[i] = {500, 500, INT32(i)};
  struct Row {
    const char* what;
    BOOL (*play)();
    bool plays;
  } rows[] = {
      {"null waypoints", [] { return MorvanaPath(nullptr, 2); }, false},
      {"one waypoint", [] { return MorvanaPath(many.data(), 1); }, false},
      {"two waypoints", [] { return MorvanaPath(many.data(), 2); }, true},
      {"a negative count", [] { return MorvanaPath(many.data(), -2); }, false},
      {"10001 waypoints", [] { return MorvanaPath(many.data(), 10001); }, false},
      {"10000 waypoints", [] { return MorvanaPath(many.data(), 10000); }, true},
      {"the first at 1 ms", [] { return MorvanaPath(many.data() + 1, 2); }, false},
      {"a time going back",
       [] {
         // Times may repeat but not decrease; the next row is the same path with the last time
         // equal to the one before it.
         const MORVANA_WAYPOINT p[] = {{500, 500, 0}, {510, 500, 20}, {520, 500, 10}};
         return MorvanaPath(p, 3);
       },
       false},
      {"two at one time",
       [] {
         const MORVANA_WAYPOINT p[] = {{500, 500, 0}, {510, 500, 10}, {520, 500, 10}};
         return MorvanaPath(p, 3);
       },
       true},
      {"the last after 600000 ms",
       [] {
         const MORVANA_WAYPOINT p[] = {{500, 500, 0}, {500, 500, 600001}};
         return MorvanaPath(p, 2);
       },
       false},
      {"the last at 600000 ms",
       [] {
         const MORVANA_WAYPOINT p[] = {{500, 500, 0}, {500, 500, 600000}};
         return MorvanaPath(p, 2);
       },
       true},
      {"through a point off the screen's left",
       [] {
         // The outlying waypoint is at 10 ms, exactly on the first move, so a frame would really
         // be sent to x = -1. The twin below touches column 0, the first on the screen.
         const MORVANA_WAYPOINT p[] = {{100, 500, 0}, {-1, 500, 10}, {100, 500, 20}};
         return MorvanaPath(p, 3);
       },
       false},
      {"through the screen's left column",
       [] {
         const MORVANA_WAYPOINT p[] = {{100, 500, 0}, {0, 500, 10}, {100, 500, 20}};
         return MorvanaPath(p, 3);
       },
       true},
      {"a pair whose down is right of W - W/20",
       [] {
         // On a screen 1920 wide the limit for a pair's down is 1920 - 96 = 1824, and contact 1
         // starts one pixel beyond it.
         const MORVANA_PAIR_WAYPOINT p[] = {{1000, 500, 1825, 500, 0}, {1000, 500, 1500, 500, 20}};
         return MorvanaPairPath(p, 2);
       },
       false},
      {"a pair whose down is at W - W/20, moving right of it",
       [] {
         // The limit binds the down alone: the later move to x = 1900 only has to stay on the
         // desktop.
         const MORVANA_PAIR_WAYPOINT p[] = {{1000, 500, 1824, 500, 0}, {1000, 500, 1900, 500, 20}};
         return MorvanaPairPath(p, 2);
       },
       true},
      {"a pair moving off the bottom",
       [] {
         // One contact is enough for a refusal: contact 0 goes to y = 1080, one below the last
         // row, while contact 1 stays where it was.
         const MORVANA_PAIR_WAYPOINT p[] = {{500, 500, 600, 500, 0}, {500, 1080, 600, 500, 20}};
         return MorvanaPairPath(p, 2);
       },
       false},
      {"a null pair path", [] { return MorvanaPairPath(nullptr, 2); }, false},
  };
  for (const Row& row : rows) {
    standin::Reset();
    // Cleared for each row, or the 87 of an earlier refusal could pass for this one's.
    SetLastError(0);
    EXPECT_EQ(row.play(), row.plays ? TRUE : FALSE) << row.what;
    if (row.plays) {
      EXPECT_TRUE(AnyExportCall()) << row.what;
      EXPECT_EQ(ModelWarnings(), std::vector<std::string>{}) << row.what;
    } else {
      EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_PARAMETER)) << row.what;
      EXPECT_FALSE(AnyExportCall()) << row.what;
    }
  }
}

TEST_F(GesturePlayerTest, ChecksRefuseBeforeAnyCall) {
  // The failing point is often not the one given. The rotation around (960, 50) brings contact 0
  // to y = -50, the pinch to 1200 at 90 degrees reaches 540 - 600 = -60, and the two-finger tap at
  // 1800 puts its right contact on 1850, beyond 1824 but still on the screen.
  struct Row {
    const char* what;
    BOOL (*play)();
  } rows[] = {
      {"negative hold", [] { return MorvanaHold(500, 500, -1); }},
      {"negative drag", [] { return MorvanaDrag(500, 500, 600, 500, -10); }},
      {"tap off the screen's left", [] { return MorvanaTap(-1, 500); }},
      {"tap below the screen", [] { return MorvanaDoubleTap(500, 1080); }},
      {"drag ending off the screen", [] { return MorvanaDrag(1800, 500, 1920, 500, 100); }},
      {"two-finger tap of distance 1", [] { return MorvanaTwoFingerTap(500, 500, 1); }},
      {"two-finger tap by the right edge, where the down is shifted", [] { return MorvanaTwoFingerTap(1800, 500, 100); }},
      {"pinch to distance 1", [] { return MorvanaPinch(500, 500, 100, 1, 0, 100); }},
      {"pinch from distance 0", [] { return MorvanaPinch(500, 500, 0, 100, 0, 100); }},
      {"pinch with a negative duration", [] { return MorvanaPinch(500, 500, 100, 200, 0, -1); }},
      {"pinch whose down is left of x = 0", [] { return MorvanaPinch(40, 500, 100, 200, 0, 100); }},
      {"pinch spreading off the screen", [] { return MorvanaPinch(960, 540, 100, 1200, 90, 100); }},
      {"rotate of distance 1", [] { return MorvanaRotate(500, 500, 1, 0, 90, 100); }},
      {"rotate turning off the top", [] { return MorvanaRotate(960, 50, 200, 0, 90, 100); }},
      {"pan off the bottom", [] { return MorvanaPan(500, 1000, 100, 0, 100, 100); }},
      {"pan with a negative duration", [] { return MorvanaPan(500, 500, 100, 10, 0, -3); }},
  };
  for (const Row& row : rows) {
    standin::Reset();
    SetLastError(0);
    EXPECT_EQ(row.play(), FALSE) << row.what;
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_PARAMETER)) << row.what;
    EXPECT_FALSE(AnyExportCall()) << row.what;
  }
}

// The virtual desktop bounds one-finger gestures and all moves, while a pair's down also has to
// lie within the primary screen's range from 0. So the pan starts on the primary and may then
// cross.
TEST_F(GesturePlayerTest, AMonitorLeftOfThePrimaryTakesOneFingerAndMovesButNotATwoFingerDown) {
  desktop().virtualScreen = {-1920, 0, 1920, 1080};
  EXPECT_EQ(MorvanaDrag(100, 500, -1500, 500, 20), TRUE);
  EXPECT_EQ(MorvanaPan(200, 500, 200, -1000, 0, 20), TRUE);
  // The last frame is the pan's up. Contact 0 started at 200 - 100 = 100 and moved by -1000.
  EXPECT_EQ(Sends().back().at[0].x, -900);
  standin::Reset();
  desktop().virtualScreen = {-1920, 0, 1920, 1080};
  EXPECT_EQ(MorvanaTwoFingerTap(-500, 500, 200), FALSE);
  EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_PARAMETER));
  EXPECT_FALSE(AnyExportCall());
}

// Each bound of the checks from both sides: the refused gesture sends
// nothing, its twin a pixel (or a unit) inside plays with its down exactly
// where the path puts it.
TEST_F(GesturePlayerTest, ChecksBeforeAnyCallHoldOnBothSidesOfEachBound) {
  struct Row {
    const char* what;
    int screenWidth;
    RECT virtualScreen;  // empty: the screen alone
    BOOL (*refused)();
    BOOL (*played)();
    std::vector<POINT> down;  // the twin's down
  } rows[] = {
      {"a pan of distance 1, and of 2", 1920, {}, [] { return MorvanaPan(500, 500, 1, 10, 0, 20); },
       [] { return MorvanaPan(500, 500, 2, 10, 0, 20); }, {{499, 500}, {501, 500}}},
      {"a drag off a desktop whose left edge is negative, and to that edge", 1920, {-1920, 0, 1920, 1080},
       [] { return MorvanaDrag(100, 500, -1921, 500, 20); }, [] { return MorvanaDrag(100, 500, -1920, 500, 20); },
       {{100, 500}}},
      {"a drag starting left of that desktop, and at its edge", 1920, {-1920, 0, 1920, 1080},
       [] { return MorvanaDrag(-1921, 500, 0, 500, 20); }, [] { return MorvanaDrag(-1920, 500, 0, 500, 20); },
       {{-1920, 500}}},
      // The clamp reads the width's low 16 bits: 70000 counts as 4464, so
      // the right contact may reach 4464 - 223 = 4241.
      {"a two-finger tap on a very wide primary screen, a pixel past the clamp's limit and at it", 70000, {},
       [] { return MorvanaTwoFingerTap(4142, 500, 200); }, [] { return MorvanaTwoFingerTap(4141, 500, 200); },
       {{4041, 500}, {4241, 500}}},
      {"a two-finger tap on a very wide primary screen, well inside its full width", 70000, {},
       [] { return MorvanaTwoFingerTap(10000, 500, 200); }, [] { return MorvanaTwoFingerTap(4141, 500, 200); },
       {{4041, 500}, {4241, 500}}},
  };
  for (const Row& row : rows) {
    standin::Reset();
    // The desktop has to be set after the reset and before the gestures, which read it for their
    // checks.
    desktop().screenWidth = row.screenWidth;
    desktop().virtualScreen = row.virtualScreen;
    SetLastError(0);
    EXPECT_EQ(row.refused(), FALSE) << row.what;
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_PARAMETER)) << row.what;
    EXPECT_FALSE(AnyExportCall()) << row.what;
    EXPECT_EQ(row.played(), TRUE) << row.what;
    ASSERT_FALSE(Sends().empty()) << row.what;
    // The time of 20 also shows that the refused gesture before it took none: the clock was still
    // at zero when the twin began.
    EXPECT_EQ(Sends()[0], (Sent{kDown, row.down, 20})) << row.what;
  }
}

// After a refusal: the first refusal's code, a move back to the last
// accepted point and the up (their answers do not count), one interval apart.
TEST_F(GesturePlayerTest, RefusalsEndTheGestureAndLiftCleanly) {
  struct Row {
    const char* what;
    // One answer is used up by each injection, in order, and once they run out the frames are
    // accepted. In the first row the fourth answer goes to the move back, and its 87 must not
    // replace the 1460 of the refused move.
    std::vector<std::pair<BOOL, DWORD>> answers;
    BOOL (*play)();
    BOOL result;
    DWORD error;  // after TRUE: as the platform left it
    // A retried move does not shift the schedule: after two retries, at 31 and 32, the up is still
    // at 40. A retried down does, since the deadlines count from its return: 1 ms and the 20 ms
    // settle delay bring it to 41, the move to 51 and the up to 61. Four refusals in a row end the
    // gesture, and the lift takes one interval a step from the last of them, at 43 and 53.
    std::vector<Sent> sent;
  } rows[] = {
      {"a move refused with 1460", {{TRUE, 0}, {TRUE, 0}, {FALSE, ERROR_TIMEOUT}, {FALSE, ERROR_INVALID_PARAMETER}},
       [] { return MorvanaDrag(0, 500, 40, 500, 40); }, FALSE, ERROR_TIMEOUT,
       {{kDown, {{0, 500}}, 20}, {kMove, {{10, 500}}, 30}, {kMove, {{20, 500}}, 40}, {kMove, {{10, 500}}, 50},
        {kUp, {{10, 500}}, 60}}},
      {"the first move refused: back to the down point", {{TRUE, 0}, {FALSE, ERROR_INVALID_PARAMETER}},
       [] { return MorvanaDrag(0, 500, 40, 500, 40); }, FALSE, ERROR_INVALID_PARAMETER,
       {{kDown, {{0, 500}}, 20}, {kMove, {{10, 500}}, 30}, {kMove, {{0, 500}}, 40}, {kUp, {{0, 500}}, 50}}},
      {"a pair's move refused: back to the last accepted pair", {{TRUE, 0}, {TRUE, 0}, {FALSE, ERROR_TIMEOUT}},
       [] { return MorvanaPan(500, 500, 100, 30, 0, 30); }, FALSE, ERROR_TIMEOUT,
       {{kDown, {{450, 500}, {550, 500}}, 20}, {kMove, {{460, 500}, {560, 500}}, 30},
        {kMove, {{470, 500}, {570, 500}}, 40}, {kMove, {{460, 500}, {560, 500}}, 50},
        {kUp, {{460, 500}, {560, 500}}, 60}}},
      {"a refused down: nothing is down, nothing more is sent", {{FALSE, ERROR_ACCESS_DENIED}},
       [] { return MorvanaHold(500, 500, 100); }, FALSE, ERROR_ACCESS_DENIED, {{kDown, {{500, 500}}, 20}}},
      {"a refused up: nothing more", {{TRUE, 0}, {TRUE, 0}, {FALSE, ERROR_INVALID_PARAMETER}},
       [] { return MorvanaTap(500, 500); }, FALSE, ERROR_INVALID_PARAMETER,
       {{kDown, {{500, 500}}, 20}, {kMove, {{500, 500}}, 30}, {kUp, {{500, 500}}, 40}}},
      {"a double tap whose first up is refused: no second tap", {{TRUE, 0}, {TRUE, 0}, {FALSE, ERROR_TIMEOUT}},
       [] { return MorvanaDoubleTap(500, 500); }, FALSE, ERROR_TIMEOUT,
       {{kDown, {{500, 500}}, 20}, {kMove, {{500, 500}}, 30}, {kUp, {{500, 500}}, 40}}},
      {"not ready twice: the same move again after 1 ms each, then on", {{TRUE, 0}, {FALSE, ERROR_NOT_READY},
       {FALSE, ERROR_NOT_READY}}, [] { return MorvanaTap(500, 500); }, TRUE, ERROR_NOT_READY,
       {{kDown, {{500, 500}}, 20}, {kMove, {{500, 500}}, 30}, {kMove, {{500, 500}}, 31}, {kMove, {{500, 500}}, 32},
        {kUp, {{500, 500}}, 40}}},
      {"not ready four times: given up with 21",
       {{TRUE, 0}, {FALSE, ERROR_NOT_READY}, {FALSE, ERROR_NOT_READY}, {FALSE, ERROR_NOT_READY},
        {FALSE, ERROR_NOT_READY}},
       [] { return MorvanaTap(500, 500); }, FALSE, ERROR_NOT_READY,
       {{kDown, {{500, 500}}, 20}, {kMove, {{500, 500}}, 30}, {kMove, {{500, 500}}, 31}, {kMove, {{500, 500}}, 32},
        {kMove, {{500, 500}}, 33}, {kMove, {{500, 500}}, 43}, {kUp, {{500, 500}}, 53}}},
      {"a down not ready: the down again, with its settle delay", {{FALSE, ERROR_NOT_READY}},
       [] { return MorvanaTap(500, 500); }, TRUE, ERROR_NOT_READY,
       {{kDown, {{500, 500}}, 20}, {kDown, {{500, 500}}, 41}, {kMove, {{500, 500}}, 51}, {kUp, {{500, 500}}, 61}}},
  };
  for (const Row& row : rows) {
    standin::Reset();
    // The module keeps this state from one gesture to the next. Cleared here, it cannot lend a row
    // the lift point of the row before.
    oneFingerInjectionRelativeState = {};
    for (const auto& [result, error] : row.answers) desktop().injectAnswers.push_back({result, error});
    SetLastError(0);
    const BOOL result = row.play();
    // Read at once, before the expectations run code of their own that could change the thread's
    // last error.
    const DWORD error = GetLastError();
    EXPECT_EQ(result, row.result) << row.what;
    EXPECT_EQ(error, row.error) << row.what;
    EXPECT_EQ(Sends(), row.sent) << row.what;
  }
}

BOOL cancelAnswer = FALSE;

TEST_F(GesturePlayerTest, CancelLiftsAtTheNextStep) {
  // Any value that nothing else sets will do: it shows that a cancel with nothing to cancel leaves
  // the last error alone as well as answering FALSE.
  SetLastError(4321);
  EXPECT_EQ(MorvanaCancelGesture(), FALSE) << "no gesture runs";
  EXPECT_EQ(GetLastError(), 4321u);

  // The cancel is made inside the injection of the second move, so that move still counts as sent.
  // The gesture notices at its next step and repeats (20, 500) at 50 instead of going on to (30,
  // 500).
  desktop().onFrame = [](size_t index) {
    if (index == 2) cancelAnswer = MorvanaCancelGesture();
  };
  EXPECT_EQ(MorvanaDrag(0, 500, 100, 500, 100), FALSE);
  EXPECT_EQ(GetLastError(), DWORD(ERROR_CANCELLED));
  EXPECT_EQ(cancelAnswer, TRUE);
  EXPECT_EQ(Sends(), (std::vector<Sent>{{kDown, {{0, 500}}, 20}, {kMove, {{10, 500}}, 30},
                                        {kMove, {{20, 500}}, 40}, {kMove, {{20, 500}}, 50},
                                        {kUp, {{20, 500}}, 60}}));
  EXPECT_EQ(ModelWarnings(), std::vector<std::string>{});

  // The cancel was for that gesture alone.
  standin::Reset();
  // A cancel request that outlived its gesture would make this tap fail.
  EXPECT_EQ(MorvanaTap(500, 500), TRUE);
}

// A cancel while the contacts are still (a rest, a path's pause) lifts where they are.
TEST_F(GesturePlayerTest, CancelDuringARestOrAPauseLiftsWhereTheContactsStay) {
  desktop().onFrame = [](size_t index) {
    if (index == 4) MorvanaCancelGesture();  // the first rest move
  };
  // The frames expected here are the same as those of the drag left alone, because its second rest
  // move and the move back coincide. Only the FALSE and the last error tell that it was cancelled.
  EXPECT_EQ(MorvanaDrag(0, 500, 30, 500, 30), FALSE);
  EXPECT_EQ(GetLastError(), DWORD(ERROR_CANCELLED));
  EXPECT_EQ(Sends(), (std::vector<Sent>{{kDown, {{0, 500}}, 20}, {kMove, {{10, 500}}, 30}, {kMove, {{20, 500}}, 40},
                                        {kMove, {{30, 500}}, 50}, {kMove, {{30, 500}}, 60}, {kMove, {{30, 500}}, 70},
                                        {kUp, {{30, 500}}, 80}}));
  EXPECT_EQ(ModelWarnings(), std::vector<std::string>{});

  standin::Reset();
  desktop().onFrame = [](size_t index) {
    if (index == 3) MorvanaCancelGesture();  // in the pause
  };
  // The pair stands still from 20 to 60 ms, and frame 3, sent at 50, falls in that pause. The last
  // waypoint at 500 must never be approached.
  const MORVANA_PAIR_WAYPOINT points[] = {{400, 500, 600, 500, 0}, {420, 500, 620, 500, 20},
                                          {420, 500, 620, 500, 60}, {500, 500, 700, 500, 80}};
  EXPECT_EQ(MorvanaPairPath(points, 4), FALSE);
  EXPECT_EQ(GetLastError(), DWORD(ERROR_CANCELLED));
  EXPECT_EQ(Sends(), (std::vector<Sent>{{kDown, {{400, 500}, {600, 500}}, 20}, {kMove, {{410, 500}, {610, 500}}, 30},
                                        {kMove, {{420, 500}, {620, 500}}, 40}, {kMove, {{420, 500}, {620, 500}}, 50},
                                        {kMove, {{420, 500}, {620, 500}}, 60}, {kUp, {{420, 500}, {620, 500}}, 70}}));
  EXPECT_EQ(ModelWarnings(), std::vector<std::string>{});
}

TEST_F(GesturePlayerTest, CancelDuringTheDownLiftsAtTheDownPoint) {
  // A one-finger up lifts at the last move: without the move back it would
  // lift where the previous gesture's last move was.
  EXPECT_EQ(MorvanaDrag(100, 100, 200, 200, 10), TRUE);
  standin::Reset();
  // The handler cancels at every frame, those of the lift included; the lift still runs to its
  // end.
  desktop().onFrame = [](size_t) { MorvanaCancelGesture(); };
  EXPECT_EQ(MorvanaHold(700, 700, 500), FALSE);
  EXPECT_EQ(GetLastError(), DWORD(ERROR_CANCELLED));
  EXPECT_EQ(Sends(), (std::vector<Sent>{{kDown, {{700, 700}}, 20}, {kMove, {{700, 700}}, 30},
                                        {kUp, {{700, 700}}, 40}}));
}

// What a cancel made at some moment of a gesture answered, and the last
// error it left (the thread's own, set to kUntouched just before).
struct CancelSeen {
  // Tells a cancel that answered FALSE from one that was never made because its frame or stage did
  // not come.
  bool made = false;
  BOOL answer = FALSE;
  DWORD errorAfter = 0;
};
constexpr DWORD kUntouched = 4321;

// Runs in the middle of a gesture, on the gesture's own thread, and therefore puts the last error
// back: otherwise kUntouched would replace the code that the test reads after the gesture.
CancelSeen CancelNow() {
  const DWORD gestureError = GetLastError();
  SetLastError(kUntouched);
  // The order within the braces is guaranteed from left to right, so the last error is read after
  // the cancel. As arguments of an ordinary function call the two could be evaluated the other way
  // round.
  CancelSeen seen{true, MorvanaCancelGesture(), GetLastError()};
  SetLastError(gestureError);
  return seen;
}

// Shared with a handler that captures nothing; both are set anew before each run.
size_t cancelFrame = 0;
CancelSeen cancelAtFrame;

// A cancel at each frame of short gestures (the drag and the pan with the
// fixture's rest, a path with a pause), the last up included. Before the
// last up it stops the gesture: TRUE, and the gesture lifts where it was (a
// move back to that point, then the up; after a double tap's first up, no
// second tap) and answers FALSE with 1223. At the last up the gesture can no
// longer be cancelled: FALSE, the last error untouched, and the gesture
// completes with TRUE.
TEST_F(GesturePlayerTest, ACancelAtEachFrameIsTrueExactlyWhenTheGestureEndsCancelled) {
  struct Row {
    const char* what;
    BOOL (*play)();
  } rows[] = {
      {"tap", [] { return MorvanaTap(500, 500); }},
      {"double tap", [] { return MorvanaDoubleTap(500, 500); }},
      {"hold of 20 ms", [] { return MorvanaHold(500, 500, 20); }},
      {"drag", [] { return MorvanaDrag(100, 100, 130, 90, 20); }},
      {"two-finger tap", [] { return MorvanaTwoFingerTap(960, 540, 200); }},
      {"pan", [] { return MorvanaPan(500, 500, 100, 30, -20, 20); }},
      {"flick", [] { return MorvanaFlick(100, 100, 130, 90, 20); }},
      {"path with a pause", [] {
         const MORVANA_WAYPOINT points[] = {{500, 500, 0}, {500, 500, 20}, {530, 520, 40}};
         return MorvanaPath(points, 3);
       }},
      {"pair path", [] {
         const MORVANA_PAIR_WAYPOINT points[] = {{450, 500, 550, 500, 0}, {470, 500, 570, 500, 20}};
         return MorvanaPairPath(points, 2);
       }},
  };
  for (const Row& row : rows) {
    standin::Reset();
    // An uncancelled run first gives the frames to compare with and their number, so the loop
    // below covers every frame without a count in the table.
    ASSERT_EQ(row.play(), TRUE) << row.what;
    const std::vector<Sent> whole = Sends();
    for (size_t frame = 0; frame < whole.size(); ++frame) {
      const std::string what = std::string(row.what) + ", cancel at frame " + std::to_string(frame);
      standin::Reset();
      cancelFrame = frame;
      cancelAtFrame = {};
      desktop().onFrame = [](size_t index) {
        if (index == cancelFrame) cancelAtFrame = CancelNow();
      };
      SetLastError(0);
      const BOOL result = row.play();
      const DWORD error = GetLastError();
      const std::vector<Sent> sent = Sends();
      // Without this, a handler that never ran would leave a default FALSE that looks like an
      // answer.
      ASSERT_TRUE(cancelAtFrame.made) << what;
      EXPECT_EQ(standin::trace().timerPeriods, 0) << what;
      EXPECT_EQ(ModelWarnings(), std::vector<std::string>{}) << what;
      // The last frame is the final up; once it is being sent there is nothing left to stop.
      if (frame + 1 == whole.size()) {
        EXPECT_EQ(cancelAtFrame.answer, FALSE) << what;
        EXPECT_EQ(cancelAtFrame.errorAfter, kUntouched) << what;
        EXPECT_EQ(result, TRUE) << what;
        EXPECT_EQ(sent, whole) << what;
        continue;
      }
      EXPECT_EQ(cancelAtFrame.answer, TRUE) << what;
      EXPECT_EQ(result, FALSE) << what;
      EXPECT_EQ(error, DWORD(ERROR_CANCELLED)) << what;
      // Everything up to and including the frame of the cancel must match the whole gesture, times
      // too: hence the + 1.
      std::vector<Sent> expected(whole.begin(), whole.begin() + std::ptrdiff_t(frame) + 1);
      // The last up was handled above, so an up here is the first one of the double tap. No
      // contact is down then and nothing may follow.
      if (whole[frame].flags != kUp) {
        // Each frame's time only matters in the whole gesture's row above.
        expected.push_back({kMove, whole[frame].at, 0});
        expected.push_back({kUp, whole[frame].at, 0});
      }
      ASSERT_EQ(sent.size(), expected.size()) << what;
      // Only the frames after the cancel take their times from the actual run; their flags and
      // points are still compared. The size was asserted first because both lists are indexed
      // here.
      for (size_t f = frame + 1; f < sent.size(); ++f) expected[f].timeMs = sent[f].timeMs;
      EXPECT_EQ(sent, expected) << what;
    }
  }
}

CancelSeen cancelBeforeChecks, cancelAtEnd;

// Called by the library through the pointer that the test's dryRunExport hands out, so its
// signature and calling convention have to fit that call; the cast there hides a mismatch from the
// compiler. Stage 0 comes before the checks, and the other stage is taken as the end.
void WINAPI CancelAtEachStage(INT32 stage, INT32, const INT32*, INT32, BOOL, DWORD) {
  (stage == 0 ? cancelBeforeChecks : cancelAtEnd) = CancelNow();
}

// The dry run's gesture listing is told of a gesture before its checks and
// after its end: a cancel at either moment finds no gesture to cancel, and
// one refused by its checks keeps its own answer.
TEST_F(GesturePlayerTest, ACancelAroundTheChecksBeforeAnyCallIsFalse) {
  struct Row {
    const char* what;
    BOOL (*play)();
    BOOL result;
    DWORD error;
  } rows[] = {
      {"hold of -5 ms", [] { return MorvanaHold(500, 500, -5); }, FALSE, ERROR_INVALID_PARAMETER},
      {"pan of distance 1", [] { return MorvanaPan(500, 500, 1, 10, 0, 20); }, FALSE, ERROR_INVALID_PARAMETER},
      {"tap off the screen", [] { return MorvanaTap(-1, 500); }, FALSE, ERROR_INVALID_PARAMETER},
      {"tap that plays", [] { return MorvanaTap(500, 500); }, TRUE, 0},
  };
  for (const Row& row : rows) {
    standin::Reset();
    // Cleared per row, so that a stage that was not reported shows as a cancel not made.
    cancelBeforeChecks = cancelAtEnd = {};
    // Answers for this one name and gives null for every other, so no other dry run function is
    // found.
    desktop().dryRunExport = [](const char* name) {
      return std::string(name) == "MorvanaDryRunGestureCall" ? reinterpret_cast<FARPROC>(reinterpret_cast<void*>(&CancelAtEachStage))
                                                             : nullptr;
    };
    SetLastError(0);
    EXPECT_EQ(row.play(), row.result) << row.what;
    // The cancels made on both sides of the checks must not disturb the gesture's own code, 87 for
    // the refused ones and 0 for the tap.
    EXPECT_EQ(GetLastError(), row.error) << row.what;
    for (const CancelSeen& seen : {cancelBeforeChecks, cancelAtEnd}) {
      EXPECT_TRUE(seen.made) << row.what;
      EXPECT_EQ(seen.answer, FALSE) << row.what;
      EXPECT_EQ(seen.errorAfter, kUntouched) << row.what;
    }
  }
}

// Cancels from another thread at any moment: every TRUE stopped a gesture
// (FALSE with 1223), every other gesture completed, and no gesture was
// stopped without a TRUE.
TEST_F(GesturePlayerTest, CancelsFromAnotherThreadAreTrueExactlyOncePerCancelledGesture) {
  // Until enough cancels met a gesture (each frame yields, so that they do
  // at every step), within a bound.
  constexpr int kCancelledWanted = 300, kMostGestures = 200000;
  // Atomic because both threads use them. The first gesture waits for started, so that the
  // canceller is already at work and no gestures are spent while its thread is being set up.
  std::atomic<bool> playing{true}, started{false};
  std::atomic<int> trueCancels{0};
  std::thread canceller([&] {
    started = true;
    while (playing.load()) trueCancels += MorvanaCancelGesture() ? 1 : 0;
  });
  while (!started.load()) std::this_thread::yield();
  int cancelled = 0, other = 0;
  // Ends as soon as 300 gestures were cancelled; the larger bound keeps the test finite if cancels
  // hardly ever meet one.
  for (int g = 0; g < kMostGestures && cancelled < kCancelledWanted; ++g) {
    standin::Reset();
    desktop().onFrame = [](size_t) { std::this_thread::yield(); };
    // Two kinds that play and one that its checks refuse, in turn: a cancel during the refused one
    // must answer FALSE, or the totals below would differ.
    const BOOL result = g % 3 == 0 ? MorvanaDoubleTap(500, 500) : g % 3 == 1 ? MorvanaHold(500, 500, 30)
                                                                             : MorvanaHold(500, 500, -5);
    // The last error belongs to this thread, so the canceller's calls cannot change it between the
    // gesture and this line.
    if (!result && GetLastError() == ERROR_CANCELLED) ++cancelled;
    else if (!(result || (g % 3 == 2 && GetLastError() == ERROR_INVALID_PARAMETER))) ++other;
  }
  playing = false;
  // Joined before the totals are compared, as the canceller may still be adding its last answer.
  canceller.join();
  // Equality checks both directions. A TRUE too many would be a cancel that stopped nothing, or a
  // second one credited to a gesture already being lifted; one too few, a gesture stopped while
  // the cancel answered FALSE.
  EXPECT_EQ(trueCancels.load(), cancelled);
  EXPECT_EQ(other, 0);
  EXPECT_EQ(cancelled, kCancelledWanted) << "too few cancels met a gesture: the test shows little";
}

TEST_F(GesturePlayerTest, AcceptedGestureLeavesTheLastErrorAsThePlatformDid) {
  SetLastError(555);  // neither the module nor the stand-in's accepted frames touch it
  EXPECT_EQ(MorvanaTap(500, 500), TRUE);
  EXPECT_EQ(GetLastError(), 555u);
}

}  // namespace

namespace {

// MorvanaGetGestureProblem, as a host reads it.
TEST_F(GesturePlayerTest, TheProblemTextIsTheThreadsLastRefusalAndFitsAnyCapacity) {
  EXPECT_EQ(MorvanaDrag(100, 540, 2500, 540, 100), FALSE);
  const std::wstring full =
      L"move 8 of 10 would put contact 0 at (2020, 540), right of the virtual desktop's last column x = 1919 "
      L"(desktop (0, 0)-(1920, 1080))";
  const INT32 length = INT32(full.size());
  // The return value is the length of the whole text without its terminator, whatever the
  // capacity. A host can therefore ask with a null buffer and 0, then provide one unit more; a
  // capacity equal to the length loses the last character.
  struct Row {
    INT32 capacity;
    std::wstring written;  // with the terminator written after it
  } rows[] = {{1, L""}, {2, L"m"}, {length, full.substr(0, full.size() - 1)}, {length + 1, full}, {length + 50, full}};
  for (const Row& row : rows) {
    // Four units beyond the capacity are filled with a mark, so a write past the end lands in
    // memory the test owns and can be seen.
    std::vector<WCHAR> buffer(size_t(row.capacity) + 4, L'#');
    EXPECT_EQ(MorvanaGetGestureProblem(buffer.data(), row.capacity), length) << row.capacity;
    EXPECT_EQ(std::wstring(buffer.data()), row.written) << row.capacity;
    EXPECT_EQ(buffer[size_t(row.capacity)], L'#') << "nothing past the capacity, " << row.capacity;
  }
  EXPECT_EQ(MorvanaGetGestureProblem(nullptr, 0), length);
  SetLastError(0);
  // Null is accepted only together with a capacity of 0, as a question for the length; a null
  // buffer said to hold 5 is an error.
  EXPECT_EQ(MorvanaGetGestureProblem(nullptr, 5), -1);
  EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_PARAMETER));
  WCHAR one[1] = {L'#'};
  SetLastError(0);
  EXPECT_EQ(MorvanaGetGestureProblem(one, -1), -1);
  EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_PARAMETER));
  EXPECT_EQ(one[0], L'#');
}

TEST_F(GesturePlayerTest, EveryGestureAndSettingCallReplacesTheThreadsProblem) {
  // Reads the calling thread's text, and takes a fresh copy on each call.
  const auto text = [] {
    WCHAR buffer[400];
    MorvanaGetGestureProblem(buffer, 400);
    return std::wstring(buffer);
  };
  EXPECT_EQ(MorvanaHold(500, 500, -5), FALSE);
  EXPECT_EQ(text(), L"durationMs -5 is negative; a gesture takes 0 ms or more");
  EXPECT_EQ(MorvanaSetGestureInterval(200), 0);
  // rfind with position 0 can match only at the start, so this asks whether the text begins with
  // the phrase. The refused call leaves the interval at 10, which the other thread's call then
  // gets back as the previous value.
  EXPECT_EQ(text().rfind(L"intervalMs 200 is outside 1 to 50 ms", 0), 0u) << std::string(text().begin(), text().end());
  // Another thread's refusal is its own.
  std::thread([] {
    // The refusal on this thread stores a text of its own, and the accepted setting after it
    // clears that text alone: the main thread still finds its intervalMs text after the join.
    EXPECT_EQ(MorvanaPinch(500, 500, 1, 100, 0, 10), FALSE);
    EXPECT_GT(MorvanaGetGestureProblem(nullptr, 0), 0);
    // A call without a refusal frees the thread's text (here, where no DllMain frees it at the thread's end).
    EXPECT_EQ(MorvanaSetGestureInterval(10), 10);
  }).join();
  EXPECT_EQ(text().rfind(L"intervalMs 200", 0), 0u);
  EXPECT_EQ(MorvanaSetGestureInterval(10), 10);
  // An accepted setting call clears the text just as a playing gesture does, and a length of 0
  // means that there is none.
  EXPECT_EQ(MorvanaGetGestureProblem(nullptr, 0), 0);
  EXPECT_EQ(MorvanaTwoFingerTap(1800, 500, 100), FALSE);
  EXPECT_GT(MorvanaGetGestureProblem(nullptr, 0), 0);
  // A gesture that plays (or is refused by the platform, not by a check) leaves no text.
  EXPECT_EQ(MorvanaTap(500, 500), TRUE);
  EXPECT_EQ(MorvanaGetGestureProblem(nullptr, 0), 0);
}

}  // namespace
