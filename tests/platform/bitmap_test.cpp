/*
 * Builds small bitmap resources in memory, loads them into ZQBitmap and checks what is kept, what
 * is patched, what is refused and how the result draws. EightBit describes a picture, Dib turns
 * the description into bytes and WithFileHeader puts a file header in front. Canvas8 has a palette
 * made from the same colour table, so palette indices survive drawing and can be compared
 * directly. The failure tests start from valid bytes and then cut or overwrite them.
 */
#include <gtest/gtest.h>

#include "engine/platform/bitmap.h"
#include "engine/platform/canvas.h"
#include "engine/platform/resource_module.h"
#include "engine/platform/stream.h"
#include "host/byte_order.h"
#include "host/files.h"
#include "host/resource_image.h"
#include "resources/program_resources.h"
#include "tests/support/dib_writer.h"
#include "tests/support/picture.h"

namespace {

// A full 256-colour table whose entries differ from each other and from the static colours.
std::vector<host::Rgb> DistinctTable() {
  std::vector<host::Rgb> table;
  for (int i = 0; i < 256; ++i) {
    // Red rises while green falls, so no two entries are equal. Blue is cut to 8 bits: entry 100
    // has 700, stored as 188.
    table.push_back(host::Rgb{static_cast<uint8_t>(i), static_cast<uint8_t>(255 - i), static_cast<uint8_t>(i * 7)});
  }
  return table;
}

// The two arguments are separate because the header may say 0 colours while a full table of 256
// follows.
DibSpec EightBit(uint32_t colors_used, size_t table_size) {
  DibSpec spec;
  spec.colors_used = colors_used;
  spec.table = DistinctTable();
  spec.table.resize(table_size);
  spec.rows = {{12, 13, 14}, {200, 201, 5}};
  return spec;
}

host::Rgb TableEntry(const ZQBitmap& bitmap, size_t index) {
  // The picture starts with the 40-byte info header, followed by four bytes per entry in the order
  // blue, green, red. Entry 10 therefore begins at byte 80.
  const uint8_t* entry = bitmap.Picture().data() + 40 + 4 * index;
  return host::Rgb{entry[2], entry[1], entry[0]};
}

// An 8-bit canvas whose palette is the distinct table (its static entries forced to the defaults).
std::unique_ptr<ZQMemCanvas> Canvas8(int width, int height) {
  auto canvas = std::make_unique<ZQMemCanvas>(width, height, 8);
  ZQPalette palette;
  const auto table = DistinctTable();
  for (size_t i = 0; i < palette.size(); ++i) {
    // Palette channels are 16 bits wide with the 8-bit value in the high byte, so 255 becomes
    // 0xFF00.
    palette[i] = ZQColor(static_cast<uint16_t>(table[i].red << 8), static_cast<uint16_t>(table[i].green << 8),
                         static_cast<uint16_t>(table[i].blue << 8));
  }
  canvas->SetPalette(palette);
  return canvas;
}

}  // namespace

TEST(BitmapTest, AFileHeaderIsSkipped) {
  const std::vector<uint8_t> bare = Dib(EightBit(256, 256));
  ZQBitmap without, with;
  ASSERT_TRUE(without.Load(bare));
  ASSERT_TRUE(with.Load(WithFileHeader(bare)));
  // The kept bytes are the same either way, so code that reads the picture can count offsets from
  // the info header.
  EXPECT_EQ(with.Picture(), without.Picture());
  EXPECT_EQ(with.Width(), 3);
  EXPECT_EQ(with.Height(), 2);
  EXPECT_EQ(with.BitCount(), 8);
}

