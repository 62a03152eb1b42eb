/* Nonzero when every function this host imports from MorvanaGestures.dll
 * resolved to the library's own export: the loader found each name the
 * import library gave. */
#include <morvana_gestures.h>

#include "imports.h"

typedef void (*AnyFunction)(void);

static int ImportMatches(HMODULE library, const char* name, AnyFunction imported) {
  return imported && (AnyFunction)GetProcAddress(library, name) == imported;
}

int MorvanaGestureImportsResolved(void) {
  HMODULE library = GetModuleHandleA("MorvanaGestures.dll");
  return library && ImportMatches(library, "MorvanaTap", (AnyFunction)MorvanaTap) &&
         ImportMatches(library, "MorvanaDoubleTap", (AnyFunction)MorvanaDoubleTap) &&
         ImportMatches(library, "MorvanaHold", (AnyFunction)MorvanaHold) &&
         ImportMatches(library, "MorvanaDrag", (AnyFunction)MorvanaDrag) &&
         ImportMatches(library, "MorvanaTwoFingerTap", (AnyFunction)MorvanaTwoFingerTap) &&
         ImportMatches(library, "MorvanaPinch", (AnyFunction)MorvanaPinch) &&
         ImportMatches(library, "MorvanaRotate", (AnyFunction)MorvanaRotate) &&
         ImportMatches(library, "MorvanaPan", (AnyFunction)MorvanaPan) &&
         ImportMatches(library, "MorvanaSetGestureInterval", (AnyFunction)MorvanaSetGestureInterval) &&
         ImportMatches(library, "MorvanaCancelGesture", (AnyFunction)MorvanaCancelGesture);
}
