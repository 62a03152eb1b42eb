// The picture of a run, built as its frames arrive: the screen with the
// monitors and the scripted window, each contact's stroke, a time strip of
// each contact's life, and the numbered warnings with their texts. It keeps a
// bounded summary, so a run of any length draws in the same memory and to a
// file that stays small enough to render: past a budget strokes are
// simplified or merged, and each kind of marker has a cap past which it is
// counted in the legend instead of drawn.
#pragma once

#include <windows.h>

#include <cstdint>
#include <map>
#include <string>
#include <unordered_set>
#include <vector>

#include "writer.h"

namespace trace {

class Picture {
 public:
  // The caps: past each, the rest is counted in the legend.
  static constexpr size_t kDrawnStrokes = 120;      // strokes drawn one by one; later ones merge into one grey web
  static constexpr size_t kPointsPerStroke = 200;   // past this a stroke is simplified
  static constexpr size_t kFrameDots = 3000;        // a dot with a hover text per frame of a drawn stroke
  static constexpr size_t kDowns = 120, kUps = 120, kHeld = 200;
  static constexpr size_t kWarnings = 30;           // numbered markers, and their legend lines
  static constexpr size_t kRefused = 200, kUndefined = 200, kShifted = 200;
  static constexpr size_t kLegendStrokes = 24;      // legend lines naming a stroke's colour
  static constexpr size_t kWindows = 16, kMonitors = 16;
  static constexpr size_t kOpenStrokes = 64;        // contacts followed at once; past this the oldest ends
  static constexpr size_t kMergedSegments = 20000;  // cells joined by the merged strokes
  static constexpr size_t kStripRows = 8;           // pointer ids with a row of their own
  static constexpr int kStripBins = 1024;           // time resolution of the merged strokes' lives
  static constexpr size_t kPaths = 30;              // paths drawn as their waypoints joined
  static constexpr size_t kWaypoints = 2000;        // waypoint and pause markers of those paths, in all

  // The run's events, in order (writer.h).
  void Start(const Layout& layout);
  void Setting(const SettingEvent& setting);
  void Gesture(const GestureEvent& gesture);
  void GestureEnd(const GestureEndEvent& end);
  void Call(const CallEvent& call);
  void End(const EndEvent& end);
  // The whole picture, as an SVG document; contacts still active end where
  // they were last seen.
  std::string Render();

 private:
  struct Warned {
    std::string keyword;  // its rule's
    std::string text;     // as the listing words it, after "warning: "
    int record = -1;   // the contact of the frame it is about; -1: the call as a whole
  };
  // One frame as the picture needs it.
  struct FrameInput {
    int index = 0;
    double timeMs = 0;
    const std::vector<POINTER_TOUCH_INFO>* contacts = nullptr;
    bool accepted = true;
    DWORD error = 0;  // the refusal's code
    std::vector<Warned> warnings;
    int shiftedPx = 0;  // the edge clamp moved the pair this far along x (negative: left); 0: not shifted
    int gesture = 0;    // the gesture call that made it; 0: none
    std::string source;  // where the call came from: "line 7" of the script, or "call 12" of a listing
    std::string call;    // the call, described
    std::string strokeName;  // what a stroke it starts is named after: the gesture call, or else the call
  };
  struct Point {
    int x, y, frame;
    std::string title;  // set for a point that has a frame dot
  };
  struct Held {
    int x, y, frames, first, last;
  };
  struct Stroke {
    UINT32 pointerId = 0;
    int gesture = 0;         // the gesture call that made it; 0: none
    bool tap = false;        // a tap's: its three frames at one point are a tap, not a held press
    bool cancelled = false;  // its gesture was cancelled (MorvanaCancelGesture)
    std::string source, call;
    std::vector<Point> points;
    size_t framesSeen = 0;
    int tolerance = 0;  // simplification: points kept at least this far apart
    size_t order = 0;  // strokes in the order they started
    bool down = false, up = false, drawDown = false, drawUp = false;
    double startMs = 0, endMs = 0;
    std::vector<Held> held;
    // The current run of frames at one point, for the held label.
    int runX = 0, runY = 0, runFirst = 0, runLast = 0, runFrames = 0;
    bool merged = false;  // past the stroke cap: drawn only as grey cells
    int cellX = 0, cellY = 0;
  };
  // A path gesture's waypoints as the host gave them, beneath its strokes.
  struct Waypoint {
    int x, y, atMs;
  };
  struct Pause {  // consecutive waypoints at one point: the contacts still
    int x, y, fromMs, toMs;
  };
  struct PathDrawing {
    std::string title;                     // the gesture call
    std::vector<std::vector<Waypoint>> contacts;  // one list per contact
    std::vector<Pause> pauses;
  };
  struct Mark {  // a marker at one contact of one frame
    int frame, x, y;
    double timeMs;
    UINT32 pointerId;
    std::string title;
    int dx = 0;  // shifted marks: the shift
  };
  // A gesture the library refused before any frame: the path it asked for, per contact.
  struct RefusedGesture {
    int number;
    std::vector<std::vector<POINT>> contacts;
    std::string title;
  };
  struct NumberedWarning {
    int number;
    int frame;  // -1: no frame
    double timeMs;
    bool located;
    int x, y;
    UINT32 pointerId;
    std::string where, text;
    std::string keyword;  // its rule's; empty: an expectation that was not met
    int gesture = 0;      // the gesture call it came from; 0: none
    std::string expected;  // "expected (line 70)" when an expect line declared it
  };
  // Counts of what was seen, and what was drawn of it.
  struct Tally {
    size_t seen = 0, drawn = 0;
    bool Take(size_t cap) {
      ++seen;
      if (drawn >= cap) return false;
      ++drawn;
      return true;
    }
  };

