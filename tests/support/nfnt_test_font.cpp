/*
 * Fills in glyph and font records, with fixed values for the fields a test does not choose.
 */
#include "tests/support/nfnt_test_font.h"

#include <utility>

NfntGlyph TestNfntGlyph(int advance, int offset, std::vector<std::string> rows) {
  NfntGlyph glyph;
  glyph.present = true;
  glyph.advance = advance;
  glyph.offset = offset;
  glyph.rows = std::move(rows);
  return glyph;
}

NfntFont TestNfntFont(int last_char, int ascent, int descent) {
  NfntFont font;
  font.first_char = 0;
  font.last_char = last_char;
  font.ascent = ascent;
  font.descent = descent;
  font.leading = 1;
  font.kern_max = -1;
  // One slot for each character from 0, and one more after them: last_char 3 gives 5.
  font.glyphs.resize(static_cast<size_t>(last_char) + 2);
  return font;
}
