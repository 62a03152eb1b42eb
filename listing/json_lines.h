// The listing for programs: JSON Lines, one flat object a line, each with a
// "type" (process, setting, call, gesture, end) and the process it belongs
// to. Written by the trace tool (--json) and the dry-run module (a listing
// path ending in .jsonl) alike; docs/listings.md lists every field (the test
// trace.docs holds that list to what this writer emits).
#pragma once

#include <string>
#include <vector>

#include "run_entries.h"

namespace listing {

// {"type":"process",...}: the start of a process, with its layout.
// `tool`: "morvana-trace" or "dry run"; `program`: the process's program file;
// `startedAt`: when it started, local ISO time ("startedAt", left out when empty);
// `flush`: "exit" when the listing is written at gesture ends and at exit (left out when empty: as it comes).
std::string JsonProcess(long process, const std::string& tool, const std::string& program, const Layout& layout,
                        const std::string& clock, int expiryMs, const std::string& startedAt = {},
                        const std::string& flush = {});

// {"type":"setting",...}: a script line that is not a call (line 0: a
// display change the dry run saw), with the layout after it.
// A setting call of the gesture library that its check refused has the check's keyword and text.
std::string JsonSetting(long process, int line, const std::string& text, const Layout& layout,
                        const std::vector<touch_model::Finding>& warnings, const std::string& problemRule = {},
                        const std::string& problemText = {});

// The same for a setting call of the gesture library: its text is SettingCallText's.
std::string JsonSettingCall(long process, const SettingCallEntry& setting, const Layout& layout);

// {"type":"call",...}: one export call with its platform calls, frames, warnings and notes.
std::string JsonCall(long process, const CallEntry& call);

// {"type":"gesture",...}: one gesture call, after the export calls it made.
std::string JsonGesture(long process, const GestureEntry& gesture);

// {"type":"end",...}: the totals and the contacts left active.
std::string JsonEnd(long process, const EndEntry& end);

// A JSON string literal of UTF-8 text, quotes included.
std::string JsonString(const std::string& text);

}  // namespace listing
