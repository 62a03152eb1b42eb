// The run told by a listing (--from): a dry-run listing of a host's run,
// text or JSON Lines, read back and handed to the writers as if the calls
// were being played, with the listing's own times.
#include "from_listing.h"

#include <cstdio>

#include "read_listing.h"

namespace trace {

// Works as a pull loop: the reader yields one event at a time, the switch turns it into the
// matching writer call, and each writer gets it before the next is read. The end event is only
// stored in `end`, so a caller can still turn the run down before any writer finishes its output.
bool DrawListingFrom(FILE* in, int process, const std::vector<Writer*>& writers, EndEvent& end, std::string* error,
                     std::string* note, ListedRun* listed) {
  listing::ListingReader reader(in, process);
  listing::ListedEvent e;
  // `layout` follows the settings as they change it, while `start` keeps the first one, because
  // the program and start time reported in `listed` come from the start event.
  Layout layout, start;
  GestureEvent gesture;
  bool ended = false;
  // `ended` is tested before `Next`, so the reader stops right behind this process's end and
  // whatever follows is still unread for the count below.
  while (!ended && reader.Next(e)) {
    switch (e.kind) {
      case listing::ListedEvent::Kind::Start:
        layout = start = e.layout;
        for (Writer* w : writers) w->Start(layout);
        break;
      case listing::ListedEvent::Kind::Setting: {
        layout = e.layout;
        SettingEvent setting;
        setting.text = e.text;
        // The event points at the local `layout`, so that must be assigned first; the next setting
        // overwrites the same object.
        setting.layout = &layout;
        setting.warnings = std::move(e.warnings);
        for (Writer* w : writers) w->Setting(setting);
        break;
      }
      case listing::ListedEvent::Kind::SettingCall: {
        layout = e.layout;
        SettingCallEvent setting{std::move(e.settingCall), &layout};
        for (Writer* w : writers) w->SettingCall(setting);
        break;
      }
      case listing::ListedEvent::Kind::GestureBegin:
        // One object serves every gesture, so it is cleared first and a field the listing does not
        // supply falls back to its default.
        gesture = {};
        gesture.number = e.gesture.number;
        gesture.timeMs = e.gesture.beginMs;
        gesture.described = e.described;
        gesture.gestureIndex = e.gesture.gestureIndex;
        std::copy(std::begin(e.gesture.arguments), std::end(e.gesture.arguments), gesture.arguments);
        gesture.points = e.gesture.points;
        gesture.pointCount = e.gesture.pointCount;
        gesture.intervalMs = e.gesture.intervalMs;
        gesture.restMs = e.gesture.restMs;
        for (Writer* w : writers) w->Gesture(gesture);
        break;
      case listing::ListedEvent::Kind::GestureEnd: {
        GestureEndEvent done;
        done.number = e.gesture.number;
        done.timeMs = e.gesture.endMs;
        done.described = e.described;
        done.result = e.gesture.result;
        done.lastError = e.gesture.lastError;
        done.exportCalls = e.gesture.exportCalls;
        done.problemRule = e.gesture.problemRule;
        done.problemText = e.gesture.problemText;
        for (Writer* w : writers) w->GestureEnd(done);
        break;
      }
      case listing::ListedEvent::Kind::Call:
        for (Writer* w : writers) w->Call(e.call);
        break;
      case listing::ListedEvent::Kind::End:
        end = std::move(e.end);
        ended = true;
        break;
    }
  }
  // A failed read takes precedence over the reader's own message. A listing that merely stops
  // early is no failure: it passes here and is reported through `note`.
  if (std::ferror(in) || !reader.error().empty()) {
    *error = std::ferror(in) ? "cannot read it" : reader.error();
    return false;
  }
  *note = reader.cut();
  if (listed) {
    listed->program = start.program;
    listed->startedAt = start.startedAt;
    // The rest of the listing, for its starts: runs appended to one file.
    listed->processes = reader.CountProcesses();
  }
  return true;
}

bool DrawListing(const Options& options, const std::vector<Writer*>& writers, EndEvent& end, std::string* error,
                 std::string* note) {
  FILE* in = std::fopen(options.fromPath.c_str(), "rb");
  if (!in) {
    *error = "cannot read " + options.fromPath;
    return false;
  }
  ListedRun listed;
  const bool drawn = DrawListingFrom(in, options.process, writers, end, error, note, &listed);
  std::fclose(in);
  const std::string& said = drawn ? *note : *error;
  if (!said.empty()) (drawn ? *note : *error) = options.fromPath + ": " + said;
  // Runs appended to one listing: which was drawn, unless --process chose it.
  if (drawn && !options.processGiven && listed.processes > 1)
    *note += (note->empty() ? "" : "\nmorvana-trace: ") + options.fromPath + " has " +
             std::to_string(listed.processes) + " processes (one per start); drew the first (" +
             (listed.program.empty() ? std::string("its program unnamed") : listed.program) +
             (listed.startedAt.empty() ? "" : ", started " + listed.startedAt) + "); --process N draws the N-th";
  return drawn;
}

}  // namespace trace
