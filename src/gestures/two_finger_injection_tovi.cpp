#include "state.h"

TwoFingerInjectionToviState twoFingerInjectionToviState;
