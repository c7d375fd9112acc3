// Line breaking of texts in boxes, measured one unit per character, so that
// a box width is a number of characters. Lines are shown joined by "|".
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/script/text_layout.h"

namespace {

int32_t OneUnitEach(std::string_view text) { return static_cast<int32_t>(text.size()); }

std::string Joined(std::string_view text, const std::vector<ZQTextLine>& lines) {
  std::string joined;
  for (const ZQTextLine& line : lines) {
    if (!joined.empty()) joined += '|';
    joined += text.substr(line.start, line.length);
  }
  return joined;
}

std::string Joined(const std::vector<std::string>& lines) {
  std::string joined;
  for (size_t i = 0; i < lines.size(); ++i) joined += (i ? "|" : "") + lines[i];
  return joined;
}

struct WrapCase {
  const char* text;
  int32_t width;
  bool linefeed;
  const char* lines;
};

}  // namespace

TEST(TextLayoutTest, WrappedLinesOfAText) {
  const WrapCase cases[] = {
      {"aaa bbb ccc", 11, false, "aaa bbb ccc"},
      // A middle line exactly as wide as the box breaks before its last word; the last line may fill the box.
      {"aaa bbb ccc", 7, false, "aaa|bbb ccc"},
      {"aaa bbb ccc dd", 7, false, "aaa|bbb|ccc dd"},
      {"one two", 3, false, "one|two"},
      // Blanks before a break stay behind; blanks at the start of the text are kept.
      {"ab   cd", 4, false, "ab|cd"},
      {"  ab cd", 5, false, "  ab|cd"},
      // A word wider than the box is cut inside, at least one character a line.
      {"abcdefghij", 4, false, "abcd|efgh|ij"},
      {"hi abcdefghij x", 4, false, "hi|abcd|efgh|ij x"},
      {"abc", 0, false, "a|b|c"},
      // Carriage returns end lines with linefeed on, and are plain characters without.
      {"one\rtwo", 20, true, "one|two"},
      {"one\r  two", 20, true, "one|two"},
      {"a\r\rb", 20, true, "a||b"},
      {"one\rtwo", 20, false, "one\rtwo"},
      {"abcdef\rx", 3, true, "abc|def|x"},
      // The last line loses only trailing blanks and control characters.
      {"Total: 15", 20, false, "Total: 15"},
      {"voc\x90 \x8E", 20, false, "voc\x90 \x8E"},
      {"fim!\x8E  \r", 20, false, "fim!\x8E"},
      {"word \r", 20, false, "word"},
      {"", 10, false, ""},
  };
  for (const WrapCase& c : cases) {
    EXPECT_EQ(Joined(c.text, BreakTextLines(c.text, c.width, c.linefeed, OneUnitEach)), c.lines)
        << "\"" << c.text << "\" in " << c.width;
  }
}

TEST(TextLayoutTest, TheCentringCountKeepsAnOverflowingWordOnItsLine) {
  struct Case {
    const char* text;
    int32_t width;
    bool linefeed;
    int32_t count;
  };
  const Case cases[] = {
      {"aaa bbb", 20, false, 1},
      {"aaa bbb ccc", 7, false, 2},
      {"one\rtwo", 20, true, 2},
      {"one\rtwo", 20, false, 1},
      // Four lines are drawn, but each overflowing word is counted on the line it overflowed.
      {"aa bb cc dd ee ff gg hh", 6, false, 3},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(CountCentredLines(c.text, c.width, c.linefeed, OneUnitEach), c.count) << c.text;
  }
  EXPECT_EQ(BreakTextLines("aa bb cc dd ee ff gg hh", 6, false, OneUnitEach).size(), 4u);
}

TEST(TextLayoutTest, DialogTextLines) {
  const WrapCase cases[] = {
      {"Hello world", 20, false, "Hello world"},
      {"Hello world", 5, false, "Hello|world"},
      {"Hello big world", 9, false, "Hello big|world"},
      // Nothing is lost where an over-wide word is broken.
      {"abcdefgh", 3, false, "abc|def|gh"},
      {"ok abcdefgh", 3, false, "ok|abc|def|gh"},
      // Line ends: CR, LF or CR LF is one break; two breaks leave an empty line.
      {"a\rb", 20, false, "a|b"},
      {"a\nb", 20, false, "a|b"},
      {"a\r\nb", 20, false, "a|b"},
      {"a\n\nb", 20, false, "a||b"},
      {"a\r\n\r\nb", 20, false, "a||b"},
      {"end\r", 20, false, "end"},
  };
  for (const WrapCase& c : cases) {
    EXPECT_EQ(Joined(BreakDialogLines(c.text, c.width, OneUnitEach)), c.lines) << "\"" << c.text << "\" in " << c.width;
  }
}

TEST(TextLayoutTest, OnlyAPairOfEnclosingQuotesIsDropped) {
  EXPECT_EQ(StripEnclosingQuotes("\"quoted\""), "quoted");
  EXPECT_EQ(StripEnclosingQuotes("\"\""), "");
  EXPECT_EQ(StripEnclosingQuotes("\""), "\"");
  EXPECT_EQ(StripEnclosingQuotes("\"half"), "\"half");
  EXPECT_EQ(StripEnclosingQuotes("plain"), "plain");
}
