// The readings that every data tool shares: the lines of a manifest and the
// integers of options and manifest fields.
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "common/command_line.h"
#include "common/manifest_lines.h"

namespace {

// Each line as "number: words [the line from its second word]; ".
std::string Shape(std::string_view manifest) {
  std::string shape;
  for (const cli::ManifestLine& line : cli::ManifestLines(manifest)) {
    shape += std::to_string(line.number) + ":";
    for (const std::string& word : line.words) shape += " " + word;
    shape += " [" + line.From(1) + "]; ";
  }
  return shape;
}

TEST(ManifestLines, CommentsBlankLinesAndLineEndsAreLeftOut) {
  struct Case {
    const char* manifest;
    const char* shape;
  };
  const Case cases[] = {
      {"", ""},
      {"\n\r\n  \t\n", ""},
      {"BITMAP 1 a.bmp\r\nWAVE 2 b.wav", "1: BITMAP 1 a.bmp [1 a.bmp]; 2: WAVE 2 b.wav [2 b.wav]; "},
      // A word that starts with '#' begins a comment; a '#' inside a word does not.
      {"# all a comment\n  #indented\nframe a#b.png # the first\n", "3: frame a#b.png [a#b.png]; "},
      // The rest of a line keeps the blanks between its words, not those around them.
      {"BITMAP 7  my  picture.bmp  \t\r", "1: BITMAP 7 my picture.bmp [7  my  picture.bmp]; "},
      {"fps", "1: fps []; "},
  };
  for (const Case& c : cases) EXPECT_EQ(Shape(c.manifest), c.shape) << c.manifest;
}

TEST(ParseInteger, OnlyAWholeDecimalNumberInItsRangeIsTaken) {
  struct Case {
    const char* text;
    int64_t minimum;
    int64_t maximum;
    std::optional<int64_t> read;
  };
  const Case cases[] = {
      {"0", 0, 16, 0},
      {"16", 0, 16, 16},
      {"-32768", INT16_MIN, INT16_MAX, -32768},
      {"17", 0, 16, std::nullopt},
      {"-1", 0, 16, std::nullopt},
      {"", 0, 16, std::nullopt},
      {"-", 0, 16, std::nullopt},
      {"+3", 0, 16, std::nullopt},
      {" 3", 0, 16, std::nullopt},
      {"3 ", 0, 16, std::nullopt},
      {"3x", 0, 16, std::nullopt},
      {"0x10", 0, 16, std::nullopt},
      {"99999999999999999999", 0, INT64_MAX, std::nullopt},
      {"4294967295", 0, UINT32_MAX, 4294967295},
  };
  for (const Case& c : cases) EXPECT_EQ(cli::ParseInteger(c.text, c.minimum, c.maximum), c.read) << c.text;
  // Into a field, which keeps its value when the text is refused.
  int field = 5;
  EXPECT_FALSE(cli::ParseInteger("300", 0, 255, field));
  EXPECT_EQ(field, 5);
  EXPECT_TRUE(cli::ParseInteger("200", 0, 255, field));
  EXPECT_EQ(field, 200);
}

}  // namespace
