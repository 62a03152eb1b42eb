// The listing for programs (--json FILE): the run as JSON Lines, in the
// form the dry-run module writes (listing/json_lines.h), with the script's
// settings as objects of their own.
#include <cstdio>

#include "json_lines.h"
#include "writer.h"

namespace trace {
namespace {

// Each event becomes one piece of JSON as it arrives, except a gesture: its beginning is held in
// `gesture_` and written only when its end is known. The calls made by a gesture therefore stand
// before the gesture's own object in the file. Open must have succeeded before any event, because
// Put writes to `file_` unchecked.
class JsonListingWriter : public Writer {
 public:
  JsonListingWriter(std::string path, const Options& options)
      : path_(std::move(path)),
        // --from: the run is the listing's, on the listing's own clock.
        program_(options.fromPath.empty() ? options.scriptPath : options.fromPath),
        clock_(!options.fromPath.empty() ? "the listing's own (--from)"
               : options.inject          ? "measured (--inject)"
                                         : "the script's timeline"),
        expiryMs_(options.expiryMs) {}
  // Closes the file when the run stopped before End. Drawing a listing relies on this: after a
  // failure the outputs are destroyed first, and only then is the file removed, which Windows
  // refuses while it is open.
  ~JsonListingWriter() override {
    if (file_) std::fclose(file_);
  }

  // Binary mode keeps the line ends as they are built instead of turning each into a carriage
  // return and line feed.
  bool Open(std::string* error) override {
    file_ = std::fopen(path_.c_str(), "wb");
    if (!file_) *error = "cannot write " + path_;
    return file_ != nullptr;
  }

  void Start(const Layout& layout) override {
    Put(listing::JsonProcess(process_, "morvana-trace", program_, layout, clock_, expiryMs_, layout.startedAt));
  }

  void Setting(const SettingEvent& setting) override {
    Put(listing::JsonSetting(process_, setting.line, setting.text, *setting.layout, setting.warnings));
  }

  void SettingCall(const SettingCallEvent& setting) override {
    Put(listing::JsonSettingCall(process_, setting.setting, *setting.layout));
  }

  void Gesture(const GestureEvent& gesture) override {
    // Cleared so that the result or problem text of the gesture before cannot carry over into this
    // one.
    gesture_ = {};
    gesture_.number = gesture.number;
    gesture_.line = gesture.line;
    gesture_.gestureIndex = gesture.gestureIndex;
    std::copy(std::begin(gesture.arguments), std::end(gesture.arguments), gesture_.arguments);
    gesture_.points = gesture.points;
    gesture_.pointCount = gesture.pointCount;
    gesture_.intervalMs = gesture.intervalMs;
    gesture_.restMs = gesture.restMs;
    gesture_.beginMs = gesture.timeMs;
  }

  // Fills in the second half of the entry begun by Gesture, so the two must come in pairs; the
  // numbers are not compared.
  void GestureEnd(const GestureEndEvent& end) override {
    gesture_.endMs = end.timeMs;
    gesture_.result = end.result;
    gesture_.lastError = end.lastError;
    gesture_.exportCalls = end.exportCalls;
    gesture_.expectation = end.expectation;
    gesture_.problemRule = end.problemRule;
    gesture_.problemText = end.problemText;
    Put(listing::JsonGesture(process_, gesture_));
  }

  void Call(const CallEvent& call) override { Put(listing::JsonCall(process_, call)); }

  bool End(const EndEvent& end, std::string* error) override {
    Put(listing::JsonEnd(process_, end));
    // Put ignores what fwrite returns. The stream's error flag stays set after a failed write, so
    // this one test covers the whole run, and the flush brings out errors still waiting in the
    // buffer.
    const bool written = std::fflush(file_) == 0 && !std::ferror(file_);
    // fclose stands first in the condition so that the file is closed even when a write has
    // failed. `file_` is then cleared on both paths, or the destructor would close it again.
    if (std::fclose(file_) != 0 || !written) {
      file_ = nullptr;
      *error = "cannot write " + path_;
      return false;
    }
    file_ = nullptr;
    return true;
  }

 private:
  void Put(const std::string& line) { std::fwrite(line.data(), 1, line.size(), file_); }

  const std::string path_, program_, clock_;
  const int expiryMs_;
  // The id of this tool's own process, also when the run comes from a listing, and the same in
  // every object.
  const long process_ = long(GetCurrentProcessId());
  FILE* file_ = nullptr;
  listing::GestureEntry gesture_;
};

}  // namespace

std::unique_ptr<Writer> JsonListing(const std::string& path, const Options& options) {
  return std::make_unique<JsonListingWriter>(path, options);
}

}  // namespace trace
