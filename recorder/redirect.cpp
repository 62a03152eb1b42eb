/*
 * Finds a named import in the headers of a module already loaded in this process and overwrites
 * its address slot, so that the module's later calls through that slot reach the replacement.
 * Other modules have their own tables and are unaffected.
 */
#include "redirect.h"

#include <cstring>

namespace {

// An HMODULE is the address the module is loaded at, and its headers give positions as offsets
// from there.
template <typename T>
T* AtRva(HMODULE module, DWORD rva) {
  return reinterpret_cast<T*>(reinterpret_cast<BYTE*>(module) + rva);
}

}  // namespace

bool RedirectImport(HMODULE module, const char* dllName, const char* function, void* replacement) {
  auto* dos = reinterpret_cast<IMAGE_DOS_HEADER*>(module);
  auto* nt = AtRva<IMAGE_NT_HEADERS>(module, dos->e_lfanew);
  const IMAGE_DATA_DIRECTORY& directory = nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
  if (directory.VirtualAddress == 0) return false;

  // A descriptor with a zero Name ends the list.
  for (auto* import = AtRva<IMAGE_IMPORT_DESCRIPTOR>(module, directory.VirtualAddress); import->Name; ++import) {
    if (_stricmp(AtRva<char>(module, import->Name), dllName) != 0) continue;
    // The lookup table keeps the names; the address table beside it is what calls go through.
    auto* names = AtRva<IMAGE_THUNK_DATA>(module, import->OriginalFirstThunk ? import->OriginalFirstThunk
                                                                             : import->FirstThunk);
    auto* slots = AtRva<IMAGE_THUNK_DATA>(module, import->FirstThunk);
    // The two tables run in parallel, so both pointers must advance together, also past skipped
    // entries.
    for (; names->u1.AddressOfData; ++names, ++slots) {
      // An import by ordinal carries no name to compare.
      if (IMAGE_SNAP_BY_ORDINAL(names->u1.Ordinal)) continue;
      auto* byName = AtRva<IMAGE_IMPORT_BY_NAME>(module, static_cast<DWORD>(names->u1.AddressOfData));
      if (std::strcmp(reinterpret_cast<const char*>(byName->Name), function) != 0) continue;
      DWORD oldProtection = 0;
      // The slot may lie in read-only memory, where the write would fault.
      if (!VirtualProtect(&slots->u1.Function, sizeof slots->u1.Function, PAGE_READWRITE, &oldProtection))
        return false;
      slots->u1.Function = reinterpret_cast<ULONG_PTR>(replacement);
      // Restores the former protection; the call needs a valid place for the old value, so the
      // variable is reused.
      VirtualProtect(&slots->u1.Function, sizeof slots->u1.Function, oldProtection, &oldProtection);
      return true;
    }
  }
  return false;
}
