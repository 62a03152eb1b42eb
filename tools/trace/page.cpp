// The page that replays a run: one self-contained HTML file (no network, no
// other files) with the picture, a time slider and a play button that move
// the contacts through their frames, the contacts of the frame at the
// slider's time and the listing entry of the call that made it. `#t=MS` in
// the address sets the slider, and `#t=MS&play` starts playing from there. A long run keeps a bounded sample of its
// calls (every n-th, and those that warned), and the page says so.
#include <algorithm>
#include <cstdio>
#include <fstream>

#include "json_lines.h"
#include "picture.h"
#include "shown_text.h"
#include "writer.h"

// The player (page.js: reads the run's JSON, draws the live contacts over
// the picture and fills the contacts table and the listing entry) and the
// page's style (page.css), built in by morvana_embed_text.
extern const char kPageScript[];
extern const char kPageStyle[];

namespace trace {
namespace {

constexpr size_t kPageCalls = 3000;   // calls the page replays; past this, every n-th
constexpr size_t kPinnedCalls = 200;  // calls with a warning, kept whatever n is
constexpr size_t kEntryBytes = 4096;  // a listing entry longer than this is cut
constexpr size_t kEntriesBytes = 4 << 20;  // all the entries: the page stays well within 10 MB
constexpr size_t kSettingEntries = 200;    // setting calls listed: of a host that makes more, the first

std::string Json(const std::string& text) {
  // Kept out of the page's script element, which is XML text as well:
  // no "</script>", no markup and no entity in it.
  std::string out;
  for (char c : listing::JsonString(text)) {
    if (c == '<') out += "\\u003c";
    else if (c == '>') out += "\\u003e";
    else if (c == '&') out += "\\u0026";
    else out += c;
  }
  return out;
}

std::string Number(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.3f", value);
  std::string s = text;
  s.erase(s.find_last_not_of('0') + 1);
  if (s.back() == '.') s.pop_back();
  return s;
}

// One replayed call (or a gesture call that made none, or a setting call):
// its listing entry and its frames, as JSON.
struct Entry {
  int number;  // 0: a gesture call refused before any frame or a setting call, listed at its time
  bool pinned;
  std::string json;
  int gesture = 0;  // the gesture call it belongs to, whose answer its entry ends with
};

class HtmlPageWriter : public Writer {
 public:
  HtmlPageWriter(std::string path, const Options& options)
      : path_(std::move(path)), script_(options.scriptPath), listing_(options.fromPath),
        process_(options.processGiven ? options.process : 0) {}

  bool Open(std::string* error) override {
    if (std::ofstream(path_, std::ios::binary)) return true;
    *error = "cannot write " + path_;
    return false;
  }
  void Start(const Layout& layout) override {
    picture_.Start(layout);
    program_ = layout.program;
    startedAt_ = layout.startedAt;
  }
  void Setting(const SettingEvent& setting) override { picture_.Setting(setting); }
  // An entry of its own at its time, with no frames.
  void SettingCall(const SettingCallEvent& setting) override {
    if (settingEntries_ == kSettingEntries) return;
    ++settingEntries_;
    entries_.push_back({0, true, NoFramesJson(0, setting.setting.timeMs, SettingEntry(setting.setting)), 0});
    entriesBytes_ += entries_.back().json.size();
  }
  void Gesture(const GestureEvent& gesture) override {
    picture_.Gesture(gesture);
    gesture_ = gesture.number;
    gestureText_ = (gesture.line ? "line " + std::to_string(gesture.line) : "gesture " + std::to_string(gesture.number)) +
                   ": " + gesture.described + "\n";
  }
  void GestureEnd(const GestureEndEvent& end) override {
    picture_.GestureEnd(end);
    gesture_ = 0;
    // Its answer ends the entry of its last call; one refused before any frame is an entry of its own.
    std::string text = (end.line ? "line " + std::to_string(end.line) : "gesture " + std::to_string(end.number)) + ": " +
                       end.described + listing::GestureResult(end.result, end.lastError, end.exportCalls) + "\n";
    if (!end.problemRule.empty()) text += listing::GestureProblemLine(end.problemRule, end.problemText);
    if (!entries_.empty() && entries_.back().gesture == end.number && end.exportCalls) {
      std::string& json = entries_.back().json;
      const size_t at = json.find(",\"frames\":[");
      entriesBytes_ -= json.size();
      json = json.substr(0, json.rfind("\"", at - 1)) + Json(listing::ShownText(text)).substr(1) + json.substr(at);
      entriesBytes_ += json.size();
    } else if (!end.exportCalls) {
      entries_.push_back({0, true, NoFramesJson(end.line, end.timeMs, gestureText_ + text), end.number});
      entriesBytes_ += entries_.back().json.size();
    }
  }

