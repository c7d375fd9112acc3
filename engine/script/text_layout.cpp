/*
 * Splits 8-bit text into lines by asking a width callback how wide candidate runs are. Each of the
 * three scanners keeps a line start and a position within the line, and measures from the line
 * start instead of adding up word widths. BreakTextLines returns ranges into the caller's text,
 * CountCentredLines only a number, and BreakDialogLines strings of its own. The two that produce
 * lines share Measurer::SplitPoint for words wider than the box; it takes at least one character,
 * which keeps their loops advancing.
 */
#include "engine/script/text_layout.h"

namespace {

// Without `linefeed` a carriage return is an ordinary character of its word.
bool EndsWord(char c, bool linefeed) { return c == ' ' || (linefeed && c == '\r'); }

size_t SkipBlanks(std::string_view text, size_t from) {
  while (from < text.size() && text[from] == ' ') ++from;
  return from;
}

bool OnlyBlanksFrom(std::string_view text, size_t from) { return SkipBlanks(text, from) == text.size(); }

// Blanks, and control characters where `controls` asks for them too.
bool IsTrimmed(char c, bool controls) {
  // Where char is signed, bytes from 0x80 up would be negative and pass the test for control
  // characters; the cast prevents that.
  const auto byte = static_cast<unsigned char>(c);
  return c == ' ' || (controls && (byte < 0x20 || byte == 0x7F));
}

// The end of [start, end) once trailing characters to trim are dropped.
size_t TrimmedEnd(std::string_view text, size_t start, size_t end, bool controls) {
  while (end > start && IsTrimmed(text[end - 1], controls)) --end;
  return end;
}

// Keeps a view and a reference, so the text and the measure must outlive it.
class Measurer {
 public:
  Measurer(std::string_view text, const ZQTextMeasure& measure) : text_(text), measure_(measure) {}
  int32_t operator()(size_t from, size_t to) const { return measure_(text_.substr(from, to - from)); }

  // Where a line from `start` whose word [word, word_end) is too wide is cut:
  // after the longest run of the word that still fits, but never before its
  // first character.
  size_t SplitPoint(size_t start, size_t word, size_t word_end, int32_t width) const {
    // Needs a word of at least one character. With characters 10 wide and a width of 35, a
    // five-character word is cut after 3. A result equal to word_end means there is nothing to
    // split.
    size_t cut = word + 1;
    for (size_t end = word + 2; end <= word_end && (*this)(start, end) <= width; ++end) cut = end;
    return cut;
  }

 private:
  std::string_view text_;
  const ZQTextMeasure& measure_;
};

}  // namespace

std::vector<ZQTextLine> BreakTextLines(std::string_view text, int32_t width, bool linefeed,
                                       const ZQTextMeasure& measure) {
  const Measurer wide(text, measure);
  const size_t n = text.size();
  std::vector<ZQTextLine> lines;
  size_t start = 0;
  auto add = [&](size_t end) { lines.push_back({start, end - start}); };
  for (;;) {
    bool first_word = true;
    size_t p = start;
    for (;;) {
      const size_t word = SkipBlanks(text, p);
      size_t end = word;
      while (end < n && !EndsWord(text[end], linefeed)) ++end;
      const bool last_word = OnlyBlanksFrom(text, end);
      const bool at_return = !last_word && linefeed && text[end] == '\r';
      // A middle line breaks when it reaches the width; the last line and a
      // line ended by a return only when they pass it.
      const int32_t line_width = wide(start, last_word ? n : end);
      // With characters 10 wide and a width of 50, "aa bb cc" breaks after "aa", since "aa bb"
      // reaches 50 in mid-text; "bb cc" is also 50 but ends the text, so it stays whole.
      const bool overflows = last_word || at_return ? line_width > width : line_width >= width;
      if (!overflows && !last_word && !at_return) {
        p = end;
        first_word = false;
        continue;
      }
      if (overflows && !first_word) {
        // The word moves to the next line; the blanks before it stay behind.
        add(TrimmedEnd(text, start, word, false));
        start = word;
        break;
      }
      // Measured again without trailing blanks, which line_width includes for the last word:
      // blanks alone must not split a word that fits.
      if (overflows && end > word && wide(start, end) > width) {
        const size_t cut = wide.SplitPoint(start, word, end, width);
        if (cut < end) {
          add(cut);
          start = cut;
          break;
        }
      }
      if (last_word) {
        // Empty or all-blank text also ends here and yields one line of length 0.
        add(TrimmedEnd(text, start, n, true));
        return lines;
      }
      add(end);
      // Steps over the return itself, then over blanks, so that the next line starts at a word or
      // at another return.
      start = SkipBlanks(text, at_return ? end + 1 : end);
      break;
    }
  }
}

