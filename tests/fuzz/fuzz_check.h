// The fuzz targets' check: a broken property says which and aborts, so that
// libFuzzer keeps the input that broke it.
#pragma once

#include <cstdio>
#include <cstdlib>

#define FUZZ_CHECK(condition, what)                                                       \
  do {                                                                                    \
    if (!(condition)) {                                                                   \
      std::fprintf(stderr, "property broken: %s (%s:%d)\n", (what), __FILE__, __LINE__); \
      std::abort();                                                                       \
    }                                                                                     \
  } while (0)
