// Runs every benchmarked step under callgrind with instrumentation on only
// around the timed calls, dumping one profile per step, and prints the steps
// one a line: name<TAB>calls. instructions.py reads the profiles and hands
// the counts per call back to `--report`, which prints them against the floors.
#include <valgrind/callgrind.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <string>

#include "cases.h"
#include "morvana.h"

namespace {

constexpr INT32 kCalls = 1000;
constexpr INT32 kWarmUpCalls = 16;

Exports exports{TwoFingerInjection, OneFingerInjection, OneFingerInjectionRelative, TwoFingerInjectionAbsolute,
                TwoFingerInjectionTovi};

// Lines of name<TAB>instructions per call, in any order. Exits 1 when a
// step is over its budget.
int Report() {
  std::vector<double> perCall(kBenchCaseCount, NAN);
  std::string line;
  while (std::getline(std::cin, line)) {
    const auto tab = line.rfind('\t');
    if (tab == std::string::npos) continue;
    for (std::size_t c = 0; c < kBenchCaseCount; ++c)
      if (line.compare(0, tab, kBenchCases[c].name) == 0 && std::strlen(kBenchCases[c].name) == tab)
        perCall[c] = std::stod(line.substr(tab + 1));
  }
  return PrintAgainstFloors("step (native, no-op platform)", Measure::Instructions, perCall) > 0 ? 1 : 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc > 1 && std::strcmp(argv[1], "--report") == 0) return Report();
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
    std::printf("%s\t%d\n", bench.name, kCalls);
  }
  return sink ? 0 : 0;
}
