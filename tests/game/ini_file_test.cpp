/*
 * Checks reading and writing of INI text held in memory. Reading runs as one table of cases, each
 * with its own small text. The writing tests compare the whole text after a change, so a byte
 * altered anywhere else fails them.
 */
#include "game/base/ini_file.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace {

struct ReadCase {
  const char* name;
  const char* text;
  const char* section;
  const char* key;
  // No value means the key was not found in the section; an empty string means it was found with
  // nothing after the equals sign.
  std::optional<std::string> value;
};

class IniReading : public ::testing::TestWithParam<ReadCase> {};

TEST_P(IniReading, FindsTheValue) {
  const ReadCase& c = GetParam();
  EXPECT_EQ(IniFile(c.text).Get(c.section, c.key), c.value);
}

// Blanks around a value go first, then one matching pair of quotes, so blanks inside the quotes
// stay and a second pair is kept. A lone quote is no pair. The first field names the test, so it
// must be unique and made of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    Cases, IniReading,
    ::testing::Values(ReadCase{"Plain", "[Game]\nCDDrive=E:\\\n", "Game", "CDDrive", "E:\\"},
                      ReadCase{"SectionAndKeyInAnyCase", "[GAME]\ncddrive=x\n", "game", "CDDRIVE", "x"},
                      ReadCase{"BlanksAroundEqualsAndEnds", "  [ Game ]  \n  UseGDI  =  1 \n", "Game", "UseGDI", "1"},
                      ReadCase{"CrLfLines", "[Game]\r\nUseGDI=1\r\nNoWinG=0\r\n", "Game", "NoWinG", "0"},
                      ReadCase{"LastLineWithoutEnd", "[Game]\nUseGDI=1abc", "Game", "UseGDI", "1abc"},
                      ReadCase{"EmptyValue", "[Game]\nCDDrive=\n", "Game", "CDDrive", ""},
                      ReadCase{"MissingKey", "[Game]\nUseGDI=1\n", "Game", "NoWinG", std::nullopt},
                      ReadCase{"KeyOfAnotherSection", "[Other]\nUseGDI=1\n[Game]\n", "Game", "UseGDI", std::nullopt},
                      ReadCase{"FirstOfTwo", "[Game]\nUseGDI=1\nUseGDI=0\n", "Game", "UseGDI", "1"},
                      ReadCase{"CommentedOut", "[Game]\n;UseGDI=1\n", "Game", "UseGDI", std::nullopt},
                      ReadCase{"EmptyFile", "", "Game", "UseGDI", std::nullopt},
                      ReadCase{"DoubleQuotesDropped", "[Game]\nCDDrive=\".\\\"\n", "Game", "CDDrive", ".\\"},
                      ReadCase{"SingleQuotesDropped", "[Game]\nCDDrive = ' /srv/x ' \n", "Game", "CDDrive", " /srv/x "},
                      ReadCase{"OnlyOnePairDropped", "[Game]\nk=\"\"x\"\"\n", "Game", "k", "\"x\""},
                      ReadCase{"UnmatchedQuotesKept", "[Game]\nk=\"x'\n", "Game", "k", "\"x'"},
                      ReadCase{"OneQuoteKept", "[Game]\nk=\"\n", "Game", "k", "\""}),
    [](const auto& param_info) { return std::string(param_info.param.name); });

TEST(IniWriting, ChangingOneValueKeepsEveryOtherByte) {
  const std::string text =
      "; the player's settings\r\n[Other]\r\nUseGDI = 0\r\n\r\n[Game]\r\nCDDrive=E:\\\r\n  useGDI = 0 ; old\r\n"
      "NoWinG=1\r\n[Last]\r\nx=y";
  IniFile file(text);
  // The line keeps its own spelling and blanks up to the equals sign, and everything after that up
  // to the line end is replaced, "; old" included. The same key under [Other] comes earlier in the
  // text and must stay as it is.
  file.Set("game", "UseGDI", "1");
  EXPECT_EQ(file.Text(),
            "; the player's settings\r\n[Other]\r\nUseGDI = 0\r\n\r\n[Game]\r\nCDDrive=E:\\\r\n  useGDI =1\r\n"
            "NoWinG=1\r\n[Last]\r\nx=y");
}

TEST(IniWriting, ANewKeyGoesAfterTheSectionsLastLine) {
  IniFile file("[Game]\nCDDrive=E:\\\n\n[Other]\nk=v\n");
  // The blank line before [Other] stays between the sections: the new key goes above it, after the
  // last line with text.
  file.Set("Game", "DefaultResolution", "1");
  EXPECT_EQ(file.Text(), "[Game]\nCDDrive=E:\\\nDefaultResolution=1\n\n[Other]\nk=v\n");
  // The file's last line keeps its missing end when the key goes elsewhere, and
  // gets one when the key goes after it.
  IniFile unended("[Game]\nCDDrive=E:\\\n[Other]\nk=v");
  unended.Set("Game", "NoWinG", "1");
  EXPECT_EQ(unended.Text(), "[Game]\nCDDrive=E:\\\nNoWinG=1\n[Other]\nk=v");
  unended.Set("Other", "j", "w");
  EXPECT_EQ(unended.Text(), "[Game]\nCDDrive=E:\\\nNoWinG=1\n[Other]\nk=v\nj=w\n");
}

TEST(IniWriting, AMissingSectionIsAddedAtTheEndWithTheFilesLineEnds) {
  IniFile file("[Other]\r\nk=v");
  // The unended last line must be closed before the header is added, or the two would run
  // together. The added lines take the CR LF found in the text.
  file.Set("Game", "UseDirectDraw", "0");
  EXPECT_EQ(file.Text(), "[Other]\r\nk=v\r\n[Game]\r\nUseDirectDraw=0\r\n");
  EXPECT_EQ(IniFile("").Text(), "");
  IniFile empty;
  // With no line to copy an end from, CR LF is used.
  empty.Set("Game", "NoWinG", "1");
  EXPECT_EQ(empty.Text(), "[Game]\r\nNoWinG=1\r\n");
}

}  // namespace
