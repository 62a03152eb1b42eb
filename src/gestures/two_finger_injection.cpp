/*
 * Storage that keeps the pair's start, last positions and step count between calls.
 */
#include "state.h"

TwoFingerInjectionState twoFingerInjectionState;
