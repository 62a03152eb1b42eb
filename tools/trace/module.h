// The Morvana.dll a run plays through: loaded, its five exports found, and
// its touch-injection imports redirected to the recorder.
#pragma once

#include <windows.h>

#include <string>

#include "listing.h"

namespace trace {

struct Module {
  HMODULE handle = nullptr;
  FARPROC exports[listing::kExportCount] = {};
};

// A file in this program's folder (the Morvana.dll and MorvanaGestures.dll it plays by default).
std::string BesideThisProgram(const std::string& file);

// False with the reason in `error` (a message for the host developer).
bool LoadModule(const std::string& path, Module& module, std::string* error);

// Calls one export with the first arguments its signature takes.
BOOL CallExport(const Module& module, int exportIndex, const INT32* arguments);

}  // namespace trace
