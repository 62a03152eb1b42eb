/* Nonzero when every function this host imports from MorvanaGestures.dll
 * resolved to the library's own export: the loader found each name the
 * import library gave. */
#include <morvana_gestures.h>

#include "imports.h"

/* GetModuleHandleA neither loads the library nor adds a reference, so a library that is not loaded
   gives 0 at once. Each name is then looked up with GetProcAddress and compared with the address
   this host was bound to, and the first mismatch ends the chain. String and function must name the
   same export on each line, and a newly imported gesture needs a line of its own. The casts serve
   the comparison only: nothing is called through AnyFunction. */
int MorvanaGestureImportsResolved(void) {
  HMODULE library = GetModuleHandleA("MorvanaGestures.dll");
  return library && MorvanaImportMatches(library, "MorvanaTap", (AnyFunction)MorvanaTap) &&
         MorvanaImportMatches(library, "MorvanaDoubleTap", (AnyFunction)MorvanaDoubleTap) &&
         MorvanaImportMatches(library, "MorvanaHold", (AnyFunction)MorvanaHold) &&
         MorvanaImportMatches(library, "MorvanaDrag", (AnyFunction)MorvanaDrag) &&
         MorvanaImportMatches(library, "MorvanaTwoFingerTap", (AnyFunction)MorvanaTwoFingerTap) &&
         MorvanaImportMatches(library, "MorvanaPinch", (AnyFunction)MorvanaPinch) &&
         MorvanaImportMatches(library, "MorvanaRotate", (AnyFunction)MorvanaRotate) &&
         MorvanaImportMatches(library, "MorvanaPan", (AnyFunction)MorvanaPan) &&
         MorvanaImportMatches(library, "MorvanaSetGestureInterval", (AnyFunction)MorvanaSetGestureInterval) &&
         MorvanaImportMatches(library, "MorvanaCancelGesture", (AnyFunction)MorvanaCancelGesture) &&
         MorvanaImportMatches(library, "MorvanaSetRestTime", (AnyFunction)MorvanaSetRestTime) &&
         MorvanaImportMatches(library, "MorvanaFlick", (AnyFunction)MorvanaFlick) &&
         MorvanaImportMatches(library, "MorvanaPath", (AnyFunction)MorvanaPath) &&
         MorvanaImportMatches(library, "MorvanaPairPath", (AnyFunction)MorvanaPairPath) &&
         MorvanaImportMatches(library, "MorvanaGetGestureProblem", (AnyFunction)MorvanaGetGestureProblem) &&
         MorvanaImportMatches(library, "MorvanaSetCoordinates", (AnyFunction)MorvanaSetCoordinates);
}
