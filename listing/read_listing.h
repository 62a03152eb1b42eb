// Reads a dry-run listing back, text or JSON Lines, as the events of one of
// its processes: the layout it started with, display changes, gesture calls,
// the gesture library's setting calls, each export call with everything it
// made, and its end. Only the entry being read is kept (and, in JSON, the
// calls of a gesture call until its object, which follows them).
#pragma once

#include <cstdio>
#include <deque>
#include <map>
#include <string>
#include <vector>

#include "line_reader.h"
#include "run_entries.h"

namespace listing {

struct JsonValue;

// A time a listing may give: finite, from 0 to 2^53 ms (where a double still
// counts every millisecond).
bool ValidListingTime(double ms);

// A setting call as SettingCallText writes it, "MorvanaSetRestTime(ms=0) -> 100"
// or "... -> 0, last error ERROR_INVALID_PARAMETER (87)", read into `setting`
// (its call, value and last error); false when `text` is not one.
bool ReadSettingCall(const std::string& text, SettingCallEntry& setting);

struct ListedEvent {
  enum class Kind { Start, Setting, SettingCall, GestureBegin, GestureEnd, Call, End } kind = Kind::Start;
  Layout layout;                               // Start, Setting: the layout from then on; SettingCall: then
  std::string text;                            // Setting: "display change: virtual desktop ..."
  std::vector<touch_model::Finding> warnings;  // Setting
  GestureEntry gesture;                        // GestureBegin, GestureEnd
  std::string described;                       // GestureBegin, GestureEnd: the gesture call
  CallEntry call;                              // Call
  SettingCallEntry settingCall;                // SettingCall
  EndEntry end;                                // End: the totals, counted again from the calls
  bool endListed = false;                      // End: the listing has its end (else it stops short)
};

class ListingReader {
 public:
  // `process`: the N-th process of the listing, from 1.
  ListingReader(FILE* in, int process) : lines_(in), wanted_(process) {}
  // The next event of that process; false after its End, or on a malformed listing (error() says why).
  // A listing cut short (its last line lacks its newline, or its last entry
  // is incomplete) gives the events of its whole entries, then an End that
  // is not listed, with cut() saying where. A damaged one (anything else
  // that is not an entry) is an error "line N: damaged: ...".
  bool Next(ListedEvent& event);
  const std::string& error() const { return error_; }
  // "ends early at line N": the listing stops short of the process's end.
  const std::string& cut() const { return cut_; }
  int processes() const { return processCount_; }  // processes seen so far
  // After the wanted process's End: reads the rest of the listing for its
  // starts, and returns how many processes it has in all.
  int CountProcesses();
  bool json() const { return json_; }

 private:
  // The next line that is not blank, with its number; false at the end or
  // on a line too long (error_ set).
  bool ReadLine(std::string& line, int& number, bool& ended);
  void Emit(ListedEvent event) { ready_.push_back(std::move(event)); }
  void EmitGestureCalls();  // JSON: those of the gesture call read so far
  // Text (read_text_listing.cpp): one entry (a line and the indented lines
  // under it, from line `first`), by its kind; `last`: no line follows it.
  void TextEntry(const std::vector<std::string>& lines, int first, bool last);
  void TextProcess(const std::vector<std::string>& lines, int first, long process);
  void TextDisplayChange(const std::vector<std::string>& lines, int first);
  void TextEnd(const std::vector<std::string>& lines, int first, long process);
  void TextGesture(const std::vector<std::string>& lines, int first, long process);
  void TextSettingCall(const std::vector<std::string>& lines, int first, long process);
  bool TextProblem(const std::vector<std::string>& lines, int first, const char* under, std::string& rule,
                   std::string& text);
  void TextCallEntry(const std::vector<std::string>& lines, int first, long process,
                     const std::vector<std::string>& display);
  bool TextCall(const std::vector<std::string>& lines, int first, long process, CallEntry& call);
  bool TextInitialization(const std::string& line, int number, CallEntry& call);
  bool TextFrame(const std::string& line, int number, long process, CallEntry& call, size_t& contactsLeft);
  bool TextContact(const std::string& line, int number, FrameEntry& frame);
  bool TextFinding(const std::string& line, int number, FrameEntry* frame, InitializationEntry* init);
  bool Single(const std::vector<std::string>& lines, int first);
  // JSON Lines (read_json_listing.cpp): one object, by its type.
  class Fields;
  void JsonLine(const std::string& line, int number);
  void JsonProcess(const JsonValue& o, Fields& fields, long process, int number);
  void JsonSetting(const JsonValue& o, Fields& fields, int number);
  void JsonCall(const JsonValue& o, Fields& fields, int number);
  void JsonGesture(const JsonValue& o, Fields& fields, int number);
  void JsonEnd(const JsonValue& o, Fields& fields, int number);
  bool Checked(const Fields& fields, int number);
  // What is wrong at line `number`: an error, or in the listing's last entry, where it is cut.
  void Damaged(int number, const std::string& why);
  void Incomplete(int number, const std::string& why);
  void Cut(int number);
  // The process an entry of the listing names: true when it is the one wanted.
  bool Wanted(long process, bool starts);
  void Count(const CallEntry& call);
  void EmitSettingCall(SettingCallEntry setting);
  void CountGesture(const GestureEntry& gesture);
  void Finish(bool listed, EndEntry end);

  LineReader lines_;
  const int wanted_;
  std::string error_, cut_;
  bool lastEntry_ = false;  // the entry being read is the listing's last
  bool started_ = false, formatKnown_ = false, json_ = false, ended_ = false, finished_ = false;
  int lineNumber_ = 0;
  std::string pendingLine_;  // the line after an entry, read ahead
  int pendingNumber_ = 0;
  bool pendingEnded_ = true;
  bool havePending_ = false;
  std::map<long, int> nextFrame_;  // text: process id -> the number of its next frame
  std::map<long, int> order_;  // process id -> its place in the listing, from 1
  int processCount_ = 0;
  Layout layout_;
  std::vector<std::string> displayLines_;  // text: a display change before the next call
  // JSON: the calls of the gesture call being played, until its object.
  std::vector<CallEntry> gestureCalls_;
  // text: the gesture call whose begin line was read and not yet its answer (0: none), and the
  // export calls of its own read since (not those another thread made meanwhile).
  int openGesture_ = 0;
  int openGestureCalls_ = 0;
  EndEntry totals_;
  double latestMs_ = 0;  // the latest time an entry gave: a call's, or in JSON a gesture's end
  std::deque<ListedEvent> ready_;
};

}  // namespace listing
