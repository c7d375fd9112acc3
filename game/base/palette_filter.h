#pragma once
// The brightening that every scene and movie palette gets: the program's
// entries (10 to 245) one step brighter in value, never quite white.
#include "engine/platform/canvas.h"

void BrightenPalette(ZQPalette& palette, int unused);
