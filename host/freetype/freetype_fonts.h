#pragma once
// The font backend on FreeType and fontconfig. Faces are found with
// fontconfig and rendered by FreeType in monochrome; ascent and descent come
// from the face's Windows metrics, external leading from its line gap.
//
// Windows face names map to installed faces: "Arial" to Liberation Sans (same
// widths), "MS Sans Serif" to DejaVu Sans; the stock system font is DejaVu
// Sans Bold at 14 pixels.
#include "host/font.h"

namespace host {

// Chooses this backend (host/font.h).
void UseFreeTypeFonts();

}  // namespace host
