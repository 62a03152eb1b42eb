#include "fixture.h"

#include <cstring>
#include <sstream>

namespace {

std::string Location(const POINT& at) {
  std::ostringstream out;
  out << "(" << at.x << ", " << at.y << ")";
  return out.str();
}

}  // namespace

::testing::AssertionResult RecordIs(const POINTER_TOUCH_INFO& record, UINT32 pointerId,
                                    const ExpectedContact& expected, ContactForm form) {
  const POINTER_TOUCH_INFO want = ExpectedRecord(pointerId, expected, form == ContactForm::Full);
  const POINTER_INFO& got = record.pointerInfo;
  std::ostringstream diff;
  if (got.pointerId != pointerId) diff << " pointerId " << got.pointerId;
  if (got.pointerFlags != expected.flags) diff << " pointerFlags 0x" << std::hex << got.pointerFlags << std::dec;
  if (got.ptPixelLocation.x != expected.x || got.ptPixelLocation.y != expected.y)
    diff << " location " << Location(got.ptPixelLocation);
  // Runs only when id, flags and location already agree, so a wrong location isn't reported a
  // second time through its rectangle. The comparison covers the whole struct, so a field the
  // message doesn't print still fails the check.
  if (diff.str().empty() && std::memcmp(&record, &want, sizeof want) != 0) {
    diff << " template fields: type " << got.pointerType << " touchFlags " << record.touchFlags << " touchMask "
         << record.touchMask << " rcContact (" << record.rcContact.left << ", " << record.rcContact.top << ", "
         << record.rcContact.right << ", " << record.rcContact.bottom << ") orientation " << record.orientation
         << " pressure " << record.pressure << " (or another field not zero)";
  }
  if (diff.str().empty()) return ::testing::AssertionSuccess();
  // One stream: AssertionResult formats each piece apart, so std::hex would not carry over.
  std::ostringstream text;
  text << "record " << pointerId << " expected flags 0x" << std::hex << expected.flags << std::dec << " at ("
       << expected.x << ", " << expected.y << "), got" << diff.str();
  return ::testing::AssertionFailure() << text.str();
}

::testing::AssertionResult LastFrameIs(std::initializer_list<ExpectedContact> expected, ContactForm form) {
  const auto& frames = standin::trace().frames;
  if (frames.empty()) return ::testing::AssertionFailure() << "no frame was submitted";
  const auto& frame = frames.back();
  // Must come before the loop, which indexes the frame by the expected contacts and would read
  // past a shorter one.
  if (frame.size() != expected.size())
    return ::testing::AssertionFailure() << "frame has " << frame.size() << " records, expected " << expected.size();
  UINT32 id = 0;
  for (const ExpectedContact& contact : expected) {
    // The first wrong record ends the check; later ones are not reported.
    auto result = RecordIs(frame[id], id, contact, form);
    if (!result) return result;
    ++id;
  }
  return ::testing::AssertionSuccess();
}
