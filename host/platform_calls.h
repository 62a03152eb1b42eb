// The platform functions the module calls, as one recorded call each: the
// native stand-in and the Windows recorder both log them in this form, so
// tests on either side read the same sequences.
#pragma once

#include <cstdio>
#include <string>

namespace platform_calls {

enum class Api {
  InitializeTouchInjection,
  InjectTouchInput,
  GetCursorPos,
  WindowFromPoint,
  GetAncestor,
  GetClassNameW,
  GetWindowRect,
  GetSystemMetrics,
  Sleep,
  lstrcmpW,
};

constexpr const char* ApiName(Api api) {
  switch (api) {
    case Api::InitializeTouchInjection: return "InitializeTouchInjection";
    case Api::InjectTouchInput: return "InjectTouchInput";
    case Api::GetCursorPos: return "GetCursorPos";
    case Api::WindowFromPoint: return "WindowFromPoint";
    case Api::GetAncestor: return "GetAncestor";
    case Api::GetClassNameW: return "GetClassNameW";
    case Api::GetWindowRect: return "GetWindowRect";
    case Api::GetSystemMetrics: return "GetSystemMetrics";
    case Api::Sleep: return "Sleep";
    case Api::lstrcmpW: return "lstrcmpW";
  }
  return "?";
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
