// The display's scaling as the dry run reads it: the desktop and monitors in
// one fixed per-monitor-aware context, whatever the calling thread's own (so
// that a thread switching awareness changes nothing the dry run reads), and
// the calling thread's context for the rule table's row 19. The functions
// newer than Windows 8 are looked up at run time; without them the dry run
// reads in the thread's own context and knows no scale.
#pragma once

#include <windows.h>

#include <vector>

#include "touch_injection_model.h"

namespace dry_run {

// The thread reads in the per-monitor context while one of these lives
// (Per-Monitor V2, else V1); its own context comes back on destruction.
class PhysicalPixels {
 public:
  PhysicalPixels();
  ~PhysicalPixels();
  PhysicalPixels(const PhysicalPixels&) = delete;
  PhysicalPixels& operator=(const PhysicalPixels&) = delete;

 private:
  void* previous_ = nullptr;  // DPI_AWARENESS_CONTEXT
};

// In physical pixels: the virtual desktop, and every monitor with its scale
// (dpi 0 where the platform cannot say).
RECT VirtualDesktop();
std::vector<touch_model::MonitorScale> Monitors();

// The calling thread's context: its awareness and the system's dpi; for a
// thread that is not per-monitor aware, the monitors as it reads them.
touch_model::DpiAwareness CallerAwareness();
touch_model::CallerContext Caller(touch_model::DpiAwareness awareness);

}  // namespace dry_run
