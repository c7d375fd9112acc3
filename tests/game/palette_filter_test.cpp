#include "game/base/palette_filter.h"

#include <gtest/gtest.h>

namespace {

ZQPalette Filled(const ZQColor& color) {
  ZQPalette palette;
  palette.fill(color);
  return palette;
}

TEST(BrightenPalette, LeavesTheStaticEntriesAlone) {
  ZQPalette palette = Filled(ZQColor(0x4000, 0x2000, 0x1000));
  BrightenPalette(palette, 0);
  for (int i : {0, 9, 246, 255}) EXPECT_EQ(palette[static_cast<size_t>(i)], ZQColor(0x4000, 0x2000, 0x1000)) << i;
  for (int i : {10, 128, 245}) EXPECT_NE(palette[static_cast<size_t>(i)], ZQColor(0x4000, 0x2000, 0x1000)) << i;
}

struct BrightCase {
  const char* name;
  ZQColor before;
  ZQColor after;
};

class Brightening : public ::testing::TestWithParam<BrightCase> {};

TEST_P(Brightening, AddsToTheValueOnly) {
  ZQPalette palette = Filled(GetParam().before);
  BrightenPalette(palette, 0);
  EXPECT_EQ(palette[100], GetParam().after);
  EXPECT_EQ(palette[100].Index(), ZQColor::kUseChannels);
}

INSTANTIATE_TEST_SUITE_P(Cases, Brightening,
                         ::testing::Values(
                             // Black has no hue and no saturation: it becomes a dark grey.
                             BrightCase{"Black", ZQColor(0, 0, 0), ZQColor(8519, 8519, 8519)},
                             // Red keeps its hue and saturation; only the value grows.
                             BrightCase{"DarkRed", ZQColor(0x8000, 0, 0), ZQColor(41287, 0, 0)},
                             // A value at 1 stays; full white is kept just below white.
                             BrightCase{"White", ZQColor(0xFFFF, 0xFFFF, 0xFFFF), ZQColor(0xFE00, 0xFE00, 0xFE00)},
                             BrightCase{"NearWhite", ZQColor(0xF000, 0xF000, 0xF000), ZQColor(0xFE00, 0xFE00, 0xFE00)},
                             BrightCase{"BrightBlue", ZQColor(0, 0, 0xF000), ZQColor(0, 0, 0xFFFF)},
                             // A hue just below 360 stays on the circle.
                             BrightCase{"AlmostRed", ZQColor(0xFFFF, 0, 1), ZQColor(0xFFFF, 0, 0)}),
                         [](const auto& param_info) { return std::string(param_info.param.name); });

}  // namespace
