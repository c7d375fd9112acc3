/*
 * Draws sprite frames on memory canvases and compares the resulting pixels, first with small
 * pictures written out by hand and then with a slow model. That model, Reference, works from the
 * picture a frame was encoded from and places each pixel with Landing, so it does not depend on
 * the run data the renderer reads. Paint and Fill give a canvas known contents beforehand, because
 * effects and transparent pixels can only be judged against what lay beneath.
 */
#include "engine/script/sprite_renderer.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "engine/platform/canvas.h"
#include "engine/platform/stream.h"
#include "engine/script/aseq_writer.h"
#include "tests/sprites/sprite_fixtures.h"
#include "tests/support/picture.h"

namespace {

// Sets every pixel of a canvas to the raw value `value_at` gives it.
template <class ValueAt>
void Paint(ZQMemCanvas& canvas, ValueAt&& value_at) {
  uint8_t* bits = nullptr;
  int32_t pitch = 0;
  // ASSERT_TRUE leaves by a plain return, so this function has to return void.
  ASSERT_TRUE(canvas.LockBits(bits, pitch));
  const int bytes = canvas.Depth() / 8;
  for (int y = 0; y < canvas.Height(); ++y) {
    for (int x = 0; x < canvas.Width(); ++x) {
      // Called once per pixel in reading order, which keeps a random painter repeatable.
      const uint32_t value = value_at();
      // The low byte goes first: 0x1234 on a 16-bit canvas is stored as 34 12. Rows are found by
      // the pitch, which need not equal width times bytes.
      for (int b = 0; b < bytes; ++b) bits[y * pitch + x * bytes + b] = static_cast<uint8_t>(value >> (8 * b));
    }
  }
  canvas.UnlockBits();
}
void Fill(ZQMemCanvas& canvas, uint32_t value) {
  Paint(canvas, [value] { return value; });
}

ZQSpriteFrame Frame(int32_t width, int32_t height, std::vector<uint8_t> runs) {
  std::optional<ZQSpriteFrame> frame = ZQSpriteFrame::FromRuns(width, height, runs);
  EXPECT_TRUE(frame);
  return *frame;
}

// Index i darkens to i / 2.
ZQTintTable Darkening() {
  ZQTintTable table;
  for (size_t i = 0; i < table.size(); ++i) table[i] = static_cast<uint8_t>(i / 2);
  return table;
}

const std::map<char, uint32_t> kDigits{{'.', 1}, {'5', 5}, {'6', 6}, {'7', 7}, {'9', 9}};

TEST(SpriteRendererTest, RunsLandInRowOrderOrMirrored) {
  // The runs read as follows: 0 2 skips two pixels, 3 5 6 7 copies three indices, and 255 9 4
  // repeats index 9 four times, which makes nine pixels.
  const ZQSpriteFrame frame = Frame(9, 1, {0, 2, 3, 5, 6, 7, 255, 9, 4});
  ZQMemCanvas canvas(30, 25, 8);
  Fill(canvas, 1);
  BlitSprite(10, 20, frame, canvas, 0);
  // The comparison starts at x = 9, one pixel left of the frame, and ends one pixel right of it,
  // so a write past either end would show.
  EXPECT_TRUE(PixelsAre(canvas, 9, 20, {"...5679999."}, kDigits));
  Fill(canvas, 1);
  BlitSprite(10, 20, frame, canvas, 1);
  EXPECT_TRUE(PixelsAre(canvas, 9, 20, {".9999765..."}, kDigits));
  // Only the low byte of a direction counts.
  Fill(canvas, 1);
  BlitSprite(10, 20, frame, canvas, 0x101);
  EXPECT_TRUE(PixelsAre(canvas, 9, 20, {".9999765..."}, kDigits));
}

TEST(SpriteRendererTest, QuarterTurnsWriteRowsAsColumns) {
  // Two rows: 5 6 7 over 9 9 9.
  const ZQSpriteFrame frame = Frame(3, 2, {3, 5, 6, 7, 255, 9, 3});
  ZQMemCanvas canvas(6, 5, 8);
  // A turned frame is 2 wide and 3 high. Direction 4 puts the top row 5 6 7 in the right column,
  // read downwards, and 5 puts it in the left one. Directions 6 and 7 do the same read upwards.
  const std::vector<std::vector<std::string>> expected{
      {"95", "96", "97"}, {"59", "69", "79"}, {"97", "96", "95"}, {"79", "69", "59"}};
  for (int32_t direction = 4; direction < 8; ++direction) {
    Fill(canvas, 1);
    BlitSprite(1, 1, frame, canvas, direction);
    EXPECT_TRUE(PixelsAre(canvas, 1, 1, expected[static_cast<size_t>(direction - 4)], kDigits)) << direction;
  }
}

TEST(SpriteRendererTest, MarkerEffectsRecolourWhatLiesBeneath) {
  ZQColorEffects markers{1, {Darkening()}, {200}};
  ZQMemCanvas canvas(6, 1, 8);
  Fill(canvas, 100);
  // Index 200 is the marker, so its four pixels turn the 100 beneath into 50. Index 17 is opaque
  // but no marker, and it leaves the canvas as it was.
  BlitSprite(0, 0, Frame(6, 1, {3, 200, 200, 17, 255, 200, 2, 1, 17}), canvas, 0, {&markers, nullptr});
  EXPECT_TRUE(PixelsAre(canvas, 0, 0, {"hhdhhd"}, {{'h', 50}, {'d', 100}}));

  // A negative count: every opaque pixel darkens, whatever its index.
  ZQColorEffects everywhere{-1, {Darkening()}, {0}};
  Fill(canvas, 100);
  // One pixel is skipped at each end, and the four between them darken although none has the
  // listed marker index 0.
  BlitSprite(0, 0, Frame(6, 1, {0, 1, 2, 5, 6, 255, 9, 2, 0, 1}), canvas, 0, {&everywhere, nullptr});
  EXPECT_TRUE(PixelsAre(canvas, 0, 0, {"dhhhhd"}, {{'h', 50}, {'d', 100}}));
}

TEST(SpriteRendererTest, DeepCanvasesTakeTheRemappedColourInTheirOwnPixelSize) {
  ZQPalette palette{};
  palette[3] = ZQColor(255 * 256, 128 * 256, 0);
  const ZQRemapTableRef remap = ZQColorRemapTable::Create(0, palette);
  const ZQSpriteFrame dot = Frame(1, 1, {1, 3});
  struct Case {
    int depth;
    uint32_t pixel;
  };
  // 16 bits are 5-5-5: red field 31, green 16, blue 0.
  for (const Case& c : {Case{16, 31u << 10 | 16u << 5}, Case{24, 0xFF8000}, Case{32, 0xFF8000}}) {
    ZQMemCanvas canvas(3, 1, c.depth);
    Fill(canvas, c.depth == 16 ? 0x1234 : 0x123456);
    // Reading the value back from the canvas lets the same checks serve all three depths.
    const uint32_t before = canvas.Pixels().PixelAt(1, 0);
    BlitSprite(0, 0, dot, canvas, 0, {nullptr, remap.Get()});
    EXPECT_EQ(canvas.Pixels().PixelAt(0, 0), c.pixel) << c.depth;
    // Writing four bytes for a 24-bit pixel, for instance, would spill into this neighbour.
    EXPECT_EQ(canvas.Pixels().PixelAt(1, 0), before) << c.depth << ": the next pixel changed";

    // Without a remap table there is no colour to draw.
    Fill(canvas, before);
    BlitSprite(0, 0, dot, canvas, 0);
    EXPECT_EQ(canvas.Pixels().PixelAt(0, 0), before) << c.depth;
  }
}

TEST(SpriteRendererTest, DirectionsAboveSevenDrawAndHitNothing) {
  const ZQSpriteFrame frame = Frame(2, 1, {255, 9, 2});
  ZQMemCanvas canvas(4, 2, 8);
  Fill(canvas, 1);
  // 0x1FF has the low byte 255, so it is out of range like the other two, while 0x100 below has
  // the low byte 0 and hits.
  for (int32_t direction : {8, 255, 0x1FF}) {
    BlitSprite(0, 0, frame, canvas, direction);
    EXPECT_FALSE(SpriteHitTest(frame, 0, 0, direction, 0, 0)) << direction;
  }
  EXPECT_TRUE(AllPixelsAre(canvas.Pixels(), 1));
  EXPECT_TRUE(SpriteHitTest(frame, 0, 0, 0x100, 0, 0));
}

// What drawing must give, pixel by pixel from the picture the frame was made from.
host::Bitmap Reference(const host::Bitmap& before, const IndexPicture& picture, int32_t x, int32_t y, int32_t direction,
                       const ZQRect& clip, const ZQColorEffects& effects, const ZQPalette& colors) {
  host::Bitmap after = before;
  // Cutting the clip to the canvas also keeps the pixel reads and writes below inside the bitmap.
  const ZQRect area = clip.Intersection(ZQRect(0, 0, before.Width(), before.Height()));
  for (int32_t r = 0; r < picture.height; ++r) {
    for (int32_t c = 0; c < picture.width; ++c) {
      const auto [px, py] = Landing(direction, x, y, picture.width, picture.height, c, r);
      if (!picture.IsOpaque(c, r) || !area.ContainsPoint(ZQPoint(px, py))) continue;
      const uint8_t index = picture.At(c, r);
      // Reading from after is as good as reading from before, because no two picture pixels land
      // on the same spot.
      const uint32_t old = after.PixelAt(px, py);
      uint32_t value = index;
      // The depth is tested first, since effects have no influence on a 32-bit canvas.
      if (before.Bits() == 32) {
        const ZQColor& color = colors[index];
        // The high byte of each channel is used, with red on top: 0x1200, 0x3400, 0x5600 gives
        // 0x123456.
        value = uint32_t{color.Red()} >> 8 << 16 | uint32_t{color.Green()} >> 8 << 8 | color.Blue() >> 8;
      } else if (effects.count < 0) {
        value = effects.tables[0][old];
      } else if (effects.count > 0) {
        // The search stops at the first match, so when a marker is listed twice the earlier table
        // wins. The random test can produce such repeats.
        const auto marker = std::find(effects.markers.begin(), effects.markers.end(), index);
        if (marker == effects.markers.end()) continue;
        value = effects.tables[static_cast<size_t>(marker - effects.markers.begin())][old];
      }
      after.SetPixelAt(px, py, value);
    }
  }
  return after;
}

::testing::AssertionResult SamePixels(const host::Bitmap& actual, const host::Bitmap& expected) {
  for (int y = 0; y < expected.Height(); ++y) {
    for (int x = 0; x < expected.Width(); ++x) {
      if (actual.PixelAt(x, y) != expected.PixelAt(x, y)) {
        // Only the first difference in reading order is reported.
        return ::testing::AssertionFailure()
               << "pixel (" << x << ", " << y << ") is " << actual.PixelAt(x, y) << ", not " << expected.PixelAt(x, y);
      }
    }
  }
  return ::testing::AssertionSuccess();
}

TEST(SpriteRendererTest, DrawingEqualsTheDirectionTableForRandomFramesClipsAndEffects) {
  std::mt19937 random(120);
  auto pick = [&](int32_t low, int32_t high) { return std::uniform_int_distribution<int32_t>(low, high)(random); };
  ZQPalette colors;
  for (ZQColor& color : colors) {
    color = ZQColor(static_cast<uint16_t>(pick(0, 255) << 8), static_cast<uint16_t>(pick(0, 255) << 8),
                    static_cast<uint16_t>(pick(0, 255) << 8));
  }
  // The drawing calls get a bare pointer to this table, so the reference has to live until the
  // last round is over.
  const ZQRemapTableRef remap = ZQColorRemapTable::Create(0, colors);
  const auto random_table = [&] {
    ZQTintTable table;
    for (uint8_t& entry : table) entry = static_cast<uint8_t>(pick(0, 255));
    return table;
  };

  for (int round = 0; round < 150; ++round) {
    const IndexPicture picture = RandomPicture(random, 30, 25);
    const ZQSpriteFrame frame = FrameOf(picture);
    ZQColorEffects effects;
    // Mode 0 leaves the effects as constructed, mode 1 recolours under every opaque pixel, and
    // mode 2 works by markers.
    const int32_t mode = pick(0, 2);
    if (mode == 1) effects = ZQColorEffects{-1, {random_table()}, {0}};
    if (mode == 2) {
      effects.count = pick(1, 3);
      for (int32_t i = 0; i < effects.count; ++i) {
        effects.tables.push_back(random_table());
        // Markers are taken from the picture's own pixels so that they are likely to be met. They
        // may repeat, or be the transparent index, which then matches no opaque pixel.
        effects.markers.push_back(picture.pixels[static_cast<size_t>(pick(0, picture.width * picture.height - 1))]);
      }
    }
    for (const int depth : {8, 32}) {
      for (int32_t direction = 0; direction < 8; ++direction) {
        ZQMemCanvas canvas(50, 40, depth);
        Paint(canvas, [&] { return static_cast<uint32_t>(pick(0, depth == 8 ? 255 : 0xFFFFFF)); });
        // Taken before the sprite is drawn, because Reference needs the old pixels.
        const host::Bitmap before = canvas.Pixels();
        // Sides reach at most 30, so these ranges also place frames wholly outside the 50 x 40
        // canvas: at x = -35 even the widest ends before column 0.
        const int32_t x = pick(-35, 55), y = pick(-35, 45);
        const int32_t left = pick(-10, 55), top = pick(-10, 45);
        // Now and then unclipped: only the canvas cuts the frame then.
        const bool unclipped = pick(0, 4) == 0;
        // Widths and heights start at -5, so empty and inverted clips come up too. An unclipped
        // round gets the whole canvas as its clip, which lets Reference treat both calls alike.
        const ZQRect clip =
            unclipped ? ZQRect(0, 0, 50, 40) : ZQRect(left, top, left + pick(-5, 40), top + pick(-5, 40));
        if (unclipped) {
          BlitSprite(x, y, frame, canvas, direction, {&effects, remap.Get()});
        } else {
          BlitSpriteClipped(x, y, frame, canvas, clip, direction, {&effects, remap.Get()});
        }
        ASSERT_TRUE(SamePixels(canvas.Pixels(), Reference(before, picture, x, y, direction, clip, effects, colors)))
            << "round " << round << " depth " << depth << " direction " << direction << " at (" << x << ", " << y
            << ") clip (" << clip.Left() << ", " << clip.Top() << ", " << clip.Right() << ", " << clip.Bottom() << ")";
      }
    }
  }
}

TEST(SpriteRendererTest, HitTestsAgreeWithDrawing) {
  std::mt19937 random(121);
  for (int round = 0; round < 40; ++round) {
    const IndexPicture picture = RandomPicture(random, 20, 15);
    const ZQSpriteFrame frame = FrameOf(picture);
    for (int32_t direction = 0; direction < 8; ++direction) {
      // The frame sits at (5, 7) with sides of at most 20, even when turned, so it stays within
      // the 40 x 40 grid. Cells it does not reach stay false, which also tests points around the
      // frame.
      std::vector<std::vector<bool>> drawn(40, std::vector<bool>(40));
      for (int32_t r = 0; r < picture.height; ++r) {
        for (int32_t c = 0; c < picture.width; ++c) {
          const auto [px, py] = Landing(direction, 5, 7, picture.width, picture.height, c, r);
          drawn[static_cast<size_t>(py)][static_cast<size_t>(px)] = picture.IsOpaque(c, r);
        }
      }
      for (int32_t py = 0; py < 40; ++py) {
        for (int32_t px = 0; px < 40; ++px) {
          ASSERT_EQ(SpriteHitTest(frame, 5, 7, direction, px, py),
                    drawn[static_cast<size_t>(py)][static_cast<size_t>(px)])
              << "round " << round << " direction " << direction << " point (" << px << ", " << py << ")";
        }
      }
    }
  }
}

TEST(SpriteRendererTest, PicturesAreDrawnFromTheirFirstFrameOrNotAtAll) {
  const uint8_t pixels[] = {5, 6, 0, 7};
  // The picture is 5 6 over 0 7 with index 0 transparent. Drawn in direction 1, its rows come out
  // as 6 5 and 7 followed by background.
  const std::vector<uint8_t> picture = EncodeSpritePicture(pixels, 2, 2, 2, 0);
  ZQMemCanvas canvas(3, 2, 8);
  Fill(canvas, 1);
  EXPECT_TRUE(DrawSpriteFromStream(
      canvas, std::make_unique<ZQIStreamMem>(static_cast<int32_t>(picture.size()), picture.data()), 1));
  EXPECT_TRUE(PixelsAre(canvas, 0, 0, {"65.", "7.."}, {{'.', 1}, {'5', 5}, {'6', 6}, {'7', 7}}));

  Fill(canvas, 1);
  // Data one byte short must be refused before anything is drawn, as the untouched canvas shows at
  // the end.
  EXPECT_FALSE(DrawSpriteData(canvas, std::span<const uint8_t>(picture).first(picture.size() - 1), 0));
  EXPECT_FALSE(DrawSpriteFromStream(canvas, nullptr, 0));
  EXPECT_TRUE(AllPixelsAre(canvas.Pixels(), 1));

  // A deep canvas draws through the current remap table.
  ZQPalette palette{};
  palette[7] = ZQColor(0x1200, 0x3400, 0x5600);
  // This reference is not passed on. Holding it keeps the table current, and that is how the
  // drawing call below finds its colours.
  const ZQRemapTableRef remap = ZQColorRemapTable::Create(0, palette);
  ZQMemCanvas deep(2, 2, 32);
  EXPECT_TRUE(DrawSpriteData(deep, picture, 0));
  EXPECT_EQ(deep.Pixels().PixelAt(1, 1), 0x123456u);
}

}  // namespace
