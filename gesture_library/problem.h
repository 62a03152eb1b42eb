// Why the library refused a gesture or a setting before it made any call:
// the check that failed (gesture_rules.h) and what failed, in words that
// name the frame, the contact, its point and the bound. Built without a
// runtime, so the text is appended piece by piece into a fixed buffer.
#pragma once

#include <windows.h>

#include "gesture_rules.h"

namespace gestures {

struct Point64;

struct Problem {
  static constexpr int kCapacity = 400;  // characters; a longer text is cut

  // Filled as it is built, never cleared whole: a check returns its one
  // named Problem at every exit, so that no copy (a memcpy the library does
  // not have) is made.
  Problem() { text[0] = 0; }

  gesture_rules::GestureRule rule = gesture_rules::GestureRule::None;
  int length = 0;
  WCHAR text[kCapacity];

  explicit operator bool() const { return rule != gesture_rules::GestureRule::None; }
  const char* Keyword() const { return gesture_rules::Keyword(rule); }

  Problem& Add(const char* ascii);
  Problem& Add(long long number);
  Problem& Add(Point64 point);  // "(1850, 540)"
};

// The calling thread's problem is now `problem` (an empty text when it has
// no rule): every gesture and setting call replaces it.
void KeepProblem(const Problem& problem);
// MorvanaGetGestureProblem: the calling thread's text into `text` (see the header).
INT32 CopyProblem(WCHAR* text, INT32 capacity);
// The calling thread ends (DllMain): its text is freed.
void ForgetThreadProblem();
// The library is unloaded (DllMain): the per-thread slot is given back.
void ForgetProblems();

}  // namespace gestures
