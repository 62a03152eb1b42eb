// The platform functions the module imports (module_imports.h), doing
// nothing, for timing the module's own work: each answers its row's no-op
// value.
#include <windows.h>

#pragma GCC diagnostic ignored "-Wunused-parameter"

extern "C" {

#define MORVANA_NOOP_IMPORT(library, result, function, parameters, required, first, second, noOp) \
  result WINAPI function parameters { return noOp; }
MORVANA_MODULE_IMPORTS(MORVANA_NOOP_IMPORT)
#undef MORVANA_NOOP_IMPORT

}
