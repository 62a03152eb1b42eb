// Times the built Morvana.dll's steps under Wine against the floors compiled
// into this host. Every import of the module points at a free fake, and so
// does every import of this host that the floors call, so both sides pay the
// same indirect calls into nothing. Each round times every row once, in
// turn; a row's figure is its median over the rounds.
//
// morvana_bench_module_host [quick]: quick runs a few short rounds, only to
// show that the host works.
#include <cstdio>
#include <cstring>
#include <vector>

#include "cases.h"
#include "median.h"
#include "module_imports.h"
#include "redirect.h"

namespace {

// Every import of the module (module_imports.h) answering its row's no-op value.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-parameter"
#define MORVANA_FAKE_IMPORT(library, result, function, parameters, required, first, second, noOp) \
  result WINAPI Fake##function parameters { return noOp; }
MORVANA_MODULE_IMPORTS(MORVANA_FAKE_IMPORT)
#undef MORVANA_FAKE_IMPORT
#pragma GCC diagnostic pop

struct Fake {
  const char* dll;
  const char* function;
  void* replacement;
};

const Fake kFakes[] = {
#define MORVANA_FAKE_ROW(library, result, function, ...) {#library ".dll", #function, reinterpret_cast<void*>(Fake##function)},
    MORVANA_MODULE_IMPORTS(MORVANA_FAKE_ROW)
#undef MORVANA_FAKE_ROW
};

template <typename Function>
bool Find(HMODULE module, const char* name, Function& function) {
  function = reinterpret_cast<Function>(reinterpret_cast<void*>(GetProcAddress(module, name)));
  if (!function) std::fprintf(stderr, "Morvana.dll has no export %s\n", name);
  return function != nullptr;
}

}  // namespace

int main(int argc, char** argv) {
  const bool quick = argc > 1 && std::strcmp(argv[1], "quick") == 0;
  const int rounds = quick ? 3 : 301;
  const INT32 callsPerRound = quick ? 50 : 2000;

  HMODULE module = LoadLibraryW(L"Morvana.dll");
  if (!module) {
    std::fprintf(stderr, "cannot load Morvana.dll (error %lu)\n", GetLastError());
    return 1;
  }
  for (const Fake& fake : kFakes) {
    if (!RedirectImport(module, fake.dll, fake.function, fake.replacement)) {
      std::fprintf(stderr, "Morvana.dll does not import %s from %s\n", fake.function, fake.dll);
      return 1;
    }
    if (!RedirectImport(GetModuleHandleW(nullptr), fake.dll, fake.function, fake.replacement)) {
      std::fprintf(stderr, "the host's own import of %s, which the floors call, was not found\n", fake.function);
      return 1;
    }
  }
  Exports exports{};
  if (!Find(module, "TwoFingerInjection", exports.twoFinger) || !Find(module, "OneFingerInjection", exports.oneFinger) ||
      !Find(module, "OneFingerInjectionRelative", exports.oneFingerRelative) ||
      !Find(module, "TwoFingerInjectionAbsolute", exports.twoFingerAbsolute) ||
      !Find(module, "TwoFingerInjectionTovi", exports.twoFingerTovi))
    return 1;

  std::vector<std::vector<double>> samples(kBenchCaseCount);
  volatile BOOL sink = FALSE;
  for (int round = 0; round < rounds; ++round) {
    for (std::size_t c = 0; c < kBenchCaseCount; ++c) {
      const BenchCase& bench = kBenchCases[c];
      bench.prepare(exports);
      const LONGLONG start = Now();
      for (INT32 i = 0; i < callsPerRound; ++i) sink = bench.step(exports, i);
      samples[c].push_back(Nanoseconds(Now() - start) / callsPerRound);
    }
  }

  std::vector<double> medians(kBenchCaseCount);
  for (std::size_t c = 0; c < kBenchCaseCount; ++c) medians[c] = Median(samples[c]);
  PrintAgainstFloors("step (Morvana.dll under Wine, free fakes)", Measure::Nanoseconds, medians);
  std::printf("(median of %d interleaved rounds of %d calls per row)\n", rounds, static_cast<int>(callsPerRound));
  FreeLibrary(module);
  return sink ? 0 : 0;
}
