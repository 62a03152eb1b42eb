// The text listing on standard output: the desktop, then every script line
// as it plays, each call with its InitializeTouchInjection and frames, and
// the totals.
#include <cstdio>

#include "shown_text.h"
#include "writer.h"

namespace trace {
namespace {

std::string DesktopLine(const Layout& layout) {
  if (layout.scriptedDesktop)
    return "dry run: primary screen " + std::to_string(layout.screenWidth) + " x " +
           std::to_string(layout.screenHeight) + ", window under the cursor \"" + listing::ClassText(layout.windowClass) + "\" " +
           touch_model::RectText(layout.window) + "\n";
  return "real desktop: primary screen " + std::to_string(layout.screenWidth) + " x " +
         std::to_string(layout.screenHeight) + ", virtual desktop " + touch_model::RectText(layout.desktop) + "\n";
}

std::string WarningLines(const std::vector<touch_model::Finding>& findings) {
  std::string text;
  for (const touch_model::Finding& f : findings) text += "  " + touch_model::Describe(f) + "\n";
  return text;
}

class TextListingWriter : public Writer {
 public:
  explicit TextListingWriter(FILE* out) : out_(out) {}

  void Start(const Layout& layout) override { Put(DesktopLine(layout)); }

  void Setting(const SettingEvent& setting) override {
    std::string text = (setting.line ? "line " + std::to_string(setting.line) + ": " : std::string()) + setting.text + "\n";
    if (setting.realDesktop) text += DesktopLine(*setting.layout);
    Put(text + WarningLines(setting.warnings));
  }

  void Gesture(const GestureEvent& gesture) override {
    Put((gesture.line ? "line " + std::to_string(gesture.line) : "gesture " + std::to_string(gesture.number)) + ": " +
        gesture.described + listing::GestureBegins(gesture.intervalMs, gesture.restMs) + "\n");
  }

  void GestureEnd(const GestureEndEvent& end) override {
    std::string text = (end.line ? "line " + std::to_string(end.line) : "gesture " + std::to_string(end.number)) + ": " +
                       end.described +
                       listing::GestureResult(end.result, end.lastError, end.exportCalls) + "\n";
    if (!end.expectation.keyword.empty()) text += listing::ExpectationLine(end.expectation, "this gesture");
    Put(text);
  }

  void Call(const CallEvent& call) override { Put(CallEntry(call)); }

  bool End(const EndEvent& end, std::string* error) override {
    std::string text;
    if (!end.warnings.empty() || !end.expectation.keyword.empty())
      text = "end of script:\n" + WarningLines(end.warnings);
    if (!end.expectation.keyword.empty()) text += listing::ExpectationLine(end.expectation, "the end of the run");
    Put(text + listing::Summary(end.frames, end.refused, end.warningCount, end.largestGapMs, end.expectedCount) +
        "\n");
    if (std::fflush(out_) != 0 || std::ferror(out_)) {
      *error = "cannot write the listing to standard output";
      return false;
    }
    return true;
  }

 private:
  // Text from a listing or a script may hold any bytes: shown, never copied raw.
  void Put(const std::string& text) {
    if (listing::IsPlainText(text)) {
      std::fwrite(text.data(), 1, text.size(), out_);
    } else {
      const std::string shown = listing::ShownText(text);
      std::fwrite(shown.data(), 1, shown.size(), out_);
    }
  }

  FILE* out_;
};

}  // namespace

std::string CallEntry(const CallEvent& call) {
  // A call read from a listing has no script line: its number names it.
  const std::string where = call.line ? "line " + std::to_string(call.line) : "call " + std::to_string(call.number);
  return where + ": " + call.described +
         listing::Result(call.result, call.lastError, call.submitted) + "\n" + listing::CallBodyLines(call);
}

std::unique_ptr<Writer> TextListing(FILE* out) { return std::make_unique<TextListingWriter>(out); }

}  // namespace trace
