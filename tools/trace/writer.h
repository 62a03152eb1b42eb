// What a run tells its outputs: one event per process, setting, call and
// end, in the order they happened. Every output of the trace tool (text
// listing, JSON Lines, picture, page) is one Writer fed the same stream, so
// that none of them needs the run's whole history and a new output touches
// one file.
#pragma once

#include <windows.h>

#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "listing.h"
#include "options.h"
#include "run_entries.h"
#include "touch_injection_model.h"

namespace trace {

// The desktop the calls ran on.
using Layout = listing::Layout;

// A line of the script that is not a call: cursor, pause, pace, expiry, screen,
// monitor, window, desktop real.
struct SettingEvent {
  int line = 0;
  std::string text;   // as listed after "line N: ", e.g. "cursor (640, 360)"
  bool realDesktop = false;  // "desktop real": the listing says what that desktop is
  const Layout* layout = nullptr;  // the layout after it
  std::vector<touch_model::Finding> warnings;  // a display change cancels active contacts
};

// A setting call of the gesture library that a listing names (--from): a
// script's settings are checked before they play, so only a host makes one
// that the library refuses.
struct SettingCallEvent {
  listing::SettingCallEntry setting;
  const Layout* layout = nullptr;  // the layout then
};

using InitializationEvent = listing::InitializationEntry;

// One call of a Morvana export and everything it made.
using CallEvent = listing::CallEntry;

// A call of the gesture library, which makes export calls of its own
// (their CallEvent::gesture is its number); sent before them.
struct GestureEvent {
  int number = 0;  // 1 for the run's first
  int line = 0;
  double timeMs = 0;
  std::string described;  // the call as written, with its arguments
  int gestureIndex = 0;   // listing::Gesture
  INT32 arguments[6] = {};
  std::vector<INT32> points;  // a path's waypoints (listing::GestureEntry::points)
  int pointCount = 0;
  int intervalMs = 0;     // the interval it plays with
  int restMs = 0;         // the rest time it plays with; 0 for gestures that do not rest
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
  listing::Expectation expectation;  // an expect line before the gesture
  // The library's check that refused it before any call (gesture_rules.h), and its text; empty: none.
  std::string problemRule, problemText;
};

using EndEvent = listing::EndEntry;

class Writer {
 public:
  virtual ~Writer() = default;
  // Before the run: opens the output. False, with `error` saying why, when it cannot.
  virtual bool Open(std::string*) { return true; }
  virtual void Start(const Layout& layout) = 0;
  virtual void Setting(const SettingEvent& setting) = 0;
  virtual void SettingCall(const SettingCallEvent&) {}
  virtual void Gesture(const GestureEvent&) {}
  virtual void GestureEnd(const GestureEndEvent&) {}
  virtual void Call(const CallEvent& call) = 0;
  // The last event. False when the output could not be written whole, with `error` saying why.
  virtual bool End(const EndEvent& end, std::string* error) = 0;
};

// The outputs, one source each.
// Where the text listing's bytes go: false when they could not be written.
using ListingOutput = std::function<bool(std::string_view text)>;
// `live`: each entry goes to `output` as it is made (--inject), not by the 64 KiB.
std::unique_ptr<Writer> TextListing(ListingOutput output, bool live);  // text_listing.cpp
// The listing into a C stream (the tests'), flushed at each write.
std::unique_ptr<Writer> TextListing(FILE* out);
// Standard output as the C runtime's text stream wrote it, each "\n" as
// "\r\n", with WriteFile (standard_output.cpp, Windows only).
ListingOutput StandardOutput();
std::unique_ptr<Writer> SvgPicture(const std::string& path);  // svg.cpp
std::unique_ptr<Writer> HtmlPage(const std::string& path, const Options& options);  // page.cpp
std::unique_ptr<Writer> JsonListing(const std::string& path, const Options& options);  // json_listing.cpp

// A call's entry as the text listing has it: the call with its result, its
// InitializeTouchInjection and frames in the order the module made them.
std::string CallEntry(const CallEvent& call);  // text_listing.cpp
void AppendCallEntry(std::string& out, const CallEvent& call);
// A setting call's entry as the text listing has it: "setting: " and the
// dry run's lines of it (listing::SettingCallLines).
std::string SettingEntry(const listing::SettingCallEntry& setting);  // text_listing.cpp

}  // namespace trace
