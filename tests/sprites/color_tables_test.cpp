/*
 * Exercises the colour tables: the lifetime of remap tables by their use counts, palettes read
 * from stream data, the HSV conversions and the tint tables built from a palette. The fixture
 * drops the scene's use after each test and then expects no current table, so a test must have let
 * go of its own references by the time its body ends. PaletteData supplies the bytes for the two
 * loading tests, and SmallPalette the colours for the two tint tests.
 */
#include "engine/script/color_tables.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "engine/platform/stream.h"
#include "host/byte_order.h"

namespace {

class ColorTablesTest : public ::testing::Test {
 protected:
  void TearDown() override {
    // Loading a palette for a deep stage leaves a use that no reference in the test body holds, so
    // it has to be dropped here before the check.
    ReleaseSceneRemapTable();
    EXPECT_EQ(CurrentRemapTable(), nullptr) << "a test left a table in use";
  }
};

TEST_F(ColorTablesTest, UsesKeepATableAndTheLastOneFreesIt) {
  ZQRemapTableRef first = ZQColorRemapTable::Create(5, ZQPalette{});
  ZQColorRemapTable* table = first.Get();
  EXPECT_EQ(table->UseCount(), 1);
  {
    const ZQRemapTableRef second = first;
    EXPECT_EQ(table->UseCount(), 2);
  }
  EXPECT_EQ(table->UseCount(), 1);
  EXPECT_EQ(CurrentRemapTable(), table);
  // Assigning an empty reference gives up the last use, so table must not be dereferenced from
  // here on.
  first = ZQRemapTableRef();
  EXPECT_EQ(CurrentRemapTable(), nullptr);
}

TEST_F(ColorTablesTest, TheTableMadeOrTouchedLastIsCurrent) {
  const ZQRemapTableRef five = ZQColorRemapTable::Create(5, ZQPalette{});
  const ZQRemapTableRef six = ZQColorRemapTable::Create(6, ZQPalette{});
  EXPECT_EQ(CurrentRemapTable(), six.Get());
  {
    // Only the low 16 bits of the id count.
    const ZQRemapTableRef found = FindRemapTable(65536 + 5);
    // 65541 is 0x10005, whose low 16 bits are 5.
    EXPECT_EQ(found.Get(), five.Get());
    // The lookup itself moved table five ahead of six, although six was made later.
    EXPECT_EQ(CurrentRemapTable(), five.Get());
    EXPECT_EQ(five->UseCount(), 2);
  }
  // The use the lookup took is given back with its reference.
  EXPECT_EQ(five->UseCount(), 1);
  EXPECT_FALSE(FindRemapTable(7));
}

std::vector<uint8_t> PaletteData(size_t entries) {
  std::vector<uint8_t> data;
  for (size_t i = 0; i < entries; ++i) {
    // Each channel is a big-endian 16-bit word with 0x77 as its low byte, which the loader must
    // drop. Entry 201 is written as C9 77, 36 77, 64 77 and must come back as 0xC900, 0x3600,
    // 0x6400.
    for (uint32_t channel : {i, 255 - i, i / 2}) host::AppendBe(data, channel << 8 | 0x77, 2);
  }
  return data;
}

TEST_F(ColorTablesTest, PaletteDataGivesTheHighBytesAndShortDataIsRefused) {
  ZQPalette colors{};
  const std::vector<uint8_t> data = PaletteData(256);
  // Without a stage the stage counts as 8-bit.
  ASSERT_TRUE(
      LoadPaletteColors(std::make_unique<ZQIStreamMem>(static_cast<int32_t>(data.size()), data.data()), colors));
  EXPECT_EQ(colors[0], ZQColor(0, 0xFF00, 0));
  EXPECT_EQ(colors[201], ZQColor(201 << 8, 54 << 8, 100 << 8));
  EXPECT_EQ(CurrentRemapTable(), nullptr) << "an 8-bit stage needs no remap table";

  // 255 entries of six bytes make 1530 bytes, one entry short of a full palette.
  const std::vector<uint8_t> short_data = PaletteData(255);
  ZQPalette untouched{};
  // A depth of 32 would call for a remap table, so the null check further down shows that refused
  // data does not create one.
  EXPECT_FALSE(LoadPaletteColors(
      std::make_unique<ZQIStreamMem>(static_cast<int32_t>(short_data.size()), short_data.data()), untouched, 32));
  EXPECT_EQ(untouched, ZQPalette{});
  EXPECT_EQ(CurrentRemapTable(), nullptr);
  EXPECT_FALSE(LoadPaletteColors(nullptr, untouched, 32));
}

TEST_F(ColorTablesTest, EachScenePaletteOnADeepStageReplacesTheTableOfTheLast) {
  const std::vector<uint8_t> data = PaletteData(256);
  const auto load = [&] {
    ZQPalette colors;
    return LoadPaletteColors(std::make_unique<ZQIStreamMem>(static_cast<int32_t>(data.size()), data.data()), colors,
                             16);
  };
  ASSERT_TRUE(load());
  const ZQRemapTableRef kept(CurrentRemapTable());  // as an animation keeps its table
  // One use belongs to the scene and one to kept.
  EXPECT_EQ(kept->UseCount(), 2);
  EXPECT_EQ(kept->Colors()[201], ZQColor(201 << 8, 54 << 8, 100 << 8));
  ASSERT_TRUE(load());
  // The old table is still held by kept, so the new one cannot have been given its address and
  // comparing the pointers is meaningful.
  EXPECT_NE(CurrentRemapTable(), kept.Get());
  EXPECT_EQ(kept->UseCount(), 1) << "the scene gave up its use of the old table";
}

TEST_F(ColorTablesTest, HsvConversionsRoundTripAndHuesWrap) {
  // The primaries and mixed colours have a definite hue. The last one is a grey, which has none,
  // yet its hue must still lie in the range checked below.
  const ZQColor colors[] = {ZQColor(0xFFFF, 0, 0),           ZQColor(0, 0xFFFF, 0),
                            ZQColor(0, 0, 0xFFFF),           ZQColor(0x8000, 0x4000, 0x2000),
                            ZQColor(0x1000, 0x9000, 0x9000), ZQColor(0x7F00, 0x7F00, 0x7F00)};
  for (const ZQColor& color : colors) {
    double hue, saturation, value;
    RgbToHsv(color, hue, saturation, value);
    EXPECT_GE(hue, 0);
    EXPECT_LT(hue, 360);
    for (double turns : {0.0, 1.0, -1.0, 3.0}) {
      ZQColor back;
      // Whole turns must not matter: a hue of 120 is also tried as 480, -240 and 1200.
      HsvToRgb(back, hue + 360 * turns, saturation, value);
      // One step of the 16-bit range is allowed for rounding on the way through doubles.
      EXPECT_NEAR(back.Red(), color.Red(), 1) << turns;
      EXPECT_NEAR(back.Green(), color.Green(), 1) << turns;
      EXPECT_NEAR(back.Blue(), color.Blue(), 1) << turns;
      EXPECT_EQ(back.Index(), ZQColor::kUseChannels);
    }
  }
  ZQColor red;
  // A hue that is not a number counts as 0, which gives pure red at full saturation and value.
  HsvToRgb(red, std::numeric_limits<double>::quiet_NaN(), 1, 1);
  EXPECT_EQ(red, ZQColor(0xFFFF, 0, 0));
}

// Entries: black, pure red, green and blue, two greys, white, and black again to the end.
ZQPalette SmallPalette() {
  ZQPalette palette;
  palette.fill(ZQColor(0, 0, 0));
  palette[1] = ZQColor(0xFF00, 0, 0);
  palette[2] = ZQColor(0, 0xFF00, 0);
  palette[3] = ZQColor(0, 0, 0xFF00);
  palette[4] = ZQColor(0x5500, 0x5500, 0x5500);
  palette[5] = ZQColor(0x8000, 0x8000, 0x8000);
  palette[6] = ZQColor(0xFF00, 0xFF00, 0xFF00);
  return palette;
}

TEST_F(ColorTablesTest, TintTablesMapToTheNearestShiftedColourLowestIndexFirst) {
  const ZQPalette palette = SmallPalette();
  struct Case {
    ZQTintShift shift;
    std::vector<uint8_t> first_eight;
  };
  // Black is found at index 0 before its twins from index 7 on.
  const Case cases[] = {
      {{0, 0, 0, 0}, {0, 1, 2, 3, 4, 5, 6, 0}},
      // Without saturation every colour becomes the grey of its value: the pure colours white.
      {{0, 0, -1, 0}, {0, 6, 6, 6, 4, 5, 6, 0}},
      // Half the value off: white goes to the grey nearest (0x7F00, 0x7F00, 0x7F00), the rest to black.
      {{0, 0, 0, -0.5}, {0, 0, 0, 0, 0, 0, 5, 0}},
      // A third of a turn takes red to green, green to blue and blue to red, whichever way round.
      {{0, 1.0 / 3, 0, 0}, {0, 2, 3, 1, 4, 5, 6, 0}},
      {{0, -2.0 / 3, 0, 0}, {0, 2, 3, 1, 4, 5, 6, 0}},
  };
  for (const Case& c : cases) {
    // The value shift is added, not multiplied. Grey 5 at 0x8000 is about 0.5, so -0.5 brings it
    // to black, where halving would leave 0x4000, nearest to grey 4. Pure red drops to about
    // 0x7F00, which is 0x7F00 from black but 0x8000 from red, so it goes to black as well.
    const ZQTintTable table = BuildTintTable(palette, c.shift);
    EXPECT_EQ(std::vector<uint8_t>(table.begin(), table.begin() + 8), c.first_eight)
        << "hue " << c.shift.hue << " saturation " << c.shift.saturation << " value " << c.shift.value;
  }
}

TEST_F(ColorTablesTest, EffectsAreBuiltOnlyForTheShiftsGiven) {
  const ZQPalette palette = SmallPalette();
  // The first field of a shift is its marker index, and the other three are hue, saturation and
  // value.
  const ZQTintShift shifts[] = {{200, 0, -1, 0}, {201, 0, 0, -0.5}};
  // Three effects are asked for but only two shifts exist, so the count comes down to two.
  const ZQColorEffects two = BuildColorEffects(3, shifts, palette);
  EXPECT_EQ(two.count, 2);
  EXPECT_EQ(two.markers, (std::vector<uint8_t>{200, 201}));
  // Tables and markers run in parallel: the table at position 1 belongs to marker 201.
  EXPECT_EQ(two.tables[1], BuildTintTable(palette, shifts[1]));
  // A negative count is kept as it is and yields a single table, however many shifts are given.
  const ZQColorEffects all = BuildColorEffects(-1, shifts, palette);
  EXPECT_EQ(all.count, -1);
  EXPECT_EQ(all.tables.size(), 1u);
  EXPECT_EQ(BuildColorEffects(2, {}, palette).count, 0);
  EXPECT_EQ(BuildColorEffects(0, shifts, palette).count, 0);
}

}  // namespace
