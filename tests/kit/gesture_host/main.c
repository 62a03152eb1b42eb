/*
 * Taps once at (10, 10) and exits with 0 if the call returns nonzero.
 */
#include <morvana_gestures.h>

int main(void) { return MorvanaTap(10, 10) ? 0 : 1; }
