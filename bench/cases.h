// The calls every benchmark of the module times: one table shared by the
// native suite, the instruction counter and the Windows host of the built
// DLL, so that all three measure the same steps.
#pragma once

#include <windows.h>

#include <cstddef>

// The five exports, reached through pointers: linked functions natively,
// GetProcAddress results in the Windows host.
struct Exports {
  BOOL(WINAPI* twoFinger)(INT32, INT32, INT32, INT32, INT32, INT32);
  BOOL(WINAPI* oneFinger)(INT32, INT32, INT32, INT32);
  BOOL(WINAPI* oneFingerRelative)(INT32, INT32, INT32, INT32);
  BOOL(WINAPI* twoFingerAbsolute)(INT32, INT32, INT32, INT32, INT32, INT32);
  BOOL(WINAPI* twoFingerTovi)(INT32, INT32, INT32, INT32, INT32, INT32);
};

struct BenchCase {
  const char* name;
  // The baseline this step is compared with (its own index for a baseline).
  std::size_t baseline;
  // Brings the export into the state the timed step expects (a down call).
  void (*prepare)(const Exports& exports);
  // One timed call; `i` varies the coordinates from call to call.
  BOOL (*step)(const Exports& exports, INT32 i);
  // The export's free move: also timed over long runs of consecutive calls.
  bool longRuns = false;
};

extern const BenchCase kBenchCases[];
extern const std::size_t kBenchCaseCount;

