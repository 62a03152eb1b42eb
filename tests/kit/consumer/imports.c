/* Nonzero when every export this host imports from Morvana.dll resolved to
 * the export itself: the loader found each name the import library gave. */
#include <morvana.h>

#include "imports.h"

/* Compared as void (*)(void), the type that stands for any function. */
typedef void (*AnyFunction)(void);

static int ImportMatches(HMODULE module, const char* name, AnyFunction imported) {
  return imported && (AnyFunction)GetProcAddress(module, name) == imported;
}

int MorvanaImportsResolved(void) {
  HMODULE module = GetModuleHandleA("Morvana.dll");
  return module && ImportMatches(module, "TwoFingerInjection", (AnyFunction)TwoFingerInjection) &&
         ImportMatches(module, "OneFingerInjection", (AnyFunction)OneFingerInjection) &&
         ImportMatches(module, "OneFingerInjectionRelative", (AnyFunction)OneFingerInjectionRelative) &&
         ImportMatches(module, "TwoFingerInjectionAbsolute", (AnyFunction)TwoFingerInjectionAbsolute) &&
         ImportMatches(module, "TwoFingerInjectionTovi", (AnyFunction)TwoFingerInjectionTovi);
}
