// The picture of a trace: the primary screen with the monitors and the
// scripted window, one stroke per contact from its down frame to its up
// frame, a time strip of each contact's life, and the warnings numbered where
// they happened with their texts in the legend.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>

#include "listing.h"
#include "picture.h"
#include "shown_text.h"
#include "writer.h"

namespace trace {
namespace {

// A colour per stroke, each far in hue from the ones before it (steps of the
// golden angle) and dark enough for thin lines on a light screen.
std::string Colour(size_t index) {
  // The callers pass a stroke's position in Canvas::strokes, so its line, its life bar and its
  // legend swatch come out in one colour. Index 0 gives hue 0 at 42% lightness, index 1 hue 137 at
  // 32%, index 2 hue 275 at 42%, and index 3 wraps to hue 52 at 32%. The alternating lightness
  // also tells neighbours apart where the hues come close.
  char text[40];
  std::snprintf(text, sizeof text, "hsl(%d, 70%%, %d%%)", int(std::fmod(index * 137.508, 360.0)),
                index % 2 ? 32 : 42);
  return text;
}


std::string At(int x, int y) {
  char text[32];
  std::snprintf(text, sizeof text, "(%d, %d)", x, y);
  return text;
}

std::string Ms(double ms) {
  char text[32];
  std::snprintf(text, sizeof text, "%.1f ms", ms);
  return text;
}

// Splits a legend text into lines of at most `width` characters, at spaces.
std::vector<std::string> Wrap(const std::string& text, size_t width) {
  // Greedy: each line takes as much as fits, breaking at the last space at or before start + width
  // and swallowing that space. "aaa bbb ccc" at width 7 finds the space at index 7, giving "aaa
  // bbb" and then "ccc". An empty text still gives one empty line. The width must be at least 1
  // for the loop to advance; Measure sets it to 40 or more.
  std::vector<std::string> lines;
  size_t start = 0;
  while (text.size() - start > width) {
    size_t cut = text.rfind(' ', start + width);
    // No space past the line's start, so a long word is cut at the full width. The test for cut <=
    // start also rejects a space that belongs to an earlier line, which would otherwise give an
    // empty line or move backwards.
    if (cut == std::string::npos || cut <= start) cut = start + width;
    lines.push_back(text.substr(start, cut - start));
    start = cut < text.size() && text[cut] == ' ' ? cut + 1 : cut;
  }
  lines.push_back(text.substr(start));
  return lines;
}

// A step of 1, 2 or 5 times a power of ten giving about `count` ticks over `span`.
double TickStep(double span, int count) {
  // The floor on the span keeps the logarithm defined for an empty run. A span of 1000 with 8
  // ticks gives raw 125 and power 100; 1 x 100 is too small, so the step is 200. Rounding up means
  // the span never holds more than `count` steps.
  const double raw = std::max(span, 1e-3) / count;
  const double power = std::pow(10.0, std::floor(std::log10(raw)));
  for (double m : {1.0, 2.0, 5.0})
    if (m * power >= raw) return m * power;
  // Reached when raw lies above 5 times the power: a span of 500 with 8 ticks gives raw 62.5 and
  // power 10, and after 10, 20 and 50 fall short the step is 100.
  return 10 * power;
}

// The step picks the unit, not the value, so the ticks of one strip all read in the same unit:
// 3000 ms is "3 s" at a step of 1000, while 1200 ms stays "1200 ms" at a step of 200.
std::string TickLabel(double ms, double step) {
  char text[32];
  if (step >= 1000)
    std::snprintf(text, sizeof text, "%g s", ms / 1000);
  else
    std::snprintf(text, sizeof text, "%g ms", ms);
  return text;
}

// A rectangle counts as present when all four edges are equal; overlap does not matter. UseLayout
// relies on this to record a monitor or a window once, although it is handed a layout several
// times in a run.
bool Contains(const std::vector<RECT>& rects, const RECT& r) {
  return std::any_of(rects.begin(), rects.end(), [&](const RECT& m) {
    return m.left == r.left && m.top == r.top && m.right == r.right && m.bottom == r.bottom;
  });
}

// Each UTF-16 unit outside ASCII becomes one '?', so a surrogate pair gives two. The result is
// still raw text: markup characters in a class name pass through here and are escaped when
// DrawDesktop writes them.
std::string Narrow(const std::wstring& text) {
  std::string out;
  for (wchar_t c : text) out += c < 0x80 ? char(c) : '?';
  return out;
}

// The listed warning text, without its "warning: ".
std::string WarningText(const touch_model::Finding& finding) {
  // rfind with position 0 tests the prefix alone, without searching the rest of the text; 9 is the
  // length of "warning: ". A text without the prefix comes back unchanged.
  const std::string text = touch_model::Describe(finding);
  return text.rfind("warning: ", 0) == 0 ? text.substr(9) : text;
}

// The colours of warnings: an unexpected one, and one that an expect line declared.
constexpr const char* kWarningColour = "#e00000";
constexpr const char* kExpectedColour = "#b06000";

std::string Declared(const std::string& expected) { return expected.empty() ? "" : expected + ", "; }

// The larger of the horizontal and the vertical distance, so (0, 0) to (3, 4) is 4. The 64-bit
// parameters keep the difference of two far apart int coordinates from overflowing.
long long Distance(long long x0, long long y0, long long x1, long long y1) {
  return std::max(std::llabs(x1 - x0), std::llabs(y1 - y0));
}

}  // namespace

// Every text that comes from the script, the run or the platform's names goes through here before
// it joins the markup. Each input character is replaced once, so an ampersand put in by an earlier
// replacement is not escaped again. The apostrophe is left alone: the result fits element text and
// attributes in double quotes, not attributes in single quotes.
std::string XmlEscape(const std::string& text) {
  std::string out;
  for (char c : listing::ShownText(text)) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      default: out += c;
    }
  }
  return out;
}

// Called at the start, at a setting that carries a layout, and at the end. The newest layout
// replaces the one before, while the monitors and windows add up, so the picture shows each
// distinct one the run had, up to kMonitors and kWindows.
void Picture::UseLayout(const Layout& layout) {
  layout_ = layout;
  // The primary screen is drawn as such, not as a monitor too.
  const RECT primary{0, 0, layout.screenWidth, layout.screenHeight};
  for (const RECT& m : layout.monitors)
    if (!touch_model::SameRect(m, primary) && !Contains(monitors_, m) && monitors_.size() < kMonitors)
      monitors_.push_back(m);
  // The desktop window stands in for a window when the run scripts none.
  if (layout.scriptedDesktop && !layout.windowClass.empty() && layout.windowClass != L"#32769") {
    const std::string windowClass = Narrow(layout.windowClass);
    // A window is known when both its class and its rectangle match; the same class at a new place
    // is drawn as a second window.
    const bool known = std::any_of(windows_.begin(), windows_.end(), [&](const auto& w) {
      return w.first == windowClass && Contains({w.second}, layout.window);
    });
    if (!known && windows_.size() < kWindows) windows_.push_back({windowClass, layout.window});
  }
  // The longer side of the desktop spans about 512 grid cells: 1920 pixels give cells of 3, and a
  // desktop under 1024 gets cells of 1. The size is frozen once a segment is stored, because the
  // keys in segments_ hold cell numbers, and DrawMergedStrokes turns them back into pixels with
  // the one cell_ there is at the end.
  const long long size = std::max(layout.desktop.right - layout.desktop.left, layout.desktop.bottom - layout.desktop.top);
  if (segments_.empty()) cell_ = int(std::max(1LL, size / 512));
}

// Grows the box of everything placed in the picture, which Measure later joins with the screen.
// The first point seeds all four sides; without anyPoint_ the box would start at whatever the
// fields held and could not be told from an empty one.
void Picture::Include(long long x, long long y) {
  if (!anyPoint_) {
    left_ = right_ = x;
    top_ = bottom_ = y;
    anyPoint_ = true;
  }
  left_ = std::min(left_, x);
  top_ = std::min(top_, y);
  right_ = std::max(right_, x);
  bottom_ = std::max(bottom_, y);
}

// Looks up the strip row of a pointer id and hands out the next free row to an id it has not met,
// so the order of first calls decides the order of the rows. Once kStripRows ids have a row, every
// further id shares the row after them. The linear search stays short because the list is capped.
int Picture::Row(UINT32 pointerId) {
  for (size_t i = 0; i < rowIds_.size(); ++i)
    if (rowIds_[i] == pointerId) return int(i);
  if (rowIds_.size() < kStripRows) {
    rowIds_.push_back(pointerId);
    return int(rowIds_.size() - 1);
  }
  return int(kStripRows);  // the row of the other pointer ids
}

// Adds a merged stroke's life to the bins of its row, so that the strip needs a fixed amount of
// memory for a run of any length. Strokes drawn one by one keep their own start and end and do not
// come here.
void Picture::AddLife(int row, double fromMs, double toMs) {
  if (bins_.size() <= size_t(row)) bins_.resize(row + 1, std::vector<float>(kStripBins));
  while (toMs >= binMs_ * kStripBins) {
    // Twice as long a bin: pairs of bins join.
    for (auto& bins : bins_) {
      // Bins 0 and 1 join into 0, bins 2 and 3 into 1, and so on. Working upwards in place is
      // sound because the target index never passes the sources still to be read. All rows fold
      // together since they share binMs_, and kStripBins must be even or the last bin would be
      // lost.
      for (int b = 0; b < kStripBins / 2; ++b) bins[b] = bins[2 * b] + bins[2 * b + 1];
      std::fill(bins.begin() + kStripBins / 2, bins.end(), 0.f);
    }
    binMs_ *= 2;
  }
  toMs = std::max(toMs, fromMs + 0.001);  // a one-frame life still shows
  // Each bin gets the milliseconds of the life that fall inside it. With bins of 10 ms, a life
  // from 5 to 25 ms adds 5 to bin 0, 10 to bin 1 and 5 to bin 2. DrawTimeStrip asks no more than
  // whether a bin is above zero.
  for (int b = int(std::max(0.0, fromMs) / binMs_); b < kStripBins && b * binMs_ < toMs; ++b)
    bins_[row][b] += float(std::min(toMs, (b + 1) * binMs_) - std::max(fromMs, b * binMs_));
}

