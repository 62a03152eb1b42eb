// Every export with every phase and mode and coordinates at the ends of the
// 32-bit range: each call returns the platform's answer and submits records
// that keep the template, the ids and the flags of the phase. Then a few
// wrapped results worked out by hand.
#include <climits>
#include <sstream>
#include <string>

#include "exports.h"
#include "fixture.h"

namespace {

constexpr INT32 kPhases[] = {0, 1, 2, 3, -1, INT_MIN, INT_MAX};
constexpr INT32 kModes[] = {0, 1, 2, 3, 4, 5, 6, 7, -1, INT_MIN, INT_MAX};
constexpr INT32 kCoordinates[] = {INT_MIN, INT_MIN + 1, -1, 0, 1, INT_MAX - 1, INT_MAX};
constexpr size_t kCoordinateCount = sizeof kCoordinates / sizeof kCoordinates[0];

// The platform around the calls changes from call to call, so that the
// cursor-relative exports also see extreme cursors and the Direct3D branch.
struct Surroundings {
  POINT cursor;
  const wchar_t* className;
  BOOL injectResult;
};
const Surroundings kSurroundings[] = {
    {{500, 400}, L"HostWindow", TRUE},
    {{INT_MIN, INT_MAX}, L"Direct3DWindowClass", FALSE},
    {{INT_MAX, INT_MIN}, L"Direct3DWindowClass", 7},
    {{-1, 0}, L"", TRUE},
};
constexpr size_t kSurroundingCount = sizeof kSurroundings / sizeof kSurroundings[0];

std::string Describe(const ExportInfo& e, const ExportArgs& s) {
  std::ostringstream out;
  out << e.name << "(" << s.a << ", " << s.b;
  if (e.contactCount == 2) out << ", " << s.c << ", " << s.d;
  out << ", phase " << s.phase << ", mode " << s.mode << ")";
  return out.str();
}

class ExtremeArgumentsTest : public ModuleTest, public ::testing::WithParamInterface<size_t> {
 protected:
  void SetUp() override {
    ModuleTest::SetUp();
    // A root window over nearly the whole coordinate range, so that the
    // window lookups find one wherever the cursor is.
    desktop().windows = {{1, 0, L"HostWindow", {INT_MIN, INT_MIN, INT_MAX, INT_MAX}}};
  }

