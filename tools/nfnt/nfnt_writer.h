#pragma once
// Writes NFNT font records: a header of 13 words, one strike of every glyph
// image side by side, a location table and an offset/width table with an
// entry per character from firstChar to lastChar, one for the missing glyph
// and one that ends the last image. Used by nfnttool and by tests that need
// small fonts with exact metrics.
#include <cstdint>
#include <string>
#include <vector>

struct NfntGlyph {
  bool present = false;  // absent characters get the entry 0xFFFF
  int advance = 0;
  int offset = 0;  // added to kernMax to place the image from the pen position
  // The image: ascent + descent rows of equal length, '#' for ink.
  std::vector<std::string> rows;
};

struct NfntFont {
  int first_char = 0;
  int last_char = 0;
  int ascent = 0;
  int descent = 0;
  int leading = 0;
  int kern_max = 0;
  // lastChar - firstChar + 2 glyphs: firstChar to lastChar, then the missing glyph.
  std::vector<NfntGlyph> glyphs;
};

// The record in Macintosh byte order (big-endian words) or little-endian words;
// the offset/width table is byte pairs (offset, width) in both. Empty when the
// font is inconsistent (glyph count, row count, values beyond 16 bits).
std::vector<uint8_t> WriteNfnt(const NfntFont& font, bool big_endian);