TEST(BitmapTest, EightBitPicturesGetTheStaticColours) {
  ZQPalette defaults;
  GetDefaultPalette(defaults);
  const auto table = DistinctTable();
  for (uint32_t colors_used : {0u, 256u}) {
    ZQBitmap bitmap;
    ASSERT_TRUE(bitmap.Load(Dib(EightBit(colors_used, 256))));
    // A count of 0 stands for the full table, and after loading the field at offset 32 says 256 in
    // both cases.
    EXPECT_EQ(host::ReadLe32(bitmap.Picture(), 32), 256u);
    // These are the outer ends of the two static ranges, 0 to 9 and 246 to 255. Entries 10 and
    // 245, checked below, are the first and last that keep the file's colours.
    for (size_t i : {size_t{0}, size_t{9}, size_t{246}, size_t{255}}) {
      EXPECT_EQ(TableEntry(bitmap, i).red, defaults[i].Red() >> 8) << i;
      EXPECT_EQ(TableEntry(bitmap, i).blue, defaults[i].Blue() >> 8) << i;
    }
    EXPECT_EQ(TableEntry(bitmap, 10), table[10]);
    EXPECT_EQ(TableEntry(bitmap, 245), table[245]);
  }
  // A 16-colour table stays as it was.
  const std::vector<uint8_t> sixteen = Dib(EightBit(16, 16));
  ZQBitmap bitmap;
  ASSERT_TRUE(bitmap.Load(sixteen));
  EXPECT_EQ(bitmap.Picture(), sixteen);
}

TEST(BitmapTest, EightBitPicturesDrawTheirIndicesOnAMatchingCanvas) {
  ZQBitmap bitmap;
  ASSERT_TRUE(bitmap.Load(WithFileHeader(Dib(EightBit(0, 256)))));
  auto canvas = Canvas8(5, 4);
  canvas->DrawBitmap(1, 1, bitmap);
  const std::map<char, uint32_t> legend{{'.', 255}, {'a', 12}, {'b', 13}, {'c', 14}, {'d', 200}, {'e', 201}, {'f', 5}};
  // The 3 by 2 picture is placed at (1, 1) on a 5 by 4 canvas, leaving a white border that would
  // show a wrong offset or a stray row.
  EXPECT_TRUE(PixelsAre(*canvas, 0, 0, {".....", ".abc.", ".def.", "....."}, legend));
}

TEST(BitmapTest, TopDownPicturesKeepTheirOrientation) {
  DibSpec spec = EightBit(256, 256);
  spec.top_down = true;
  ZQBitmap bitmap;
  ASSERT_TRUE(bitmap.Load(Dib(spec)));
  // The sign carries the row order, so code that needs the number of rows must take the absolute
  // value.
  EXPECT_EQ(bitmap.Height(), -2);
  auto canvas = Canvas8(3, 2);
  canvas->DrawBitmap(0, 0, bitmap);
  EXPECT_TRUE(
      PixelsAre(*canvas, 0, 0, {"abc", "def"}, {{'a', 12}, {'b', 13}, {'c', 14}, {'d', 200}, {'e', 201}, {'f', 5}}));
}

TEST(BitmapTest, DepthRulesForDrawing) {
  DibSpec four;
  four.bits = 4;
  four.table = {{0, 0, 0}, {255, 0, 0}, {0, 0, 255}};
  four.colors_used = 3;
  four.rows = {{1, 2, 0}};
  ZQBitmap bitmap;
  ASSERT_TRUE(bitmap.Load(Dib(four)));
  // Not on an 8-bit canvas; converted on a deeper one.
  auto canvas8 = Canvas8(3, 1);
  canvas8->DrawBitmap(0, 0, bitmap);
  EXPECT_TRUE(AllPixelsAre(canvas8->Pixels(), 255));
  ZQMemCanvas canvas16(3, 1, 16);
  canvas16.DrawBitmap(0, 0, bitmap);
  // At 16 bits each channel keeps its top five bits: full red is 31 shifted left by 10, which is
  // 0x7C00.
  EXPECT_TRUE(PixelsAre(canvas16, 0, 0, {"rbk"}, {{'r', 0x7C00}, {'b', 0x001F}, {'k', 0}}));

  DibSpec deep;
  deep.bits = 24;
  deep.rows = {{0x123456, 0xFFFFFF}};
  // The same object is loaded again, so the new picture has to replace the 4-bit one completely.
  ASSERT_TRUE(bitmap.Load(Dib(deep)));
  ZQMemCanvas canvas32(2, 1, 32);
  canvas32.DrawBitmap(0, 0, bitmap);
  EXPECT_TRUE(PixelsAre(canvas32, 0, 0, {"xw"}, {{'x', 0x123456}, {'w', 0xFFFFFF}}));
  canvas8->DrawBitmap(0, 0, bitmap);
  EXPECT_TRUE(AllPixelsAre(canvas8->Pixels(), 255));
}

