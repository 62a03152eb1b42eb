// morvana-trace: plays a gesture script through a Morvana.dll on a timeline,
// lists every frame the module injects and what the platform's rule model
// answers it, and draws the run. The module's touch-injection imports are
// redirected to the recorder; in a dry run the model answers them, and only
// --inject passes the frames on to the platform.
//
// The parts: options.cpp reads the command line, script.cpp the script,
// module.cpp loads the module, gesture_library.cpp the gesture library for
// the gesture commands, run.cpp plays the calls and hands each event
// to the writers (writer.h), one source per output. Nothing keeps the whole
// run: a script of any length plays in the same memory.
#include <fcntl.h>
#include <io.h>

#include <cstdio>
#include <memory>
#include <new>

#include "from_listing.h"
#include "module.h"
#include "options.h"
#include "run.h"
#include "script.h"
#include "writer.h"

namespace {

int Fail(const std::string& message, int status) {
  std::fprintf(stderr, "morvana-trace: %s\n", message.c_str());
  return status;
}

int ReportErrors(const std::string& source, const trace::ErrorList& errors) {
  for (const std::string& e : errors.errors()) std::fprintf(stderr, "morvana-trace: %s: %s\n", source.c_str(), e.c_str());
  if (errors.more())
    std::fprintf(stderr, "morvana-trace: %s: and %d more %s after those\n", source.c_str(), errors.more(),
                 errors.more() == 1 ? "error" : "errors");
  if (errors.unknownCommand()) std::fprintf(stderr, "morvana-trace: %s: %s\n", source.c_str(), errors.CommandsLine().c_str());
  return trace::kExitUsage;
}

// Every error of a script file, before anything plays; `gestures` says
// whether it has gesture commands.
trace::ErrorList CheckScript(FILE* in, bool injecting, bool* gestures) {
  trace::ErrorList errors;
  trace::LineReader lines(in);
  std::string text;
  for (int number = 1; lines.Next(text); ++number) {
    const trace::Line line = trace::ParseLine(text, number, injecting);
    if (line.kind == trace::Line::Error) errors.Add(line);
    const trace::CommandKind kind = line.command.kind;
    if (line.kind == trace::Line::Command && (kind == trace::CommandKind::Gesture || kind == trace::CommandKind::Interval ||
                                                 kind == trace::CommandKind::Rest))
      *gestures = true;
  }
  return errors;
}

// Every output the options ask for: the text listing, and the files.
struct Outputs {
  std::vector<std::unique_ptr<trace::Writer>> owned;
  std::vector<trace::Writer*> writers;