  void UseLayout(const Layout& layout);
  void Frame(const FrameInput& frame);
  // A warning of no frame (a display change, the end of the run, a start of injection).
  void Warning(double timeMs, const std::string& where, const touch_model::Finding& finding);
  void Number(NumberedWarning warning);
  // The warnings numbered since `first` that meet `expectation`, marked as
  // expected; one more warning when it is not met.
  void Expect(const listing::Expectation& expectation, size_t first, int gesture, double timeMs,
              const std::string& where, const char* what);
  void Include(long long x, long long y);
  void AddPoint(Stroke& stroke, int x, int y, const FrameInput& frame);
  void FlushHeld(Stroke& stroke);
  void Close(Stroke& stroke);
  void Simplify(Stroke& stroke);
  void MergeSegment(Stroke& stroke, int x, int y, bool first);
  int Row(UINT32 pointerId);
  void AddLife(int row, double fromMs, double toMs);

  // Render's sections, each drawing over one canvas (svg.cpp).
  struct Canvas;
  Canvas Measure();
  void DrawDesktop(Canvas& c);
  void DrawMergedStrokes(Canvas& c);
  void DrawStrokes(Canvas& c);
  void DrawMarks(Canvas& c);
  void DrawWarnings(Canvas& c);
  void DrawTimeStrip(Canvas& c);
  void DrawLegend(Canvas& c);
  std::string Document(const Canvas& c) const;

  Layout layout_;
  std::vector<RECT> monitors_;
  std::vector<std::pair<std::string, RECT>> windows_;
  bool anyPoint_ = false;
  long long left_ = 0, top_ = 0, right_ = 0, bottom_ = 0;  // contacts drawn outside the desktop widen the view
  double endMs_ = 0;
  double lastCallMs_ = 0;
  size_t gestureFirstWarning_ = 0;  // numbered_ index where the gesture call's warnings start
  size_t expected_ = 0;             // warnings that an expect line declared
  int gesture_ = 0;  // the last gesture call, whose export calls name it
  std::string gestureText_;
  int gestureIndex_ = -1;  // its listing::Gesture
  INT32 gestureArguments_[6] = {};
  std::vector<INT32> gesturePoints_;  // a path's waypoints
  double gestureBeginMs_ = 0;
  std::vector<RefusedGesture> refusedGestures_;
  size_t frames_ = 0, refusedFrames_ = 0;

  std::vector<Stroke> strokes_;            // drawn strokes, in order of their down
  std::map<UINT32, Stroke> open_;          // pointer id -> stroke being drawn
  size_t strokesSeen_ = 0, simplified_ = 0, dots_ = 0, dotsSeen_ = 0;
  Tally downs_, ups_, held_, warnings_, refused_, undefined_, shifted_;
  std::vector<Mark> refusedMarks_, undefinedMarks_, shiftedMarks_;
  std::vector<PathDrawing> paths_;
  Tally pathsDrawn_, waypointMarks_;
  std::vector<NumberedWarning> numbered_;
  std::unordered_set<uint64_t> segments_;  // merged strokes: joined grid cells
  size_t segmentsDropped_ = 0;
  int cell_ = 4;                           // merged strokes: grid size in pixels

  std::vector<UINT32> rowIds_;             // pointer id of each strip row; one more row takes the rest
  std::vector<std::vector<float>> bins_;   // per row: milliseconds of merged life in each bin
  double binMs_ = 1;
};

// Text made safe inside SVG or HTML markup and attribute values.
std::string XmlEscape(const std::string& text);

}  // namespace trace