TEST(BitmapTest, UnknownStartsGiveEmptyBitmapsThatDrawNothing) {
  std::vector<uint8_t> resource = Dib(EightBit(256, 256));
  resource[0] = 12;  // an old-style core header
  ZQBitmap bitmap;
  EXPECT_FALSE(bitmap.Load(resource));
  EXPECT_TRUE(bitmap.IsEmpty());
  EXPECT_EQ(bitmap.Width() + bitmap.Height() + bitmap.BitCount(), 0);
  auto canvas = Canvas8(3, 2);
  canvas->DrawBitmap(0, 0, bitmap);
  EXPECT_TRUE(AllPixelsAre(canvas->Pixels(), 255));
  // A single 'B' starts like a file header but ends before the signature is complete, so the
  // loader must check the length before reading on.
  EXPECT_FALSE(bitmap.Load(std::vector<uint8_t>{'B'}));
}

TEST(BitmapTest, TruncatedOrCorruptResourcesAreRefused) {
  for (const std::vector<uint8_t>& whole : {Dib(EightBit(256, 256)), WithFileHeader(Dib(EightBit(16, 16)))}) {
    // Each length from zero up to one byte short is tried, so the cut falls within every header,
    // the colour table and the pixel rows. A failed load must also leave the bitmap empty.
    for (size_t cut = 0; cut < whole.size(); ++cut) {
      ZQBitmap bitmap;
      EXPECT_FALSE(bitmap.Load(std::span<const uint8_t>(whole.data(), cut))) << cut;
      EXPECT_TRUE(bitmap.IsEmpty());
    }
  }
  // One header field to overwrite: its byte offset in the info header and the new value.
  struct Corruption {
    const char* what;
    size_t offset;
    uint32_t value;
  };
  for (const Corruption& c : {Corruption{"more colours than 8 bits hold", 32, 257}, Corruption{"zero width", 4, 0},
                              Corruption{"huge height", 8, 0x7FFFFFFF}, Corruption{"run-length compressed", 16, 1},
                              Corruption{"3 bits per pixel", 14, 3}}) {
    std::vector<uint8_t> resource = Dib(EightBit(256, 256));
    // The bit count at offset 14 is two bytes wide, the other fields four. Bytes go in lowest
    // first, so 257 is written as 1, 1, 0, 0.
    for (size_t i = 0; i < (c.offset == 14 ? 2u : 4u); ++i)
      resource[c.offset + i] = static_cast<uint8_t>(c.value >> (8 * i));
    ZQBitmap bitmap;
    EXPECT_FALSE(bitmap.Load(resource)) << c.what;
  }
}

TEST(BitmapTest, LoadsProgramResourcesAndStreams) {
  std::vector<uint8_t> image;
  ASSERT_TRUE(host::ReadWholeFile(TAMSEL_TEST_DRAWING_RES, image));
  host::InstallProgramResources(image);
  ZQBitmap bitmap(3);
  // The program's own resources are put back before the bitmap is checked, so a failed assertion
  // below can't leave the test resources installed for later tests.
  host::InstallProgramResources(EmbeddedProgramResources());
  FreeResourceTypeTables();
  ASSERT_FALSE(bitmap.IsEmpty());
  EXPECT_EQ(bitmap.Width(), 2);
  EXPECT_EQ(bitmap.Height(), 2);
  EXPECT_EQ(bitmap.BitCount(), 8);
  auto canvas = Canvas8(2, 2);
  canvas->DrawBitmap(0, 0, bitmap);
  // The 16-colour table is not patched: its colours are matched to the canvas palette.
  EXPECT_TRUE(PixelsAre(*canvas, 0, 0, {"rg", "yb"}, {{'r', 1}, {'g', 2}, {'y', 3}, {'b', 4}}));

  // An identifier with no resource behind it gives an empty bitmap, so callers have to ask
  // IsEmpty.
  EXPECT_TRUE(ZQBitmap(31000).IsEmpty());

  const std::vector<uint8_t> resource = WithFileHeader(Dib(EightBit(0, 256)));
  // The stream starts at the file header, so a width of 3 shows that loading from a stream skips
  // it as well.
  ZQIStreamMem stream(static_cast<int32_t>(resource.size()), resource.data());
  ZQBitmap streamed;
  ASSERT_TRUE(streamed.Load(stream));
  EXPECT_EQ(streamed.Width(), 3);
}
