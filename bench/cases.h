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

// What a step is, and for a move or up step the budget it is held to.
enum class StepKind {
  Floor,        // the least work of one or more steps (floors.h)
  Down,         // reported without a budget; its cost is the settle delay
  OneContact,   // a move or up of OneFingerInjection or OneFingerInjectionRelative
  Pair,         // a move or up of the two pair exports at modes other than 1 and 2
  ClampedPan,   // a move or up of the two pair exports at mode 1 or 2 (the edge clamp)
  ToviPair,     // a move or up of TwoFingerInjectionTovi
  Other,        // an undefined phase: reported without a budget
};

// The instructions a move or up step may execute above its floor (callgrind,
// the x86-64 benchmark build with this toolchain), or 0 for a step without a
// budget. Where each figure comes from: docs/benchmarks.md.
int InstructionBudget(StepKind kind);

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

// Prints every row's cost per call beside its floor's, the difference and
// the ratio. `perCall` holds one value per row of kBenchCases; a row without
// one (filtered out) is skipped.
//
// In instructions, each move or up step also stands beside its budget, and
// the table ends with the step nearest its budget and "within budget" or the
// steps over it; returns how many are over. Timings have no budget (they
// move from run to run): their table ends with the move or up step at the
// largest ratio to its floor, and 0 is returned.
enum class Measure { Instructions, Nanoseconds };
int PrintAgainstFloors(const char* title, Measure measure, const std::vector<double>& perCall);