  void Call(const CallEvent& call) override {
    picture_.Call(call);
    ++calls_;
    bool warned = false;
    for (const auto& init : call.initializations) warned |= !init.answer.warnings.empty();
    for (const auto& frame : call.frames) warned |= !frame.predicted.warnings.empty();
    const bool pinned = warned && pinned_ < kPinnedCalls;
    if (!pinned && (call.number - 1) % stride_ != 0) return;
    pinned_ += pinned;
    const bool ofGesture = listing::OfGesture(call, gesture_);
    entries_.push_back({call.number, pinned, EntryJson(call, ofGesture ? gestureText_ : ""), ofGesture ? gesture_ : 0});
    entriesBytes_ += entries_.back().json.size();
    while ((entries_.size() - pinned_ >= kPageCalls || entriesBytes_ > kEntriesBytes) && stride_ <= calls_) {
      // Twice as sparse: the calls between are dropped, those that warned stay.
      stride_ *= 2;
      entries_.erase(std::remove_if(entries_.begin(), entries_.end(),
                                    [&](const Entry& e) {
                                      const bool drop = !e.pinned && e.number && (e.number - 1) % stride_ != 0;
                                      if (drop) entriesBytes_ -= e.json.size();
                                      return drop;
                                    }),
                     entries_.end());
    }
  }

  bool End(const EndEvent& end, std::string* error) override {
    picture_.End(end);
    std::string svg = picture_.Render();
    svg.erase(0, svg.find("<svg"));  // inline: no XML declaration
    const std::string totals =
        listing::Count(size_t(end.calls), "call", "calls") + ", " +
        listing::Summary(end.frames, end.refused, end.warningCount, -1, end.expectedCount, end.gestures);
    // What ran: the script, or the host's program and the listing it was read from.
    std::string ran = script_.empty() ? "" : "script " + script_;
    if (!listing_.empty())
      ran = (program_.empty() ? std::string("a host") : program_) + (startedAt_.empty() ? "" : ", started " + startedAt_) +
            (process_ ? ", process " + std::to_string(process_) : "") + ", read from " + listing_;
    std::string page;
    page += "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\"/>\n";
    page += "<title>morvana-trace: " + XmlEscape(totals) + "</title>\n<style>\n" + kPageStyle + "</style>\n</head>\n<body>\n";
    page += "<h1>morvana-trace</h1>\n";
    if (!ran.empty()) page += "<p id=\"run-of\">" + XmlEscape(listing::ShownText(ran)) + "</p>\n";
    page += "<p id=\"totals\">" + XmlEscape(totals) + "</p>\n";
    const size_t callEntries = size_t(std::count_if(entries_.begin(), entries_.end(), [](const Entry& e) { return e.number; }));
    if (callEntries < size_t(calls_))
      page += "<p id=\"sampled\">This page replays " + std::to_string(callEntries) + " of " +
              std::to_string(calls_) + " calls: one in " + std::to_string(stride_) + ", and " +
              listing::Count(pinned_, "call", "calls") + " that drew a warning.</p>\n";
    page += "<div id=\"controls\"><button id=\"play\" type=\"button\">Play</button>"
            "<input id=\"slider\" type=\"range\" min=\"0\" max=\"" + Number(end.timeMs) +
            "\" step=\"0.1\" value=\"0\" aria-label=\"time\"/><span id=\"clock\">0.0 ms</span>"
            "<label>speed <select id=\"speed\"><option value=\"0.1\">0.1x</option>"
            "<option value=\"0.25\" selected=\"selected\">0.25x</option><option value=\"1\">1x</option>"
            "<option value=\"10\">10x</option><option value=\"100\">100x</option>"
            "<option value=\"1000\">1000x</option></select></label></div>\n";
    page += "<div id=\"now\"><section><h2>Contacts</h2><p id=\"frame\"></p><table><thead><tr><th>id</th>"
            "<th>flags</th><th>location</th></tr></thead><tbody id=\"contacts\"></tbody></table></section>\n"
            "<section id=\"listing\"><h2>Listing entry</h2><pre id=\"entry\"></pre></section></div>\n";
    page += "<div id=\"picture\">\n" + svg + "</div>\n";
    page += "<script type=\"application/json\" id=\"run\">{\"endMs\":" + Number(end.timeMs) + ",\"calls\":[";
    for (size_t i = 0; i < entries_.size(); ++i) page += (i ? ",\n" : "\n") + entries_[i].json;
    // The player's "<" and "&" in a CDATA section, which HTML reads as a comment of the script.
    page += "]}</script>\n<script>//<![CDATA[\n";
    page += kPageScript;
    page += "//]]></script>\n</body>\n</html>\n";

    std::ofstream out(path_, std::ios::binary);
    out << page;
    if (!out) {
      if (error) *error = "cannot write " + path_;
      return false;
    }
    return true;
  }

