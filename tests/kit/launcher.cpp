// Runs one example's pinch with the module's touch injection redirected to
// the recorder: the example links Morvana.dll through its import library, so
// the module is loaded before main; the launcher redirects it, puts the
// cursor at the screen's centre, calls the example and checks every frame,
// then plays it by the screen's edges with the platform's rule model answering.
#include <windows.h>

#include <cstdio>
#include <string>

#include "cursor.h"
#include "pinch.h"
#include "recorder.h"

namespace {

constexpr POINT kCursor = {960, 540};
constexpr UINT32 kDownFlags = POINTER_FLAG_DOWN | POINTER_FLAG_INRANGE | POINTER_FLAG_INCONTACT;
constexpr UINT32 kMoveFlags = POINTER_FLAG_UPDATE | POINTER_FLAG_INRANGE | POINTER_FLAG_INCONTACT;
constexpr UINT32 kUpFlags = POINTER_FLAG_UP;

struct Expected {
  UINT32 flags;
  LONG halfSeparation;  // contacts at the cursor's x minus and plus this
};

// Down 200 apart, five moves spreading 20 a step, up where the last move was.
constexpr Expected kFrames[] = {{kDownFlags, 100}, {kMoveFlags, 110}, {kMoveFlags, 120}, {kMoveFlags, 130},
                                {kMoveFlags, 140}, {kMoveFlags, 150}, {kUpFlags, 150}};

// Cursors by the screen's edges and corners (a 1920 x 1080 display).
constexpr POINT kEdgeCursors[] = {{0, 540}, {40, 300}, {1919, 540}, {1880, 800}, {960, 0}, {0, 0}, {1919, 1079}};

int failures = 0;

void Check(bool condition, const std::string& message) {
  if (condition) return;
  std::printf("FAIL: %s\n", message.c_str());
  ++failures;
}

}  // namespace

int main() {
  HMODULE module = GetModuleHandleW(L"Morvana.dll");
  std::string error;
  if (!module || !recorder::Attach(module, &error)) {
    std::printf("FAIL: cannot redirect Morvana.dll: %s\n", module ? error.c_str() : "not loaded");
    return 1;
  }
  if (!host::PutCursorAt(kCursor.x, kCursor.y)) {
    std::printf("FAIL: the cursor did not reach the screen's centre\n");
    return 1;
  }
  Check(PinchAroundCursor() != 0, "the example reports a refused frame");

  const auto& frames = recorder::frames();
  const size_t expectedCount = sizeof kFrames / sizeof kFrames[0];
  Check(frames.size() == expectedCount, std::to_string(frames.size()) + " frames injected, expected " +
                                            std::to_string(expectedCount));
  for (size_t i = 0; i < frames.size() && i < expectedCount; ++i) {
    const auto& contacts = frames[i].contacts;
    Check(contacts.size() == 2, "frame " + std::to_string(i) + " has " + std::to_string(contacts.size()) + " contacts");
    for (size_t id = 0; id < contacts.size() && id < 2; ++id) {
      const POINTER_INFO& got = contacts[id].pointerInfo;
      const LONG x = id == 0 ? kCursor.x - kFrames[i].halfSeparation : kCursor.x + kFrames[i].halfSeparation;
      char text[160];
      std::snprintf(text, sizeof text, "frame %u contact %u: id %u flags 0x%x at (%ld, %ld), expected flags 0x%x at (%ld, %ld)",
                    unsigned(i), unsigned(id), got.pointerId, got.pointerFlags, long(got.ptPixelLocation.x),
                    long(got.ptPixelLocation.y), kFrames[i].flags, long(x), long(kCursor.y));
      Check(got.pointerType == PT_TOUCH && got.pointerId == id && got.pointerFlags == kFrames[i].flags &&
                got.ptPixelLocation.x == x && got.ptPixelLocation.y == kCursor.y,
            text);
    }
  }
  const unsigned centreFrames = unsigned(frames.size());

  // Wherever the cursor is, the platform's rule model accepts every frame
  // of the pinch, and every move is a new frame (none dropped as a drag).
  for (const POINT at : kEdgeCursors) {
    if (!host::PutCursorAt(at.x, at.y)) {
      Check(false, "the cursor did not reach (" + std::to_string(at.x) + ", " + std::to_string(at.y) + ")");
      continue;
    }
    touch_model::Model model({0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)});
    model.SetExpiryMs(touch_model::kLongestExpiryMs);  // the real clock: a loaded machine expires nothing
    recorder::Clear();
    recorder::options().model = &model;
    const std::string where = "cursor at (" + std::to_string(at.x) + ", " + std::to_string(at.y) + "): ";
    Check(PinchAroundCursor() != 0, where + "the example reports a refused frame");
    for (size_t i = 0; i < frames.size(); ++i) {
      for (const touch_model::Finding& w : frames[i].predicted.warnings)
        Check(false, where + "frame " + std::to_string(i) + ": " + touch_model::Describe(w));
      const bool move = i > 0 && i + 1 < frames.size();
      if (move && frames[i].contacts.size() == 2 && frames[i - 1].contacts.size() == 2)
        Check(frames[i].contacts[0].pointerInfo.ptPixelLocation.x != frames[i - 1].contacts[0].pointerInfo.ptPixelLocation.x ||
                  frames[i].contacts[1].pointerInfo.ptPixelLocation.x != frames[i - 1].contacts[1].pointerInfo.ptPixelLocation.x,
              where + "move frame " + std::to_string(i) + " repeats the frame before it");
    }
    Check(model.Active().empty(), where + "contacts are still down after the pinch");
    recorder::options().model = nullptr;
  }
  std::printf("%s: the example's pinch, %u frames at the centre, and at %u cursors by the edges\n",
              failures ? "FAIL" : "PASS", centreFrames, unsigned(sizeof kEdgeCursors / sizeof kEdgeCursors[0]));
  return failures ? 1 : 0;
}
