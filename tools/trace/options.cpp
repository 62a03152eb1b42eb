#include "options.h"

#include <cstdio>
#include <vector>

#include "script.h"

namespace trace {
namespace {

enum class OptionName { From, Process, Dll, Gestures, Svg, Html, Json, Strict, Pace, Expiry, Inject, Help };

// Where an option may stand: playing a script, drawing a --from listing.
constexpr unsigned kPlay = 1, kFrom = 2;

// Every option, once: the parser, --help and the misspelling's suggestion read
// this table. In --help's order; an option without text is not listed there.
struct OptionEntry {
  OptionName name;
  const char* spelling;
  const char* alias;     // a second spelling, or null
  const char* argument;  // the value's name in --help, or null for a flag
  unsigned usage;        // kPlay, kFrom: the synopsis lines it is shown in
  const char* text;      // --help's line for it, or null
};

const OptionEntry kOptions[] = {
    {OptionName::From, "--from", nullptr, "LISTING", 0,
     "draw a dry-run listing (text, or JSON Lines: .jsonl) instead of playing a script"},
    {OptionName::Process, "--process", nullptr, "N", kFrom, "the N-th process of the listing (default 1)"},
    {OptionName::Dll, "--dll", nullptr, "PATH", kPlay,
     "the Morvana.dll to play through (default: the one beside morvana-trace)"},
    {OptionName::Gestures, "--gestures", nullptr, "PATH", kPlay,
     "the MorvanaGestures.dll that plays the gesture commands (default: beside morvana-trace)"},
    {OptionName::Svg, "--svg", nullptr, "FILE", kPlay | kFrom, "draw the screen and each contact's path"},
    {OptionName::Html, "--html", nullptr, "FILE", kPlay | kFrom,
     "write a page that replays the run: the picture, a time slider, the listing"},
    {OptionName::Json, "--json", nullptr, "FILE", kPlay | kFrom, "also write the listing as JSON Lines, one object a line"},
    {OptionName::Strict, "--strict", nullptr, nullptr, kPlay | kFrom,
     "exit with 1 when anything drew a warning that no expect line declared"},
    {OptionName::Pace, "--pace", nullptr, "MS", kPlay,
     "each call starts MS milliseconds after the previous one returned, 0 to 60000 (default 10)"},
    {OptionName::Expiry, "--expiry", nullptr, "MS", kPlay,
     "contacts expire when no frame is accepted for MS milliseconds, 1 to 60000 (default 100)"},
    {OptionName::Inject, "--inject", nullptr, nullptr, kPlay,
     "also pass each frame on to the platform's touch injection (real desktop)"},
    {OptionName::Help, "--help", "-h", nullptr, 0, nullptr},
};

const char kScriptLine[] = "  SCRIPT      a gesture script file, or - for standard input (checked as it plays)\n";
const char kExitLines[] =
    "exit status: 0 done, 1 --strict and a warning, 2 bad command line or script,\n"
    "  3 the module or the gesture library could not be loaded,\n"
    "  4 the tool failed (out of memory, an output it cannot write)\n";

std::string Spelt(const OptionEntry& option) {
  return option.argument ? std::string(option.spelling) + " " + option.argument : std::string(option.spelling);
}

// One synopsis line: `lead`, then each option of `mode` in brackets, wrapped
// before the line would pass the width, then `tail`.
void AddSynopsis(std::string& usage, const std::string& lead, unsigned mode, const char* tail) {
  constexpr size_t kWidth = 110;
  std::string line = lead;
  for (const OptionEntry& option : kOptions) {
    if (!(option.usage & mode)) continue;
    const std::string shown = " [" + Spelt(option) + "]";
    if (line.size() + shown.size() > kWidth) {
      usage += line + "\n";
      line = "      ";
    }
    line += shown;
  }
  usage += line + tail + "\n";
}

const std::string& Usage() {
  static const std::string usage = [] {
    std::string text;
    AddSynopsis(text, "usage: morvana-trace", kPlay, " SCRIPT");
    AddSynopsis(text, "       morvana-trace --from LISTING", kFrom, "");
    text += kScriptLine;
    for (const OptionEntry& option : kOptions) {
      if (!option.text) continue;
      // The texts start at one column; a longer option keeps two blanks before its text.
      std::string line = "  " + Spelt(option);
      line += line.size() < 14 ? std::string(14 - line.size(), ' ') : std::string(2, ' ');
      text += line + option.text + "\n";
    }
    return text + kExitLines;
  }();
  return usage;
}

const OptionEntry* Find(const std::string& arg) {
  for (const OptionEntry& option : kOptions)
    if (arg == option.spelling || (option.alias && arg == option.alias)) return &option;
  return nullptr;
}

}  // namespace

int ParseOptions(int argc, char** argv, Options& options) {
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    const OptionEntry* option = Find(arg);
    // An option that takes a value but ends the command line is an unexpected argument.
    if (option && option->argument && i + 1 >= argc) option = nullptr;
    if (!option) {
      if ((arg == "-" || arg.rfind("--", 0) != 0) && options.scriptPath.empty()) {
        options.scriptPath = arg;
        continue;
      }
      // A misspelt option gets the nearest one; the usage follows either way.
      std::vector<std::string> known;
      for (const OptionEntry& entry : kOptions) known.push_back(entry.spelling);
      const std::string nearest = arg.rfind("--", 0) == 0 ? NearestOf(arg, known) : std::string();
      std::fprintf(stderr, "morvana-trace: unexpected argument %s%s\n%s", arg.c_str(), nearest.c_str(),
                   Usage().c_str());
      return kExitUsage;
    }
    switch (option->name) {
      case OptionName::Dll: options.modulePath = argv[++i]; break;
      case OptionName::Svg: options.svgPath = argv[++i]; break;
      case OptionName::Html: options.htmlPath = argv[++i]; break;
      case OptionName::Gestures: options.gesturesPath = argv[++i]; break;
      case OptionName::Json: options.jsonPath = argv[++i]; break;
      case OptionName::From: options.fromPath = argv[++i]; break;
      case OptionName::Process:
        // Digits only, as --expiry: no empty value, sign or blank.
        if (!touch_model::ParseMilliseconds(argv[++i], 1, 1000000, &options.process)) {
          std::fprintf(stderr, "morvana-trace: --process takes a number from 1, got %s\n", argv[i]);
          return kExitUsage;
        }
        options.processGiven = true;
        break;
      case OptionName::Pace:
        // An empty value (an unset variable in a CI job) must not become pace 0,
        // where every frame is too close to the last.
        if (!touch_model::ParseMilliseconds(argv[++i], 0, 60000, &options.paceMs)) {
          std::fprintf(stderr, "morvana-trace: --pace takes 0 to 60000 milliseconds, got %s\n", argv[i]);
          return kExitUsage;
        }
        break;
      case OptionName::Expiry:
        if (!touch_model::ParseMilliseconds(argv[++i], 1, touch_model::kLongestExpiryMs, &options.expiryMs)) {
          std::fprintf(stderr, "morvana-trace: --expiry takes 1 to 60000 whole milliseconds, got %s\n", argv[i]);
          return kExitUsage;
        }
        break;
      case OptionName::Strict: options.strict = true; break;
      case OptionName::Inject: options.inject = true; break;
      case OptionName::Help: std::fputs(Usage().c_str(), stdout); return 0;
    }
  }
  if (!options.fromPath.empty() && (!options.scriptPath.empty() || options.inject)) {
    std::fprintf(stderr, "morvana-trace: --from draws a listing: it takes no script and no --inject\n");
    return kExitUsage;
  }
  if (options.processGiven && options.fromPath.empty()) {
    std::fprintf(stderr, "morvana-trace: --process picks a process of a --from listing; a script is one process\n");
    return kExitUsage;
  }
  if (options.scriptPath.empty() && options.fromPath.empty()) {
    std::fputs(Usage().c_str(), stderr);
    return kExitUsage;
  }
  return -1;
}

}  // namespace trace
