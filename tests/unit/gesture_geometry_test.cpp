// The gesture library's arithmetic: its own cosine and sine against the
// host's libm, rounding, sampling, the pair formula and the checks made
// before any call.
#include <gtest/gtest.h>

#include <cmath>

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

void ExpectMatchesLibm(double degrees) {
  const long double reduced = std::fmod(static_cast<long double>(degrees), 360.0L);
  const long double radians = reduced * 3.141592653589793238462643383279502884L / 180.0L;
  const CosSin mine = CosSinDegrees(degrees);
  EXPECT_NEAR(mine.cos, static_cast<double>(std::cos(radians)), kTolerance) << degrees;
  EXPECT_NEAR(mine.sin, static_cast<double>(std::sin(radians)), kTolerance) << degrees;
}

TEST(TrigonometryTest, MatchesLibmOverSeveralTurnsAndLargeAngles) {
  for (double degrees = -1080; degrees <= 1080; degrees += 0.0625) ExpectMatchesLibm(degrees);
  for (double degrees = -720; degrees <= 720; degrees += 0.37) ExpectMatchesLibm(degrees);
  for (double degrees : {1e6 + 0.3, -2147483648.0, 4294967294.0, 123456789.125, 1e-300, -45.0, 44.999999999})
    ExpectMatchesLibm(degrees);
}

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

TEST(PathTest, RoundsHalfAwayFromZero) {
  struct Row {
    double value;
    long long rounded;
  } rows[] = {{0.5, 1}, {-0.5, -1}, {1.4999999, 1}, {2.5, 3}, {-2.5, -3}, {-0.49, 0}, {2147483646.5, 2147483647}};
  for (const Row& row : rows) EXPECT_EQ(gestures::RoundHalfAway(row.value), row.rounded) << row.value;
  // Past 32 bits: off any desktop, never wrapped back onto it.
  EXPECT_GT(gestures::RoundHalfAway(1e12), 4294967296LL);
  EXPECT_LT(gestures::RoundHalfAway(-1e12), -4294967296LL);
}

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

TEST(PathTest, MoveCountCoversTheDuration) {
  struct Row {
    int durationMs, intervalMs, moves;
  } rows[] = {{600, 10, 60}, {0, 10, 1}, {5, 10, 1}, {10, 10, 1}, {15, 10, 2}, {2147483647, 1, 2147483647},
              {2147483647, 50, 42949673}};
  for (const Row& row : rows)
    EXPECT_EQ(gestures::MoveCount(row.durationMs, row.intervalMs), row.moves) << row.durationMs << "/" << row.intervalMs;
}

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

Path Drag(long long x0, long long y0, long long x1, long long y1, int moves = 3) {
  Path path;
  path.from = {x0, y0};
  path.to = {x1, y1};
  path.moves = moves;
  return path;
}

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

TEST(PathTest, PlayableOnlyWhereEveryFrameIsOnTheDesktopAndTheDownExact) {
  const gestures::Screen screen{{0, 0, 1920, 1080}, 1920};
  const gestures::Screen withLeftMonitor{{-1920, 0, 1920, 1080}, 1920};
  struct Row {
    const char* what;
    Path path;
    const gestures::Screen* screen;
    bool playable;
  } rows[] = {
      {"a drag across the screen", Drag(0, 0, 1919, 1079), &screen, true},
      {"a drag that ends on the right edge's far side", Drag(0, 0, 1920, 500), &screen, false},
      {"a drag from above the screen", Drag(10, -1, 10, 10), &screen, false},
      {"a drag onto the left monitor", Drag(100, 100, -1900, 100), &withLeftMonitor, true},
      {"a pair down with its right contact on the limit", PairPath(Shape::Pinch, 1724, 500, 200, 200, 0, 0), &screen, true},
      {"a pair down one pixel past the limit", PairPath(Shape::Pinch, 1725, 500, 200, 200, 0, 0), &screen, false},
      {"a pair down with its left contact on x = 0", PairPath(Shape::Pinch, 100, 500, 200, 200, 0, 0), &screen, true},
      {"a pair down left of x = 0, beside a monitor there", PairPath(Shape::Pinch, 99, 500, 200, 200, 0, 0),
       &withLeftMonitor, false},
      {"a pinch that spreads past the clamp's limit (moves are exact)",
       PairPath(Shape::Pinch, 1700, 500, 100, 400, 0, 0), &screen, true},
      {"a pinch that spreads off the screen", PairPath(Shape::Pinch, 1700, 500, 100, 500, 0, 0), &screen, false},
      {"a vertical pair whose down is exact anywhere across", PairPath(Shape::Pinch, 1800, 500, 200, 200, 90, 90),
       &screen, true},
      {"a rotation whose turn reaches above the screen", PairPath(Shape::Rotate, 960, 90, 200, 200, 0, 90),
       &screen, false},
      {"a rotation that stays on the screen", PairPath(Shape::Rotate, 960, 100, 200, 200, 0, 90), &screen, true},
      {"a pan onto the left monitor", PairPath(Shape::Pan, 200, 500, 200, 200, 0, 0, {-600, 0}), &withLeftMonitor,
       true},
      {"a pan off the left of the screen", PairPath(Shape::Pan, 200, 500, 200, 200, 0, 0, {-600, 0}), &screen, false},
      {"coordinates past 32 bits", PairPath(Shape::Pinch, 960, 540, 2147483647, 2147483647, 0, 0), &screen, false},
  };
  for (const Row& row : rows) EXPECT_EQ(gestures::Playable(row.path, *row.screen), row.playable) << row.what;
}

TEST(PathTest, ReadsTheWidthAsTheClampDoes) {
  // 67456 = 65536 + 1920: only the low 16 bits count, as in the module.
  const gestures::Screen wide{{0, 0, 70000, 1080}, 67456u & 0xFFFFu};
  EXPECT_TRUE(gestures::Playable(PairPath(Shape::Pinch, 1724, 500, 200, 200, 0, 0), wide));
  EXPECT_FALSE(gestures::Playable(PairPath(Shape::Pinch, 1725, 500, 200, 200, 0, 0), wide));
}

}  // namespace
