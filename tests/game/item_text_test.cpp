/*
 * Checks two splitters that use '@' differently: one takes the items between pairs of markers, the
 * other splits at blanks and then reads each marker as a blank.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/activities/item_text.h"

namespace {

TEST(ItemText, ItemsStandBetweenPairsOfMarkers) {
  struct Case {
    const char* text;
    std::vector<std::string> items;
  };
  // In "@@@x@" the first two markers enclose an empty item, which is kept, and the next two
  // enclose "x".
  const Case cases[] = {
      {"", {}},
      {"no marker at all", {}},
      {"lead @one@ skipped @two@@three@", {"one", "two", "three"}},
      {"@@@x@", {"", "x"}},
      {"@a@b@c", {"a"}},  // "b" is skipped between pairs; "c" never closes
      {"@unclosed", {}},
      {"@Costa do Marfim@ @Peru@", {"Costa do Marfim", "Peru"}},
  };
  for (const Case& c : cases) EXPECT_EQ(ParseItemText(c.text), c.items) << c.text;
}

TEST(ItemText, EntryTokensStandBetweenBlanksWithTheMarkerForABlank) {
  struct Case {
    const char* text;
    std::vector<std::string> tokens;
  };
  // Runs of blanks give no empty tokens, but every marker counts: "@@a@" becomes two blanks, the
  // letter and one blank.
  const Case cases[] = {
      {"", {}},
      {"   \t ", {}},
      {"3 Costa@do@Marfim Peru Chile", {"3", "Costa do Marfim", "Peru", "Chile"}},
      {"  2\t\tum   dois ", {"2", "um", "dois"}},
      {"@", {" "}},
      {"@@a@ b", {"  a ", "b"}},
      {"2 0 1 1 0", {"2", "0", "1", "1", "0"}},
  };
  for (const Case& c : cases) EXPECT_EQ(ParseEntryTokens(c.text), c.tokens) << c.text;
}

}  // namespace
