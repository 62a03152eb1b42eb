// The stand-in's windows.h declares the few multimedia timer functions used.
#pragma once
#include "windows.h"
