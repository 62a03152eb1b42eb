/*
 * Turns the argument list into an Options in one pass from left to right, then checks the
 * combinations that no single argument can show to be wrong. Each branch of the loop either stores
 * a value or returns a status at once, so the first bad argument ends the parse. The result tells
 * the caller to go on or to exit, and messages are already printed by then.
 */
#include "options.h"

#include <cstdio>
#include <vector>

#include "script.h"

namespace trace {
namespace {

// The defaults, ranges and exit statuses are written out by hand here, so a change to
// kDefaultPaceMs or a kExit constant in options.h needs the same change in this text.
const char kUsage[] =
    "usage: morvana-trace [--dll PATH] [--gestures PATH] [--svg FILE] [--html FILE] [--json FILE] [--strict]\n"
    "       [--pace MS] [--expiry MS] [--inject] SCRIPT\n"
    "       morvana-trace --from LISTING [--process N] [--svg FILE] [--html FILE] [--json FILE] [--strict]\n"
    "  SCRIPT      a gesture script file, or - for standard input (checked as it plays)\n"
    "  --from LISTING  draw a dry-run listing (text, or JSON Lines: .jsonl) instead of playing a script\n"
    "  --process N the N-th process of the listing (default 1)\n"
    "  --dll PATH  the Morvana.dll to play through (default: the one beside morvana-trace)\n"
    "  --gestures PATH  the MorvanaGestures.dll that plays the gesture commands (default: beside morvana-trace)\n"
    "  --svg FILE  draw the screen and each contact's path\n"
    "  --html FILE write a page that replays the run: the picture, a time slider, the listing\n"
    "  --json FILE also write the listing as JSON Lines, one object a line\n"
    "  --strict    exit with 1 when anything drew a warning that no expect line declared\n"
    "  --pace MS   each call starts MS milliseconds after the previous one returned, 0 to 60000 (default 10)\n"
    "  --expiry MS contacts expire when no frame is accepted for MS milliseconds, 1 to 60000 (default 100)\n"
    "  --inject    also pass each frame on to the platform's touch injection (real desktop)\n"
    "exit status: 0 done, 1 --strict and a warning, 2 bad command line or script,\n"
    "  3 the module or the gesture library could not be loaded,\n"
    "  4 the tool failed (out of memory, an output it cannot write)\n";

}  // namespace

// Fields are filled as the loop goes, so after any result but -1 `options` may be half set.
int ParseOptions(int argc, char** argv, Options& options) {
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    // The next word is taken as the value whatever it looks like: in "--svg --strict", "--strict"
    // becomes the file name. When an option is repeated, the last one wins. As the final word it
    // has no value, fails the i + 1 test and ends in the unexpected argument branch.
    if ((arg == "--dll" || arg == "--svg" || arg == "--html" || arg == "--gestures" || arg == "--json" ||
         arg == "--from") &&
        i + 1 < argc) {
      (arg == "--dll"        ? options.modulePath
       : arg == "--svg"      ? options.svgPath
       : arg == "--gestures" ? options.gesturesPath
       : arg == "--json"     ? options.jsonPath
       : arg == "--from"     ? options.fromPath
                             : options.htmlPath) = argv[++i];
    } else if (arg == "--process" && i + 1 < argc) {
      // Digits only, as --expiry: no empty value, sign or blank.
      if (!touch_model::ParseMilliseconds(argv[++i], 1, 1000000, &options.process)) {
        // The ++i above has already moved on, so argv[i] is the rejected value, not the option's
        // name.
        std::fprintf(stderr, "morvana-trace: --process takes a number from 1, got %s\n", argv[i]);
        return kExitUsage;
      }
      // Tells an explicit "--process 1" from the default 1, which the check after the loop could
      // not do from the number alone.
      options.processGiven = true;
    } else if (arg == "--pace" && i + 1 < argc) {
      // An empty value (an unset variable in a CI job) must not become pace 0,
      // where every frame is too close to the last.
      if (!touch_model::ParseMilliseconds(argv[++i], 0, 60000, &options.paceMs)) {
        std::fprintf(stderr, "morvana-trace: --pace takes 0 to 60000 milliseconds, got %s\n", argv[i]);
        return kExitUsage;
      }
    } else if (arg == "--expiry" && i + 1 < argc) {
      // Zero is refused here, unlike for --pace. The upper bound is the model's constant, but the
      // message and kUsage spell out 60000.
      if (!touch_model::ParseMilliseconds(argv[++i], 1, touch_model::kLongestExpiryMs, &options.expiryMs)) {
        std::fprintf(stderr, "morvana-trace: --expiry takes 1 to 60000 whole milliseconds, got %s\n", argv[i]);
        return kExitUsage;
      }
    } else if (arg == "--strict") {
      options.strict = true;
    } else if (arg == "--inject") {
      options.inject = true;
    } else if (arg == "--help" || arg == "-h") {
      std::fputs(kUsage, stdout);
      return 0;
    } else if ((arg == "-" || arg.rfind("--", 0) != 0) && options.scriptPath.empty()) {
      // Only the first such word is the script; a second one falls through to the error below. A
      // word with a single dash, such as "-x", counts as a file name.
      options.scriptPath = arg;
    } else {
      // A misspelt option gets the nearest one; the usage follows either way.
      const std::vector<std::string> known = {"--dll",     "--gestures", "--svg",    "--html",   "--json",
                                              "--from",    "--process",  "--strict", "--pace",   "--expiry",
                                              "--inject",  "--help"};
      // A new option must be added to this list too, or it is never suggested.
      const std::string nearest = arg.rfind("--", 0) == 0 ? NearestOf(arg, known) : std::string();
      std::fprintf(stderr, "morvana-trace: unexpected argument %s%s\n%s", arg.c_str(), nearest.c_str(), kUsage);
      return kExitUsage;
    }
  }
  // Checked after the loop so that the order of the arguments doesn't matter.
  if (!options.fromPath.empty() && (!options.scriptPath.empty() || options.inject)) {
    std::fprintf(stderr, "morvana-trace: --from draws a listing: it takes no script and no --inject\n");
    return kExitUsage;
  }
  if (options.processGiven && options.fromPath.empty()) {
    std::fprintf(stderr, "morvana-trace: --process picks a process of a --from listing; a script is one process\n");
    return kExitUsage;
  }
  if (options.scriptPath.empty() && options.fromPath.empty()) {
    std::fputs(kUsage, stderr);
    return kExitUsage;
  }
  // Outside the range of exit statuses, since 0 already means that --help was served.
  return -1;
}

}  // namespace trace
