// Gestures of different exports played on different threads at the same
// time submit exactly the frames each plays alone. The module shares no
// state between exports; under ThreadSanitizer (the native-tsan preset) this
// test also shows that no two threads touch the same memory unsynchronised.
#include <atomic>
#include <cstring>
#include <thread>
#include <vector>

#include "exports.h"
#include "fixture.h"

namespace {

using Frames = std::vector<std::vector<POINTER_TOUCH_INFO>>;

constexpr int kRepetitions = 200;

// Plays the export's gesture from a zeroed record on this thread's stand-in;
// touches no other export's record.
Frames PlayAlone(size_t exportIndex) {
  const ExportInfo& e = kExports[exportIndex];
  standin::Reset();
  standin::desktop().cursor = {640, 360};
  standin::desktop().windows = {{1, 0, L"HostWindow", {200, 100, 1000, 700}}};
  std::memset(e.state, 0, e.stateSize);
  for (const ExportArgs& step : kGestureScripts[exportIndex].steps) e.call(step);
  return standin::trace().frames;
}

bool SameFrames(const Frames& a, const Frames& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (a[i].size() != b[i].size() ||
        std::memcmp(a[i].data(), b[i].data(), a[i].size() * sizeof(POINTER_TOUCH_INFO)) != 0)
      return false;
  }
  return true;
}

using ConcurrencyTest = ModuleTest;

TEST_F(ConcurrencyTest, ExportsOnSeparateThreadsSubmitTheFramesTheySubmitAlone) {
  Frames expected[kExportCount];
  for (size_t i = 0; i < kExportCount; ++i) expected[i] = PlayAlone(i);

  std::atomic<size_t> ready{0};
  std::atomic<int> mismatches[kExportCount] = {};
  std::vector<std::thread> threads;
  for (size_t i = 0; i < kExportCount; ++i) {
    threads.emplace_back([&, i] {
      // Start together, so that the gestures really overlap.
      ready.fetch_add(1);
      while (ready.load() < kExportCount) std::this_thread::yield();
      for (int r = 0; r < kRepetitions; ++r)
        if (!SameFrames(PlayAlone(i), expected[i])) mismatches[i].fetch_add(1);
    });
  }
  for (std::thread& thread : threads) thread.join();
  for (size_t i = 0; i < kExportCount; ++i) EXPECT_EQ(mismatches[i].load(), 0) << kExports[i].name;
}

}  // namespace