// Records a move of a merged stroke as a pair of grid cells in a set, so that any number of
// strokes over the same ground costs one entry. The stroke itself keeps just the cell it was last
// in.
void Picture::MergeSegment(Stroke& stroke, int x, int y, bool first) {
  auto cell = [&](long long value, long long origin) {
    // Cell numbers are shifted by 32768 so that points left of or above the desktop's origin stay
    // positive, and clamped to 16 bits so that a cell's two numbers pack into 32. With cells of 3
    // and an origin of 0, x = 100 is cell 33 and is stored as 32801.
    return int(std::clamp<long long>((value - origin) / cell_ + 32768, 0, 65535));
  };
  const int cx = cell(x, layout_.desktop.left), cy = cell(y, layout_.desktop.top);
  if (!first && cx == stroke.cellX && cy == stroke.cellY) return;
  // A stroke's first point has no cell before it and is paired with itself; DrawMergedStrokes
  // shows such a key as a dot. This way a merged tap that never moves still appears.
  const int fromX = first ? cx : stroke.cellX, fromY = first ? cy : stroke.cellY;
  // Updated before the checks for a duplicate and for the cap, so that the next segment starts
  // where the contact really is even when this one is not stored.
  stroke.cellX = cx;
  stroke.cellY = cy;
  // One key per pair of cells, whichever way it was travelled.
  uint64_t a = uint64_t(fromX) << 16 | uint64_t(fromY), b = uint64_t(cx) << 16 | uint64_t(cy);
  if (a > b) std::swap(a, b);
  const uint64_t key = a << 32 | b;
  // Tested before the cap, so a segment that is already in the web does not count as dropped once
  // the set is full.
  if (segments_.count(key)) return;
  if (segments_.size() >= kMergedSegments) {
    ++segmentsDropped_;
    return;
  }
  segments_.insert(key);
}

// Ends the current run of frames at one point. Three frames or more make a held label; shorter
// runs are not put to the budget at all and so do not count as left out. A merged stroke asks with
// a limit of 0, as it has no label of its own. Clearing runFrames makes a second flush harmless.
void Picture::FlushHeld(Stroke& stroke) {
  if (stroke.runFrames >= 3 && held_.Take(stroke.merged ? 0 : kHeld))
    stroke.held.push_back({stroke.runX, stroke.runY, stroke.runFrames, stroke.runFirst, stroke.runLast});
  stroke.runFrames = 0;
}

// Keeps the points at least `tolerance` apart (the first and the last always),
// doubling it until the stroke is well within its budget again.
void Picture::Simplify(Stroke& stroke) {
  // The tolerance is 0 until the first simplification and never returns to it, so each stroke is
  // counted once however often it is thinned.
  if (stroke.tolerance == 0) ++simplified_;
  // Thinning goes on to three quarters of the budget, not just below it, which leaves room for a
  // good many new points before AddPoint has to call this again.
  while (stroke.points.size() > kPointsPerStroke * 3 / 4) {
    stroke.tolerance = stroke.tolerance ? stroke.tolerance * 2 : 1;
    std::vector<Point> kept{std::move(stroke.points.front())};
    // Each point is measured from the last one kept, not from its neighbour, so slow movement is
    // not lost altogether. At tolerance 2, x = 0, 1, 2, 3, 4 keeps 0, 2 and 4. A dropped point
    // with a title gives its place in the dot budget back, and a later frame can use it.
    for (size_t i = 1; i + 1 < stroke.points.size(); ++i) {
      Point& p = stroke.points[i];
      if (Distance(kept.back().x, kept.back().y, p.x, p.y) >= stroke.tolerance)
        kept.push_back(std::move(p));
      else if (!p.title.empty())
        --dots_;
    }
    // The last point is taken over without a distance test: the up marker and the cancelled label
    // are placed at points.back().
    kept.push_back(std::move(stroke.points.back()));
    stroke.points = std::move(kept);
  }
}

// Takes one accepted frame of a contact: it first extends or restarts the run at one point, then
// stores the position, either in the shared web for a merged stroke or in the stroke's own list.
// Frame calls it right after creating a stroke, so no drawn stroke is ever without a point.
void Picture::AddPoint(Stroke& stroke, int x, int y, const FrameInput& frame) {
  const bool first = stroke.framesSeen++ == 0;
  if (!first && stroke.runFrames && x == stroke.runX && y == stroke.runY) {
    ++stroke.runFrames;
    stroke.runLast = frame.index;
  } else {
    // The contact moved, so the run that ended is recorded before its fields are overwritten by
    // the new one. On a stroke's first frame there is no run yet and the flush records nothing.
    FlushHeld(stroke);
    stroke.runX = x;
    stroke.runY = y;
    stroke.runFirst = stroke.runLast = frame.index;
    stroke.runFrames = 1;
  }
  stroke.endMs = frame.timeMs;
  if (stroke.merged) {
    MergeSegment(stroke, x, y, first);
    return;
  }
  // Once simplified, the newest point replaces the one before it while that
  // one is within the tolerance of the point kept before it.
  auto& points = stroke.points;
  // Example at tolerance 4: with points at x = 0 and 3 and a new one at 5, the 3 lies within 4 of
  // the 0 and is removed, leaving 0 and 5. Two points are required, so the first point of the
  // stroke, where its down marker goes, is never removed here.
  if (stroke.tolerance && points.size() >= 2) {
    const Point& keptBefore = points[points.size() - 2];
    if (Distance(keptBefore.x, keptBefore.y, points.back().x, points.back().y) < stroke.tolerance) {
      if (!points.back().title.empty()) --dots_;
      points.pop_back();
    }
  }
  Point p{x, y, frame.index, {}};
  // dotsSeen_ counts each point offered, dots_ those that hold a title at the moment. Their
  // difference, reported by Measure, therefore covers dots past the budget as well as dots lost to
  // simplification.
  ++dotsSeen_;
  // Past the budget the point is still stored and the line still passes through it; it has no
  // title, and DrawStrokes gives a point without a title no dot.
  if (dots_ < kFrameDots) {
    ++dots_;
    p.title = "frame " + std::to_string(frame.index) + " at " + At(x, y) + ", " + frame.source +
              ": " + frame.call;
  }
  points.push_back(std::move(p));
  if (points.size() >= kPointsPerStroke) Simplify(stroke);
}

// Ends a stroke: on its up, on a new down of the same id, when too many are open, or at the end of
// the run. The last run at one point has no move after it to end it, so it is flushed here. A
// drawn stroke is moved into strokes_, which leaves the argument empty; callers erase it from
// open_ at once.
void Picture::Close(Stroke& stroke) {
  FlushHeld(stroke);
  stroke.drawUp = stroke.up && ups_.Take(stroke.merged ? 0 : kUps);
  if (stroke.merged)
    AddLife(Row(stroke.pointerId), stroke.startMs, stroke.endMs);
  else
    strokes_.push_back(std::move(stroke));
}

// Turns one frame into marks and strokes. A contact without flags or in a refused frame leaves a
// mark and does not touch open_, so its stroke carries on from the last accepted position. Other
// contacts extend the stroke open under their id, or begin one. The frame's warnings and its edge
// shift are recorded after the contacts.
void Picture::Frame(const FrameInput& frame) {
  ++frames_;
  endMs_ = std::max(endMs_, frame.timeMs);
  if (!frame.accepted) ++refusedFrames_;
  const std::vector<POINTER_TOUCH_INFO> none;
  const std::vector<POINTER_TOUCH_INFO>& contacts = frame.contacts ? *frame.contacts : none;
  for (const POINTER_TOUCH_INFO& c : contacts) {
    const UINT32 flags = c.pointerInfo.pointerFlags, id = c.pointerInfo.pointerId;
    const int x = c.pointerInfo.ptPixelLocation.x, y = c.pointerInfo.ptPixelLocation.y;
    Include(x, y);
    const std::string from = ", " + frame.source + ": " + frame.call;
    if (flags == POINTER_FLAG_NONE) {
      if (undefined_.Take(kUndefined))
        undefinedMarks_.push_back({frame.index, x, y, frame.timeMs, id,
                                   "frame " + std::to_string(frame.index) + " at " + At(x, y) + ", no pointer flags" + from});
      continue;
    }
    if (!frame.accepted) {
      // The platform saw no such move: the contact stays where its last accepted frame left it.
      if (refused_.Take(kRefused))
        refusedMarks_.push_back({frame.index, x, y, frame.timeMs, id,
                                 "frame " + std::to_string(frame.index) + ", refused with " +
                                     touch_model::ErrorName(frame.error) + " (" + std::to_string(frame.error) +
                                     "): contact " + std::to_string(id) + " " + touch_model::FlagNames(flags) +
                                     " at " + At(x, y) + from});
      continue;
    }
    auto it = open_.find(id);
    // A contact not seen before begins a stroke even without a down flag, and then gets no down
    // marker. A down on an id that is still open ends the earlier stroke, which has no up marker
    // since it was never lifted.
    if (flags & POINTER_FLAG_DOWN || it == open_.end()) {
      if (it != open_.end()) {
        Close(it->second);
        open_.erase(it);
      }
      if (open_.size() >= kOpenStrokes) {
        // A listing of contacts that never lift: the one followed longest ends here.
        auto oldest = std::min_element(open_.begin(), open_.end(),
                                       [](const auto& a, const auto& b) { return a.second.order < b.second.order; });
        Close(oldest->second);
        open_.erase(oldest);
      }
      Stroke stroke;
      stroke.pointerId = id;
      stroke.gesture = frame.gesture;
      // Any script name containing "tap" counts, "twofingertap" among them. DrawStrokes uses this
      // to label a short held press "tap" instead of with a number of frames.
      stroke.tap = frame.gesture && gestureIndex_ >= 0 &&
                   std::string(listing::Gesture(gestureIndex_).scriptName).find("tap") != std::string::npos;
      stroke.source = frame.source;
      stroke.call = frame.strokeName;
      // The order is the count before the increment, so it starts at 0 and the strokes with order
      // 0 to kDrawnStrokes - 1 are drawn one by one. Whether a stroke is merged is settled here
      // for good, because a merged stroke never stores points.
      stroke.order = strokesSeen_;
      stroke.merged = strokesSeen_++ >= kDrawnStrokes;
      stroke.down = flags & POINTER_FLAG_DOWN;
      stroke.drawDown = stroke.down && downs_.Take(stroke.merged ? 0 : kDowns);
      stroke.startMs = frame.timeMs;
      it = open_.emplace(id, std::move(stroke)).first;
    }
    // The point is added before the up flag is looked at, so the frame that lifts the contact is
    // the stroke's last point and gives the up marker its place and frame number.
    AddPoint(it->second, x, y, frame);
    if (flags & POINTER_FLAG_UP) {
      it->second.up = true;
      Close(it->second);
      open_.erase(it);
    }
  }
  for (const Warned& w : frame.warnings) {
    const bool located = !contacts.empty();
    // The record is clamped to the contacts there are, so a finding with an index below 0 is shown
    // at the first contact and one past the end at the last. A frame without contacts uses a
    // zeroed record, and its warning is marked as not located: no ring is drawn for it.
    const POINTER_TOUCH_INFO& at = located ? contacts[std::clamp<int>(w.record, 0, int(contacts.size()) - 1)] : POINTER_TOUCH_INFO{};
    Number({0, frame.index, frame.timeMs, located, int(at.pointerInfo.ptPixelLocation.x),
            int(at.pointerInfo.ptPixelLocation.y), at.pointerInfo.pointerId,
            "frame " + std::to_string(frame.index) + ", " + frame.source + ": " + frame.call, w.text, w.keyword,
            frame.gesture, ""});
  }
  // The budget is asked once a frame, not once a contact, so both contacts of a pair get their
  // arrow or neither does.
  if (frame.shiftedPx && shifted_.Take(kShifted)) {
    const int px = std::abs(frame.shiftedPx);
    for (const POINTER_TOUCH_INFO& c : contacts) {
      // The shift is already in the reported position, so subtracting it gives the place asked
      // for: a contact now at x = 4 after a shift of 14 was asked to be at -10. Including that
      // point widens the view to the left of the screen.
      Include(c.pointerInfo.ptPixelLocation.x - frame.shiftedPx, c.pointerInfo.ptPixelLocation.y);  // where it was asked to be
      shiftedMarks_.push_back({frame.index, int(c.pointerInfo.ptPixelLocation.x), int(c.pointerInfo.ptPixelLocation.y),
                               frame.timeMs, c.pointerInfo.pointerId,
                               "frame " + std::to_string(frame.index) + ": shifted " + std::to_string(px) + " px " +
                                   (frame.shiftedPx < 0 ? "left" : "right") + " to keep the pair on the screen, " +
                                   frame.source + ": " + frame.call,
                               frame.shiftedPx});
    }
  }
}

