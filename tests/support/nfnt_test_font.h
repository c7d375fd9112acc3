#pragma once
// Small NFNT fonts for tests and fuzz seeds, written by tools/nfnt/nfnt_writer.h.
#include <string>
#include <vector>

#include "tools/nfnt/nfnt_writer.h"

// A present glyph; its rows are its image, '#' for ink.
NfntGlyph TestNfntGlyph(int advance, int offset, std::vector<std::string> rows);

// A font of the characters 0 to `last_char`, all missing until a test sets
// them, with leading 1 and a kern of -1.
NfntFont TestNfntFont(int last_char, int ascent, int descent);
