#pragma once
// Line breaking for texts drawn in boxes: the wrapped lines of RText and the
// lines of a dialog's static text. Both work on the engine's 8-bit text and
// a width measure (a font's TextWidth), so that they can be checked with any
// measure.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

// The width of a run of text in pixels.
using ZQTextMeasure = std::function<int32_t(std::string_view)>;

// A line to draw: `length` characters of the text from `start`.
struct ZQTextLine {
  size_t start = 0;
  size_t length = 0;
  friend bool operator==(const ZQTextLine&, const ZQTextLine&) = default;
};

// RText's wrapped lines in a box `width` pixels wide. Words are runs of
// non-blanks (with `linefeed`, a carriage return also ends a word and the
// line). A line that reaches or passes the width before its last word is
// broken before that word; the last line may be exactly as wide as the box.
// Every line takes at least one word, and a word wider than the box is broken
// inside it. Middle lines drop the blanks before the next line; the last line
// drops its trailing blanks and control characters.
std::vector<ZQTextLine> BreakTextLines(std::string_view text, int32_t width, bool linefeed,
                                       const ZQTextMeasure& measure);

// The number of lines by which a centred wrapped RText places its first
// baseline. It counts a line each time a word overflows, keeping that word
// on the line it overflowed, so it can differ from BreakTextLines by design
// of the game's layout; the count places the text, never what is drawn.
int32_t CountCentredLines(std::string_view text, int32_t width, bool linefeed, const ZQTextMeasure& measure);

// A dialog static text's lines in a box `width` pixels wide: words separated
// by blanks fill a line while it fits; a carriage return, a line feed or the
// pair CR LF ends the line (two breaks in a row leave an empty line); a word
// wider than the box is broken before the first character that does not fit
// (at least one character stays on each line), so no character is lost.
std::vector<std::string> BreakDialogLines(std::string_view text, int32_t width, const ZQTextMeasure& measure);

// The text without one pair of enclosing double quotes (texts of at least two
// characters that begin and end with one).
std::string_view StripEnclosingQuotes(std::string_view text);
