#include "played.h"

namespace trace {

void CallPlayed(int) {}

}  // namespace trace
