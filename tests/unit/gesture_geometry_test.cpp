// The gesture library's arithmetic: its own cosine and sine against the
// host's libm, rounding, sampling, the pair formula and the checks made
// before any call.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "path.h"
#include "rounding.h"
#include "trigonometry.h"

namespace {

using gestures::Contacts;
using gestures::Path;
using gestures::Point64;
using gestures::Shape;

// The reference: the angle reduced exactly (fmod) and evaluated in long double.
// Under valgrind long double has only double's precision, so the reference
// itself may be a few units in the last place off: the bound allows that,
// and still catches a wrong reduction or a coarse polynomial.
constexpr double kTolerance = 2e-15;

// The angle is reduced before the conversion to radians because fmod is exact at every size:
// 4294967294 degrees becomes 254 before a multiplication by pi can lose digits. fmod keeps the
// sign, so -2147483648 becomes -128. The tolerance is absolute, since at a zero crossing the
// reference is itself only close to zero.
void ExpectMatchesLibm(double degrees) {
  const long double reduced = std::fmod(static_cast<long double>(degrees), 360.0L);
  const long double radians = reduced * 3.141592653589793238462643383279502884L / 180.0L;
  const CosSin mine = CosSinDegrees(degrees);
  EXPECT_NEAR(mine.cos, static_cast<double>(std::cos(radians)), kTolerance) << degrees;
  EXPECT_NEAR(mine.sin, static_cast<double>(std::sin(radians)), kTolerance) << degrees;
}

TEST(TrigonometryTest, MatchesLibmOverSeveralTurnsAndLargeAngles) {
  // A sixteenth of a degree is exact in binary, so this sum gathers no error, meets each whole
  // degree and reaches 1080 itself. The step of 0.37 below is not exact, which takes its angles
  // off that grid.
  for (double degrees = -1080; degrees <= 1080; degrees += 0.0625) ExpectMatchesLibm(degrees);
  for (double degrees = -720; degrees <= 720; degrees += 0.37) ExpectMatchesLibm(degrees);
  // Past the sweeps above, the remainder has to survive the reduction: 1e6 + 0.3 is 2777 whole
  // turns and 280.3 degrees.
  for (double degrees : {1e6 + 0.3, -2147483648.0, 4294967294.0, 123456789.125, 1e-300, -45.0, 44.999999999})
    ExpectMatchesLibm(degrees);
}

// No tolerance here, because pair offsets are rounded at exact halves: half of a distance of 3 is
// 1.5 and rounds to 2, but times a cosine a hair under 1 it would round to 1. 1000000080 is
// 2777778 whole turns, so its negative plus 90 is a plain quarter turn. A zero of either sign
// passes, since -0.0 equals 0.
TEST(TrigonometryTest, QuarterTurnsAreExact) {
  struct Row {
    double degrees, cos, sin;
  } rows[] = {{0, 1, 0}, {90, 0, 1}, {180, -1, 0}, {270, 0, -1}, {-90, 0, -1}, {360, 1, 0},
              {-720, 1, 0}, {450, 0, 1}, {1000000080, 1, 0}, {-1000000080 + 90, 0, 1}};
  for (const Row& row : rows) {
    const CosSin value = CosSinDegrees(row.degrees);
    EXPECT_EQ(value.cos, row.cos) << row.degrees;
    EXPECT_EQ(value.sin, row.sin) << row.degrees;
  }
}

// The negative halves tell this rounding from its neighbours: half to even and floor(value + 0.5)
// would both turn -2.5 into -2, not -3.
TEST(PathTest, RoundsHalfAwayFromZero) {
  struct Row {
    double value;
    long long rounded;
  } rows[] = {{0.5, 1}, {-0.5, -1}, {1.4999999, 1}, {2.5, 3}, {-2.5, -3}, {-0.49, 0}, {2147483646.5, 2147483647}};
  for (const Row& row : rows) EXPECT_EQ(gestures::RoundHalfAway(row.value), row.rounded) << row.value;
  // Past 32 bits: off any desktop, never wrapped back onto it.
  EXPECT_GT(gestures::RoundHalfAway(1e12), 4294967296LL);
  // Both bounds are 2^32 in size, so a result narrowed to 32 bits on the way could satisfy neither
  // check.
  EXPECT_LT(gestures::RoundHalfAway(-1e12), -4294967296LL);
}

// The offset from p0 is rounded, not the position: from 100 to 50 at 1/4 the offset -12.5 becomes
// -13 and the point 87, where rounding 87.5 would give 88. In the last row the product of 1000 and
// 2147483646 does not fit 32 bits; 999.9999995 then rounds to the end point.
TEST(PathTest, SamplesAPathByRoundedSteps) {
  struct Row {
    long long p0, p1;
    int k, n;
    long long expected;
  } rows[] = {
      {0, 10, 1, 3, 3},       {0, 10, 2, 3, 7},  {0, 1, 1, 2, 1},  {0, -1, 1, 2, -1},
      {100, 50, 1, 4, 87},    // 100 + round(-12.5)
      {5, 5, 7, 9, 5},        {0, 1000, 2147483646, 2147483647, 1000},
  };
  for (const Row& row : rows)
    EXPECT_EQ(gestures::Interpolate(row.p0, row.p1, row.k, row.n), row.expected)
        << row.p0 << " to " << row.p1 << " at " << row.k << "/" << row.n;
}

// The count is the duration divided by the interval, rounded up, and at least 1, so that a gesture
// of 0 ms still gets a move to its end point. 2147483647 / 50 is 42949672.94, hence 42949673;
// adding 49 before dividing would overflow a 32-bit int.
TEST(PathTest, MoveCountCoversTheDuration) {
  struct Row {
    int durationMs, intervalMs, moves;
  } rows[] = {{600, 10, 60}, {0, 10, 1}, {5, 10, 1}, {10, 10, 1}, {15, 10, 2}, {2147483647, 1, 2147483647},
              {2147483647, 50, 42949673}};
  for (const Row& row : rows)
    EXPECT_EQ(gestures::MoveCount(row.durationMs, row.intervalMs), row.moves) << row.durationMs << "/" << row.intervalMs;
}

// One rounded offset is subtracted for contact 0 and added for contact 1, so the centre stays put.
// At 45 degrees and distance 100 both offsets are 35, giving (925, 505) and (995, 575). Half a
// turn swaps the contacts.
TEST(PathTest, PairsAreMirrorImagesAtTheirAngle) {
  struct Row {
    long long distance;
    double angle;
    Point64 contact0, contact1;
  } rows[] = {
      {200, 0, {860, 540}, {1060, 540}},
      {200, 90, {960, 440}, {960, 640}},  // clockwise on the screen: y grows
      {200, 180, {1060, 540}, {860, 540}},
      {200, -90, {960, 640}, {960, 440}},
      {100, 45, {925, 505}, {995, 575}},  // 50 * cos 45 = 35.36
      {200, 30, {873, 490}, {1047, 590}},  // 86.6 and 50
      {3, 0, {958, 540}, {962, 540}},     // 1.5 rounds away: 4 px apart
      {2, 60, {960, 539}, {960, 541}},     // 0.5 and 0.87
  };
  for (const Row& row : rows) {
    const Contacts pair = gestures::PairAt({960, 540}, row.distance, row.angle);
    EXPECT_EQ(pair.at[0].x, row.contact0.x) << row.distance << " at " << row.angle;
    EXPECT_EQ(pair.at[0].y, row.contact0.y) << row.distance << " at " << row.angle;
    EXPECT_EQ(pair.at[1].x, row.contact1.x) << row.distance << " at " << row.angle;
    EXPECT_EQ(pair.at[1].y, row.contact1.y) << row.distance << " at " << row.angle;
  }
}

// The shape stays at Path's default, which the checks treat as a single contact, contact 0.
Path Drag(long long x0, long long y0, long long x1, long long y1, int moves = 3) {
  Path path;
  path.from = {x0, y0};
  path.to = {x1, y1};
  path.moves = moves;
  return path;
}

// For a pair, the path's to field holds how far the centre travels, not where it ends: the pinches
// leave it at zero and stay around their centre.
Path PairPath(Shape shape, long long x, long long y, long long d0, long long d1, double a0, double a1,
              Point64 offset = {}, int moves = 4) {
  Path path;
  path.shape = shape;
  path.from = {x, y};
  path.to = offset;
  path.fromDistance = d0;
  path.toDistance = d1;
  path.fromAngle = a0;
  path.toAngle = a1;
  path.moves = moves;
  return path;
}

// The check's keyword, and its text in ASCII.
std::string KeywordOf(const gestures::Problem& problem) { return problem ? problem.Keyword() : "playable"; }
std::string TextOf(const gestures::Problem& problem) { return std::string(problem.text, problem.text + problem.length); }

TEST(PathTest, PlayableOnlyWhereEveryFrameIsOnTheDesktopAndTheDownExact) {
  // The rectangle is the whole virtual desktop and bounds each frame; the second number is the
  // primary screen's width and bounds the down of a pair alone. A monitor on the left widens the
  // first and leaves the second at 1920, whose limit is 1920 - 1920 / 20 = 1824.
  const gestures::Screen screen{{0, 0, 1920, 1080}, 1920};
  const gestures::Screen withLeftMonitor{{-1920, 0, 1920, 1080}, 1920};
  constexpr const char* kPlayable = "playable";
  constexpr const char* kOff = "gesture-off-desktop";
  constexpr const char* kClamp = "gesture-clamp-range";
  // Neighbouring rows sit on either side of a bound. A pair 200 apart centred on x = 1724 puts its
  // right contact on 1824, and on 1725 one pixel too far. Rotating to 90 degrees lifts contact 0
  // by 100, so a centre at y = 100 just reaches row 0 and one at 90 ends at -10.
  struct Row {
    const char* what;
    Path path;
    const gestures::Screen* screen;
    const char* keyword;
  } rows[] = {
      {"a drag across the screen", Drag(0, 0, 1919, 1079), &screen, kPlayable},
      {"a drag that ends on the right edge's far side", Drag(0, 0, 1920, 500), &screen, kOff},
      {"a drag from above the screen", Drag(10, -1, 10, 10), &screen, kOff},
      {"a drag onto the left monitor", Drag(100, 100, -1900, 100), &withLeftMonitor, kPlayable},
      {"a pair down with its right contact on the limit", PairPath(Shape::Pinch, 1724, 500, 200, 200, 0, 0), &screen,
       kPlayable},
      {"a pair down one pixel past the limit", PairPath(Shape::Pinch, 1725, 500, 200, 200, 0, 0), &screen, kClamp},
      {"a pair down with its left contact on x = 0", PairPath(Shape::Pinch, 100, 500, 200, 200, 0, 0), &screen,
       kPlayable},
      {"a pair down left of x = 0, beside a monitor there", PairPath(Shape::Pinch, 99, 500, 200, 200, 0, 0),
       &withLeftMonitor, kClamp},
      {"a pinch that spreads past the clamp's limit (moves are exact)",
       PairPath(Shape::Pinch, 1700, 500, 100, 400, 0, 0), &screen, kPlayable},
      {"a pinch that spreads off the screen", PairPath(Shape::Pinch, 1700, 500, 100, 500, 0, 0), &screen, kOff},
      {"a pinch off the screen whose down is not exact either: off the desktop is checked first",
       PairPath(Shape::Pinch, 1900, 500, 100, 300, 0, 0), &screen, kOff},
      {"a vertical pair whose down is exact anywhere across", PairPath(Shape::Pinch, 1800, 500, 200, 200, 90, 90),
       &screen, kPlayable},
      {"a rotation whose turn reaches above the screen", PairPath(Shape::Rotate, 960, 90, 200, 200, 0, 90), &screen,
       kOff},
      {"a rotation that stays on the screen", PairPath(Shape::Rotate, 960, 100, 200, 200, 0, 90), &screen, kPlayable},
      {"a pan onto the left monitor", PairPath(Shape::Pan, 200, 500, 200, 200, 0, 0, {-600, 0}), &withLeftMonitor,
       kPlayable},
      {"a pan off the left of the screen", PairPath(Shape::Pan, 200, 500, 200, 200, 0, 0, {-600, 0}), &screen, kOff},
      {"coordinates past 32 bits", PairPath(Shape::Pinch, 960, 540, 2147483647, 2147483647, 0, 0), &screen, kOff},
  };
  for (const Row& row : rows)
    EXPECT_EQ(KeywordOf(gestures::CheckFrames(row.path, *row.screen)), row.keyword) << row.what;
}

// The text names the frame, the contact, its point and the bound it broke.
TEST(PathTest, ARefusalSaysWhatFailed) {
  // The first failing frame is the one reported. The drag advances 240 px a move, so move 7 is at
  // 1780 and move 8 at 2020. The rotation turns 22.5 degrees a move: at 67.5 degrees contact 1 is
  // 38 right of and 92 below the centre, at (998, 1092).
  const gestures::Screen screen{{0, 0, 1920, 1080}, 1920};
  struct Row {
    gestures::Problem problem;
    const char* text;
  } rows[] = {
      {gestures::CheckFrames(Drag(100, 540, 2500, 540, 10), screen),
       "move 8 of 10 would put contact 0 at (2020, 540), right of the virtual desktop's last column x = 1919 "
       "(desktop (0, 0)-(1920, 1080))"},
      {gestures::CheckFrames(Drag(10, -1, 10, 10), screen),
       "the down would put contact 0 at (10, -1), above the virtual desktop's first row y = 0 (desktop (0, 0)-(1920, "
       "1080))"},
      {gestures::CheckFrames(PairPath(Shape::Rotate, 960, 1000, 200, 200, 0, 90), screen),
       "move 3 of 4 would put contact 1 at (998, 1092), below the virtual desktop's last row y = 1079 (desktop (0, "
       "0)-(1920, 1080))"},
      {gestures::CheckFrames(PairPath(Shape::Pinch, 1750, 540, 200, 200, 0, 0), screen),
       "contact 1 would start at (1850, 540), right of the two-finger down's exact range 0 to 1824 on a 1920-pixel "
       "screen; move the centre left or start the pair upright"},
      {gestures::CheckFrames(PairPath(Shape::Pinch, 50, 540, 200, 200, 0, 0), {{-1920, 0, 1920, 1080}, 1920}),
       "contact 0 would start at (-50, 540), left of the two-finger down's exact range 0 to 1824 on a 1920-pixel "
       "screen; move the centre right or start the pair upright"},
      {gestures::CheckDistance("toDistance", 1),
       "toDistance 1 is below 2 pixels, the shortest distance between a pair's contacts"},
      {gestures::CheckDistance("distance", -2147483647 - 1),
       "distance -2147483648 is below 2 pixels, the shortest distance between a pair's contacts"},
      {gestures::CheckDuration(-5), "durationMs -5 is negative; a gesture takes 0 ms or more"},
  };
  for (const Row& row : rows) EXPECT_EQ(TextOf(row.problem), row.text);
  // The smallest accepted values, one step from what the checks refuse.
  EXPECT_EQ(KeywordOf(gestures::CheckDistance("distance", 2)), "playable");
  EXPECT_EQ(KeywordOf(gestures::CheckDuration(0)), "playable");
}

// A text longer than the buffer is cut, still terminated.
TEST(PathTest, AProblemTextIsCutAtItsCapacity) {
  gestures::Problem problem;
  // Twice the capacity is offered, two characters at a time; the last place is kept for the
  // terminator.
  for (int i = 0; i < gestures::Problem::kCapacity; ++i) problem.Add("ab");
  EXPECT_EQ(problem.length, gestures::Problem::kCapacity - 1);
  EXPECT_EQ(problem.text[problem.length], 0);
}

TEST(PathTest, ReadsTheWidthAsTheClampDoes) {
  // 67456 = 65536 + 1920: only the low 16 bits count, as in the module.
  const gestures::Screen wide{{0, 0, 70000, 1080}, 67456u & 0xFFFFu};
  // A Problem converts to true when there is something to refuse. The limit is again 1824,
  // although the desktop is 70000 wide: a centre at 1725 puts the right contact on 1825.
  EXPECT_FALSE(gestures::CheckFrames(PairPath(Shape::Pinch, 1724, 500, 200, 200, 0, 0), wide));
  EXPECT_TRUE(gestures::CheckFrames(PairPath(Shape::Pinch, 1725, 500, 200, 200, 0, 0), wide));
}

}  // namespace
