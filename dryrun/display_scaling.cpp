/*
 * Reads the desktop, the monitors and the caller's DPI awareness by switching the thread's DPI
 * context for one scope at a time and walking the monitors with a shared callback. The function
 * pointers are looked up once and shared, and a null one selects a fallback. CallerAwareness and
 * the enumeration in Caller must run outside any PhysicalPixels scope, or they would see the
 * switched context instead of the thread's own.
 */
#include "display_scaling.h"

namespace dry_run {
namespace {

using Context = void*;  // DPI_AWARENESS_CONTEXT, a handle
const Context kUnaware = reinterpret_cast<Context>(-1);
const Context kSystemAware = reinterpret_cast<Context>(-2);
const Context kPerMonitorAware = reinterpret_cast<Context>(-3);
const Context kPerMonitorAwareV2 = reinterpret_cast<Context>(-4);
constexpr int kEffectiveDpi = 0;  // MDT_EFFECTIVE_DPI

struct Functions {
  Context(WINAPI* setThreadContext)(Context) = nullptr;
  Context(WINAPI* getThreadContext)() = nullptr;
  BOOL(WINAPI* sameContexts)(Context, Context) = nullptr;
  UINT(WINAPI* systemDpi)() = nullptr;
  HRESULT(WINAPI* monitorDpi)(HMONITOR, int, UINT*, UINT*) = nullptr;
};

template <typename Fn>
void Find(HMODULE module, const char* name, Fn* fn) {
  *fn = module ? reinterpret_cast<Fn>(reinterpret_cast<void*>(GetProcAddress(module, name))) : nullptr;
}

// Looked up at the first use, which is an export call (never the entry point,
// where loading SHCORE is not allowed). The dry run's own lock is held.
const Functions& Platform() {
  static Functions functions;
  // Set before the lookups and whatever they find, so a missing function stays null and is not
  // searched for again.
  static bool found = false;
  if (!found) {
    found = true;
    const HMODULE user32 = GetModuleHandleW(L"user32.dll");
    Find(user32, "SetThreadDpiAwarenessContext", &functions.setThreadContext);
    Find(user32, "GetThreadDpiAwarenessContext", &functions.getThreadContext);
    Find(user32, "AreDpiAwarenessContextsEqual", &functions.sameContexts);
    Find(user32, "GetDpiForSystem", &functions.systemDpi);
    Find(LoadLibraryW(L"shcore.dll"), "GetDpiForMonitor", &functions.monitorDpi);
  }
  return functions;
}

struct Enumerated {
  std::vector<touch_model::MonitorScale>* scales;
  std::vector<RECT>* rects;
};

// Either list may be null: Monitors wants scales, Caller only rectangles, which then skips the dpi
// query.
BOOL CALLBACK AddMonitor(HMONITOR monitor, HDC, LPRECT rect, LPARAM into) {
  const Enumerated& e = *reinterpret_cast<Enumerated*>(into);
  if (e.rects) e.rects->push_back(*rect);
  if (!e.scales) return TRUE;
  UINT x = 0, y = 0;
  const auto monitorDpi = Platform().monitorDpi;
  if (!monitorDpi || monitorDpi(monitor, kEffectiveDpi, &x, &y) != S_OK) x = 0;
  e.scales->push_back({*rect, int(x)});
  return TRUE;
}

}  // namespace

PhysicalPixels::PhysicalPixels() {
  const auto set = Platform().setThreadContext;
  if (!set) return;
  // A refused context returns null, so the older one is tried next; if both fail, previous_ stays
  // null and the destructor restores nothing.
  previous_ = set(kPerMonitorAwareV2);
  if (!previous_) previous_ = set(kPerMonitorAware);
}

PhysicalPixels::~PhysicalPixels() {
  if (previous_) Platform().setThreadContext(previous_);
}

RECT VirtualDesktop() {
  PhysicalPixels physical;
  const int x = GetSystemMetrics(SM_XVIRTUALSCREEN), y = GetSystemMetrics(SM_YVIRTUALSCREEN);
  // The origin can be negative: x = -1920 with a width of 3840 gives a right edge of 1920.
  return {x, y, x + GetSystemMetrics(SM_CXVIRTUALSCREEN), y + GetSystemMetrics(SM_CYVIRTUALSCREEN)};
}

std::vector<touch_model::MonitorScale> Monitors() {
  PhysicalPixels physical;
  std::vector<touch_model::MonitorScale> monitors;
  Enumerated into{&monitors, nullptr};
  EnumDisplayMonitors(nullptr, nullptr, AddMonitor, reinterpret_cast<LPARAM>(&into));
  return monitors;
}

touch_model::DpiAwareness CallerAwareness() {
  const Functions& f = Platform();
  // Without these functions the thread counts as per-monitor aware, so Caller returns early with
  // no monitors seen.
  if (!f.getThreadContext || !f.sameContexts) return touch_model::DpiAwareness::PerMonitor;
  const Context context = f.getThreadContext();
  if (f.sameContexts(context, kUnaware)) return touch_model::DpiAwareness::Unaware;
  if (f.sameContexts(context, kSystemAware)) return touch_model::DpiAwareness::System;
  return touch_model::DpiAwareness::PerMonitor;
}

touch_model::CallerContext Caller(touch_model::DpiAwareness awareness) {
  touch_model::CallerContext caller;
  caller.awareness = awareness;
  if (awareness == touch_model::DpiAwareness::PerMonitor) return caller;
  // In the thread's own context: the monitors as it reads them.
  Enumerated into{nullptr, &caller.seen};
  EnumDisplayMonitors(nullptr, nullptr, AddMonitor, reinterpret_cast<LPARAM>(&into));
  PhysicalPixels physical;
  // Asked after the switch because the answer depends on the thread's context: an unaware thread
  // would be told 96.
  if (const auto systemDpi = Platform().systemDpi) caller.systemDpi = int(systemDpi());
  return caller;
}

}  // namespace dry_run
