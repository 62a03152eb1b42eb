// The calls every benchmark of the module times: one table shared by the
// native suite, the instruction counter and the Windows host of the built
// DLL, so that all three measure the same steps against the same floors.
#pragma once

#include <windows.h>

#include <cstddef>
#include <vector>

// The five exports, reached through pointers: linked functions natively,
// GetProcAddress results in the Windows host.
struct Exports {
  BOOL(WINAPI* twoFinger)(INT32, INT32, INT32, INT32, INT32, INT32);
  BOOL(WINAPI* oneFinger)(INT32, INT32, INT32, INT32);
  BOOL(WINAPI* oneFingerRelative)(INT32, INT32, INT32, INT32);
  BOOL(WINAPI* twoFingerAbsolute)(INT32, INT32, INT32, INT32, INT32, INT32);
  BOOL(WINAPI* twoFingerTovi)(INT32, INT32, INT32, INT32, INT32, INT32);
};

enum class StepKind {
  Floor,     // the least work of one or more steps (floors.h)
  Down,      // reported; its cost is the settle delay
  MoveOrUp,  // held to kStepTarget times its floor
  Other,     // an undefined phase: reported
};

// A move or up step costs at most this many times its floor.
constexpr double kStepTarget = 1.3;

struct BenchCase {
  const char* name;
  StepKind kind;
  // The row of this step's floor (its own index for a floor).
  std::size_t floor;
  // Brings the export into the state the timed step expects (a down call).
  void (*prepare)(const Exports& exports);
  // One timed call; `i` varies the coordinates from call to call.
  BOOL (*step)(const Exports& exports, INT32 i);
  // The export's free move: also timed over long runs of consecutive calls.
  bool longRuns = false;
};

extern const BenchCase kBenchCases[];
extern const std::size_t kBenchCaseCount;

// Prints every row's cost per call (`unit`) beside its floor's and the ratio,
// then the worst move or up step against kStepTarget. `perCall` holds one
// value per row of kBenchCases; a row without one (filtered out) is skipped.
void PrintAgainstFloors(const char* title, const char* unit, const std::vector<double>& perCall);
