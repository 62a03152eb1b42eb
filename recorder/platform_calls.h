// The platform functions the module calls, as one recorded call each: the
// native stand-in and the Windows recorder both log them in this form, so
// tests on either side read the same sequences.
#pragma once

#include <cstdio>
#include <string>

#include "module_imports.h"

namespace platform_calls {

enum class Api {
#define MORVANA_API_ENUM(library, result, function, ...) function,
  MORVANA_MODULE_IMPORTS(MORVANA_API_ENUM)
#undef MORVANA_API_ENUM
};

constexpr const char* ApiName(Api api) {
  switch (api) {
#define MORVANA_API_NAME(library, result, function, ...) \
  case Api::function:                                    \
    return #function;
    MORVANA_MODULE_IMPORTS(MORVANA_API_NAME)
#undef MORVANA_API_NAME
  }
  return "?";
}

// The listing's names for a call's two numbers, a and b (nullptr: not kept).
struct ArgumentNames {
  const char* a;
  const char* b;
};

constexpr ArgumentNames ArgumentsOf(Api api) {
  switch (api) {
#define MORVANA_API_ARGUMENTS(library, result, function, parameters, required, first, second, ...) \
  case Api::function:                                                                               \
    return {first, second};
    MORVANA_MODULE_IMPORTS(MORVANA_API_ARGUMENTS)
#undef MORVANA_API_ARGUMENTS
  }
  return {nullptr, nullptr};
}

// A call with the arguments that matter: handles as numbers, points and
// counts as they were passed.
struct Call {
  Api api;
  long long a = 0;
  long long b = 0;
  bool operator==(const Call&) const = default;
};

inline std::string Describe(const Call& call) {
  char text[128];
  std::snprintf(text, sizeof text, "%s(%lld, %lld)", ApiName(call.api), call.a, call.b);
  return text;
}

}  // namespace platform_calls
