// Times, inside one process under Wine, loading Morvana.dll, making its
// first call and unloading it, beside the same for a minimal DLL with one
// empty export. Rounds alternate between the two; each figure is a median.
// The host itself imports USER32, as any windowed host does, so the module's
// own imports are already loaded and only its own binding is timed.
//
// morvana_bench_load [quick]: quick runs a few rounds, only to show that the
// host works.
#include <cstdio>
#include <cstring>
#include <vector>

#include "median.h"

namespace {

struct Samples {
  std::vector<double> load, firstCall, unload, total;
};

// The module's first call: a pair wider than any screen, which the module
// checks and refuses before touching touch injection (Wine has none).
bool MorvanaFirstCall(HMODULE module) {
  using Tovi = BOOL(WINAPI*)(INT32, INT32, INT32, INT32, INT32, INT32);
  auto tovi = reinterpret_cast<Tovi>(reinterpret_cast<void*>(GetProcAddress(module, "TwoFingerInjectionTovi")));
  return tovi && !tovi(0, 0, 1 << 20, 0, 1, 0);
}

bool MinimalFirstCall(HMODULE module) {
  using Nothing = void(WINAPI*)();
  auto nothing = reinterpret_cast<Nothing>(reinterpret_cast<void*>(GetProcAddress(module, "DoNothing")));
  if (nothing) nothing();
  return nothing != nullptr;
}

bool Round(const wchar_t* file, bool (*firstCall)(HMODULE), Samples& samples) {
  const LONGLONG start = Now();
  HMODULE module = LoadLibraryW(file);
  const LONGLONG loaded = Now();
  if (!module || !firstCall(module)) return false;
  const LONGLONG called = Now();
  FreeLibrary(module);
  const LONGLONG unloaded = Now();
  samples.load.push_back(Nanoseconds(loaded - start));
  samples.firstCall.push_back(Nanoseconds(called - loaded));
  samples.unload.push_back(Nanoseconds(unloaded - called));
  samples.total.push_back(Nanoseconds(unloaded - start));
  return true;
}

void Print(const char* name, const Samples& s) {
  std::printf("%-14s %10.1f %12.1f %10.1f %10.1f\n", name, Median(s.load) / 1e3, Median(s.firstCall) / 1e3,
              Median(s.unload) / 1e3, Median(s.total) / 1e3);
}

}  // namespace

int main(int argc, char** argv) {
  const bool quick = argc > 1 && std::strcmp(argv[1], "quick") == 0;
  const int rounds = quick ? 3 : 1000;
  GetSystemMetrics(SM_CXSCREEN);  // USER32 stays loaded for the whole run

  Samples morvana, minimal;
  for (int round = 0; round < rounds; ++round) {
    if (!Round(L"Morvana.dll", MorvanaFirstCall, morvana)) {
      std::fprintf(stderr, "Morvana.dll: load or first call failed (error %lu)\n", GetLastError());
      return 1;
    }
    if (!Round(L"MinimalDll.dll", MinimalFirstCall, minimal)) {
      std::fprintf(stderr, "MinimalDll.dll: load or first call failed (error %lu)\n", GetLastError());
      return 1;
    }
  }
  std::printf("%-14s %10s %12s %10s %10s\n", "times in us", "load", "first call", "unload", "total");
  Print("Morvana.dll", morvana);
  Print("MinimalDll.dll", minimal);
  std::printf("ratio          %10.2f %12.2f %10.2f %10.2f\n", Median(morvana.load) / Median(minimal.load),
              Median(morvana.firstCall) / Median(minimal.firstCall), Median(morvana.unload) / Median(minimal.unload),
              Median(morvana.total) / Median(minimal.total));
  std::printf("(median of %d alternating rounds in one process)\n", rounds);
  return 0;
}