// Gives a warning the next number and stores it while there is room. Numbers come from the count
// of warnings seen, not from the size of the list, so they stay right past the cap, and GestureEnd
// can read the number just given from warnings_.seen. Raising endMs_ keeps a warning later than
// the last frame inside the time strip.
void Picture::Number(NumberedWarning warning) {
  endMs_ = std::max(endMs_, warning.timeMs);
  warning.number = int(warnings_.seen + 1);
  if (warnings_.Take(kWarnings)) numbered_.push_back(std::move(warning));
}

// For a finding that belongs to no frame: frame -1 and not located, so it appears in the strip and
// the legend but gets no ring.
void Picture::Warning(double timeMs, const std::string& where, const touch_model::Finding& finding) {
  Number({0, -1, timeMs, false, 0, 0, 0, where, WarningText(finding), touch_model::Info(finding.rule).keyword, 0, ""});
}

// Settles an expect line against the warnings stored from index `first` on, so it must run after
// those of its call, gesture or run have been numbered. `gesture` narrows the match to one
// gesture's warnings; 0 accepts any.
void Picture::Expect(const listing::Expectation& expectation, size_t first, int gesture, double timeMs,
                     const std::string& where, const char* what) {
  if (expectation.keyword.empty()) return;
  // An expectation that was not met is a warning itself. The text is cut after "warning: " and
  // loses its line ends, since the legend adds its own layout. Its keyword is left empty so that
  // no later expect line can match it.
  if (!expectation.met) {
    std::string text = listing::ExpectationLine(expectation, what);
    text = text.substr(text.find("warning: ") + 9);
    text.erase(text.find_last_not_of('\n') + 1);
    Number({0, -1, timeMs, false, 0, 0, 0, where, text, "", gesture, ""});
    return;
  }
  for (size_t i = first; i < numbered_.size(); ++i) {
    NumberedWarning& w = numbered_[i];
    // A warning that already answers an expect line is skipped. Its first line number is kept, and
    // expected_ counts it once.
    if (w.keyword == expectation.keyword && (!gesture || w.gesture == gesture) && w.expected.empty()) {
      w.expected = "expected (line " + std::to_string(expectation.line) + ")";
      ++expected_;
    }
  }
}

namespace {

// The contacts' paths a gesture call asks for, from its arguments alone: a
// point for a tap or a hold, a line for a drag, the pair's two paths (a
// rotation's turn in steps); a gesture this tool does not know, its first point.
std::vector<std::vector<POINT>> RequestedPath(int gestureIndex, const INT32* a, const std::vector<INT32>& points) {
  const std::string name = listing::Gesture(gestureIndex).scriptName;
  // A path: its waypoints as given, one line per contact.
  if (const int stride = listing::Gesture(gestureIndex).pointStride) {
    // A waypoint of 5 numbers holds x and y for two contacts and then a time: 10, 20, 30, 40, 500
    // puts (10, 20) on the first path and (30, 40) on the second. Any other stride is read as one
    // contact. Numbers left over at the end that do not fill a waypoint are ignored.
    std::vector<std::vector<POINT>> paths(stride == 5 ? 2 : 1);
    for (size_t at = 0; at + stride <= points.size(); at += size_t(stride))
      for (size_t c = 0; c < paths.size(); ++c) paths[c].push_back({points[at + 2 * c], points[at + 2 * c + 1]});
    // Every contact must have at least one point: GestureEnd places its warning at contacts[0][0],
    // and DrawStrokes puts a circle at the first point of each.
    for (std::vector<POINT>& contact : paths)
      if (contact.empty()) contact.push_back({0, 0});  // a count the library refused: no waypoint to show
    return paths;
  }
  // Two contacts opposite each other around a centre, `distance` apart. Centre (100, 100),
  // distance 50 and 0 degrees give (75, 100) and (125, 100). The offset is rounded once and used
  // with both signs, so the pair stays symmetric. As y grows downwards, a growing angle turns
  // clockwise on the screen.
  const auto pair = [](double x, double y, double distance, double degrees, POINT& c0, POINT& c1) {
    const double radians = degrees * 3.14159265358979323846 / 180, half = distance / 2;
    const LONG dx = LONG(std::lround(half * std::cos(radians))), dy = LONG(std::lround(half * std::sin(radians)));
    c0 = {LONG(x) - dx, LONG(y) - dy};
    c1 = {LONG(x) + dx, LONG(y) + dy};
  };
  std::vector<std::vector<POINT>> paths;
  POINT c0, c1, e0, e1;
  if (name == "drag" || name == "flick") {
    paths.push_back({{a[0], a[1]}, {a[2], a[3]}});
  } else if (name == "twofingertap") {
    pair(a[0], a[1], a[2], 0, c0, c1);
    paths = {{c0}, {c1}};
  } else if (name == "pinch") {
    // The centre and the angle a[4] are shared by both ends; the distance goes from a[2] to a[3],
    // so each contact's path is a straight line towards the centre or away from it.
    pair(a[0], a[1], a[2], a[4], c0, c1);
    pair(a[0], a[1], a[3], a[4], e0, e1);
    paths = {{c0, e0}, {c1, e1}};
  } else if (name == "rotate") {
    paths.resize(2);
    // 25 points stand for the arc: from 0 to 90 degrees, k = 12 is at 45. The subtraction is done
    // in double because the difference of two INT32 angles might not fit in 32 bits.
    for (int k = 0; k <= 24; ++k) {
      pair(a[0], a[1], a[2], a[3] + (double(a[4]) - a[3]) * k / 24, c0, c1);
      paths[0].push_back(c0);
      paths[1].push_back(c1);
    }
  } else if (name == "pan") {
    pair(a[0], a[1], a[2], 0, c0, c1);
    // Both contacts move by the same offset, a[3] across and a[4] down, so the pair keeps its
    // distance and its level line.
    paths = {{c0, {c0.x + a[3], c0.y + a[4]}}, {c1, {c1.x + a[3], c1.y + a[4]}}};
  } else {
    paths.push_back({{a[0], a[1]}});
  }
  return paths;
}

}  // namespace

void Picture::Start(const Layout& layout) { UseLayout(layout); }

// Warnings of a setting are placed at the time of the last call, which puts them in the strip
// between the calls around them.
void Picture::Setting(const SettingEvent& setting) {
  if (setting.layout) UseLayout(*setting.layout);
  for (const touch_model::Finding& w : setting.warnings)
    Warning(lastCallMs_, "line " + std::to_string(setting.line) + ": " + setting.text, w);
}

// Keeps what the calls and the end of this gesture will need: its number and text for Call, the
// start of its warnings for Expect, and its arguments and points for the path of a refused
// gesture. It must therefore come before the gesture's calls, and GestureEnd after them.
void Picture::Gesture(const GestureEvent& gesture) {
  gesture_ = gesture.number;
  gestureText_ = gesture.described;
  gestureFirstWarning_ = numbered_.size();
  gestureIndex_ = gesture.gestureIndex;
  std::copy(std::begin(gesture.arguments), std::end(gesture.arguments), gestureArguments_);
  gesturePoints_ = gesture.points;
  gestureBeginMs_ = gesture.timeMs;
  const int stride = listing::Gesture(gesture.gestureIndex).pointStride;
  // The tests run left to right, so the path budget is asked only for a gesture that has a path
  // with at least one whole waypoint.
  if (!stride || gesture.points.size() < size_t(stride) || !pathsDrawn_.Take(kPaths)) return;
  PathDrawing path;
  path.title = (gesture.line ? "line " + std::to_string(gesture.line) : "gesture " + std::to_string(gesture.number)) +
               ": " + gesture.described;
  const int contacts = stride == 5 ? 2 : 1;
  path.contacts.resize(contacts);
  // A pause needs every coordinate equal and a later time, the last number of a waypoint. (100,
  // 200, 0) followed by (100, 200, 300) is a pause from 0 to 300 ms. For a pair both contacts must
  // stand still, because the comparison covers all four coordinates.
  const INT32* previous = nullptr;
  for (size_t at = 0; at + stride <= gesture.points.size(); at += stride) {
    const INT32* p = gesture.points.data() + at;
    // A waypoint past the budget is left out of the path and the pauses, and `previous` stays at
    // the last one drawn.
    if (!waypointMarks_.Take(kWaypoints)) continue;
    for (int c = 0; c < contacts; ++c) {
      path.contacts[c].push_back({p[2 * c], p[2 * c + 1], p[stride - 1]});
      Include(p[2 * c], p[2 * c + 1]);
    }
    // Still from the previous waypoint to this one: a pause, marked at each contact.
    if (previous && p[stride - 1] > previous[stride - 1] && std::equal(p, p + stride - 1, previous))
      for (int c = 0; c < contacts; ++c) path.pauses.push_back({p[2 * c], p[2 * c + 1], previous[stride - 1], p[stride - 1]});
    previous = p;
  }
  paths_.push_back(std::move(path));
}