  // Makes one call and returns what is wrong with it, or an empty string.
  std::string Check(const ExportInfo& e, const ExportArgs& s, const Surroundings& around) {
    SetCursor(around.cursor.x, around.cursor.y);
    desktop().windows[0].className = around.className;
    desktop().injectResult = around.injectResult;
    standin::trace().calls.clear();
    standin::trace().frames.clear();

    const BOOL result = e.call(s);

    const bool skipped = &e == &kExports[kToviExport] &&
                         !ToviSubmits(s, desktop().screenWidth, desktop().screenHeight);
    if (skipped) return frames().empty() ? "" : "Tovi submitted a pair that does not fit on the screen";
    if (frames().size() != 1) return "submitted " + std::to_string(frames().size()) + " frames";
    if (result != around.injectResult) return "returned " + std::to_string(result) + ", not the platform's answer";
    const auto& frame = frames().back();
    if (frame.size() != e.contactCount) return "frame of " + std::to_string(frame.size()) + " records";
    for (UINT32 id = 0; id < frame.size(); ++id) {
      if (const char* broken = RecordInvariantBroken(frame[id], id, s.phase, e.form))
        return std::string("record ") + std::to_string(id) + ": " + broken;
    }
    return "";
  }
};

// The full product: every phase, every mode and every combination of the
// coordinates the export reads, with the state carried from call to call.
TEST_P(ExtremeArgumentsTest, EveryCallKeepsTheFrameInvariants) {
  const ExportInfo& e = kExports[GetParam()];
  const size_t combinations = e.contactCount == 2 ? kCoordinateCount * kCoordinateCount * kCoordinateCount *
                                                        kCoordinateCount
                                                  : kCoordinateCount * kCoordinateCount;
  size_t calls = 0;
  for (INT32 phase : kPhases) {
    for (INT32 mode : kModes) {
      for (size_t i = 0; i < combinations; ++i) {
        const ExportArgs s{kCoordinates[i % kCoordinateCount], kCoordinates[i / kCoordinateCount % kCoordinateCount],
                           kCoordinates[i / (kCoordinateCount * kCoordinateCount) % kCoordinateCount],
                           kCoordinates[i / (kCoordinateCount * kCoordinateCount * kCoordinateCount) %
                                        kCoordinateCount],
                           phase, mode};
        const std::string wrong = Check(e, s, kSurroundings[calls++ % kSurroundingCount]);
        ASSERT_EQ(wrong, "") << Describe(e, s);
      }
    }
  }
}

// Extreme screen sizes for the window-centred export: 0, 1 and sizes past
// 16 bits, against pairs from every end of the range.
TEST_F(ExtremeArgumentsTest, ToviSizeCheckHoldsOnExtremeScreens) {
  const ExportInfo& e = kExports[kToviExport];
  const INT32 sizes[] = {0, 1, 2, 65536 + 1920, INT_MAX, INT_MIN, -1};
  for (INT32 width : sizes) {
    for (INT32 height : sizes) {
      desktop().screenWidth = width;
      desktop().screenHeight = height;
      for (INT32 phase : kPhases) {
        for (size_t i = 0; i < kCoordinateCount * kCoordinateCount; ++i) {
          const ExportArgs s{kCoordinates[i % kCoordinateCount], 0, kCoordinates[i / kCoordinateCount], 0, phase, 0};
          ASSERT_EQ(Check(e, s, kSurroundings[i % kSurroundingCount]), "")
              << Describe(e, s) << " on a " << width << " x " << height << " screen";
        }
      }
    }
  }
}

INSTANTIATE_TEST_SUITE_P(AllExports, ExtremeArgumentsTest, ::testing::Range<size_t>(0, kExportCount),
                         [](const auto& info) { return std::string(kExports[info.param].name); });

// Results at the ends of the range, worked out by hand: sums and
// differences wrap as two's complement, and halving rounds toward zero.
using ExtremeArgumentsWrappedResultsTest = ModuleTest;

TEST_F(ExtremeArgumentsWrappedResultsTest, RelativeMovePastTheEndsWrapsAround) {
  OneFingerInjectionRelative(INT_MAX, INT_MIN, PhaseDown, 0);
  OneFingerInjectionRelative(1, -1, PhaseMove, ModeFree);
  // INT_MAX + 1 and INT_MIN - 1; the rectangle wraps with the location.
  EXPECT_TRUE(LastFrameIs({{kMoveFlags, INT_MIN, INT_MAX}}));
  EXPECT_EQ(frames().back()[0].rcContact.left, INT_MAX - 1);  // INT_MIN - 2
  EXPECT_EQ(frames().back()[0].rcContact.right, INT_MIN + 2);
}

TEST_F(ExtremeArgumentsWrappedResultsTest, CursorOffsetPastIntMaxComesOutNegative) {
  SetCursor(100, -100);
  OneFingerInjection(INT_MAX, INT_MIN, PhaseDown, 0);
  // 100 + INT_MAX = INT_MIN + 99; -100 + INT_MIN = INT_MAX - 99.
  EXPECT_TRUE(LastFrameIs({{kDownFlags, -2147483549, 2147483548}}));
}

TEST_F(ExtremeArgumentsWrappedResultsTest, AbsolutePanWithAWrappedSpan) {
  desktop().screenWidth = 1920;
  TwoFingerInjectionAbsolute(0, 0, INT_MAX, 0, PhaseDown, 0);  // spanX INT_MAX
  TwoFingerInjectionAbsolute(1, 0, 0, 0, PhaseMove, ModeHorizontal);
  // Contact 1 at 1 + INT_MAX = INT_MIN; the clamp's left rule subtracts
  // INT_MIN from both: 1 becomes INT_MIN + 1, INT_MIN becomes 0.
  EXPECT_TRUE(LastFrameIs({{kMoveFlags, INT_MIN + 1, 0}, {kMoveFlags, 0, 0}}));
}

TEST_F(ExtremeArgumentsWrappedResultsTest, AbsoluteDownAcrossTheWholeRange) {
  desktop().screenWidth = 1920;
  TwoFingerInjectionAbsolute(INT_MIN, 5, INT_MAX, 6, PhaseDown, 0);
  // Overshoot INT_MAX + 96 - 1920 = INT_MAX - 1824: INT_MIN becomes 1825 and
  // INT_MAX becomes 1824; then minus lo (INT_MIN) adds 2^31 to both.
  EXPECT_TRUE(LastFrameIs({{kDownFlags, INT_MIN + 1825, 5}, {kDownFlags, INT_MIN + 1824, 6}}));
  EXPECT_EQ(twoFingerInjectionAbsoluteState.spanX, -1);  // INT_MAX - INT_MIN
}

TEST_F(ExtremeArgumentsWrappedResultsTest, PinchHalvesAnOddNegativeSeparationTowardZero) {
  SetCursor(INT_MAX, 0);
  TwoFingerInjection(INT_MIN + 1, 0, 0, 0, PhaseDown, 0);
  // Half of INT_MIN + 1 is -1073741823: contact 0 at INT_MAX + 1073741823,
  // wrapped to -1073741826 and then shifted by the clamp; contact 1 at
  // INT_MAX - 1073741823 = 1073741824. The clamp (W 1920, margin 96)
  // subtracts 1073741824 + 96 - 1920 = 1073740000 from both, and lo
  // (-1073741826) is negative, so both then move right by 1073741826.
  EXPECT_TRUE(LastFrameIs({{kDownFlags, -1073741826 - 1073740000 + 1073741826, 0},
                           {kDownFlags, 1073741824 - 1073740000 + 1073741826, 0}}));
  EXPECT_EQ(twoFingerInjectionState.startX0, -1073741826);
  EXPECT_EQ(twoFingerInjectionState.startX1, 1073741824);
}

TEST_F(ExtremeArgumentsWrappedResultsTest, ToviPairWhoseWidthWrapsPassesTheSizeCheck) {
  // |INT_MIN - 0| stays INT_MIN, + 1 is negative: less than any screen width.
  EXPECT_EQ(TwoFingerInjectionTovi(INT_MIN, 0, 0, 0, PhaseMove, 0), TRUE);
  // Midpoint INT_MIN / 2 = -1073741824 onto the centre (0, 0): contacts at
  // -1073741824 and 1073741824; the left rule shifts both by 1073741824, and
  // 1073741824 + 1073741824 wraps to INT_MIN.
  EXPECT_TRUE(LastFrameIs({{kMoveFlags, 0, 0}, {kMoveFlags, INT_MIN, 0}}, ContactForm::Bare));
  EXPECT_EQ(twoFingerInjectionToviState.centreX, 1073741824);
}

TEST_F(ExtremeArgumentsWrappedResultsTest, ToviSizeCheckUsesTheWrappedWidth) {
  struct Row {
    INT32 x0, x1;
    bool submits;  // on the 1920-pixel screen
  };
  const Row rows[] = {
      {INT_MAX, -1, true},        // the difference wraps to INT_MIN, whose absolute value stays INT_MIN
      {INT_MAX, -2, true},        // |INT_MIN + 1| is INT_MAX, and the + 1 wraps to INT_MIN
      {INT_MAX, -3, false},       // |INT_MIN + 2| + 1 is INT_MAX
      {INT_MIN, INT_MAX, true},   // the difference wraps to 1: width 2
      {INT_MAX, INT_MIN, true},   // -1: width 2
      {0, INT_MAX, true},         // |-INT_MAX| + 1 wraps to INT_MIN
      {0, INT_MAX - 1, false},    // width INT_MAX
  };
  for (const Row& row : rows) {
    ClearTrace();
    TwoFingerInjectionTovi(row.x0, 0, row.x1, 0, PhaseMove, 0);
    EXPECT_EQ(frames().size(), row.submits ? 1u : 0u) << row.x0 << ", " << row.x1;
  }
}

}  // namespace
