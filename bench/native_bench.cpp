// Google Benchmark suite of the module's steps against the do-nothing
// platform. After the usual report it prints each step's time beside its
// floor's, measured in the same run, and the ratio.
#include <benchmark/benchmark.h>

#include <cmath>
#include <map>
#include <string>

#include "cases.h"
#include "morvana.h"

namespace {

Exports exports{TwoFingerInjection, OneFingerInjection, OneFingerInjectionRelative, TwoFingerInjectionAbsolute,
                TwoFingerInjectionTovi};

void TimeStep(benchmark::State& state, const BenchCase* bench) {
  bench->prepare(exports);
  INT32 i = 0;
  for (auto _ : state) benchmark::DoNotOptimize(bench->step(exports, i++));
}

// One iteration is a run of `range(0)` consecutive calls; the counter gives
// the time per call, which should not grow with the run's length.
void TimeRun(benchmark::State& state, const BenchCase* bench) {
  const INT32 calls = static_cast<INT32>(state.range(0));
  bench->prepare(exports);
  for (auto _ : state) {
    for (INT32 i = 0; i < calls; ++i) benchmark::DoNotOptimize(bench->step(exports, i));
  }
  state.counters["per_call"] = benchmark::Counter(static_cast<double>(calls) * static_cast<double>(state.iterations()),
                                                  benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// Keeps the console report and remembers each benchmark's time per iteration.
double Multiplier(benchmark::TimeUnit unit) {
  switch (unit) {
    case benchmark::kSecond: return 1e9;
    case benchmark::kMillisecond: return 1e6;
    case benchmark::kMicrosecond: return 1e3;
    default: return 1;
  }
}

class RatioReporter : public benchmark::ConsoleReporter {
 public:
  RatioReporter() : ConsoleReporter(OO_Tabular) {}  // plain text, also in a terminal
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    // With --benchmark_repetitions the median stands for the step; without,
    // its single run does.
    for (const Run& run : runs) {
      const bool median = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
      const bool single = run.run_type == Run::RT_Iteration && runs.size() == 1;
      if (!median && !single) continue;
      nanoseconds_[run.run_name.str()] = run.GetAdjustedRealTime() * Multiplier(run.time_unit);
    }
  }
  const std::map<std::string, double>& nanoseconds() const { return nanoseconds_; }

 private:
  std::map<std::string, double> nanoseconds_;
};

}  // namespace

int main(int argc, char** argv) {
  for (std::size_t c = 0; c < kBenchCaseCount; ++c) {
    const BenchCase* bench = &kBenchCases[c];
    benchmark::RegisterBenchmark(bench->name, TimeStep, bench);
    if (bench->longRuns) {
      benchmark::RegisterBenchmark((std::string(bench->name) + " run").c_str(), TimeRun, bench)
          ->Arg(10)
          ->Arg(1000)
          ->Arg(1000000);
    }
  }
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();

  std::vector<double> ns(kBenchCaseCount, NAN);
  for (std::size_t c = 0; c < kBenchCaseCount; ++c) {
    const auto found = reporter.nanoseconds().find(kBenchCases[c].name);
    if (found != reporter.nanoseconds().end()) ns[c] = found->second;
  }
  std::printf("\n");
  PrintAgainstFloors("step (native, no-op platform)", Measure::Nanoseconds, ns);
  return 0;
}