int32_t CountCentredLines(std::string_view text, int32_t width, bool linefeed, const ZQTextMeasure& measure) {
  const Measurer wide(text, measure);
  const size_t n = text.size();
  int32_t count = 1;
  size_t start = 0;
  while (start < n) {
    size_t p = start;
    size_t end = start;
    for (;;) {
      end = p;
      while (end < n && !EndsWord(text[end], linefeed)) ++end;
      const bool at_return = end < n && linefeed && text[end] == '\r';
      if (at_return || OnlyBlanksFrom(text, end)) {
        // A return starts a new line in any case; the rest of the text adds one only if it is too
        // wide.
        if (at_return || wide(start, n) > width) ++count;
        break;
      }
      if (wide(start, end) > width) {
        // The overflowing word counts as used up. With characters 10 wide and a width of 50, "aaa
        // bbb ccc" gives 2 here, while BreakTextLines makes 3 lines.
        ++count;
        break;
      }
      p = end + 1;
    }
    start = end + 1;
  }
  return count;
}

std::vector<std::string> BreakDialogLines(std::string_view text, int32_t width, const ZQTextMeasure& measure) {
  const Measurer wide(text, measure);
  const size_t n = text.size();
  std::vector<std::string> lines;
  size_t start = 0;
  size_t p = start;
  auto is_separator = [](char c) { return c == ' ' || c == '\r' || c == '\n'; };
  auto has_word_before = [&] {
    // Stops short of p - 1, the blank that separates the words, so a line of leading blanks does
    // not count as having a word.
    for (size_t i = start; i + 1 < p; ++i) {
      if (text[i] != ' ') return true;
    }
    return false;
  };
  for (;;) {
    size_t separator = p;
    while (separator < n && !is_separator(text[separator])) ++separator;
    // Blanks alone never break a line.
    const bool fits = separator == p || wide(start, separator) <= width;
    if (!fits && has_word_before()) {
      // Drops just the one blank before the word that moves down; p already stands at that word.
      lines.emplace_back(text.substr(start, p - 1 - start));
      start = p;
      continue;
    }
    if (!fits) {
      const size_t cut = wide.SplitPoint(start, p, separator, width);
      // A single character that is too wide cannot be cut and stays on its line.
      if (cut < separator) {
        lines.emplace_back(text.substr(start, cut - start));
        start = p = cut;
        continue;
      }
    }
    if (separator == n) {
      lines.emplace_back(text.substr(start));
      return lines;
    }
    if (text[separator] == ' ') {
      // Only p advances, so the blank stays part of the line being filled.
      p = separator + 1;
      continue;
    }
    lines.emplace_back(text.substr(start, separator - start));
    size_t next = separator + 1;
    if (text[separator] == '\r' && next < n && text[next] == '\n') ++next;
    start = p = next;
    // A break at the very end adds no empty line after it, whereas empty text gives one empty line
    // through the branch above.
    if (start == n) return lines;
  }
}

std::string_view StripEnclosingQuotes(std::string_view text) {
  // The size check keeps a lone quote from serving as both the opening and the closing one.
  if (text.size() >= 2 && text.front() == '"' && text.back() == '"') return text.substr(1, text.size() - 2);
  return text;
}
