#ifndef MORVANA_CONSUMER_IMPORTS_H
#define MORVANA_CONSUMER_IMPORTS_H
#include <windows.h>

/* Compared as void (*)(void), the type that stands for any function. */
typedef void (*AnyFunction)(void);
/* Nonzero when `imported` is the export `name` of `module` itself. */
int MorvanaImportMatches(HMODULE module, const char* name, AnyFunction imported);
int MorvanaImportsResolved(void);
int MorvanaGestureImportsResolved(void);
#endif
