// The text listing on standard output: the desktop, then every script line
// as it plays, each call with its InitializeTouchInjection and frames, and
// the totals. Each entry is formatted into one buffer the writer keeps, and
// the buffer goes to its output once it holds 64 KiB, or after every entry
// when the listing is live (--inject).
#include <cstdio>

#include "shown_text.h"
#include "writer.h"

namespace trace {
namespace {

constexpr size_t kWriteAtBytes = 64 * 1024;

void AppendDesktopLine(std::string& out, const Layout& layout) {
  out += layout.scriptedDesktop ? "dry run: primary screen " : "real desktop: primary screen ";
  touch_model::AppendNumber(out, layout.screenWidth);
  out += " x ";
  touch_model::AppendNumber(out, layout.screenHeight);
  if (layout.scriptedDesktop) {
    out += ", window under the cursor \"";
    out += listing::ClassText(layout.windowClass);
    out += "\" ";
    touch_model::AppendRect(out, layout.window);
  } else {
    out += ", virtual desktop ";
    touch_model::AppendRect(out, layout.desktop);
  }
  out += '\n';
}

void AppendWarningLines(std::string& out, const std::vector<touch_model::Finding>& findings) {
  for (const touch_model::Finding& f : findings) {
    out += "  ";
    touch_model::AppendDescribe(out, f);
    out += '\n';
  }
}

// "line 12" or, for what has no script line (read from a listing), "call 3".
void AppendWhere(std::string& out, int line, const char* otherwise, int number) {
  out += line ? "line " : otherwise;
  touch_model::AppendNumber(out, line ? line : number);
}

class TextListingWriter : public Writer {
 public:
  TextListingWriter(ListingOutput output, bool live) : output_(std::move(output)), live_(live) {
    buffer_.reserve(2 * kWriteAtBytes);
  }
  // A run that stops early (a RunFailure) still lists what it played.
  ~TextListingWriter() override { Write(); }

  void Start(const Layout& layout) override {
    AppendDesktopLine(buffer_, layout);
    Entered();
  }

  void Setting(const SettingEvent& setting) override {
    if (setting.line) {
      AppendWhere(buffer_, setting.line, "", 0);
      buffer_ += ": ";
    }
    buffer_ += setting.text;
    buffer_ += '\n';
    if (setting.realDesktop) AppendDesktopLine(buffer_, *setting.layout);
    AppendWarningLines(buffer_, setting.warnings);
    Entered();
  }

  void SettingCall(const SettingCallEvent& setting) override {
    buffer_ += SettingEntry(setting.setting);
    Entered();
  }

  void Gesture(const GestureEvent& gesture) override {
    AppendWhere(buffer_, gesture.line, "gesture ", gesture.number);
    buffer_ += ": ";
    buffer_ += gesture.described;
    buffer_ += listing::GestureBegins(gesture.intervalMs, gesture.restMs);
    buffer_ += '\n';
    Entered();
  }

  void GestureEnd(const GestureEndEvent& end) override {
    AppendWhere(buffer_, end.line, "gesture ", end.number);
    buffer_ += ": ";
    buffer_ += end.described;
    buffer_ += listing::GestureResult(end.result, end.lastError, end.exportCalls);
    buffer_ += '\n';
    if (!end.problemRule.empty()) buffer_ += listing::GestureProblemLine(end.problemRule, end.problemText);
    if (!end.expectation.keyword.empty()) listing::AppendExpectationLine(buffer_, end.expectation, "this gesture");
    Entered();
  }

  void Call(const CallEvent& call) override {
    AppendCallEntry(buffer_, call);
    Entered();
  }

  bool End(const EndEvent& end, std::string* error) override {
    if (!end.warnings.empty() || !end.expectation.keyword.empty()) {
      buffer_ += "end of script:\n";
      AppendWarningLines(buffer_, end.warnings);
    }
    if (!end.expectation.keyword.empty()) listing::AppendExpectationLine(buffer_, end.expectation, "the end of the run");
    buffer_ += listing::Summary(end.frames, end.refused, end.warningCount, end.largestGapMs, end.expectedCount, end.gestures);
    buffer_ += '\n';
    Show();
    Write();
    if (failed_) {
      *error = "cannot write the listing to standard output";
      return false;
    }
    return true;
  }

 private:
  // An entry is whole in the buffer.
  void Entered() {
    Show();
    if (live_ || buffer_.size() >= kWriteAtBytes) Write();
    entryStart_ = buffer_.size();
  }

  // Text from a listing or a script may hold any bytes: the entry shown, never copied raw.
  void Show() {
    const std::string_view entry(buffer_.data() + entryStart_, buffer_.size() - entryStart_);
    if (listing::IsPlainText(entry)) return;
    const std::string shown = listing::ShownText(entry);
    buffer_.resize(entryStart_);
    buffer_ += shown;
  }

  // Everything buffered to the output; after a failed write the rest is
  // dropped, and End reports it.
  void Write() {
    if (!buffer_.empty() && !failed_) failed_ = !output_(buffer_);
    buffer_.clear();
  }

  ListingOutput output_;
  const bool live_;
  std::string buffer_;  // entries as formatted
  size_t entryStart_ = 0;  // where the entry being made starts in it
  bool failed_ = false;
};

}  // namespace

void AppendCallEntry(std::string& out, const CallEvent& call) {
  // A call read from a listing has no script line: its number names it.
  AppendWhere(out, call.line, "call ", call.number);
  out += ": ";
  out += call.described;
  listing::AppendResult(out, call.result, call.lastError, call.submitted);
  out += '\n';
  listing::AppendCallBodyLines(out, call);
}

std::string SettingEntry(const listing::SettingCallEntry& setting) {
  return "setting: " + listing::SettingCallLines(setting);
}

std::string CallEntry(const CallEvent& call) {
  std::string text;
  AppendCallEntry(text, call);
  return text;
}

std::unique_ptr<Writer> TextListing(ListingOutput output, bool live) {
  return std::make_unique<TextListingWriter>(std::move(output), live);
}

std::unique_ptr<Writer> TextListing(FILE* out) {
  return TextListing(
      [out](std::string_view text) {
        return std::fwrite(text.data(), 1, text.size(), out) == text.size() && std::fflush(out) == 0;
      },
      false);
}

}  // namespace trace
