/*
 * Draws on small memory canvases and compares the pixels with pictures written as strings, where a
 * legend maps each letter to a pixel value. Canvas8 gives 8-bit canvases a palette of distinct
 * colours, and FillWithNumbers gives source pixels distinct values, so a copied pixel shows where
 * it came from. Pen, fill, frame and clip settings stay on a canvas between calls, so most drawing
 * cases start with a new canvas. The later tests cover copying: cutting, depth, clipping, key
 * colour and overlap.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

#include "engine/platform/canvas.h"
#include "host/palette.h"
#include "tests/support/picture.h"

namespace {

// A palette whose free entries all differ from each other and from the static colours.
ZQPalette DistinctPalette() {
  ZQPalette palette;
  for (int i = 0; i < 256; ++i) {
    // The 8-bit values go into the high bytes of 16-bit channels. Entry 100 becomes red 100, green
    // 155 and blue 188, since 700 is cut to its low eight bits.
    palette[static_cast<size_t>(i)] = ZQColor(static_cast<uint16_t>(i << 8), static_cast<uint16_t>((255 - i) << 8),
                                              static_cast<uint16_t>(((i * 7) & 0xFF) << 8));
  }
  return palette;
}

// An 8-bit canvas of the given size, white, with the distinct palette.
std::unique_ptr<ZQMemCanvas> Canvas8(int width, int height) {
  auto canvas = std::make_unique<ZQMemCanvas>(width, height, 8);
  canvas->SetPalette(DistinctPalette());
  return canvas;
}

// Sets every pixel of an 8-bit canvas to 100 + its position in reading order.
void FillWithNumbers(ZQMemCanvas& canvas) {
  uint8_t* bits = nullptr;
  int32_t pitch = 0;
  // A failed assertion leaves only this helper, not the calling test, which would then go on with
  // an unnumbered canvas.
  ASSERT_TRUE(canvas.LockBits(bits, pitch));
  for (int y = 0; y < canvas.Height(); ++y) {
    // Rows are stepped by the pitch, which can exceed the width: a canvas 3 wide has a pitch of 4.
    // The number uses the width, so (2, 1) on that canvas gets 105. Beyond 156 pixels the values
    // would pass 255 and repeat.
    for (int x = 0; x < canvas.Width(); ++x) bits[y * pitch + x] = static_cast<uint8_t>(100 + y * canvas.Width() + x);
  }
  canvas.UnlockBits();
}

// Untouched pixels are 255, the white of a new canvas. By convention in these tests 20 is mostly
// the pen colour and 30 the fill colour.
const std::map<char, uint32_t> kLegend{{'.', 255}, {'#', 20}, {'o', 30}};

}  // namespace

TEST(CanvasTest, NewMemoryCanvasesAreWhiteAtEveryDepth) {
  struct Case {
    int depth;
    uint32_t white;
  };
  // White differs by depth: an index at 8 bits, three channels of five bits at 16, and at 32 bits
  // a value whose top byte stays zero.
  for (const Case& c : {Case{8, 255}, Case{16, 0x7FFF}, Case{24, 0xFFFFFF}, Case{32, 0xFFFFFF}}) {
    ZQMemCanvas canvas(5, 3, c.depth);
    ASSERT_TRUE(canvas.HasPixels()) << c.depth;
    EXPECT_EQ(canvas.Depth(), c.depth);
    EXPECT_TRUE(AllPixelsAre(canvas.Pixels(), c.white)) << c.depth;
    EXPECT_EQ(canvas.GetBackgroundColor(), ZQColor(0xFFFF, 0xFFFF, 0xFFFF));
  }
}

TEST(CanvasTest, RowsArePaddedToFourBytesAndTopDown) {
  struct Case {
    int width;
    int depth;
    int pitch;
  };
  // Row bytes are rounded up to a multiple of four: 3 pixels of 24 bits take 9 bytes and get 12,
  // while 5 pixels of 32 bits take exactly 20 and get no padding.
  for (const Case& c : {Case{3, 8, 4}, Case{3, 24, 12}, Case{3, 16, 8}, Case{5, 32, 20}}) {
    ZQMemCanvas canvas(c.width, 2, c.depth);
    uint8_t* bits = nullptr;
    int32_t pitch = 0;
    ASSERT_TRUE(canvas.LockBits(bits, pitch));
    EXPECT_EQ(pitch, c.pitch) << c.width << "x" << c.depth;
    EXPECT_EQ(bits, canvas.Pixels().Row(0));
    canvas.UnlockBits();
  }
  EXPECT_TRUE(ZQMemCanvas::IsTopDown());
}

TEST(CanvasTest, ACanvasWithoutPixelsRefusesLocksAndDrawsNothing) {
  // A zero width, a negative height and a depth of 12 each leave the canvas without pixels. The
  // object can still be built and called, so failure shows only through the return values.
  for (auto [width, height, depth] : {std::tuple{0, 10, 8}, std::tuple{10, -1, 8}, std::tuple{4, 4, 12}}) {
    ZQMemCanvas canvas(width, height, depth);
    uint8_t* bits = nullptr;
    int32_t pitch = 0;
    EXPECT_FALSE(canvas.LockBits(bits, pitch));
    EXPECT_FALSE(canvas.BeginDraw());
    canvas.DrawRect(ZQRect(0, 0, 4, 4));
    canvas.DrawLine(0, 0, 3, 3);
    canvas.DrawText(0, 10, "text");
    ZQMemCanvas target(4, 4, 8);
    // As a source such a canvas is harmless too: the target keeps its white pixels.
    target.CopyRect(canvas, 0, 0, 4, 4, 0, 0, kSourceCopy);
    EXPECT_TRUE(AllPixelsAre(target.Pixels(), 255));
  }
}

TEST(CanvasTest, EraseWithNoColourOnlyRemembersIt) {
  auto canvas = Canvas8(4, 3);
  canvas->Erase(ZQColor(20));
  EXPECT_TRUE(AllPixelsAre(canvas->Pixels(), 20));
  canvas->Erase(ZQColor(ZQColor::kNoColor));
  EXPECT_EQ(canvas->GetBackgroundColor(), ZQColor(ZQColor::kNoColor));
  EXPECT_TRUE(AllPixelsAre(canvas->Pixels(), 20));
  // Erasing ignores the clip region.
  canvas->SetClipRegion(ZQRegion(0, 0, 1, 1));
  canvas->Erase(ZQColor(30));
  EXPECT_TRUE(AllPixelsAre(canvas->Pixels(), 30));
}

TEST(CanvasTest, SetPaletteKeepsStaticColoursAndMovesBlackAndWhite) {
  ZQMemCanvas canvas(2, 2, 8);
  ZQPalette palette = DistinctPalette();
  // The static entries 0 and 255 are given another colour on purpose, to show that SetPalette
  // overrides it.
  palette[0] = ZQColor(0x1200, 0x3400, 0x5600);
  palette[255] = ZQColor(0x1200, 0x3400, 0x5600);
  palette[100] = ZQColor(0, 0, 0);
  palette[101] = ZQColor(0xFFFF, 0xFFFF, 0xFFFF);
  palette[102] = ZQColor(0x00FF, 0x0080, 0x0010);  // only the high bytes count: black too
  canvas.SetPalette(palette);

  // Outside the static entries pure black is raised to 1 per channel and pure white lowered to
  // 254, so neither duplicates entry 0 or 255.
  EXPECT_EQ(canvas.GetPaletteEntry(100), ZQColor(0x100, 0x100, 0x100));
  EXPECT_EQ(canvas.GetPaletteEntry(101), ZQColor(0xFE00, 0xFE00, 0xFE00));
  EXPECT_EQ(canvas.GetPaletteEntry(102), ZQColor(0x100, 0x100, 0x100));
  EXPECT_EQ(canvas.GetPaletteEntry(50), ZQColor(50 << 8, 205 << 8, ((50 * 7) & 0xFF) << 8));
  EXPECT_EQ(canvas.GetPaletteEntry(0), ZQColor(0, 0, 0));
  EXPECT_EQ(canvas.GetPaletteEntry(255), ZQColor(0xFF00, 0xFF00, 0xFF00));
  EXPECT_EQ(canvas.GetPaletteEntry(9), ZQColor(166 << 8, 202 << 8, 240 << 8));
  // An index outside 0 to 255 reads as black and is not an error.
  EXPECT_EQ(canvas.GetPaletteEntry(256), ZQColor(0, 0, 0));
  EXPECT_EQ(canvas.GetPaletteEntry(-1), ZQColor(0, 0, 0));
  // The 8-bit canvas's colour table follows the palette.
  EXPECT_EQ(canvas.Pixels().Colors()[100], (host::Rgb{1, 1, 1}));
  EXPECT_EQ(canvas.Pixels().Colors()[50], (host::Rgb{50, 205, (50 * 7) & 0xFF}));

  ZQPalette read;
  canvas.GetPalette(read);
  EXPECT_EQ(read[101], ZQColor(0xFE00, 0xFE00, 0xFE00));
  // Entries that are read back describe themselves by their channels and not by their position in
  // the palette.
  EXPECT_EQ(read[101].Index(), ZQColor::kUseChannels);
}

TEST(CanvasTest, DefaultPaletteHoldsTheStaticColours) {
  ZQPalette palette;
  GetDefaultPalette(palette);
  EXPECT_EQ(palette[0], ZQColor(0, 0, 0));
  EXPECT_EQ(palette[7], ZQColor(192 << 8, 192 << 8, 192 << 8));
  EXPECT_EQ(palette[246], ZQColor(255 << 8, 251 << 8, 240 << 8));
  EXPECT_EQ(palette[249], ZQColor(255 << 8, 0, 0));
  // Entry 128 lies between the two static ranges, where the default palette is black.
  EXPECT_EQ(palette[128], ZQColor(0, 0, 0));
  ZQMemCanvas canvas(1, 1, 8);
  // A canvas has the default palette from the start, without a call to SetPalette.
  EXPECT_EQ(canvas.GetPaletteEntry(249), palette[249]);
}

TEST(CanvasTest, ColourReferences) {
  ZQMemCanvas canvas8(1, 1, 8);
  ZQMemCanvas canvas16(1, 1, 16);
  EXPECT_EQ(canvas8.ColorRef(ZQColor(5)), host::PaletteIndexColor(5));
  // The low byte of each channel is dropped: 0x56FF becomes 0x56.
  EXPECT_EQ(canvas8.ColorRef(ZQColor(0x1234, 0x56FF, 0x9A00)), host::PaletteRgbColor(0x12, 0x56, 0x9A));
  EXPECT_EQ(canvas8.ColorRef(ZQColor(ZQColor::kNoColor)), host::kInvalidColor);
  // Deeper canvases name palette entries by their colour.
  EXPECT_EQ(canvas16.ColorRef(ZQColor(5)), host::PaletteRgbColor(128, 0, 128));
  canvas16.SetPalette(DistinctPalette());
  // For entry 40 green is 255 - 40 = 215 and blue is 280 cut to 24.
  EXPECT_EQ(canvas16.ColorRef(ZQColor(40)), host::PaletteRgbColor(40, 215, (40 * 7) & 0xFF));
}

TEST(CanvasTest, PenWidthBelowOneBecomesOneAndALineOfOnePointDrawsIt) {
  auto canvas = Canvas8(3, 3);
  canvas->SetPenWidth(0);
  EXPECT_EQ(canvas->GetPenWidth(), 1);
  canvas->SetPenWidth(-4);
  EXPECT_EQ(canvas->GetPenWidth(), 1);
  canvas->SetPenColor(ZQColor(20));
  // The start equals the end, and since the end point belongs to the line one pixel must appear.
  canvas->DrawLine(0, 0, 0, 0);
  EXPECT_TRUE(PixelsAre(*canvas, 0, 0, {"#..", "...", "..."}, kLegend));
}

TEST(CanvasTest, LinesIncludeBothEndPoints) {
  struct Case {
    int x1, y1, x2, y2;
    std::vector<std::string> picture;
  };
  // The first two cases are one line drawn in both directions and must give the same picture. The
  // last line has six columns over four rows, so it sets one pixel per column and takes the
  // nearest row: column 2 lies at 1.2 and goes to row 1, column 3 at 1.8 and goes to row 2.
  const Case cases[] = {
      {1, 1, 4, 1, {"......", ".####.", "......", "......"}}, {4, 1, 1, 1, {"......", ".####.", "......", "......"}},
      {2, 0, 2, 3, {"..#...", "..#...", "..#...", "..#..."}}, {0, 0, 3, 3, {"#.....", ".#....", "..#...", "...#.."}},
      {5, 3, 0, 0, {"#.....", ".##...", "...##.", ".....#"}},
  };
  for (const Case& c : cases) {
    auto canvas = Canvas8(6, 4);
    canvas->SetPenColor(ZQColor(20));
    canvas->DrawLine(c.x1, c.y1, c.x2, c.y2);
    EXPECT_TRUE(PixelsAre(*canvas, 0, 0, c.picture, kLegend)) << c.x1 << "," << c.y1 << " to " << c.x2 << "," << c.y2;
  }
}

TEST(CanvasTest, WidePensAreCentredOnTheLine) {
  auto canvas = Canvas8(6, 5);
  canvas->SetPenColor(ZQColor(20));
  canvas->SetPenWidth(3);
  canvas->DrawLine(1, 2, 4, 2);
  // A width of 3 adds one pixel on each side of row 2 and also one past each end, so columns 1 to
  // 4 grow to 0 to 5.
  EXPECT_TRUE(PixelsAre(*canvas, 0, 0, {"......", "######", "######", "######", "......"}, kLegend));
}

TEST(CanvasTest, RectanglesAreFramedAndFilledByTheSwitches) {
  struct Case {
    bool fill;
    bool frame;
    std::vector<std::string> picture;
  };
  const Case cases[] = {
      {true, true, {"......", ".####.", ".#oo#.", ".####.", "......"}},
      {true, false, {"......", ".oooo.", ".oooo.", ".oooo.", "......"}},
      {false, true, {"......", ".####.", ".#..#.", ".####.", "......"}},
      {false, false, {"......", "......", "......", "......", "......"}},
  };
  for (const Case& c : cases) {
    auto canvas = Canvas8(6, 5);
    canvas->SetPenColor(ZQColor(20));
    canvas->SetFillColor(ZQColor(30));
    canvas->SetFillEnabled(c.fill);
    canvas->SetFrameEnabled(c.frame);
    // The right and bottom edges are exclusive: columns 1 to 4 and rows 1 to 3 are covered. The
    // frame lies inside that area, and without it the fill takes the whole of it.
    canvas->DrawRect(ZQRect(1, 1, 5, 4));
    EXPECT_TRUE(PixelsAre(*canvas, 0, 0, c.picture, kLegend)) << "fill " << c.fill << " frame " << c.frame;
  }
}

TEST(CanvasTest, DrawingKeepsToTheClipRegion) {
  auto canvas = Canvas8(6, 4);
  canvas->SetFillColor(ZQColor(30));
  canvas->SetPenColor(ZQColor(30));
  canvas->SetClipRegion(ZQRegion(2, 1, 4, 3));
  canvas->DrawRect(ZQRect(0, 0, 6, 4));
  // The rectangle covers the canvas, but just the overlap with the region is painted, columns 2
  // and 3 in rows 1 and 2.
  EXPECT_TRUE(PixelsAre(*canvas, 0, 0, {"......", "..oo..", "..oo..", "......"}, kLegend));
  // A set but empty clip region lets nothing through.
  canvas->SetClipRegion(ZQRegion(3, 3, 3, 3));
  // With another fill colour, pixels wrongly let through in the middle would turn from 'o' to '#'.
  canvas->SetFillColor(ZQColor(20));
  canvas->DrawRect(ZQRect(0, 0, 6, 4));
  EXPECT_TRUE(PixelsAre(*canvas, 0, 0, {"......", "..oo..", "..oo..", "......"}, kLegend));
}

TEST(CanvasTest, PaintRegionFillsAndFramesByPenWidth) {
  auto canvas = Canvas8(7, 6);
  canvas->SetFillColor(ZQColor(30));
  canvas->SetPenColor(ZQColor(20));
  canvas->PaintRegion(ZQRegion(1, 1, 6, 5));
  EXPECT_TRUE(PixelsAre(*canvas, 0, 0, {".......", ".#####.", ".#ooo#.", ".#ooo#.", ".#####.", "......."}, kLegend));

  canvas->Erase(ZQColor(255));
  canvas->SetFillEnabled(false);
  // A wider pen makes the frame grow inwards: on a region 7 wide it takes columns 0, 1, 5 and 6
  // and leaves three open.
  canvas->SetPenWidth(2);
  canvas->PaintRegion(ZQRegion(0, 0, 7, 6));
  EXPECT_TRUE(PixelsAre(*canvas, 0, 0, {"#######", "#######", "##...##", "##...##", "#######", "#######"}, kLegend));

  // The frame from the step before has to be wiped, or it would be mistaken for something this
  // call drew.
  canvas->Erase(ZQColor(255));
  canvas->PaintRegion(ZQRegion());  // unset: nothing
  EXPECT_TRUE(AllPixelsAre(canvas->Pixels(), 255));
}

TEST(CanvasTest, PaintRegionFillsPolygons) {
  auto canvas = Canvas8(6, 4);
  canvas->SetFillColor(ZQColor(30));
  canvas->SetFrameEnabled(false);
  const ZQPoint triangle[] = {{0, 0}, {6, 0}, {0, 4}};
  ZQRegion region;
  region.SetPolygon(triangle, 3);
  canvas->PaintRegion(region);
  // The picture fits a rule by pixel centres: in the top row, at height 0.5, the slanted edge lies
  // at 5.25, so five centres are inside. In the next row it lies at 3.75, which gives four.
  EXPECT_TRUE(PixelsAre(*canvas, 0, 0, {"ooooo.", "oooo..", "oo....", "o....."}, kLegend));
}

TEST(CanvasTest, CopyRectCutsTheSourceAndShiftsTheDestination) {
  struct Case {
    const char* what;
    int x, y, width, height, dest_x, dest_y;
    std::vector<std::string> picture;  // of the 6x4 target; letters a.. stand for source pixels 100..
  };
  // What is cut off the source's left or top moves the destination by the same amount. Starting at
  // (-1, -1) with size 3 by 3 leaves 2 by 2 pixels, which land at (1, 1) and not at (0, 0). A
  // destination of (4, -1) loses the first source row and the third column, so "de" appears at the
  // right of the top row.
  const Case cases[] = {
      {"whole", 0, 0, 3, 2, 1, 1, {"......", ".abc..", ".def..", "......"}},
      {"partly left and above the source", -1, -1, 3, 3, 0, 0, {"......", ".ab...", ".de...", "......"}},
      {"partly right of the source", 2, 0, 3, 2, 0, 0, {"c.....", "f.....", "......", "......"}},
      {"partly outside the target", 0, 0, 3, 2, 4, -1, {"....de", "......", "......", "......"}},
      {"nothing left", 3, 0, 2, 2, 0, 0, {"......", "......", "......", "......"}},
      // Positions plus sizes beyond 32 bits are cut, not wrapped.
      {"a width past the range", 1, 0, INT32_MAX, 2, 0, 0, {"bc....", "ef....", "......", "......"}},
      {"a size past the range at the destination",
       0,
       0,
       INT32_MAX,
       INT32_MAX,
       1,
       1,
       {"......", ".abc..", ".def..", "......"}},
      {"a destination at the end of the range", 0, 0, 3, 2, INT32_MAX - 1, 0, {"......", "......", "......", "......"}},
  };
  for (const Case& c : cases) {
    auto source = Canvas8(3, 2);
    FillWithNumbers(*source);
    auto target = Canvas8(6, 4);
    target->CopyRect(*source, c.x, c.y, c.width, c.height, c.dest_x, c.dest_y, kSourceCopy);
    std::map<char, uint32_t> legend{{'.', 255}};
    // The letters follow the numbering of FillWithNumbers on a 3 by 2 source: 'a' is 100 and 'f'
    // is 105.
    for (char letter = 'a'; letter <= 'f'; ++letter) legend[letter] = static_cast<uint32_t>(100 + letter - 'a');
    EXPECT_TRUE(PixelsAre(*target, 0, 0, c.picture, legend)) << c.what;
  }
}

TEST(CanvasTest, CopyRectDepthRules) {
  auto source8 = Canvas8(2, 2);
  FillWithNumbers(*source8);
  // This is entry 100 of the source's palette, (100, 155, 188). The target keeps its default
  // palette, so a match means the colour was looked up in the source.
  const host::Rgb colour100{100, 155, (100 * 7) & 0xFF};

  // 8 bits onto 16 bits: nothing without a clip region, converted with one.
  ZQMemCanvas target16(2, 2, 16);
  target16.CopyRect(*source8, 0, 0, 2, 2, 0, 0, kSourceCopy);
  EXPECT_TRUE(AllPixelsAre(target16.Pixels(), 0x7FFF));
  const ZQRegion everything(0, 0, 2, 2);
  // The region covers the whole target and so cuts nothing; its presence alone decides whether the
  // depths are converted.
  target16.CopyRect(*source8, 0, 0, 2, 2, 0, 0, kSourceCopy, &everything);
  EXPECT_EQ(target16.Pixels().PixelAt(0, 0), host::PackRgb(16, colour100));

  // With a clip region that covers part of the target, only that part is copied.
  ZQMemCanvas target32(2, 2, 32);
  const ZQRegion left_column(0, 0, 1, 2);
  target32.CopyRect(*source8, 0, 0, 2, 2, 0, 0, kSourceCopy, &left_column);
  EXPECT_EQ(target32.Pixels().PixelAt(0, 0), host::PackRgb(32, colour100));
  EXPECT_EQ(target32.Pixels().PixelAt(1, 0), 0xFFFFFFu);

  // 16 bits onto 8 bits: nothing, with or without a clip.
  auto target8 = Canvas8(2, 2);
  // By now the 16-bit canvas holds converted pixels and is no longer white, so a target that stays
  // white shows that nothing was copied.
  target8->CopyRect(target16, 0, 0, 2, 2, 0, 0, kSourceCopy);
  target8->CopyRect(target16, 0, 0, 2, 2, 0, 0, kSourceCopy, &everything);
  EXPECT_TRUE(AllPixelsAre(target8->Pixels(), 255));

  // Equal deeper depths copy as rows.
  ZQMemCanvas copy16(2, 2, 16);
  // No region is passed here: it is needed only where the depths differ.
  copy16.CopyRect(target16, 0, 0, 2, 2, 0, 0, kSourceCopy);
  EXPECT_EQ(copy16.Pixels().PixelAt(0, 0), host::PackRgb(16, colour100));
}

TEST(CanvasTest, CopyRectHonoursTheTargetsClipRegionAndTheArgument) {
  auto source = Canvas8(4, 1);
  FillWithNumbers(*source);
  auto target = Canvas8(4, 1);
  target->SetClipRegion(ZQRegion(1, 0, 4, 1));
  const ZQRegion argument(0, 0, 3, 1);
  // The two regions are intersected: the canvas allows columns 1 to 3 and the argument columns 0
  // to 2, which leaves 1 and 2.
  target->CopyRect(*source, 0, 0, 4, 1, 0, 0, kSourceCopy, &argument);
  EXPECT_TRUE(PixelsAre(*target, 0, 0, {".bc."}, {{'.', 255}, {'b', 101}, {'c', 102}}));
  // An argument that misses the clip region copies nothing.
  auto untouched = Canvas8(4, 1);
  untouched->SetClipRegion(ZQRegion(3, 0, 4, 1));
  const ZQRegion elsewhere(0, 0, 2, 1);
  untouched->CopyRect(*source, 0, 0, 4, 1, 0, 0, kSourceCopy, &elsewhere);
  EXPECT_TRUE(AllPixelsAre(untouched->Pixels(), 255));
  // An unset argument is no argument: the clip region alone applies.
  auto clipped = Canvas8(4, 1);
  clipped->SetClipRegion(ZQRegion(1, 0, 4, 1));
  // A region that was never set differs from one that is set but empty, which would let nothing
  // through.
  const ZQRegion unset;
  clipped->CopyRect(*source, 0, 0, 4, 1, 0, 0, kSourceCopy, &unset);
  EXPECT_TRUE(PixelsAre(*clipped, 0, 0, {".bcd"}, {{'.', 255}, {'b', 101}, {'c', 102}, {'d', 103}}));
}

TEST(CanvasTest, CopyRectWithTheKeyBitLeavesTheKeyColourOut) {
  for (int depth : {8, 16}) {
    ZQMemCanvas source(3, 1, depth);
    source.SetPalette(DistinctPalette());
    source.Erase(ZQColor(0, 0, 0));
    source.SetPenColor(ZQColor(20));
    // One black canvas pixel is turned into ink, so the source is key colour, ink, key colour from
    // left to right.
    source.DrawLine(1, 0, 1, 0);
    // The key belongs to the source of the copy, and it takes effect together with the key bit in
    // the mode.
    source.SetKeyColor(ZQColor(0, 0, 0));
    ZQMemCanvas target(3, 1, depth);
    target.SetPalette(DistinctPalette());
    target.Erase(ZQColor(30));
    target.CopyRect(source, 0, 0, 3, 1, 0, 0, kSourceCopy | kCopyWithSourceKey);
    // The expected values are read from the canvases because palette entry 20 is stored as an
    // index at 8 bits and as a packed colour at 16.
    const uint32_t ink = source.Pixels().PixelAt(1, 0);
    const uint32_t background = target.Pixels().PixelAt(0, 0);
    EXPECT_TRUE(PixelsAre(target.Pixels(), 0, 0, {"o#o"}, {{'o', background}, {'#', ink}})) << depth;
  }
}

TEST(CanvasTest, CopyRectWithinOneCanvasMovesOverlappingAreas) {
  auto canvas = Canvas8(3, 3);
  FillWithNumbers(*canvas);
  // Row 1 is both source and destination. Copying from the top down would overwrite it before it
  // was read and give "abc" three times, so the copy must take the overlap into account.
  canvas->CopyRect(*canvas, 0, 0, 3, 2, 0, 1, kSourceCopy);
  std::map<char, uint32_t> legend;
  for (char letter = 'a'; letter <= 'i'; ++letter) legend[letter] = static_cast<uint32_t>(100 + letter - 'a');
  EXPECT_TRUE(PixelsAre(*canvas, 0, 0, {"abc", "abc", "def"}, legend));
}

TEST(CanvasTest, PixelMasksDescribeTheLayout) {
  // The masks start at 1 so that the zeros expected from the 8-bit canvas show that all three were
  // written.
  uint32_t red = 1, green = 1, blue = 1;
  ZQMemCanvas(1, 1, 8).GetPixelMasks(red, green, blue);
  EXPECT_EQ(red | green | blue, 0u);
  ZQMemCanvas(1, 1, 16).GetPixelMasks(red, green, blue);
  // At 16 bits the layout is five bits per channel with the top bit unused, which agrees with
  // 0x7FFF as white.
  EXPECT_EQ(red, 0x7C00u);
  EXPECT_EQ(green, 0x03E0u);
  EXPECT_EQ(blue, 0x001Fu);
  ZQMemCanvas(1, 1, 32).GetPixelMasks(red, green, blue);
  EXPECT_EQ(red, 0xFF0000u);
  EXPECT_EQ(std::strcmp(ZQMemCanvas(1, 1, 8).ClassName(), "ZQMemCanvas"), 0);
}
