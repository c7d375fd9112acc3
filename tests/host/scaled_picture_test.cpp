// The screen as windows of several sizes show it: where it lies, which window
// pixels a change of screen pixels touches, and that converting a change
// writes exactly the pixels a whole conversion would.
#include "host/scaled_picture.h"

#include <gtest/gtest.h>

#include <numeric>
#include <vector>

#include "host/random.h"

namespace host {
namespace {

struct PlacementCase {
  int width, height;
  IntRect placed;
};

TEST(ScaledPictureTest, TheScreenIsCentredAsLargeAsFitsWithItsAspectKept) {
  const PlacementCase cases[] = {
      {640, 480, {0, 0, 640, 480}},       {1280, 960, {0, 0, 1280, 960}}, {1024, 768, {0, 0, 1024, 768}},
      {1920, 1080, {240, 0, 1680, 1080}}, {800, 800, {0, 100, 800, 700}}, {320, 240, {0, 0, 320, 240}},
      {641, 480, {0, 0, 641, 480}},       {0, 0, {0, 0, 0, 0}},
  };
  for (const PlacementCase& c : cases) {
    ScaledPicture picture;
    picture.Resize(c.width, c.height);
    EXPECT_EQ(picture.Placement(), c.placed) << c.width << "x" << c.height;
  }
}

TEST(ScaledPictureTest, AChangeTouchesTheWindowPixelsThatShowIt) {
  ScaledPicture doubled;
  doubled.Resize(1280, 960);
  EXPECT_EQ(doubled.WindowArea({10, 20, 11, 21}), (IntRect{20, 40, 22, 42}));
  EXPECT_EQ(doubled.WindowArea({-5, -5, 700, 500}), (IntRect{0, 0, 1280, 960})) << "cut to the screen";
  EXPECT_EQ(doubled.WindowArea({5, 5, 5, 9}), IntRect{}) << "an empty change touches nothing";

  ScaledPicture wide;
  wide.Resize(1920, 1080);  // 2.25 window pixels to a screen pixel, 240 to the left
  EXPECT_EQ(wide.WindowArea({0, 0, 1, 1}), (IntRect{240, 0, 243, 3}));
  EXPECT_EQ(wide.WindowArea({1, 1, 2, 2}), (IntRect{243, 3, 245, 5}));
  EXPECT_EQ(wide.ToScreen(243, 3), (IntPoint{1, 1}));
  EXPECT_EQ(wide.ToScreen(100, 0).x < 0, true) << "the border lies outside the screen";
}

// A screen of random pixels converted into a window as a whole and piece by
// piece: each window pixel shows the screen pixel its place maps to, and the
// pieces leave nothing out and touch nothing else.
TEST(ScaledPictureTest, ConvertingChangesPieceByPieceEqualsConvertingTheWhole) {
  SeedRandom(7);
  Screen screen;
  for (int y = 0; y < Screen::kHeight; ++y) {
    for (int x = 0; x < Screen::kWidth; ++x) screen.Pixels().SetPixelAt(x, y, static_cast<uint32_t>(Random() & 0xFF));
  }
  uint32_t colors[256];
  std::iota(std::begin(colors), std::end(colors), 0x1000u);

  for (const auto& [width, height] : {std::pair{1000, 700}, std::pair{333, 480}, std::pair{1920, 1080}}) {
    ScaledPicture picture;
    picture.Resize(width, height);
    const size_t pitch = static_cast<size_t>(width) * 4;
    std::vector<uint8_t> whole(pitch * height, 0), pieces(pitch * height, 0);
    picture.FillBorder(7, whole.data(), pitch);
    picture.Convert(screen, Screen::Bounds(), colors, whole.data(), pitch);

    picture.FillBorder(7, pieces.data(), pitch);
    for (int top = 0; top < Screen::kHeight; top += 37) {
      for (int left = 0; left < Screen::kWidth; left += 53) {
        const IntRect area{left, top, left + 53, top + 37};
        const IntRect written = picture.Convert(screen, area, colors, pieces.data(), pitch);
        EXPECT_EQ(written, picture.WindowArea(area));
      }
    }
    EXPECT_EQ(pieces, whole) << width << "x" << height;

    const IntRect placed = picture.Placement();
    int wrong = 0;
    for (int y = placed.top; y < placed.bottom; ++y) {
      for (int x = placed.left; x < placed.right; ++x) {
        const IntPoint shown = picture.ToScreen(x, y);
        const uint32_t pixel = reinterpret_cast<const uint32_t*>(whole.data() + static_cast<size_t>(y) * pitch)[x];
        if (pixel != colors[screen.PixelAt(shown.x, shown.y)]) ++wrong;
      }
    }
    EXPECT_EQ(wrong, 0) << width << "x" << height << ": window pixels that show another screen pixel";
    if (placed.left > 0) {
      EXPECT_EQ(reinterpret_cast<const uint32_t*>(whole.data())[0], 7u) << "the border";
    }
  }
}

TEST(ScaledPictureTest, AChangeThatNoWindowPixelShowsWritesNothing) {
  Screen screen;
  uint32_t colors[256] = {};
  ScaledPicture halved;
  halved.Resize(320, 240);
  std::vector<uint8_t> pixels(320 * 240 * 4, 0xAB);
  EXPECT_FALSE(halved.Convert(screen, {1, 1, 2, 2}, colors, pixels.data(), 320 * 4).HasArea());
  EXPECT_EQ(pixels, std::vector<uint8_t>(320 * 240 * 4, 0xAB));
}

}  // namespace
}  // namespace host
