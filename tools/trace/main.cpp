// morvana-trace: plays a gesture script through a Morvana.dll on a timeline,
// lists every frame the module injects and what the platform's rule model
// answers it, and draws the run. The module's touch-injection imports are
// redirected to the recorder; in a dry run the model answers them, and only
// --inject passes the frames on to the platform.
//
// The parts: options.cpp reads the command line, script.cpp the script,
// module.cpp loads the module, run.cpp plays the calls and hands each event
// to the writers (writer.h), one source per output.
#include <cstdio>
#include <fstream>
#include <memory>
#include <sstream>

#include "module.h"
#include "options.h"
#include "run.h"
#include "script.h"
#include "writer.h"

int main(int argc, char** argv) {
  trace::Options options;
  if (const int status = trace::ParseOptions(argc, argv, options); status >= 0) return status;

  std::ifstream file(options.scriptPath, std::ios::binary);
  if (!file) {
    std::fprintf(stderr, "morvana-trace: cannot read %s\n", options.scriptPath.c_str());
    return trace::kExitUsage;
  }
  std::stringstream text;
  text << file.rdbuf();
  const trace::Script script = trace::ParseScript(text.str(), options.inject);
  if (!script.ok) {
    std::fprintf(stderr, "morvana-trace: %s: %s\n", options.scriptPath.c_str(), script.error.c_str());
    return trace::kExitUsage;
  }

  if (options.modulePath.empty()) options.modulePath = trace::DefaultModulePath();
  trace::Module module;
  std::string error;
  if (!trace::LoadModule(options.modulePath, module, &error)) {
    std::fprintf(stderr, "morvana-trace: %s\n", error.c_str());
    return trace::kExitModule;
  }

  std::vector<std::unique_ptr<trace::Writer>> outputs;
  outputs.push_back(trace::TextListing(stdout));
  if (!options.svgPath.empty()) outputs.push_back(trace::SvgPicture(options.svgPath));
  std::vector<trace::Writer*> writers;
  for (const auto& output : outputs) writers.push_back(output.get());

  trace::EndEvent end;
  if (!trace::PlayScript(script, options, module, writers, end, &error)) {
    std::fprintf(stderr, "morvana-trace: %s\n", error.c_str());
    return trace::kExitModule;
  }
  bool written = true;
  for (trace::Writer* w : writers) {
    if (!w->End(end, &error)) {
      std::fprintf(stderr, "morvana-trace: %s\n", error.c_str());
      written = false;
    }
  }
  if (!written) return trace::kExitUsage;
  return options.strict && end.warningCount ? trace::kExitWarnings : 0;
}