void Picture::GestureEnd(const GestureEndEvent& end) {
  // From here on calls are no longer taken for this gesture's. The local code below uses
  // end.number instead.
  gesture_ = 0;
  const std::string where =
      (end.line ? "line " + std::to_string(end.line) : "gesture " + std::to_string(end.number)) + ": " + end.described;
  if (!end.result && end.lastError == listing::kErrorCancelled) {
    // A cancelled gesture may have strokes that were lifted already and strokes that are still
    // open, so both lists are marked. The mark affects the labels in DrawStrokes; the path drawn
    // is the same.
    for (Stroke& s : strokes_) s.cancelled |= s.gesture == end.number;
    for (auto& open : open_) open.second.cancelled |= open.second.gesture == end.number;
  }
  // No export call was made, so no frame shows where the gesture would have gone, and its path is
  // worked out from the arguments kept by Gesture.
  if (!end.result && !end.exportCalls && gestureIndex_ >= 0) {
    // Refused before any frame: the path it asked for, dashed, with its warning's number.
    RefusedGesture refused{0, RequestedPath(gestureIndex_, gestureArguments_, gesturePoints_), where};
    for (const auto& contact : refused.contacts)
      for (const POINT& p : contact) Include(p.x, p.y);
    const POINT at = refused.contacts[0][0];
    // Without a rule the text is built from the result and the error code; with one it names the
    // rule, which was checked before any call. The rule also becomes the warning's keyword, so an
    // expect line can match it.
    const std::string text = end.problemRule.empty()
                                 ? "refused before any frame: " + listing::GestureResult(end.result, end.lastError, 0)
                                 : end.problemRule + " (checked before any call): " + end.problemText;
    Number({0, -1, end.timeMs, true, int(at.x), int(at.y), 0, where, text, end.problemRule, end.number, ""});
    // Number() has just counted this warning, so the count seen is its number. Nothing may be
    // numbered between the two lines, or the dashed path would point to another legend entry.
    refused.number = int(warnings_.seen);
    refused.title = std::to_string(refused.number) + ". " + where + ": refused before any frame";
    refusedGestures_.push_back(std::move(refused));
  }
  // Comes last so that the refusal numbered above is among the warnings the expectation is checked
  // against.
  Expect(end.expectation, gestureFirstWarning_, end.number, end.timeMs,
         (end.line ? "line " + std::to_string(end.line) : "gesture " + std::to_string(end.number)) + ": " +
             end.described,
         "this gesture");
}

void Picture::Call(const CallEvent& call) {
  // Kept for Setting, whose warnings are timed by the call before them.
  lastCallMs_ = call.timeMs;
  const bool ofGesture = listing::OfGesture(call, gesture_);
  const std::string described = ofGesture ? gestureText_ + ", " + call.described : call.described;
  const std::string source = call.line ? "line " + std::to_string(call.line) : "call " + std::to_string(call.number);
  const std::string where = source + ": " + described;
  // Taken before anything is numbered for this call, so Expect at the end looks at the overlap,
  // the initializations and the frames of this call and at nothing earlier.
  const size_t firstWarning = numbered_.size();
  if (call.overlappedGesture) {
    const std::string warning = listing::GestureOverlapWarning(call.overlappedGesture);
    // The first word, up to the first space, is dropped from the text, as the legend puts its own
    // number there.
    Number({0, -1, call.timeMs, false, 0, 0, 0, where, warning.substr(warning.find(' ') + 1), listing::kGestureOverlap,
            0, ""});
  }
  for (const InitializationEvent& init : call.initializations)
    for (const touch_model::Finding& w : init.answer.warnings) Warning(init.timeMs, where + ", InitializeTouchInjection", w);
  for (const listing::FrameEntry& entry : call.frames) {
    FrameInput frame;
    frame.index = entry.index;
    frame.timeMs = entry.timeMs;
    frame.contacts = &entry.contacts;
    // The platform's answer decides whether a frame was accepted, when there is one; otherwise the
    // model's prediction stands in, result and error together. This choice settles whether the
    // contact's stroke moves on or gets a refused mark.
    frame.accepted = entry.platformAnswered ? entry.platformResult : entry.predicted.result;
    frame.error = entry.platformAnswered ? entry.platformError : entry.predicted.error;
    for (const touch_model::Finding& w : entry.predicted.warnings)
      frame.warnings.push_back({touch_model::Info(w.rule).keyword, WarningText(w), w.record});
    frame.gesture = ofGesture ? gesture_ : 0;  // a listing read back may not number them
    frame.shiftedPx = entry.clampShiftX;
    frame.source = source;
    frame.call = described;
    frame.strokeName = ofGesture ? gestureText_ : call.described;
    Frame(frame);
  }
  Expect(call.expectation, firstWarning, 0, call.timeMs, where, "this call");
}

void Picture::End(const EndEvent& end) {
  // The final layout is in place before the last warnings are added and before Render measures the
  // view, so the screen drawn is the one the run ended with.
  UseLayout(end.layout);
  const size_t firstWarning = numbered_.size();
  for (const touch_model::Finding& w : end.warnings) Warning(end.timeMs, "end of the run", w);
  Expect(end.expectation, firstWarning, 0, end.timeMs, "end of the run", "the end of the run");
}

// What the sections of the picture share: the strokes in the order they
// started, the view's geometry in drawing units, and the body written so far.
struct Picture::Canvas {
  // Pointers into strokes_, which Measure takes after the last stroke has been closed. Nothing may
  // be added to strokes_ while a Canvas is in use.
  std::vector<const Stroke*> strokes;
  int rows = 0;  // of the time strip
  long long left = 0, top = 0, right = 0, bottom = 0;  // what the view holds, in pixels
  bool widerDesktop = false;  // the virtual desktop reaches past the primary screen
  std::vector<std::string> leftOut;  // what the picture leaves out, kind by kind
  bool summarises = false;
  // Measure makes this 1/300 of the longer side of what the view holds. Lines, markers and fonts
  // are multiples of it, so a picture of a wide desktop looks the same when scaled to the page.
  double u = 1;  // one drawing unit: line widths and marker sizes scale with the view
  double margin = 0, viewLeft = 0, viewTop = 0, viewWidth = 0, viewHeight = 0, fontSize = 0;
  size_t wrapWidth = 0;  // legend lines, in characters
  // The time strip, set by DrawTimeStrip.
  double rowHeight = 0, stripTop = 0, stripLeft = 0, stripWidth = 0, rowsTop = 0, stripBottom = 0, spanMs = 1;
  std::string body;

  template <typename... Values>
  void Add(const char* format, Values... values) {
    // Output past 767 characters is cut off. Texts of no fixed length, such as titles, paths and
    // class names, are therefore appended to `body` directly or point by point, and this takes the
    // fixed markup and the numbers.
    char buffer[768];
    std::snprintf(buffer, sizeof buffer, format, values...);
    body += buffer;
  }
  // Maps 0 ms to the left edge of the strip and spanMs to its right edge. It is meaningful once
  // DrawTimeStrip has set the three fields it uses.
  double TimeX(double ms) const { return stripLeft + ms / spanMs * stripWidth; }
  // Path data: a cross, and the struck-through circle of a refused contact.
  void Cross(double x, double y, double r) {
    Add("M%.1f %.1f L%.1f %.1f M%.1f %.1f L%.1f %.1f", x - r, y - r, x + r, y + r, x - r, y + r, x + r, y - r);
  }
  void RefusedSign(double x, double y, double r) {
    // Two half circles, from the left to the right and back, since a single SVG arc cannot end
    // where it starts. The stroke ends 0.7 r out on each axis, about the cosine of 45 degrees, so
    // it reaches the circle without crossing it.
    Add("M%.1f %.1f A%.1f %.1f 0 1 0 %.1f %.1f A%.1f %.1f 0 1 0 %.1f %.1f M%.1f %.1f L%.1f %.1f", x - r, y, r, r,
        x + r, y, r, r, x - r, y, x - 0.7 * r, y - 0.7 * r, x + 0.7 * r, y + 0.7 * r);
  }
};

// The strokes in order and the view that holds everything drawn.
Picture::Canvas Picture::Measure() {
  // Contacts still down at the end are closed first, so that their held presses, lives and paths
  // are in the lists measured below. They get no up marker.
  while (!open_.empty()) {
    Close(open_.begin()->second);
    open_.erase(open_.begin());
  }
  Canvas c;
  for (const Stroke& s : strokes_) c.strokes.push_back(&s);
  // strokes_ is in the order the strokes ended; sorting by start makes colours, legend and labels
  // follow the run. Asking for the rows in this order also gives each id its row before the rows
  // are counted.
  std::sort(c.strokes.begin(), c.strokes.end(), [](const Stroke* a, const Stroke* b) { return a->order < b->order; });
  for (const Stroke* s : c.strokes) Row(s->pointerId);
  c.rows = int(rowIds_.size() + (bins_.size() > kStripRows ? 1 : 0));

  const int screenWidth = layout_.screenWidth, screenHeight = layout_.screenHeight;
  const RECT& desktop = layout_.desktop;
  // The view starts as the primary screen with its corner at (0, 0) and grows from there, so it is
  // never smaller than the screen even when no contact came near an edge.
  c.right = screenWidth;
  c.bottom = screenHeight;
  auto include = [&](long long x, long long y) {
    c.left = std::min(c.left, x);
    c.top = std::min(c.top, y);
    c.right = std::max(c.right, x);
    c.bottom = std::max(c.bottom, y);
  };
  if (anyPoint_) {
    include(left_, top_);
    include(right_, bottom_);
  }
  c.widerDesktop = desktop.left < 0 || desktop.top < 0 || desktop.right > screenWidth ||
                   desktop.bottom > screenHeight;
  if (c.widerDesktop) {
    include(desktop.left, desktop.top);
    include(desktop.right, desktop.bottom);
  }
  for (const RECT& m : monitors_) {
    include(m.left, m.top);
    include(m.right, m.bottom);
  }
  for (const auto& w : windows_) {
    include(w.second.left, w.second.top);
    include(w.second.right, w.second.bottom);
  }

  // What the picture leaves out, kind by kind.
  auto count = [&](size_t n, const char* one, const char* many) {
    // A count of zero adds nothing, so an empty list means that the picture is complete and needs
    // no summary.
    if (n) c.leftOut.push_back(listing::Count(n, one, many));
  };
  // The counts are compared before they are subtracted, because an unsigned difference would wrap
  // to a huge number while fewer strokes than the cap were seen.
  count(strokesSeen_ > kDrawnStrokes ? strokesSeen_ - kDrawnStrokes : 0, "stroke merged into the grey web",
        "strokes merged into the grey web");
  count(simplified_, "stroke simplified", "strokes simplified");
  count(dotsSeen_ - dots_, "frame dot", "frame dots");
  count(downs_.seen - downs_.drawn, "down", "downs");
  count(ups_.seen - ups_.drawn, "up", "ups");
  count(held_.seen - held_.drawn, "held press", "held presses");
  count(warnings_.seen - warnings_.drawn, "warning", "warnings");
  count(refused_.seen - refused_.drawn, "refused contact", "refused contacts");
  count(undefined_.seen - undefined_.drawn, "contact with no pointer flags", "contacts with no pointer flags");
  count(shifted_.seen - shifted_.drawn, "shifted frame", "shifted frames");
  count(c.strokes.size() > kLegendStrokes ? c.strokes.size() - kLegendStrokes : 0, "legend entry", "legend entries");
  count(segmentsDropped_, "merged segment", "merged segments");
  count(pathsDrawn_.seen - pathsDrawn_.drawn, "path's waypoints", "paths' waypoints");
  count(waypointMarks_.seen - waypointMarks_.drawn, "waypoint", "waypoints");
  c.summarises = !c.leftOut.empty();

  // A plain 1920 x 1080 screen gives a unit of 6.4, a margin of 51.2 and a font size of 23.04. The
  // top moves up by 6 units for the screen's label, or by 12 when the summary line goes above it:
  // -89.6 or -128 here.
  const double extent = double(std::max(c.right - c.left, c.bottom - c.top));
  c.u = extent / 300;
  c.margin = 8 * c.u;
  c.viewLeft = c.left - c.margin;
  c.viewTop = c.top - c.margin - (c.summarises ? 12 : 6) * c.u;
  c.viewWidth = c.right - c.left + 2 * c.margin;
  c.fontSize = 3.6 * c.u;
  // The width left beside the legend's swatches, divided by an assumed character width of 0.52 of
  // the font size. At 1920 pixels that is 1868.8 / 11.98, so 155 characters. The minimum of 40
  // keeps Wrap from working with a width too small to be readable.
  c.wrapWidth = size_t(std::max(40.0, (c.viewWidth - 2 * c.margin - 8 * c.u) / (0.52 * c.fontSize)));
  return c;
}

