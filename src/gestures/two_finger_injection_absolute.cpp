/*
 * Storage that keeps the pair's start, spans and last positions between calls.
 */
#include "state.h"

TwoFingerInjectionAbsoluteState twoFingerInjectionAbsoluteState;
