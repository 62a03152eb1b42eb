#include "state.h"

OneFingerInjectionRelativeState oneFingerInjectionRelativeState;