  bool Open(const trace::Options& options, std::string* error) {
    owned.push_back(trace::TextListing(trace::StandardOutput(), options.inject));
    if (!options.svgPath.empty()) owned.push_back(trace::SvgPicture(options.svgPath));
    if (!options.htmlPath.empty()) owned.push_back(trace::HtmlPage(options.htmlPath, options));
    if (!options.jsonPath.empty()) owned.push_back(trace::JsonListing(options.jsonPath, options));
    for (const auto& output : owned) {
      if (!output->Open(error)) return false;
      writers.push_back(output.get());
    }
    return true;
  }
};

// Ends every output; the exit status.
int Finish(const trace::Options& options, const std::vector<trace::Writer*>& writers, const trace::EndEvent& end) {
  bool written = true;
  std::string error;
  for (trace::Writer* w : writers) {
    if (!w->End(end, &error)) written = Fail(error, 0) != 0;
  }
  if (!written) return trace::kExitTool;
  // Warnings that met an expect line are deliberate.
  return options.strict && end.warningCount > end.expectedCount ? trace::kExitWarnings : 0;
}

// --from: a listing drawn, nothing played. A listing it cannot draw leaves
// no picture, page or JSON Lines behind.
int Draw(const trace::Options& options) {
  auto outputs = std::make_unique<Outputs>();
  std::string error, note;
  if (!outputs->Open(options, &error)) return Fail(error, trace::kExitTool);
  trace::EndEvent end;
  if (!trace::DrawListing(options, outputs->writers, end, &error, &note)) {
    outputs.reset();
    for (const std::string* path : {&options.svgPath, &options.htmlPath, &options.jsonPath})
      if (!path->empty()) std::remove(path->c_str());
    return Fail(error, trace::kExitUsage);
  }
  if (!note.empty()) std::fprintf(stderr, "morvana-trace: %s\n", note.c_str());
  return Finish(options, outputs->writers, end);
}

int Trace(trace::Options& options) {
  if (!options.fromPath.empty()) return Draw(options);
  const bool fromPipe = options.scriptPath == "-";
  if (fromPipe && options.inject)
    return Fail("--inject plays a script file, checked whole before it starts; a script on standard input is "
                "checked only as it plays",
                trace::kExitUsage);
  const std::string source = fromPipe ? "standard input" : options.scriptPath;
  FILE* script = stdin;
  // A piped script may hold gesture commands anywhere: the library is loaded if it can be.
  bool gestureCommands = fromPipe || !options.gesturesPath.empty();
  if (!fromPipe) {
    script = std::fopen(options.scriptPath.c_str(), "rb");
    if (!script) return Fail("cannot read " + options.scriptPath, trace::kExitUsage);
    const trace::ErrorList errors = CheckScript(script, options.inject, &gestureCommands);
    if (!errors.empty()) return ReportErrors(options.scriptPath, errors);
    std::rewind(script);
  } else {
    _setmode(_fileno(stdin), _O_BINARY);
  }

  if (options.modulePath.empty()) options.modulePath = trace::BesideThisProgram("Morvana.dll");
  trace::Module module;
  std::string error;
  if (!trace::LoadModule(options.modulePath, module, &error)) return Fail(error, trace::kExitModule);
  trace::GestureLibrary gestures;
  std::string gesturesError;
  bool gesturesLoaded = false;
  if (gestureCommands) {
    const std::string path =
        options.gesturesPath.empty() ? trace::BesideThisProgram("MorvanaGestures.dll") : options.gesturesPath;
    gesturesLoaded = trace::LoadGestureLibrary(path, gestures, &gesturesError);
    // A script file that plays gestures, or a library asked for, must load.
    if (!gesturesLoaded && (!fromPipe || !options.gesturesPath.empty())) return Fail(gesturesError, trace::kExitModule);
  }

  Outputs outputs;
  if (!outputs.Open(options, &error)) return Fail(error, trace::kExitTool);
  const std::vector<trace::Writer*>& writers = outputs.writers;

  trace::Run run(options, module, writers, gesturesLoaded ? &gestures : nullptr, gesturesError);
  if (!run.Start(&error)) return Fail(error, trace::kExitModule);
  // A piped script is checked as it plays: its first error stops the calls,
  // and the rest is still read for the errors after it.
  trace::ErrorList errors;
  trace::LineReader lines(script);
  std::string text;
  for (int number = 1; lines.Next(text); ++number) {
    trace::Line line = trace::ParseLine(text, number, options.inject);
    if (line.kind == trace::Line::Error) errors.Add(line);
    if (line.kind == trace::Line::Command && errors.empty()) run.Play(line.command);
  }
  if (lines.failed()) return Fail("cannot read " + source, trace::kExitUsage);
  if (!errors.empty()) return ReportErrors(source, errors);
  return Finish(options, writers, run.Finish());
}

}  // namespace

int main(int argc, char** argv) {
  trace::Options options;
  if (const int status = trace::ParseOptions(argc, argv, options); status >= 0) return status;
  // The listing writes standard output itself (text_listing.cpp); what it
  // holds is written before these messages, as its writer goes.
  try {
    return Trace(options);
  } catch (const trace::RunFailure& failure) {
    return Fail(failure.message, failure.status);
  } catch (const std::bad_alloc&) {
    return Fail("out of memory", trace::kExitTool);
  }
}
