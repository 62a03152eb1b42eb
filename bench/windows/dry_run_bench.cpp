// The dry run's call against a host's own GetCursorPos in the same process:
// loads a dry-run Morvana.dll by path, puts one gesture down, then times
// rounds of moves and rounds of GetCursorPos calls in turn, and prints the
// median time per call of each and their ratio. The listing and its form are
// the environment's (MORVANA_DRY_RUN_LISTING, MORVANA_DRY_RUN_FLUSH), read
// by the module at the first call; bench/dry_run_bench.py runs each kind.
//
// usage: morvana_bench_dry_run DLL one|two [ROUNDS]
//   one: OneFingerInjectionRelative moves; two: TwoFingerInjectionAbsolute moves
//   (mode free, so the clamp reads nothing); the last line is
//   "ratio R (move M us, GetCursorPos C us)"
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "median.h"

namespace {

constexpr int kCallsPerRound = 100;
constexpr INT32 kDown = 0, kMove = 1, kUp = 2, kModeFree = 0;
using OneFn = BOOL(WINAPI*)(INT32, INT32, INT32, INT32);
using TwoFn = BOOL(WINAPI*)(INT32, INT32, INT32, INT32, INT32, INT32);

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3 || (std::strcmp(argv[2], "one") && std::strcmp(argv[2], "two")))
    return std::fprintf(stderr, "usage: morvana_bench_dry_run DLL one|two [ROUNDS]\n"), 2;
  const bool one = std::strcmp(argv[2], "one") == 0;
  const int rounds = argc > 3 ? std::atoi(argv[3]) : 60;
  const HMODULE module = LoadLibraryA(argv[1]);
  if (!module) return std::fprintf(stderr, "cannot load %s (error %lu)\n", argv[1], GetLastError()), 3;
  const auto oneFinger = reinterpret_cast<OneFn>(reinterpret_cast<void*>(GetProcAddress(module, "OneFingerInjectionRelative")));
  const auto twoFinger = reinterpret_cast<TwoFn>(reinterpret_cast<void*>(GetProcAddress(module, "TwoFingerInjectionAbsolute")));
  if (!oneFinger || !twoFinger) return std::fprintf(stderr, "%s lacks the exports\n", argv[1]), 3;
  auto call = [&](INT32 phase) {
    return one ? oneFinger(400, 300, phase, kModeFree) : twoFinger(400, 300, 600, 300, phase, kModeFree);
  };
  if (!call(kDown)) return std::fprintf(stderr, "the down was refused (error %lu)\n", GetLastError()), 1;
  std::vector<double> moves, cursors;
  int refused = 0;
  for (int r = 0; r < rounds; ++r) {
    LONGLONG start = Now();
    for (int c = 0; c < kCallsPerRound; ++c) refused += !call(kMove);
    moves.push_back(Nanoseconds(Now() - start) / kCallsPerRound);
    start = Now();
    POINT cursor;
    for (int c = 0; c < kCallsPerRound; ++c) GetCursorPos(&cursor);
    cursors.push_back(Nanoseconds(Now() - start) / kCallsPerRound);
  }
  call(kUp);
  const double move = Median(moves), cursor = Median(cursors);
  if (refused) std::printf("%d moves refused\n", refused);
  std::printf("ratio %.3f (move %.2f us, GetCursorPos %.2f us)\n", move / cursor, move / 1000, cursor / 1000);
  FreeLibrary(module);
  return refused ? 1 : 0;
}