// The primary screen, the virtual desktop around it, the monitors and the windows.
void Picture::DrawDesktop(Canvas& c) {
  const RECT& desktop = layout_.desktop;
  const int screenWidth = layout_.screenWidth, screenHeight = layout_.screenHeight;
  if (c.widerDesktop)
    c.Add(
        "<rect class=\"desktop\" x=\"%ld\" y=\"%ld\" width=\"%ld\" height=\"%ld\" fill=\"#f6f7f9\" stroke=\"#999\" "
        "stroke-width=\"%.1f\" stroke-dasharray=\"%.1f\"><title>virtual desktop (%ld, %ld)-(%ld, %ld)</title></rect>\n",
        long(desktop.left), long(desktop.top), long(desktop.right - desktop.left), long(desktop.bottom - desktop.top),
        c.u / 2, 2 * c.u, long(desktop.left), long(desktop.top), long(desktop.right), long(desktop.bottom));
  c.Add("<rect class=\"screen\" x=\"0\" y=\"0\" width=\"%d\" height=\"%d\" fill=\"#eef1f5\" stroke=\"#333\" "
        "stroke-width=\"%.1f\"><title>primary screen %d x %d</title></rect>\n",
        screenWidth, screenHeight, c.u / 2, screenWidth, screenHeight);
  c.Add("<text x=\"0\" y=\"%.1f\" font-family=\"sans-serif\" font-size=\"%.1f\" fill=\"#333\">primary screen %d x %d"
        "</text>\n",
        -2 * c.u, 4 * c.u, screenWidth, screenHeight);
  for (const RECT& m : monitors_) {
    const std::string name = "monitor " + touch_model::RectText(m);
    c.Add("<rect class=\"monitor\" data-rect=\"%ld %ld %ld %ld\" x=\"%ld\" y=\"%ld\" width=\"%ld\" height=\"%ld\" "
          "fill=\"#e6ebf2\" fill-opacity=\"0.7\" stroke=\"#556\" stroke-width=\"%.1f\"><title>%s</title></rect>\n",
          long(m.left), long(m.top), long(m.right), long(m.bottom), long(m.left), long(m.top), long(m.right - m.left),
          long(m.bottom - m.top), c.u / 2, name.c_str());
    c.Add("<text x=\"%.1f\" y=\"%.1f\" font-family=\"sans-serif\" font-size=\"%.1f\" fill=\"#556\">%s</text>\n",
          m.left + c.u, m.top + 4 * c.u, 3 * c.u, name.c_str());
  }
  for (const auto& [windowClass, w] : windows_) {
    const std::string name = "window \"" + windowClass + "\" " + touch_model::RectText(w);
    c.Add("<rect class=\"window\" data-rect=\"%ld %ld %ld %ld\" x=\"%ld\" y=\"%ld\" width=\"%ld\" height=\"%ld\" "
          "fill=\"none\" stroke=\"#7a869a\" stroke-width=\"%.1f\" stroke-dasharray=\"%.1f %.1f\"><title>",
          long(w.left), long(w.top), long(w.right), long(w.bottom), long(w.left), long(w.top), long(w.right - w.left),
          long(w.bottom - w.top), c.u / 2, 3 * c.u, 1.5 * c.u);
    // The class name is text from the script or the platform, of any length and with any
    // characters, so it is escaped and appended rather than formatted into the buffer of Add.
    c.body += XmlEscape(name) + "</title></rect>\n";
    c.Add("<text x=\"%.1f\" y=\"%.1f\" font-family=\"sans-serif\" font-size=\"%.1f\" fill=\"#7a869a\">", w.left + c.u,
          w.top + 4 * c.u, 3 * c.u);
    c.body += XmlEscape(name) + "</text>\n";
  }
}

// The strokes past the cap, merged into one grey web.
void Picture::DrawMergedStrokes(Canvas& c) {
  const RECT& desktop = layout_.desktop;
  // The merged strokes: every pair of grid cells a contact went between, once.
  if (!segments_.empty()) {
    c.Add("<path class=\"merged\" fill=\"none\" stroke=\"#8a8f98\" stroke-opacity=\"0.6\" stroke-width=\"%.1f\" "
          "stroke-linecap=\"round\" d=\"",
          c.u * 0.6);
    // The reverse of the cell numbers made in MergeSegment, taken at the middle of the cell:
    // stored cell 32801 with cells of 3 and an origin of 0 is (33 + 0.5) x 3 = 100.5. The 32768
    // here and there must stay the same.
    auto centre = [&](uint64_t cell, long origin) { return double(origin) + (double(cell) - 32768 + 0.5) * cell_; };
    for (uint64_t key : segments_) {
      const uint64_t a = key >> 32, b = key & 0xffffffff;
      c.Add("M%.0f %.0f", centre(a >> 16, desktop.left), centre(a & 0xffff, desktop.top));
      // A key that pairs a cell with itself is a contact that did not move. A line of almost no
      // length with round caps shows as a dot.
      if (a == b)
        c.body += "h0.1";
      else
        c.Add("L%.0f %.0f", centre(b >> 16, desktop.left), centre(b & 0xffff, desktop.top));
    }
    c.Add("\"><title>%s past the first %zu, merged</title></path>\n",
          listing::Count(strokesSeen_ - kDrawnStrokes, "stroke", "strokes").c_str(), kDrawnStrokes);
  }
}

// Each stroke drawn one by one: its path, frame dots, held labels, down and up.
void Picture::DrawStrokes(Canvas& c) {
  // Shared by all strokes, so that a label also keeps clear of those of other contacts held
  // nearby.
  std::vector<std::pair<double, double>> heldLabels;  // where each held label went
  for (size_t i = 0; i < c.strokes.size(); ++i) {
    const Stroke& s = *c.strokes[i];
    const std::string colourText = Colour(i);
    const char* colour = colourText.c_str();
    std::string label = "contact " + std::to_string(s.pointerId) + ", " + s.source + ": " + s.call;
    if (s.tolerance)
      label += " (simplified: " + std::to_string(s.points.size()) + " of " + std::to_string(s.framesSeen) + " points)";
    c.Add("<g class=\"contact\" data-pointer-id=\"%u\"%s>\n<title>", unsigned(s.pointerId),
          s.tolerance ? " data-simplified=\"true\"" : "");
    c.body += XmlEscape(label) + "</title>\n";
    c.body += "<path class=\"contact\" fill=\"none\" stroke=\"" + colourText + "\" stroke-width=\"";
    c.Add("%.1f\" stroke-linejoin=\"round\" d=\"", c.u * 0.8);
    for (size_t p = 0; p < s.points.size(); ++p) c.Add("%s%d %d", p ? " L" : "M", s.points[p].x, s.points[p].y);
    c.body += "\"/>\n";
    for (const Point& p : s.points) {
      if (p.title.empty()) continue;
      c.Add("<circle class=\"frame\" data-frame=\"%d\" cx=\"%d\" cy=\"%d\" r=\"%.1f\" fill=\"%s\">", p.frame, p.x, p.y,
            c.u * 1.2, colour);
      c.body += "<title>" + XmlEscape(p.title) + "</title></circle>\n";
    }
    // A press held in place: one label with the number of frames that held it
    // (a tap's three frames say tap; a cancelled gesture's, that it was cancelled).
    for (const Held& h : s.held) {
      // Above the point, and above any label already there.
      double y = h.y - 4 * c.u;
      // A label closer than 22 units across and 3 units in height to an earlier one moves up. Each
      // step of 3.5 units clears the label it met, and as the list is finite the loop ends.
      while (std::any_of(heldLabels.begin(), heldLabels.end(), [&](const std::pair<double, double>& l) {
        return std::abs(l.first - h.x) < 22 * c.u && std::abs(l.second - y) < 3 * c.u;
      }))
        y -= 3.5 * c.u;
      heldLabels.push_back({double(h.x), y});
      const std::string what = s.tap && h.frames <= 3 ? "tap"
                               : "held " + std::to_string(h.frames) + " frames" + (s.cancelled ? ", cancelled" : "");
      c.Add("<text class=\"held\" data-frames=\"%d\" x=\"%d\" y=\"%.1f\" text-anchor=\"middle\" "
            "font-family=\"sans-serif\" font-size=\"%.1f\" fill=\"%s\">%s<title>frames %d to %d at "
            "the same point</title></text>\n",
            h.frames, h.x, y, 3 * c.u, colour, what.c_str(), h.first, h.last);
    }
    // Without a held label there is nothing to carry the word, so a cancelled stroke gets one of
    // its own above its last point.
    if (s.cancelled && s.held.empty() && !s.points.empty())
      c.Add("<text class=\"cancelled\" x=\"%d\" y=\"%.1f\" text-anchor=\"middle\" font-family=\"sans-serif\" "
            "font-size=\"%.1f\" fill=\"%s\">cancelled</text>\n",
            s.points.back().x, s.points.back().y - 4 * c.u, 3 * c.u, colour);
    if (s.drawDown) {
      // Simplify and AddPoint both keep the first point, so this is still the frame in which the
      // contact went down.
      const Point& p = s.points.front();
      c.Add("<circle class=\"down\" data-frame=\"%d\" data-x=\"%d\" data-y=\"%d\" cx=\"%d\" cy=\"%d\" r=\"%.1f\" "
            "fill=\"%s\" stroke=\"white\" stroke-width=\"%.1f\"><title>down, frame %d</title></circle>\n",
            p.frame, p.x, p.y, p.x, p.y, c.u * 2.6, colour, c.u * 0.5, p.frame);
    }
    if (s.drawUp) {
      const Point& p = s.points.back();
      c.Add("<rect class=\"up\" data-frame=\"%d\" data-x=\"%d\" data-y=\"%d\" x=\"%.1f\" y=\"%.1f\" width=\"%.1f\" "
            "height=\"%.1f\" fill=\"white\" fill-opacity=\"0.6\" stroke=\"%s\" stroke-width=\"%.1f\"><title>up, frame %d"
            "</title></rect>\n",
            p.frame, p.x, p.y, p.x - c.u * 2.4, p.y - c.u * 2.4, c.u * 4.8, c.u * 4.8, colour, c.u * 0.8, p.frame);
    }
    c.Add("</g>\n");
  }

  // Gestures refused before any frame: the path they asked for, dashed, from an open circle.
  for (const RefusedGesture& g : refusedGestures_) {
    c.Add("<g class=\"refused-gesture\" data-number=\"%d\"><title>", g.number);
    c.body += XmlEscape(g.title) + "</title>\n";
    for (const auto& contact : g.contacts) {
      c.Add("<circle cx=\"%ld\" cy=\"%ld\" r=\"%.1f\" fill=\"none\" stroke=\"#c00000\" stroke-width=\"%.1f\"/>\n",
            long(contact[0].x), long(contact[0].y), 2.2 * c.u, c.u * 0.6);
      // A gesture of one point, such as a tap, has no line to draw; the open circle alone shows
      // it.
      if (contact.size() < 2) continue;
      c.Add("<path fill=\"none\" stroke=\"#c00000\" stroke-width=\"%.1f\" stroke-dasharray=\"%.1f %.1f\" d=\"",
            c.u * 0.7, c.u * 2, c.u * 1.2);
      for (size_t p = 0; p < contact.size(); ++p)
        c.Add("%s%ld %ld", p ? " L" : "M", long(contact[p].x), long(contact[p].y));
      c.body += "\"/>\n";
    }
    c.Add("</g>\n");
  }
  // Each path as the host gave it: its waypoints joined, dashed over its
  // strokes (which follow it), and a ring with its length at each pause.
  for (const PathDrawing& path : paths_) {
    c.body += "<g class=\"path\"><title>" + XmlEscape(path.title) + "</title>\n";
    for (const std::vector<Waypoint>& waypoints : path.contacts) {
      c.Add("<path class=\"waypoints\" fill=\"none\" stroke=\"#1d2b45\" stroke-opacity=\"0.9\" stroke-width=\"%.1f\" "
          "stroke-dasharray=\"%.1f %.1f\" d=\"",
          c.u * 0.5, 2 * c.u, 1.2 * c.u);
      for (size_t p = 0; p < waypoints.size(); ++p) c.Add("%s%d %d", p ? " L" : "M", waypoints[p].x, waypoints[p].y);
      c.body += "\"/>\n";
      // A square turned by 45 degrees around the waypoint, so it reads as a diamond and is not
      // taken for the square of an up marker. The titles count waypoints from 1.
      for (size_t p = 0; p < waypoints.size(); ++p)
        c.Add("<rect class=\"waypoint\" x=\"%.1f\" y=\"%.1f\" width=\"%.1f\" height=\"%.1f\" fill=\"white\" "
            "stroke=\"#5a6b8c\" stroke-width=\"%.1f\" transform=\"rotate(45 %d %d)\"><title>waypoint %zu: (%d, %d) at "
            "%d ms</title></rect>\n",
            waypoints[p].x - 1.2 * c.u, waypoints[p].y - 1.2 * c.u, 2.4 * c.u, 2.4 * c.u, c.u * 0.4, waypoints[p].x,
            waypoints[p].y, p + 1, waypoints[p].x, waypoints[p].y, waypoints[p].atMs);
    }
    for (const Pause& pause : path.pauses) {
      c.Add(
          "<g class=\"pause\" data-ms=\"%d\"><circle cx=\"%d\" cy=\"%d\" r=\"%.1f\" fill=\"none\" stroke=\"#2a8a5a\" "
          "stroke-width=\"%.1f\"/><text x=\"%.1f\" y=\"%d\" font-family=\"sans-serif\" font-size=\"%.1f\" "
          "fill=\"#2a8a5a\" stroke=\"white\" stroke-width=\"%.2f\" paint-order=\"stroke\">pause %d "
          "ms</text><title>still at "
          "(%d, %d) from %d to %d ms</title></g>\n",
          pause.toMs - pause.fromMs, pause.x, pause.y, c.u * 4, c.u * 0.7, pause.x + 5 * c.u, pause.y + int(6 * c.u),
          3 * c.u, c.u * 0.6, pause.toMs - pause.fromMs, pause.x, pause.y, pause.fromMs, pause.toMs);
    }
    c.body += "</g>\n";
  }
}