 private:
  // An entry that made no frame, listed at its time.
  static std::string NoFramesJson(int line, double timeMs, const std::string& text) {
    return "{\"number\":0,\"line\":" + std::to_string(line) + ",\"t\":" + Number(timeMs) +
           ",\"text\":" + Json(listing::ShownText(text)) + ",\"frames\":[]}";
  }

  // `gesture`: the line of the gesture call that made this call, if any.
  static std::string EntryJson(const CallEvent& call, const std::string& gesture) {
    std::string text = gesture + CallEntry(call);
    if (text.size() > kEntryBytes) text = text.substr(0, kEntryBytes) + "...\n";
    std::string json = "{\"number\":" + std::to_string(call.number) + ",\"line\":" + std::to_string(call.line) +
                       ",\"t\":" + Number(call.timeMs) + ",\"text\":" + Json(listing::ShownText(text)) + ",\"frames\":[";
    for (size_t f = 0; f < call.frames.size(); ++f) {
      const listing::FrameEntry& frame = call.frames[f];
      const bool accepted = frame.platformAnswered ? frame.platformResult : frame.predicted.result;
      json += std::string(f ? "," : "") + "{\"index\":" + std::to_string(frame.index) + ",\"t\":" +
              Number(frame.timeMs) + ",\"accepted\":" + (accepted ? "true" : "false") + ",\"contacts\":[";
      for (size_t c = 0; c < frame.contacts.size(); ++c) {
        const POINTER_INFO& p = frame.contacts[c].pointerInfo;
        json += std::string(c ? "," : "") + "{\"id\":" + std::to_string(p.pointerId) + ",\"flags\":" +
                Json(touch_model::FlagNames(p.pointerFlags)) + ",\"x\":" + std::to_string(p.ptPixelLocation.x) +
                ",\"y\":" + std::to_string(p.ptPixelLocation.y) + "}";
      }
      json += "]}";
    }
    return json + "]}";
  }

  std::string path_;
  const std::string script_, listing_;
  const int process_;  // --process N; 0: not given
  std::string program_, startedAt_;
  Picture picture_;
  std::vector<Entry> entries_;
  size_t entriesBytes_ = 0;
  int calls_ = 0;
  int stride_ = 1;
  int gesture_ = 0;
  std::string gestureText_;
  size_t pinned_ = 0;
  size_t settingEntries_ = 0;
};

}  // namespace

std::unique_ptr<Writer> HtmlPage(const std::string& path, const Options& options) {
  return std::make_unique<HtmlPageWriter>(path, options);
}

}  // namespace trace
