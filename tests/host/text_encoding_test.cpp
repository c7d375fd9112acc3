/*
 * Checks the conversion between Mac Roman bytes and UTF-8 both ways, and what stands in for text
 * that Mac Roman cannot hold.
 */
#include <gtest/gtest.h>

#include "host/text_encoding.h"

TEST(TextEncodingTest, MacRomanRoundTripsThroughUtf8) {
  std::string all;
  // The counter is an int because an unsigned char would never reach 256 and end the loop.
  for (int byte = 1; byte < 256; ++byte) all += static_cast<char>(byte);
  EXPECT_EQ(host::Utf8ToMacRoman(host::MacRomanToUtf8(all)), all);
}

TEST(TextEncodingTest, PortugueseLettersMapBothWays) {
  struct Case {
    unsigned char mac_roman;
    const char* utf8;
  };
  for (const Case& c : {Case{0x8B, "ã"}, Case{0x8D, "ç"}, Case{0x8E, "é"}, Case{0xE7, "Á"}, Case{0x9B, "õ"},
                        Case{0xA5, "•"}, Case{0xDB, "€"}}) {
    EXPECT_EQ(host::MacRomanToUtf8(std::string(1, static_cast<char>(c.mac_roman))), c.utf8);
    EXPECT_EQ(host::Utf8ToMacRoman(c.utf8), std::string(1, static_cast<char>(c.mac_roman)));
  }
}

TEST(TextEncodingTest, UnmappableAndMalformedInputBecomesTheReplacement) {
  EXPECT_EQ(host::Utf8ToMacRoman("a\xE4\xB8\xADz"), "a?z");  // a CJK letter
  EXPECT_EQ(host::Utf8ToMacRoman("a\xC3"), "a?");            // cut sequence
  // The literal is split because "\xFFb" would be read as one hexadecimal escape.
  EXPECT_EQ(host::Utf8ToMacRoman("\xFF"
                                 "b",
                                 '#'),
            "#b");
  EXPECT_EQ(host::UnicodeToMacRoman(0x4E2D), -1);
}
