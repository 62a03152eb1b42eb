// Shared fixture of the native tests: a fresh stand-in desktop and zeroed
// state records before each test, and compact checks of submitted records.
#pragma once

#include <gtest/gtest.h>

#include <initializer_list>
#include <ostream>
#include <vector>

#include "contact.h"
#include "expected_record.h"
#include "morvana.h"
#include "standin.h"
#include "state.h"

namespace standin {
inline void PrintTo(const Call& call, std::ostream* out) { *out << Describe(call); }
}  // namespace standin

constexpr INT32 kIntMin = -2147483647 - 1;
constexpr INT32 kIntMax = 2147483647;

class ModuleTest : public ::testing::Test {
 protected:
  void SetUp() override {
    standin::Reset();
    oneFingerInjectionState = {};
    oneFingerInjectionRelativeState = {};
    twoFingerInjectionState = {};
    twoFingerInjectionAbsoluteState = {};
    twoFingerInjectionToviState = {};
  }

  standin::Desktop& desktop() { return standin::desktop(); }
  const std::vector<standin::Call>& calls() { return standin::trace().calls; }
  const std::vector<std::vector<POINTER_TOUCH_INFO>>& frames() { return standin::trace().frames; }
  void ClearTrace() { standin::trace() = {}; }

  void SetCursor(LONG x, LONG y) { desktop().cursor = {x, y}; }
};

// Checks every field of a record against the template of its form, with the
// given flags and location; rcContact follows the location in the full form.
::testing::AssertionResult RecordIs(const POINTER_TOUCH_INFO& record, UINT32 pointerId,
                                    const ExpectedContact& expected, ContactForm form);

// Checks the last submitted frame: one record per expected contact, ids in order.
::testing::AssertionResult LastFrameIs(std::initializer_list<ExpectedContact> expected,
                                       ContactForm form = ContactForm::Full);
