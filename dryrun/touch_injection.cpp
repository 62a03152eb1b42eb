// The module's touch-injection seam, bound to the rule model. The module's
// sources declare InitializeTouchInjection and InjectTouchInput as USER32
// imports and call them through their import slots (`__imp_` symbols);
// defining those slots here binds the calls to the dry run's answers, and
// the linker takes nothing of the two from USER32. Every other platform
// call of the module stays the real one.
#include <windows.h>

#include "dry_run.h"

// The slot names as the compiler spells them: on 32-bit x86 with the
// underscore prefix and the stdcall argument bytes.
#ifdef _WIN64
#define IMPORT_SLOT(name, argumentBytes) "__imp_" #name
#else
#define IMPORT_SLOT(name, argumentBytes) "__imp__" #name "@" #argumentBytes
#endif

extern "C" {
extern BOOL(WINAPI* const initializeTouchInjectionSlot)(UINT32, DWORD) __asm__(
    IMPORT_SLOT(InitializeTouchInjection, 8)) = &dry_run::AnswerInitializeTouchInjection;
extern BOOL(WINAPI* const injectTouchInputSlot)(UINT32, const POINTER_TOUCH_INFO*) __asm__(
    IMPORT_SLOT(InjectTouchInput, 8)) = &dry_run::AnswerInjectTouchInput;
}
