#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/app/item_text.h"

namespace {

TEST(ItemText, ItemsStandBetweenPairsOfMarkers) {
  struct Case {
    const char* text;
    std::vector<std::string> items;
  };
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

}  // namespace
