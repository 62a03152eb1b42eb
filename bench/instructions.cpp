// Runs every benchmarked step under callgrind with instrumentation on only
// around the timed calls, dumping one profile per step (instructions.py reads
// them). Prints the table of steps and their baselines, one a line:
// name<TAB>baseline name<TAB>calls.
#include <valgrind/callgrind.h>

#include <cstdio>

#include "cases.h"
#include "morvana.h"

namespace {

constexpr INT32 kCalls = 1000;
constexpr INT32 kWarmUpCalls = 16;

Exports exports{TwoFingerInjection, OneFingerInjection, OneFingerInjectionRelative, TwoFingerInjectionAbsolute,
                TwoFingerInjectionTovi};

}  // namespace

int main() {
  volatile BOOL sink = FALSE;  // keeps each call's answer alive
  for (std::size_t c = 0; c < kBenchCaseCount; ++c) {
    const BenchCase& bench = kBenchCases[c];
    bench.prepare(exports);
    for (INT32 i = 0; i < kWarmUpCalls; ++i) sink = bench.step(exports, i);
    CALLGRIND_START_INSTRUMENTATION;
    CALLGRIND_ZERO_STATS;
    for (INT32 i = 0; i < kCalls; ++i) sink = bench.step(exports, i);
    CALLGRIND_DUMP_STATS_AT(bench.name);
    CALLGRIND_STOP_INSTRUMENTATION;
    std::printf("%s\t%s\t%d\n", bench.name, kBenchCases[bench.baseline].name, kCalls);
  }
  return sink ? 0 : 0;
}
