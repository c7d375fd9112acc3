#include "host/icon.h"

#include <gtest/gtest.h>

#include <vector>

#include "host/resource_image.h"
#include "resources/program_resources.h"

namespace {

class IconTest : public ::testing::Test {
 protected:
  void SetUp() override { host::InstallProgramResources(EmbeddedProgramResources()); }
};

TEST_F(IconTest, TheProgramsIconsComeInTheSizesAskedFor) {
  struct Case {
    const char* group;
    int asked;
    int got;
  };
  for (const Case& c : {Case{"ZQ_APP_ICON", 32, 32}, Case{"zq_app_icon", 48, 48}, Case{"ZQ_APP_ICON", 16, 32},
                        Case{"ZQ_APP_ICON_SMALL", 16, 16}}) {
    auto icon = host::LoadProgramIcon(host::ResourceName::Text(c.group), c.asked);
    ASSERT_NE(icon, nullptr) << c.group;
    EXPECT_EQ(icon->width, c.got) << c.group << " " << c.asked;
    EXPECT_EQ(icon->height, c.got);
    ASSERT_EQ(icon->pixels.size(), static_cast<size_t>(c.got * c.got));
    // Transparent corners, an opaque middle.
    EXPECT_EQ(icon->pixels.front() >> 24, 0u);
    EXPECT_EQ(icon->pixels[static_cast<size_t>(c.got / 2 * c.got + c.got / 2)] >> 24, 0xFFu);
  }
  EXPECT_EQ(host::LoadProgramIcon(host::ResourceName::Text("NO_SUCH_ICON"), 32), nullptr);
}

// A 2 by 2 icon of 8 bits: colour table, rows bottom up, then the mask.
std::vector<uint8_t> SmallEightBitIcon() {
  std::vector<uint8_t> d(40, 0);
  d[0] = 40;
  d[4] = 2;
  d[8] = 4;
  d[12] = 1;
  d[14] = 8;
  d[32] = 2;  // two colours
  for (uint8_t b : {0x00, 0x00, 0xFF, 0x00, /* red */ 0xFF, 0x00, 0x00, 0x00 /* blue */}) d.push_back(b);
  for (uint8_t b : {1, 0, 0, 0, /* bottom row: blue red */ 0, 1, 0, 0 /* top row: red blue */}) d.push_back(b);
  for (uint8_t b : {0x00, 0, 0, 0, /* bottom row opaque */ 0x40, 0, 0, 0 /* top right transparent */}) d.push_back(b);
  return d;
}

TEST_F(IconTest, MasksMakePixelsTransparent) {
  auto image = host::DecodeIconBitmap(SmallEightBitIcon());
  ASSERT_TRUE(image.has_value());
  EXPECT_EQ(image->pixels, (std::vector<uint32_t>{0xFFFF0000, 0x00000000, 0xFF0000FF, 0xFFFF0000}));
}

TEST_F(IconTest, TruncatedOrStrangeBitmapsAreRefused) {
  std::vector<uint8_t> icon = SmallEightBitIcon();
  for (size_t cut = 0; cut < icon.size(); ++cut) {
    EXPECT_FALSE(host::DecodeIconBitmap(std::span(icon).first(cut)).has_value()) << cut;
  }
  std::vector<uint8_t> compressed = icon;
  compressed[16] = 1;
  EXPECT_FALSE(host::DecodeIconBitmap(compressed).has_value());
  std::vector<uint8_t> huge = icon;
  huge[5] = 0x10;  // 4098 pixels wide
  EXPECT_FALSE(host::DecodeIconBitmap(huge).has_value());
}

}  // namespace

namespace {

// A cursor of the program's own colours shown beside a picture scaled 1, 2 and
// 2.25 times (640 by 480 on 1920 by 1080): the image grows nearest pixel, as
// the picture does, and the hot spot stays on the pixel it marked.
TEST(CursorScale, ImageAndHotSpotGrowWithThePicture) {
  host::CursorImage cursor{{5, 9}, {32, 32, {}}};
  for (int y = 0; y < 32; ++y) {
    for (int x = 0; x < 32; ++x) cursor.image.pixels.push_back(0xFF000000u | static_cast<uint32_t>(y << 8 | x));
  }
  const auto pixel = [](const host::IconImage& image, int x, int y) {
    return image.pixels[static_cast<size_t>(y * image.width + x)] & 0xFFFFu;
  };
  struct Row {
    int to, from;
    int size;
    host::IntPoint hot_spot;
    // Scaled pixels and the image pixel (x, y) each shows.
    std::vector<std::pair<host::IntPoint, host::IntPoint>> shows;
  };
  const Row rows[] = {
      {1, 1, 32, {5, 9}, {{{0, 0}, {0, 0}}, {{31, 31}, {31, 31}}}},
      {2, 1, 64, {10, 18}, {{{10, 18}, {5, 9}}, {{11, 19}, {5, 9}}, {{63, 0}, {31, 0}}}},
      {1440, 640, 72, {12, 21}, {{{12, 21}, {5, 9}}, {{11, 20}, {4, 8}}, {{71, 71}, {31, 31}}, {{2, 2}, {0, 0}}}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.size);
    const host::CursorImage scaled = host::ScaleCursorImage(cursor, row.to, row.from);
    EXPECT_EQ(scaled.image.width, row.size);
    EXPECT_EQ(scaled.image.height, row.size);
    ASSERT_EQ(scaled.image.pixels.size(), static_cast<size_t>(row.size * row.size));
    EXPECT_EQ(scaled.hot_spot.x, row.hot_spot.x);
    EXPECT_EQ(scaled.hot_spot.y, row.hot_spot.y);
    for (const auto& [at, image_pixel] : row.shows) {
      EXPECT_EQ(pixel(scaled.image, at.x, at.y), static_cast<uint32_t>(image_pixel.y << 8 | image_pixel.x))
          << at.x << "," << at.y;
    }
  }
}

}  // namespace