// The markers of single contacts: no pointer flags, refused, shifted by the edge clamp.
void Picture::DrawMarks(Canvas& c) {
  // Frames of no defined phase: a grey cross at each contact.
  for (const Mark& m : undefinedMarks_) {
    c.Add(
        "<path class=\"undefined\" data-frame=\"%d\" data-x=\"%d\" data-y=\"%d\" stroke=\"#666\" stroke-width=\"%.1f\" "
        "d=\"",
        m.frame, m.x, m.y, c.u * 0.8);
    // Cross writes path data into the still open d attribute, so it has to come between the two
    // pieces of markup.
    c.Cross(m.x, m.y, 2 * c.u);
    c.body += "\"><title>" + XmlEscape(m.title) + "</title></path>\n";
  }
  // Refused contacts: where the frame asked the contact to be, struck through,
  // and no stroke to it.
  for (const Mark& m : refusedMarks_) {
    c.Add("<path class=\"refused\" data-frame=\"%d\" data-x=\"%d\" data-y=\"%d\" fill=\"white\" fill-opacity=\"0.5\" "
          "stroke=\"#c00000\" stroke-width=\"%.1f\" stroke-dasharray=\"%.1f %.1f\" d=\"",
          m.frame, m.x, m.y, c.u * 0.7, c.u * 1.2, c.u * 0.6);
    c.RefusedSign(m.x, m.y, 2.6 * c.u);
    c.body += "\"><title>" + XmlEscape(m.title) + "</title></path>\n";
  }
  // Frames the edge clamp shifted: an arrow from where the pair was asked to
  // be to where it was put.
  std::vector<std::pair<double, double>> shiftLabels;  // where each shift's label went
  // Frame adds the marks of one frame one after another, so comparing with the last labelled frame
  // is enough to label a pair once. The -1 stands for no frame labelled yet.
  int labelledFrame = -1;
  for (const Mark& m : shiftedMarks_) {
    // Below the contact, clear of the held labels above it; from where the
    // pair was asked to be, but within the drawn desktop.
    const double asked = m.x - m.dx;
    // The arrow's tail stays inside the desktop even if the place asked for was far off it; the
    // title and data-dx still give the full shift.
    const double from = std::clamp(asked, double(layout_.desktop.left), double(layout_.desktop.right - 1));
    // The arrowhead's two strokes run back from the tip against the movement: a shift to the left
    // has its head open to the right, so the offset is positive.
    const double head = m.dx < 0 ? 2 * c.u : -2 * c.u, y = m.y + 4 * c.u;
    c.Add("<path class=\"shifted\" data-frame=\"%d\" data-x=\"%d\" data-y=\"%d\" data-dx=\"%d\" fill=\"none\" "
          "stroke=\"#d07000\" stroke-width=\"%.1f\" d=\"M%.1f %.1f L%d %.1f M%.1f %.1f L%d %.1f L%.1f %.1f\">",
          m.frame, m.x, m.y, m.dx, c.u * 0.6, from, y, m.x, y, m.x + head, y - 2 * c.u, m.x, y, m.x + head, y + 2 * c.u);
    c.body += "<title>" + XmlEscape(m.title) + "</title></path>\n";
    // One label per shifted frame (a pair's contacts share the shift), below any placed near it.
    if (m.frame == labelledFrame) continue;
    labelledFrame = m.frame;
    // A label one step (3 units) below another is clear of it: the test
    // allows a hair less, or the 32-bit build's x87 arithmetic, which keeps
    // more precision in registers, would decide the exact step either way.
    double labelY = y + 3.5 * c.u;
    while (std::any_of(shiftLabels.begin(), shiftLabels.end(), [&](const std::pair<double, double>& l) {
      return std::abs(l.first - from) < 12 * c.u && std::abs(l.second - labelY) < 3 * c.u - c.u / 64;
    }))
      labelY += 3 * c.u;
    shiftLabels.push_back({from, labelY});
    c.Add("<text class=\"shift\" x=\"%.1f\" y=\"%.1f\" text-anchor=\"middle\" font-family=\"sans-serif\" "
          "font-size=\"%.1f\" fill=\"#d07000\">%d px</text>\n",
          from, labelY, 2.6 * c.u, m.dx);
  }
}

// The numbered warnings where they happened.
void Picture::DrawWarnings(Canvas& c) {
  // Warnings: a red ring where each happened, numbered as in the legend.
  for (size_t i = 0; i < numbered_.size();) {
    const NumberedWarning& w = numbered_[i];
    // Warnings of one frame were numbered in a row, so they stand together and share a ring
    // labelled, say, "3,4". Warnings with frame -1 are never grouped, although their frame numbers
    // are equal, because they have no frame in common.
    size_t end = i + 1;
    while (end < numbered_.size() && w.frame >= 0 && numbered_[end].frame == w.frame) ++end;
    // A warning without a place gets no ring; the time strip and the legend still show it under
    // the same number.
    if (w.located) {
      std::string numbers, titles;
      bool allExpected = true;
      for (size_t k = i; k < end; ++k) {
        const NumberedWarning& n = numbered_[k];
        if (k > i) {
          numbers += ',';
          titles += '\n';
        }
        numbers += std::to_string(n.number);
        titles += std::to_string(n.number) + ". " + Declared(n.expected) + n.text;
        // One undeclared warning in the group is enough to give the ring the colour of unexpected
        // ones, so an expected warning cannot hide it.
        allExpected &= !n.expected.empty();
      }
      const char* colour = allExpected ? kExpectedColour : kWarningColour;
      c.Add("<g class=\"warning\" data-frame=\"%d\" data-numbers=\"%s\"><circle class=\"warning\" data-frame=\"%d\" "
            "cx=\"%d\" cy=\"%d\" r=\"%.1f\" fill=\"none\" stroke=\"%s\" stroke-width=\"%.1f\"/>",
            w.frame, numbers.c_str(), w.frame, w.x, w.y, c.u * 5, colour, c.u * 1.2);
      c.Add("<text x=\"%.1f\" y=\"%.1f\" font-family=\"sans-serif\" font-weight=\"bold\" font-size=\"%.1f\" "
            "fill=\"%s\" stroke=\"white\" stroke-width=\"%.2f\" paint-order=\"stroke\">%s</text>",
            w.x + 4.2 * c.u, w.y - 4.2 * c.u, 4.2 * c.u, colour, c.u * 0.6, numbers.c_str());
      c.body += "<title>" + XmlEscape(w.where + "\n" + titles) + "</title></g>\n";
    }
    i = end;
  }
}

