// A run of the trace tool: a gesture script played through a Morvana.dll
// on a dry-run desktop (or the real one), each call and frame handed to the
// writers as it happens. Nothing of the run is kept beyond the call being
// played and the frame before it.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "gesture_library.h"
#include "module.h"
#include "options.h"
#include "script.h"
#include "writer.h"

namespace trace {

class Player;  // run.cpp

// A run that cannot go on (a gesture command without the gesture library),
// with the exit status to end with.
struct RunFailure {
  std::string message;
  int status;
};

class Run {
 public:
  // `gestures`: the gesture library, or null when none is loaded (a gesture
  // command then throws RunFailure).
  Run(const Options& options, const Module& module, const std::vector<Writer*>& writers,
      const GestureLibrary* gestures = nullptr, const std::string& gesturesError = {});
  ~Run();
  // Sets up the recorder and tells the writers the layout. False when the
  // run cannot start, with the reason in `error`.
  bool Start(std::string* error);
  // Plays one command, each call's frames handed to the writers as it returns.
  void Play(const Command& command);
  // The totals, after the end-of-run checks (the writers' End is the caller's).
  EndEvent Finish();

 private:
  std::unique_ptr<Player> player_;
};

}  // namespace trace
