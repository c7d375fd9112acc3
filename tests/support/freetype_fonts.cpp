// Linked into test programs that draw TrueType text: they choose the FreeType
// fonts before any test runs, as the game does at start-up.
#include "host/freetype/freetype_fonts.h"

namespace {

const bool fonts_chosen = (host::UseFreeTypeFonts(), true);

}  // namespace