// The time strip under the screen.
void Picture::DrawTimeStrip(Canvas& c) {
  // The time strip: a row per pointer id, each contact's life a bar from its
  // first frame to its last, the warnings at their times.
  const double laneHeight = 6 * c.u;
  // The vertical order is the lane for the warnings' numbers, then the rows, then the ticks.
  // DrawLegend starts from stripBottom, so these fields must be set before it runs.
  c.rowHeight = 7 * c.u;
  c.stripTop = c.bottom + c.margin + 2 * c.u;
  c.stripLeft = c.left + 22 * c.u;
  c.stripWidth = double(c.right) - c.stripLeft;
  c.rowsTop = c.stripTop + laneHeight;
  // Room for at least one row is kept, so a run without contacts still has a strip to show its
  // warnings in.
  c.stripBottom = c.rowsTop + std::max(c.rows, 1) * c.rowHeight;
  // At least 1 ms, because TimeX divides by it and a run may end at time 0.
  c.spanMs = std::max(endMs_, 1.0);
  c.Add("<g class=\"strip\" data-left=\"%.2f\" data-width=\"%.2f\" data-ms=\"%.3f\" data-top=\"%.2f\" "
        "data-height=\"%.2f\" font-family=\"sans-serif\" font-size=\"%.1f\" fill=\"#333\">\n",
        c.stripLeft, c.stripWidth, c.spanMs, c.stripTop, c.stripBottom - c.stripTop, 3 * c.u);
  c.Add("<rect x=\"%.1f\" y=\"%.1f\" width=\"%.1f\" height=\"%.1f\" fill=\"#f7f8fa\" stroke=\"#bbb\" "
        "stroke-width=\"%.2f\"/>\n",
        c.stripLeft, c.rowsTop, c.stripWidth, c.stripBottom - c.rowsTop, c.u / 4);
  c.Add("<text x=\"%.1f\" y=\"%.1f\">time</text>\n", double(c.left), c.stripTop + 4 * c.u);
  for (int r = 0; r < c.rows; ++r) {
    const double y = c.rowsTop + r * c.rowHeight;
    if (r)
      c.Add("<path d=\"M%.1f %.1f h%.1f\" stroke=\"#ddd\" stroke-width=\"%.2f\"/>", c.stripLeft, y, c.stripWidth,
            c.u / 4);
    if (size_t(r) < rowIds_.size())
      c.Add("<text x=\"%.1f\" y=\"%.1f\">contact %u</text>\n", double(c.left), y + c.rowHeight * 0.7,
            unsigned(rowIds_[r]));
    else
      c.Add("<text x=\"%.1f\" y=\"%.1f\">other contacts</text>\n", double(c.left), y + c.rowHeight * 0.7);
  }
  const double step = TickStep(c.spanMs, 8);
  // The small allowance keeps the last tick when repeated addition has drifted just past the end.
  // A span of 1000 ms has a step of 200 and six ticks, from 0 to 1000.
  for (double t = 0; t <= c.spanMs + step / 1000; t += step) {
    c.Add("<path d=\"M%.1f %.1f v%.1f\" stroke=\"#999\" stroke-width=\"%.2f\"/>", c.TimeX(t), c.stripBottom, 1.5 * c.u,
          c.u / 4);
    c.Add("<text x=\"%.1f\" y=\"%.1f\" text-anchor=\"middle\">%s</text>\n", c.TimeX(t), c.stripBottom + 5 * c.u,
          TickLabel(t, step).c_str());
  }
  for (size_t r = 0; r < bins_.size(); ++r) {
    const double y = c.rowsTop + r * c.rowHeight + c.rowHeight * 0.25;
    for (int b = 0; b < kStripBins;) {
      // Neighbouring bins with any life in them are joined into one bar, so a busy row needs a few
      // rectangles instead of one per bin.
      if (bins_[r][b] <= 0) {
        ++b;
        continue;
      }
      int end = b;
      while (end < kStripBins && bins_[r][end] > 0) ++end;
      c.Add("<rect class=\"merged-life\" x=\"%.2f\" y=\"%.1f\" width=\"%.2f\" height=\"%.1f\" fill=\"#8a8f98\"/>",
            c.TimeX(b * binMs_), y, std::max(c.TimeX(end * binMs_) - c.TimeX(b * binMs_), c.u * 0.3), c.rowHeight * 0.5);
      b = end;
    }
  }
  for (size_t i = 0; i < c.strokes.size(); ++i) {
    const Stroke& s = *c.strokes[i];
    const double y = c.rowsTop + Row(s.pointerId) * c.rowHeight + c.rowHeight * 0.2;
    // A life too short to see at this scale is widened to half a unit; data-start and data-end
    // keep the true times.
    const double x0 = c.TimeX(s.startMs), width = std::max(c.TimeX(s.endMs) - x0, c.u * 0.5);
    c.Add("<rect class=\"life\" data-pointer-id=\"%u\" data-start=\"%.1f\" data-end=\"%.1f\" x=\"%.2f\" y=\"%.1f\" "
          "width=\"%.2f\" height=\"%.1f\" rx=\"%.1f\" fill=\"%s\"><title>",
          unsigned(s.pointerId), s.startMs, s.endMs, x0, y, width, c.rowHeight * 0.6, c.u * 0.6, Colour(i).c_str());
    c.body += XmlEscape("contact " + std::to_string(s.pointerId) + ", " + s.source + ": " + s.call +
                     "; " + Ms(s.startMs) + " to " + Ms(s.endMs) + " (" + Ms(s.endMs - s.startMs) + ")") +
            "</title></rect>\n";
  }
  auto rowOf = [&](UINT32 id) { return c.rowsTop + Row(id) * c.rowHeight + c.rowHeight / 2; };
  for (const Mark& m : refusedMarks_) {
    c.Add("<path class=\"refused-time\" data-frame=\"%d\" stroke=\"#c00000\" stroke-width=\"%.1f\" d=\"", m.frame,
          c.u * 0.6);
    c.Cross(c.TimeX(m.timeMs), rowOf(m.pointerId), 1.6 * c.u);
    c.body += "\"><title>" + XmlEscape(Ms(m.timeMs) + ": " + m.title) + "</title></path>\n";
  }
  for (const Mark& m : undefinedMarks_) {
    c.Add("<path stroke=\"#666\" stroke-width=\"%.1f\" d=\"", c.u * 0.6);
    c.Cross(c.TimeX(m.timeMs), rowOf(m.pointerId), 1.2 * c.u);
    c.body += "\"/>";
  }
  for (const NumberedWarning& w : numbered_) {
    // The line runs down through all rows, so a warning can be matched by eye with whatever
    // contacts were alive at that time.
    const double x = c.TimeX(w.timeMs);
    const char* colour = w.expected.empty() ? kWarningColour : kExpectedColour;
    c.Add(
        "<g class=\"warning-time\" data-number=\"%d\" data-time=\"%.1f\"%s><path d=\"M%.1f %.1f V%.1f\" "
        "stroke=\"%s\" stroke-width=\"%.2f\"/><text x=\"%.1f\" y=\"%.1f\" text-anchor=\"middle\" "
        "font-weight=\"bold\" fill=\"%s\">%d</text><title>",
        w.number, w.timeMs, w.expected.empty() ? "" : " data-expected=\"true\"", x, c.rowsTop - c.u, c.stripBottom,
        colour, c.u * 0.4, x, c.rowsTop - 1.5 * c.u, colour, w.number);
    c.body += XmlEscape(std::to_string(w.number) + ". " + Declared(w.expected) + Ms(w.timeMs) + ", " + w.where + ": " +
                     w.text) +
            "</title></g>\n";
  }
  c.body += "</g>\n";
}

