/*
 * Checks injected touch frames against a few usage rules and renders frames as listing text. A
 * RuleState carries what the checks need from call to call: whether touch injection was
 * initialized, the contact limit, and where each pointer id was last seen. NoteInitialize has to
 * be called before the frames it covers, and CheckFrame has to see frames in injection order,
 * since each one updates the positions the next is compared with. DescribeFrame then prints a
 * frame with its result and warnings.
 */
#include "trace.h"

#include <cstdio>

namespace trace {
namespace {

std::string Point(POINT p) {
  char text[32];
  std::snprintf(text, sizeof text, "(%ld, %ld)", long(p.x), long(p.y));
  return text;
}

std::string Rect(const RECT& r) {
  char text[64];
  std::snprintf(text, sizeof text, "(%ld, %ld)-(%ld, %ld)", long(r.left), long(r.top), long(r.right), long(r.bottom));
  return text;
}

}  // namespace

// A repeated call replaces the limit but keeps the recorded contact positions.
void NoteInitialize(RuleState& state, UINT32 maxCount) {
  state.started = true;
  state.allowedContacts = maxCount;
}

// Index -1 marks a warning about the whole frame; otherwise it is the contact's position in
// `contacts`.
std::vector<Warning> CheckFrame(RuleState& state, const std::vector<POINTER_TOUCH_INFO>& contacts,
                                const RECT& desktop) {
  std::vector<Warning> warnings;
  if (!state.started) {
    warnings.push_back({-1, "injected before any InitializeTouchInjection"});
  } else if (contacts.size() > state.allowedContacts) {
    warnings.push_back({-1, std::to_string(contacts.size()) + " contacts, but the last InitializeTouchInjection allowed " +
                                std::to_string(state.allowedContacts)});
  }
  for (size_t i = 0; i < contacts.size(); ++i) {
    const POINTER_INFO& pointer = contacts[i].pointerInfo;
    if (pointer.pointerFlags == POINTER_FLAG_NONE) continue;  // an empty contact places nothing
    const POINT at = pointer.ptPixelLocation;
    const std::string name = "contact " + std::to_string(pointer.pointerId);
    // Right and bottom are exclusive: on a desktop from 0 to 1920, x = 1919 is inside and 1920 is
    // outside.
    if (at.x < desktop.left || at.x >= desktop.right || at.y < desktop.top || at.y >= desktop.bottom)
      warnings.push_back({int(i), name + " at " + Point(at) + " lies outside the desktop " + Rect(desktop)});
    if (pointer.pointerFlags & POINTER_FLAG_UP) {
      auto last = state.lastAt.find(pointer.pointerId);
      if (last != state.lastAt.end() && (last->second.x != at.x || last->second.y != at.y))
        warnings.push_back({int(i), name + " lifts at " + Point(at) + ", but its last frame had it at " +
                                        Point(last->second)});
      // Forgetting the id lets a later touch reuse it without being compared with this one.
      state.lastAt.erase(pointer.pointerId);
    } else {
      state.lastAt[pointer.pointerId] = at;
    }
  }
  return warnings;
}

std::string FlagNames(UINT32 flags) {
  static const struct {
    UINT32 bit;
    const char* name;
  } names[] = {{POINTER_FLAG_DOWN, "DOWN"},         {POINTER_FLAG_UPDATE, "UPDATE"},
               {POINTER_FLAG_UP, "UP"},             {POINTER_FLAG_NEW, "NEW"},
               {POINTER_FLAG_INRANGE, "INRANGE"},   {POINTER_FLAG_INCONTACT, "INCONTACT"},
               {POINTER_FLAG_CANCELED, "CANCELED"}};
  std::string text;
  for (const auto& n : names) {
    if (!(flags & n.bit)) continue;
    if (!text.empty()) text += '|';
    text += n.name;
    // Clearing each named bit leaves only unnamed ones for the hex tail, so UP with an extra 0x8
    // gives "UP|0x8".
    flags &= ~n.bit;
  }
  if (flags) {
    char rest[16];
    std::snprintf(rest, sizeof rest, "0x%X", unsigned(flags));
    if (!text.empty()) text += '|';
    text += rest;
  }
  return text.empty() ? "NONE" : text;
}

std::string DescribeFrame(const TracedFrame& frame) {
  char line[160];
  std::snprintf(line, sizeof line, "  frame %d: %u contact%s, %s\n", frame.index, unsigned(frame.contacts.size()),
                frame.contacts.size() == 1 ? "" : "s", frame.result ? "accepted" : "refused");
  std::string text = line;
  for (const POINTER_TOUCH_INFO& c : frame.contacts) {
    std::snprintf(line, sizeof line, "    contact %u  %-24s at %-14s rect %s\n", unsigned(c.pointerInfo.pointerId),
                  FlagNames(c.pointerInfo.pointerFlags).c_str(), Point(c.pointerInfo.ptPixelLocation).c_str(),
                  Rect(c.rcContact).c_str());
    text += line;
  }
  // Warnings bypass the fixed `line` buffer, so their length is not limited by it.
  for (const Warning& w : frame.warnings) text += "    warning: " + w.text + "\n";
  return text;
}

}  // namespace trace
