// morvana-trace with a counting operator new: prints to standard error how
// many allocations the run made over export calls 10 001 to 20 000 (the
// long-run script's steady state), which a played call should keep at 0,
// and which of those calls allocated.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

#include "played.h"

namespace {

long long allocations = 0;
long long atWindowStart = -1;
long long beforeCall = 0;  // the count when the last call was played
int allocatingCalls = 0;
char named[200] = "";  // the first of them, "10006 (12)"

constexpr int kFirstCounted = 10001, kLastCounted = 20000;

void* Allocate(std::size_t size) {
  ++allocations;
  if (void* p = std::malloc(size ? size : 1)) return p;
  throw std::bad_alloc();
}

}  // namespace

void* operator new(std::size_t size) { return Allocate(size); }
void* operator new[](std::size_t size) { return Allocate(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  ++allocations;
  return std::malloc(size ? size : 1);
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
  ++allocations;
  return std::malloc(size ? size : 1);
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }

namespace trace {

void CallPlayed(int number) {
  if (number == kFirstCounted - 1) atWindowStart = allocations;
  if (atWindowStart >= 0 && number >= kFirstCounted && number <= kLastCounted && allocations != beforeCall) {
    // What the call and the script lines before it allocated.
    if (++allocatingCalls <= 5) {
      const size_t used = std::strlen(named);
      std::snprintf(named + used, sizeof named - used, "%s%d (%lld)", used ? ", " : "", number,
                    allocations - beforeCall);
    }
  }
  beforeCall = allocations;
  if (number == kLastCounted && atWindowStart >= 0)
    std::fprintf(stderr, "allocations (operator new) over calls 10 001 to 20 000: %lld, in %d calls%s%s%s\n",
                 allocations - atWindowStart, allocatingCalls, allocatingCalls ? ": " : "", named,
                 allocatingCalls > 5 ? ", ..." : "");
}

}  // namespace trace