// The legend under the time strip; it sets the picture's height.
void Picture::DrawLegend(Canvas& c) {
  // Legend: the marker shapes, what each colour is, the warnings' texts, and
  // what the picture leaves out.
  const double legendLine = 6 * c.u;
  double y = c.stripBottom + 8 * c.u + legendLine;
  c.Add("<g class=\"legend\" font-family=\"sans-serif\" font-size=\"%.1f\" fill=\"#222\">\n", c.fontSize);
  // Markers go left to right from here. After each one `next` must be given the very text just
  // drawn, as it estimates the width from its length: "down" moves on by 10 units plus 4 x 0.55 x
  // 3.6, so 17.92 units.
  double x = c.viewLeft + c.margin;
  // The next marker goes after this one's label.
  auto next = [&](const char* label) { x += 10 * c.u + std::strlen(label) * 0.55 * c.fontSize; };
  c.Add("<circle cx=\"%.1f\" cy=\"%.1f\" r=\"%.1f\" fill=\"#555\"/><text x=\"%.1f\" y=\"%.1f\">down</text>\n", x,
        y - c.fontSize / 3, c.u * 2, x + 4 * c.u, y);
  next("down");
  c.Add("<rect x=\"%.1f\" y=\"%.1f\" width=\"%.1f\" height=\"%.1f\" fill=\"white\" stroke=\"#555\" stroke-width=\"%.1f\"/>"
        "<text x=\"%.1f\" y=\"%.1f\">up</text>\n",
        x - 2 * c.u, y - c.fontSize / 3 - 2 * c.u, 4 * c.u, 4 * c.u, c.u * 0.8, x + 4 * c.u, y);
  next("up");
  c.Add("<circle cx=\"%.1f\" cy=\"%.1f\" r=\"%.1f\" fill=\"none\" stroke=\"#e00000\" stroke-width=\"%.1f\"/>"
        "<text x=\"%.1f\" y=\"%.1f\">warning, numbered</text>\n",
        x, y - c.fontSize / 3, c.u * 2.4, c.u * 0.8, x + 4 * c.u, y);
  next("warning, numbered");
  c.Add("<path fill=\"none\" stroke=\"#c00000\" stroke-width=\"%.1f\" stroke-dasharray=\"%.1f %.1f\" d=\"", c.u * 0.7,
        c.u * 1.2, c.u * 0.6);
  c.RefusedSign(x, y - c.fontSize / 3, 2.2 * c.u);
  c.Add("\"/><text x=\"%.1f\" y=\"%.1f\">refused: the contact did not go there</text>\n", x + 4 * c.u, y);
  next("refused: the contact did not go there");
  c.Add("<path stroke=\"#666\" stroke-width=\"%.1f\" d=\"", c.u * 0.8);
  c.Cross(x, y - c.fontSize / 3, 2 * c.u);
  c.Add("\"/><text x=\"%.1f\" y=\"%.1f\">no pointer flags</text>\n", x + 4 * c.u, y);
  next("no pointer flags");
  c.Add(
      "<path fill=\"none\" stroke=\"#d07000\" stroke-width=\"%.1f\" d=\"M%.1f %.1f h%.1f M%.1f %.1f l%.1f %.1f "
      "l%.1f %.1f\"/><text x=\"%.1f\" y=\"%.1f\">shifted by the edge clamp</text>\n",
      c.u * 0.6, x + 3 * c.u, y - c.fontSize / 3, -6 * c.u, x + c.u, y - c.fontSize / 3 - 2 * c.u, -4 * c.u, 2 * c.u,
      4 * c.u, 2 * c.u, x + 5 * c.u, y);
  if (!paths_.empty()) {  // a line of its own: the markers of paths
    y += legendLine;
    x = c.viewLeft + c.margin;
    c.Add(
        "<path fill=\"none\" stroke=\"#1d2b45\" stroke-width=\"%.1f\" stroke-dasharray=\"%.1f %.1f\" d=\"M%.1f %.1f "
        "h%.1f\"/><rect x=\"%.1f\" y=\"%.1f\" width=\"%.1f\" height=\"%.1f\" fill=\"white\" stroke=\"#5a6b8c\" "
        "stroke-width=\"%.1f\" transform=\"rotate(45 %.1f %.1f)\"/><text x=\"%.1f\" y=\"%.1f\">a path's waypoints, "
        "joined</text>\n",
        c.u * 0.5, 2 * c.u, 1.2 * c.u, x - 3 * c.u, y - c.fontSize / 3, 6 * c.u, x - 1.2 * c.u,
        y - c.fontSize / 3 - 1.2 * c.u, 2.4 * c.u, 2.4 * c.u, c.u * 0.4, x, y - c.fontSize / 3, x + 5 * c.u, y);
    next("a path's waypoints, joined");
    c.Add("<circle cx=\"%.1f\" cy=\"%.1f\" r=\"%.1f\" fill=\"none\" stroke=\"#2a8a5a\" stroke-width=\"%.1f\"/>"
        "<text x=\"%.1f\" y=\"%.1f\">a pause: two waypoints at one point</text>\n",
        x, y - c.fontSize / 3, c.u * 2.4, c.u * 0.7, x + 4 * c.u, y);
  }

  for (size_t i = 0; i < c.strokes.size() && i < kLegendStrokes; ++i) {
    y += legendLine;
    const Stroke& s = *c.strokes[i];
    c.Add("<rect x=\"%.1f\" y=\"%.1f\" width=\"%.1f\" height=\"%.1f\" fill=\"%s\"/>", c.viewLeft + c.margin,
          y - c.fontSize * 0.8, 6 * c.u, c.fontSize * 0.8, Colour(i).c_str());
    const std::vector<std::string> lines =
        Wrap("contact " + std::to_string(s.pointerId) + ", from " + s.source + ": " + s.call, c.wrapWidth);
    // The first line stands beside the swatch drawn above; each further line of a wrapped text
    // moves down by one step and keeps the same indent.
    for (size_t l = 0; l < lines.size(); ++l) {
      if (l) y += legendLine;
      c.Add("<text x=\"%.1f\" y=\"%.1f\">", c.viewLeft + c.margin + 8 * c.u, y);
      c.body += XmlEscape(lines[l]) + "</text>\n";
    }
  }
  if (c.strokes.size() > kLegendStrokes) {
    y += legendLine;
    c.Add("<text x=\"%.1f\" y=\"%.1f\">and %s more in the same colours</text>\n", c.viewLeft + c.margin + 8 * c.u, y,
          listing::Count(c.strokes.size() - kLegendStrokes, "stroke", "strokes").c_str());
  }
  if (!segments_.empty()) {
    y += legendLine;
    c.Add("<rect x=\"%.1f\" y=\"%.1f\" width=\"%.1f\" height=\"%.1f\" fill=\"#8a8f98\"/><text x=\"%.1f\" y=\"%.1f\">"
          "%s past the first %zu, merged on a grid of %d px</text>\n",
          c.viewLeft + c.margin, y - c.fontSize * 0.8, 6 * c.u, c.fontSize * 0.8, c.viewLeft + c.margin + 8 * c.u, y,
          listing::Count(strokesSeen_ - kDrawnStrokes, "stroke", "strokes").c_str(), kDrawnStrokes, cell_);
  }
  if (!numbered_.empty()) {
    y += legendLine * 1.4;
    // The heading counts the warnings seen, which may be more than the entries listed below it.
    // The temporary string behind c_str() lives until the whole call to Add has ended, so passing
    // its pointer is valid.
    c.Add("<text x=\"%.1f\" y=\"%.1f\" font-weight=\"bold\">%s%s</text>\n", c.viewLeft + c.margin, y,
          listing::Count(warnings_.seen, "warning", "warnings").c_str(),
          expected_ ? (", " + std::to_string(expected_) + " of them expected: a mistake made on purpose").c_str() : "");
  }
  for (const NumberedWarning& w : numbered_) {
    const std::vector<std::string> lines =
        Wrap(Declared(w.expected) + Ms(w.timeMs) + ", " + w.where + ": " + w.text, c.wrapWidth);
    for (size_t l = 0; l < lines.size(); ++l) {
      y += legendLine;
      // The number stands on the first line of an entry, in bold and in the colour of its ring and
      // its line in the strip; continuation lines have the indent alone.
      if (l == 0)
        c.Add("<text class=\"warning-text\" data-number=\"%d\" x=\"%.1f\" y=\"%.1f\" font-weight=\"bold\" "
              "fill=\"%s\">%d</text>",
              w.number, c.viewLeft + c.margin, y, w.expected.empty() ? kWarningColour : kExpectedColour, w.number);
      c.Add("<text x=\"%.1f\" y=\"%.1f\">", c.viewLeft + c.margin + 8 * c.u, y);
      c.body += XmlEscape(lines[l]) + "</text>\n";
    }
  }
  if (c.summarises) {
    y += legendLine * 1.4;
    std::string text = "not drawn one by one: ";
    for (size_t i = 0; i < c.leftOut.size(); ++i) text += (i ? ", " : "") + c.leftOut[i];
    for (const std::string& line : Wrap(text, c.wrapWidth)) {
      c.Add("<text x=\"%.1f\" y=\"%.1f\" fill=\"#805000\">", c.viewLeft + c.margin, y);
      c.body += XmlEscape(line) + "</text>\n";
      y += legendLine;
    }
  }
  c.body += "</g>\n";
  // One more line below the last baseline, measured from the top of the view. Document needs this
  // for the viewBox and the background, so the legend has to be laid out before the document's
  // head is written.
  c.viewHeight = y + legendLine - c.viewTop;
}

// The document around the body: its view, title and summary.
std::string Picture::Document(const Canvas& c) const {
  std::string svg;
  char buffer[768];
  auto head = [&](const char* format, auto... values) {
    std::snprintf(buffer, sizeof buffer, format, values...);
    svg += buffer;
  };
  head("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n");
  // The width is fixed at 1200 and the height follows the view's proportions: a view of 2022.4 x
  // 1516.8 is shown at 1200 x 900. Coordinates inside stay in desktop pixels.
  head("<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"%.1f %.1f %.1f %.1f\" width=\"1200\" height=\"%.0f\" "
       "data-unit=\"%.3f\"%s>\n",
       c.viewLeft, c.viewTop, c.viewWidth, c.viewHeight, 1200 * c.viewHeight / c.viewWidth, c.u,
       c.summarises ? " data-summarised=\"true\"" : "");
  const std::string totals = listing::Count(frames_, "frame", "frames") + ", " +
                             listing::Count(strokesSeen_, "stroke", "strokes") + ", " +
                             listing::Count(refusedFrames_, "refused", "refused") + ", " +
                             listing::Count(warnings_.seen, "warning", "warnings");
  // Needs no escaping, as the totals consist of counts and fixed words.
  svg += "<title>morvana-trace: " + totals + "</title>\n";
  head("<rect class=\"background\" x=\"%.1f\" y=\"%.1f\" width=\"%.1f\" height=\"%.1f\" fill=\"white\"/>\n", c.viewLeft,
       c.viewTop, c.viewWidth, c.viewHeight);
  if (c.summarises) {
    std::string what;
    for (size_t i = 0; i < c.leftOut.size(); ++i) what += (i ? ", " : "") + c.leftOut[i];
    svg += "<desc class=\"summary\">" + XmlEscape("This picture summarises the run (" + totals + "): " + what) +
           "</desc>\n";
    // Eight units above the highest thing drawn, in the extra space Measure leaves at the top when
    // something was left out.
    head("<text class=\"summary\" x=\"0\" y=\"%.1f\" font-family=\"sans-serif\" font-size=\"%.1f\" fill=\"#805000\">",
         c.top - 8 * c.u, 4 * c.u);
    svg += XmlEscape("This picture summarises a long run of " + totals + ": the legend counts what it leaves out") +
           "</text>\n";
  }
  svg += c.body;
  svg += "</svg>\n";
  return svg;
}

std::string Picture::Render() {
  // Measure comes first since it closes the open strokes and fixes the geometry. SVG paints in
  // document order, so the desktop lies under the strokes and the warnings on top of them. The
  // last steps depend on each other: the time strip sets where the legend begins, and the legend
  // sets the height that Document writes.
  Canvas c = Measure();
  DrawDesktop(c);
  DrawMergedStrokes(c);
  DrawStrokes(c);
  DrawMarks(c);
  DrawWarnings(c);
  DrawTimeStrip(c);
  DrawLegend(c);
  return Document(c);
}

namespace {

// The picture written to a file at the end of the run.
class SvgWriter : public Writer {
 public:
  explicit SvgWriter(std::string path) : path_(std::move(path)) {}
  bool Open(std::string* error) override {
    // Creates or empties the file before the run, so that a path that cannot be written is
    // reported at once and not after the whole run. The stream is a temporary and closes here; End
    // opens the file again.
    if (std::ofstream(path_, std::ios::binary)) return true;
    *error = "cannot write " + path_;
    return false;
  }
  void Start(const Layout& layout) override { picture_.Start(layout); }
  void Setting(const SettingEvent& setting) override { picture_.Setting(setting); }
  void Gesture(const GestureEvent& gesture) override { picture_.Gesture(gesture); }
  void GestureEnd(const GestureEndEvent& end) override { picture_.GestureEnd(end); }
  void Call(const CallEvent& call) override { picture_.Call(call); }
  bool End(const EndEvent& end, std::string* error) override {
    // The last layout and warnings have to be in the picture before it is rendered. Until this
    // point the events have only been gathered in memory, so a run that never reaches its end
    // leaves the file empty.
    picture_.End(end);
    // Binary mode keeps each "\n" as written instead of turning it into "\r\n" on Windows.
    std::ofstream out(path_, std::ios::binary);
    out << picture_.Render();
    if (!out) {
      if (error) *error = "cannot write " + path_;
      return false;
    }
    return true;
  }

 private:
  std::string path_;
  Picture picture_;
};

}  // namespace

// Making the writer touches no file: it only stores the path, and Open is what checks it.
std::unique_ptr<Writer> SvgPicture(const std::string& path) { return std::make_unique<SvgWriter>(path); }

}  // namespace trace
