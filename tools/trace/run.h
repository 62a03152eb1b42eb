// A run of the trace tool: a gesture script played through a Morvana.dll
// on a dry-run desktop (or the real one), each call and frame handed to the
// writers as it happens. Nothing of the run is kept beyond the call being
// played and the frame before it.
#pragma once

#include <string>
#include <vector>

#include "module.h"
#include "options.h"
#include "script.h"
#include "writer.h"

namespace trace {

// Plays `script`; `end` gets the totals (writers' End is left to the caller).
// False when the run could not start, with the reason in `error`.
bool PlayScript(const Script& script, const Options& options, const Module& module,
                const std::vector<Writer*>& writers, EndEvent& end, std::string* error);

}  // namespace trace
