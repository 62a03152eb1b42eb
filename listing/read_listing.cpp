// Reading a listing back, what both formats share: the lines (the first that
// is not blank tells the format), the processes, the totals and the end. Each
// format's entries: read_text_listing.cpp and read_json_listing.cpp.
#include "read_listing.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "shown_text.h"
#include "text_phrases.h"

namespace listing {
namespace {

bool Blank(const std::string& line) { return line.find_first_not_of(" \t") == std::string::npos; }

}  // namespace

// The latest time a listing may give: the clock stays exact in a double up to 2^53.
constexpr double kLatestMs = 9007199254740992.0;

bool ValidListingTime(double ms) { return std::isfinite(ms) && ms >= 0 && ms <= kLatestMs; }

bool ListingReader::ReadLine(std::string& line, int& number, bool& ended) {
  if (havePending_) {
    havePending_ = false;
    line = std::move(pendingLine_);
    number = pendingNumber_;
    ended = pendingEnded_;
    return true;
  }
  while (lines_.Next(line)) {
    number = ++lineNumber_;
    ended = lines_.lineEnded();
    if (line.size() > kLongestLine) {
      error_ = "line " + std::to_string(number) + ": longer than " + std::to_string(kLongestLine) + " bytes (4 MiB)";
      return false;
    }
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (!Blank(line)) return true;
  }
  return false;
}

void ListingReader::EmitGestureCalls() {
  for (CallEntry& call : gestureCalls_) {
    ListedEvent e;
    e.kind = ListedEvent::Kind::Call;
    e.call = std::move(call);
    Emit(std::move(e));
  }
  gestureCalls_.clear();
}

void ListingReader::Damaged(int number, const std::string& why) {
  if (error_.empty()) error_ = "line " + std::to_string(number) + ": damaged: " + why;
}

void ListingReader::Incomplete(int number, const std::string& why) {
  if (lastEntry_)
    Cut(number);
  else
    Damaged(number, why);
}

void ListingReader::Cut(int number) {
  if (cut_.empty()) cut_ = "ends early at line " + std::to_string(number);
}

bool ListingReader::Wanted(long process, bool starts) {
  auto found = order_.find(process);
  // Every start is a process of its own, whatever its id: under Wine every
  // run of a host has the same one. Entries go to their id's latest start.
  if (starts || found == order_.end()) {
    if (!starts && processCount_ >= wanted_) return false;
    found = order_.insert_or_assign(process, ++processCount_).first;
    if (found->second == wanted_ && !started_) {
      started_ = true;
      if (!starts) {
        ListedEvent e;
        e.kind = ListedEvent::Kind::Start;
        e.layout = layout_;
        Emit(std::move(e));
      }
    }
  }
  return found->second == wanted_;
}

bool ReadSettingCall(const std::string& text, SettingCallEntry& setting) {
  // "Name(...)" first: a name of letters, and the text up to its last ") -> ".
  const size_t open = text.find('(');
  const size_t returned = text.rfind(std::string(")") + phrase::kReturned);
  if (open == 0 || open == std::string::npos || returned == std::string::npos || returned < open) return false;
  for (size_t i = 0; i < open; ++i)
    if (!std::isalpha(static_cast<unsigned char>(text[i]))) return false;
  SettingCallEntry read;
  read.described = text.substr(0, returned + 1);
  const char* start = text.c_str() + returned + 1 + std::strlen(phrase::kReturned);
  char* end = nullptr;
  errno = 0;
  const long long value = std::strtoll(start, &end, 10);
  if (end == start || errno == ERANGE || value < INT32_MIN || value > INT32_MAX) return false;
  read.value = INT32(value);
  // ", last error ERROR_INVALID_PARAMETER (87)": the code in the brackets.
  const size_t code = text.rfind(" (");
  if (*end && std::strncmp(end, phrase::kLastError, std::strlen(phrase::kLastError)) == 0 && code != std::string::npos) {
    const char* number = text.c_str() + code + 2;
    char* close = nullptr;
    const unsigned long long error = std::strtoull(number, &close, 10);
    if (close != number && error <= UINT32_MAX) read.lastError = DWORD(error);
  }
  // Only what SettingCallText writes: anything else is not a setting call.
  if (SettingCallText(read) != text) return false;
  setting.described = std::move(read.described);
  setting.value = read.value;
  setting.lastError = read.lastError;
  return true;
}

void ListingReader::EmitSettingCall(SettingCallEntry setting) {
  ListedEvent e;
  e.kind = ListedEvent::Kind::SettingCall;
  e.layout = layout_;
  setting.timeMs = latestMs_;
  e.settingCall = std::move(setting);
  Emit(std::move(e));
}

void ListingReader::Count(const CallEntry& call) {
  ++totals_.calls;
  if (call.overlappedGesture) ++totals_.warningCount;
  for (const InitializationEntry& i : call.initializations) totals_.warningCount += int(i.answer.warnings.size());
  for (const FrameEntry& f : call.frames) {
    ++totals_.frames;
    if (!f.predicted.result) ++totals_.refused;
    totals_.warningCount += int(f.predicted.warnings.size());
  }
  totals_.timeMs = call.frames.empty() ? call.timeMs : call.frames.back().timeMs;
  latestMs_ = std::max(latestMs_, totals_.timeMs);
}

int ListingReader::CountProcesses() {
  // Only the start lines are looked at, not parsed: the JSON writer puts "type" first.
  const std::string textStart = std::string(phrase::kDryRunHeader) + phrase::kProcess;
  const auto isStart = [&](const std::string& line) {
    return json_ ? line.rfind("{\"type\":\"process\"", 0) == 0 : line.rfind(textStart, 0) == 0;
  };
  std::string line;
  int number = 0;
  bool ended = false;
  while (ReadLine(line, number, ended)) processCount_ += isStart(line);
  return processCount_;
}

void ListingReader::CountGesture(const GestureEntry& gesture) {
  if (totals_.gestures.Count(gesture.result, gesture.lastError, gesture.exportCalls)) ++totals_.warningCount;
}

void ListingReader::Finish(bool listed, EndEntry end) {
  if (finished_) return;
  finished_ = true;
  ListedEvent e;
  e.kind = ListedEvent::Kind::End;
  e.endListed = listed;
  e.end = totals_;
  e.end.warnings = std::move(end.warnings);
  e.end.warningCount += int(e.end.warnings.size());
  e.end.active = std::move(end.active);
  e.end.largestGapMs = end.largestGapMs;
  if (end.timeMs > e.end.timeMs) e.end.timeMs = end.timeMs;
  e.end.layout = layout_;
  Emit(std::move(e));
}

bool ListingReader::Next(ListedEvent& event) {
  while (ready_.empty() && error_.empty() && cut_.empty() && !finished_) {
    std::string line;
    int number = 0;
    bool ended = true;
    if (!ReadLine(line, number, ended)) {
      if (error_.empty() && started_) Cut(lineNumber_);  // no end of the process: the host stopped before it
      break;
    }
    if (!formatKnown_) {  // the first line that is not blank says which format
      formatKnown_ = true;
      json_ = line[line.find_first_not_of(" \t")] == '{';
    }
    // An entry whose last line lacks its newline is cut there.
    if (!ended) {
      Cut(number);
      break;
    }
    std::string next;
    int nextNumber = 0;
    bool nextEnded = true;
    if (json_) {
      // A line that is not JSON is where the listing is cut when no line follows it.
      const bool more = ReadLine(next, nextNumber, nextEnded);
      if (!error_.empty()) break;
      lastEntry_ = !more;
      if (more) {
        pendingLine_ = std::move(next), pendingNumber_ = nextNumber, pendingEnded_ = nextEnded;
        havePending_ = true;
      }
      JsonLine(line, number);
      continue;
    }
    // Text: an entry is its line and the indented lines under it, within
    // the bound of a line (a call's entry is a few hundred bytes).
    std::vector<std::string> lines{std::move(line)};
    size_t bytes = lines[0].size();
    bool more = false;
    while ((more = ReadLine(next, nextNumber, nextEnded)) && next[0] == ' ') {
      if (!nextEnded) {
        Cut(nextNumber);
        break;
      }
      bytes += next.size() + 1;
      if (bytes > kLongestLine) {
        Damaged(nextNumber, "an entry longer than " + std::to_string(kLongestLine) + " bytes (4 MiB)");
        break;
      }
      lines.push_back(std::move(next));
    }
    if (!error_.empty() || !cut_.empty()) break;
    if (more) {
      pendingLine_ = std::move(next), pendingNumber_ = nextNumber, pendingEnded_ = nextEnded;
      havePending_ = true;
    }
    TextEntry(lines, number, !more);
  }
  if (ready_.empty() && error_.empty() && !started_) {
    error_ = processCount_ ? "the listing has " + std::to_string(processCount_) + " process" +
                                 (processCount_ == 1 ? "" : "es") + ", not " + std::to_string(wanted_)
                           : "no process in the listing";
  }
  // Cut short: what the listing has of a gesture call is drawn all the same.
  if (!cut_.empty() && error_.empty() && started_ && !finished_) {
    EmitGestureCalls();
    Finish(false, {});
  }
  if (ready_.empty()) return false;
  event = std::move(ready_.front());
  ready_.pop_front();
  return true;
}

}  // namespace listing
