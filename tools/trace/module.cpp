/*
 * Loads the module to be traced, looks up its exports and attaches the recorder to it, so that
 * CallExport can then play calls by export number. The order is load, look up, attach, and the
 * first step that fails ends it with a message in `error`. When loading itself fails, the file's
 * headers are read to tell a module of the wrong architecture from other causes.
 */
#include "module.h"

#include <fstream>

#include "recorder.h"

namespace trace {
namespace {

using SixArgumentFn = BOOL(WINAPI*)(INT32, INT32, INT32, INT32, INT32, INT32);
using FourArgumentFn = BOOL(WINAPI*)(INT32, INT32, INT32, INT32);

// The PE machine of a module file: 0x14c (x86), 0x8664 (x64); 0 when unreadable.
WORD ModuleMachine(const std::string& path) {
  // Read as plain data, since the loader has already refused the file. The DOS header at the start
  // gives the offset of the PE signature, and the file header with the machine follows directly
  // after it.
  std::ifstream file(path, std::ios::binary);
  IMAGE_DOS_HEADER dos{};
  if (!file.read(reinterpret_cast<char*>(&dos), sizeof dos) || dos.e_magic != IMAGE_DOS_SIGNATURE) return 0;
  DWORD signature = 0;
  IMAGE_FILE_HEADER header{};
  file.seekg(dos.e_lfanew);
  if (!file.read(reinterpret_cast<char*>(&signature), sizeof signature) || signature != IMAGE_NT_SIGNATURE) return 0;
  if (!file.read(reinterpret_cast<char*>(&header), sizeof header)) return 0;
  return header.Machine;
}

}  // namespace

std::string BesideThisProgram(const std::string& file) {
  char path[MAX_PATH];
  const DWORD length = GetModuleFileNameA(nullptr, path, MAX_PATH);
  std::string self(path, length);
  const size_t slash = self.find_last_of("\\/");
  // The separator is kept, so `C:\tools\morvana-trace.exe` and `Morvana.dll` give
  // `C:\tools\Morvana.dll`. A path without a separator gives the bare file name.
  return (slash == std::string::npos ? std::string() : self.substr(0, slash + 1)) + file;
}

bool LoadModule(const std::string& path, Module& module, std::string* error) {
  module.handle = LoadLibraryA(path.c_str());
  if (!module.handle) {
    // Taken at once, because reading the file below can change the last error.
    const DWORD code = GetLastError();
    constexpr WORD kOwnMachine = sizeof(void*) == 8 ? IMAGE_FILE_MACHINE_AMD64 : IMAGE_FILE_MACHINE_I386;
    const WORD machine = ModuleMachine(path);
    // Only an x86 or x64 module that differs from this build gets the architecture message. An
    // unreadable file gives 0 and falls through to the plain error code.
    if ((machine == IMAGE_FILE_MACHINE_AMD64 || machine == IMAGE_FILE_MACHINE_I386) && machine != kOwnMachine) {
      const bool module64 = machine == IMAGE_FILE_MACHINE_AMD64;
      const std::string bits = module64 ? "64-bit" : "32-bit";
      *error = path + " is a " + bits + " module, and this morvana-trace is " + (module64 ? "32-bit" : "64-bit") +
               ": a process loads only modules of its own architecture; use the morvana-trace beside the " + bits +
               " Morvana.dll (bin/" + (module64 ? "x64" : "x86") + ")";
      return false;
    }
    *error = "cannot load " + path + " (error " + std::to_string(code) + ")";
    return false;
  }
  // Every export must be there, because CallExport uses the stored address without testing it.
  for (int e = 0; e < listing::kExportCount; ++e) {
    module.exports[e] = GetProcAddress(module.handle, listing::Export(e).name);
    if (!module.exports[e]) {
      *error = path + " does not export " + listing::Export(e).name;
      return false;
    }
  }
  std::string why;
  if (!recorder::Attach(module.handle, &why)) {
    // The dry-run module answers touch injection itself and imports none of it.
    *error = path + ": " + why +
             "; the trace tool plays the real Morvana.dll (bin/<arch>), not the dry-run one (bin/<arch>/dryrun), "
             "which lists its own calls";
    return false;
  }
  return true;
}

BOOL CallExport(const Module& module, int exportIndex, const INT32* a) {
  // `a` must hold as many values as the export takes, six or four; any beyond that are not read.
  const FARPROC fn = module.exports[exportIndex];
  if (listing::Export(exportIndex).argumentCount == 6)
    return reinterpret_cast<SixArgumentFn>(reinterpret_cast<void*>(fn))(a[0], a[1], a[2], a[3], a[4], a[5]);
  return reinterpret_cast<FourArgumentFn>(reinterpret_cast<void*>(fn))(a[0], a[1], a[2], a[3]);
}

}  // namespace trace
