/* Nonzero when every export this host imports from Morvana.dll resolved to
 * the export itself: the loader found each name the import library gave. */
#include <morvana.h>

#include "imports.h"

int MorvanaImportMatches(HMODULE module, const char* name, AnyFunction imported) {
  return imported && (AnyFunction)GetProcAddress(module, name) == imported;
}

int MorvanaImportsResolved(void) {
  HMODULE module = GetModuleHandleA("Morvana.dll");
  return module && MorvanaImportMatches(module, "TwoFingerInjection", (AnyFunction)TwoFingerInjection) &&
         MorvanaImportMatches(module, "OneFingerInjection", (AnyFunction)OneFingerInjection) &&
         MorvanaImportMatches(module, "OneFingerInjectionRelative", (AnyFunction)OneFingerInjectionRelative) &&
         MorvanaImportMatches(module, "TwoFingerInjectionAbsolute", (AnyFunction)TwoFingerInjectionAbsolute) &&
         MorvanaImportMatches(module, "TwoFingerInjectionTovi", (AnyFunction)TwoFingerInjectionTovi);
}
