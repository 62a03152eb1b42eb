// What a run tells its outputs: one event per process, setting, call and
// end, in the order they happened. Every output of the trace tool (text
// listing, JSON Lines, picture, page) is one Writer fed the same stream, so
// that none of them needs the run's whole history and a new output touches
// one file.
#pragma once

#include <windows.h>

#include <memory>
#include <string>
#include <vector>

#include "listing.h"
#include "platform_calls.h"
#include "touch_injection_model.h"

namespace trace {

// The desktop the calls ran on.
struct Layout {
  bool dryRun = true;            // scripted (or listed) desktop; false: the real one
  int screenWidth = 1920;        // the primary screen, at (0, 0)
  int screenHeight = 1080;
  RECT desktop{0, 0, 1920, 1080};  // the virtual desktop: the bounds of every monitor
  std::vector<RECT> monitors;    // dry run: monitors beside the primary screen
  std::wstring windowClass;      // dry run: the window found under the cursor
  RECT window{};
};

// A line of the script that is not a call: cursor, pause, pace, expiry, screen,
// monitor, window, desktop real.
struct SettingEvent {
  int line = 0;
  std::string text;   // as listed after "line N: ", e.g. "cursor (640, 360)"
  bool realDesktop = false;  // "desktop real": the listing says what that desktop is
  const Layout* layout = nullptr;  // the layout after it
  std::vector<touch_model::Finding> warnings;  // a display change cancels active contacts
};

struct InitializationEvent {
  UINT32 maxCount = 0;
  DWORD mode = 0;
  double timeMs = 0;
  touch_model::Answer answer;
};

// One call of a Morvana export and everything it made.
struct CallEvent {
  int number = 0;      // 1 for the run's first export call
  int line = 0;        // the script line; 0: none
  int gesture = 0;     // the gesture call it belongs to (GestureEvent::number); 0: none
  double timeMs = 0;   // on the run's clock, when the call started
  int exportIndex = 0;  // listing::Export
  INT32 arguments[6] = {};
  std::string described;  // listing::DescribeCall
  BOOL result = TRUE;
  DWORD lastError = 0;
  bool submitted = false;  // it submitted a frame
  std::vector<platform_calls::Call> platformCalls;  // every platform call it made, in order
  // In the order they were made, as indices into the two lists: an
  // InitializeTouchInjection comes before the frames after it.
  std::vector<InitializationEvent> initializations;
  std::vector<listing::FrameEntry> frames;
};

// A call of the gesture library, which makes export calls of its own
// (their CallEvent::gesture is its number); sent before them.
struct GestureEvent {
  int number = 0;  // 1 for the run's first
  int line = 0;
  double timeMs = 0;
  std::string described;  // the call as written, with its arguments
  int gestureIndex = 0;   // listing::Gesture
  INT32 arguments[6] = {};
  int intervalMs = 0;     // the interval it plays with
};

// The gesture call has returned, after its export calls (if any: a gesture
// refused by its checks makes none).
struct GestureEndEvent {
  int number = 0;  // GestureEvent::number
  int line = 0;
  double timeMs = 0;  // when it returned
  std::string described;
  BOOL result = TRUE;
  DWORD lastError = 0;
  int exportCalls = 0;  // the export calls it made
};

struct EndEvent {
  Layout layout;
  std::vector<touch_model::Finding> warnings;  // contacts still active
  std::vector<touch_model::ActiveContact> active;
  int calls = 0, frames = 0, refused = 0, warningCount = 0;
  double largestGapMs = -1;  // touch_model::Model::LargestGapMs
  double timeMs = 0;  // the run's clock at its end
};

class Writer {
 public:
  virtual ~Writer() = default;
  // Before the run: opens the output. False, with `error` saying why, when it cannot.
  virtual bool Open(std::string*) { return true; }
  virtual void Start(const Layout& layout) = 0;
  virtual void Setting(const SettingEvent& setting) = 0;
  virtual void Gesture(const GestureEvent&) {}
  virtual void GestureEnd(const GestureEndEvent&) {}
  virtual void Call(const CallEvent& call) = 0;
  // The last event. False when the output could not be written whole, with `error` saying why.
  virtual bool End(const EndEvent& end, std::string* error) = 0;
};

// The outputs, one source each.
std::unique_ptr<Writer> TextListing(FILE* out);          // text_listing.cpp
std::unique_ptr<Writer> SvgPicture(const std::string& path);  // svg.cpp
std::unique_ptr<Writer> HtmlPage(const std::string& path);    // page.cpp

// A call's entry as the text listing has it: the call with its result, its
// InitializeTouchInjection and frames in the order the module made them.
std::string CallEntry(const CallEvent& call);  // text_listing.cpp

}  // namespace trace
