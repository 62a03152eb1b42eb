// ClampPairHorizontally: one sideways shift of the pair onto the screen.
#include "clamp.h"

#include "fixture.h"

using standin::Api;
using standin::Call;

namespace {

class ClampTest : public ModuleTest {};

TEST_F(ClampTest, ShiftsThePairByOneAmount) {
  struct Case {
    int width;
    INT32 in0, in1, out0, out1;
  } cases[] = {
      // 1920: margin 96, right limit 1824.
      {1920, 800, 1000, 800, 1000},
      {1920, 1700, 1900, 1624, 1824},
      {1920, 1900, 1700, 1824, 1624},
      {1920, 1724, 1824, 1724, 1824},  // on the right limit
      {1920, 1725, 1825, 1724, 1824},  // one pixel beyond it
      {1920, 2000, 2100, 1724, 1824},
      {1920, -30, 170, 0, 200},
      {1920, -500, -300, 0, 200},
      {1920, 0, 1900, -76, 1824},       // the left contact is not brought back
      {1920, -100, 1900, -76, 1924},    // the left shift uses the minimum before the right one
      {1920, 0, 50, 0, 50},             // on x = 0
      {1920, 50, -1, 51, 0},            // one pixel left of it
      {1920, -200, 1700, 0, 1900},      // wider than the right limit: never fits
      // The overshoot wraps to 2147481924 and shifts the pair to 1724 and 1824;
      // its minimum was negative, so the left shift follows (64-bit sums would
      // find no overshoot at all).
      {1920, kIntMin, kIntMin + 100, kIntMin + 1724, kIntMin + 1824},
      // 1366: margin 68, right limit 1298.
      {1366, 1200, 1300, 1198, 1298},
      // 67456 is 65536 + 1920: only the low 16 bits count.
      {67456, 1700, 1900, 1624, 1824},
      // A width of 0 drags the rightmost contact onto x = 0.
      {0, 100, 300, -200, 0},
      {0, -50, 300, -300, 50},
      {0, -50, -20, 0, 30},
  };
  for (const Case& c : cases) {
    desktop().screenWidth = c.width;
    PairPositions at{c.in0, -7, c.in1, 5000};

    ClampPairHorizontally(at);

    EXPECT_EQ(at.x0, c.out0) << "width " << c.width << " pair " << c.in0 << ", " << c.in1;
    EXPECT_EQ(at.x1, c.out1) << "width " << c.width << " pair " << c.in0 << ", " << c.in1;
    EXPECT_TRUE(at.y0 == -7 && at.y1 == 5000) << "only x may change; width " << c.width << " pair " << c.in0 << ", "
                                              << c.in1;
  }
}

TEST_F(ClampTest, AsksForTheWidthAtEveryUse) {
  PairPositions at{1700, 0, 1900, 0};
  ClampPairHorizontally(at);
  desktop().screenWidth = 1280;  // margin 64, right limit 1216
  at = {1700, 0, 1900, 0};
  ClampPairHorizontally(at);
  EXPECT_EQ(at.x0, 1016);
  EXPECT_EQ(at.x1, 1216);
  EXPECT_EQ(calls(), (std::vector<Call>{{Api::GetSystemMetrics, SM_CXSCREEN}, {Api::GetSystemMetrics, SM_CXSCREEN}}));
}

}  // namespace
