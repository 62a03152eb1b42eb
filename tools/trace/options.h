// The command line of morvana-trace.
#pragma once

#include <string>

#include "touch_injection_model.h"

namespace trace {

constexpr int kExitWarnings = 1;  // --strict and at least one warning
constexpr int kExitUsage = 2;     // bad command line or script
constexpr int kExitModule = 3;    // the module could not be loaded or lacks an export, or the gesture library could not be loaded
constexpr int kExitTool = 4;      // the tool itself failed: out of memory, an output it cannot write

constexpr int kDefaultPaceMs = 10;  // a host loop's step

struct Options {
  std::string modulePath;  // empty: the Morvana.dll beside the tool
  std::string gesturesPath;  // empty: the MorvanaGestures.dll beside the tool, loaded for gesture commands
  std::string svgPath;
  std::string htmlPath;
  std::string jsonPath;
  std::string fromPath;  // a listing to draw instead of a script to play
  int process = 1;       // with fromPath: the N-th process (start) of the listing
  bool processGiven = false;  // --process was given
  std::string scriptPath;  // "-": standard input
  bool strict = false;
  bool inject = false;
  int paceMs = kDefaultPaceMs;
  int expiryMs = touch_model::kDefaultExpiryMs;  // the limit the script starts with
};

// Reads the command line into `options`. Returns -1 to go on, or the exit
// status to end with (after --help, or a usage error already reported).
int ParseOptions(int argc, char** argv, Options& options);

}  // namespace trace
