/*
 * Draws on the one shared screen, directly and through a device context, and checks the pixels,
 * the palette and the record of what changed. That record gathers up until TakeChanges hands it
 * over and clears it, so tests call it first to drop whatever came before. The last test follows
 * the record on to the display, where a pump presents a picture only if something changed.
 */
#include "host/screen.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <vector>

#include "host/device_context.h"
#include "host/display.h"
#include "host/screen_drawing.h"
#include "host/window.h"
#include "host/window_constants.h"
#include "tests/support/headless_fixture.h"

namespace {

using ScreenTest = HeadlessTest;

TEST_F(ScreenTest, OnlyTheProgramsEntriesOfTheSystemPaletteChange) {
  host::Screen& screen = host::TheScreen();
  screen.TakeChanges();
  EXPECT_EQ(screen.SystemPalette()[0], (host::Rgb{0, 0, 0}));
  EXPECT_EQ(screen.SystemPalette()[9], (host::Rgb{166, 202, 240}));
  EXPECT_EQ(screen.SystemPalette()[246], (host::Rgb{255, 251, 240}));
  EXPECT_EQ(screen.SystemPalette()[255], (host::Rgb{255, 255, 255}));

  std::vector<host::Rgb> red(256, {200, 0, 0});
  // All 256 entries are offered, but only 10 to 245 take the new colour. The first ten and the
  // last ten stay as they are.
  EXPECT_TRUE(screen.SetPaletteEntries(0, red));
  EXPECT_EQ(screen.SystemPalette()[9], (host::Rgb{166, 202, 240}));
  EXPECT_EQ(screen.SystemPalette()[10], (host::Rgb{200, 0, 0}));
  EXPECT_EQ(screen.SystemPalette()[245], (host::Rgb{200, 0, 0}));
  EXPECT_EQ(screen.SystemPalette()[246], (host::Rgb{255, 251, 240}));
  EXPECT_TRUE(screen.TakeChanges().palette);
  // Writing the same colours again changes nothing.
  EXPECT_FALSE(screen.SetPaletteEntries(0, red));
  EXPECT_FALSE(screen.HasChanges());
}

TEST_F(ScreenTest, FillsAreClippedToTheScreenAndRecorded) {
  host::Screen& screen = host::TheScreen();
  screen.TakeChanges();
  // The rectangle reaches past the top and right edges, so it is cut to {630, 0, 640, 3}, and that
  // cut area is what gets recorded.
  screen.Fill(host::Region::FromRect({630, -5, 700, 3}), 7);
  EXPECT_EQ(screen.PixelAt(639, 0), 7);
  EXPECT_EQ(screen.PixelAt(629, 0), 0);
  EXPECT_EQ(screen.PixelAt(639, 3), 0);
  host::ScreenChanges changes = screen.TakeChanges();
  EXPECT_FALSE(changes.palette);
  EXPECT_EQ(changes.area, (host::IntRect{630, 0, 640, 3}));
  // Reading a point off the screen gives 0 instead of touching memory outside the pixels.
  EXPECT_EQ(screen.PixelAt(-1, 0), 0);
}

TEST_F(ScreenTest, ABlitThroughAClipOfPartsFarApartMarksOnlyTheirTiles) {
  host::Screen& screen = host::TheScreen();
  host::Bitmap picture;
  ASSERT_TRUE(picture.Create(640, 480, 8));
  // The picture gets the screen's own colour table, so index 5 stands for the same colour on both
  // sides of the blit.
  std::copy(screen.Pixels().Colors().begin(), screen.Pixels().Colors().end(), picture.Colors().begin());
  for (int y = 0; y < 480; ++y) {
    for (int x = 0; x < 640; ++x) picture.SetPixelAt(x, y, 5);
  }
  host::DeviceContext context;
  host::TargetScreen(context);
  host::Region clip = host::Region::FromRect({10, 10, 20, 20});
  clip.Unite(host::Region::FromRect({580, 420, 590, 430}));
  context.SetClipRegion(clip);
  // Everything up to here is dropped from the record, leaving only the marks of the blit.
  screen.TakeChanges();
  context.BitBlt(0, 0, 640, 480, picture, {}, 0, 0, host::kRopSourceCopy);
  EXPECT_EQ(screen.PixelAt(15, 15), 5);
  EXPECT_EQ(screen.PixelAt(300, 200), 0);
  const host::ScreenChanges changes = screen.TakeChanges();
  host::ScreenChanges::Tiles expected;
  expected.set(0);
  // Tiles are 32 pixels square. The second part starts at (580, 420), and 580 / 32 = 18 and 420 /
  // 32 = 13, so it falls in column 18 of row 13. Its far corner lies in the same tile.
  expected.set(13 * host::ScreenChanges::kColumns + 18);
  EXPECT_EQ(changes.tiles, expected);
  // The area is still one box around both parts, so only the tiles tell that the space between
  // them was left alone.
  EXPECT_EQ(changes.area, (host::IntRect{10, 10, 590, 430}));
}

// Destinations and source corners at the ends of the int range lie off the
// screen: nothing is drawn and nothing is marked changed.
TEST_F(ScreenTest, BlitsAtTheEndsOfTheIntRangeDrawNothing) {
  struct FarBlit {
    int x, y, sx, sy;
    host::IntPoint source_origin;
  };
  // Edges worked out in plain int would overflow here: INT_MAX - 1 plus the width of 40 does not
  // fit.
  const std::vector<FarBlit> blits = {
      {INT_MIN + 1, 0, 300, 0, {}},       {INT_MAX - 1, 0, 300, 0, {}},
      {0, INT_MIN + 1, 0, 300, {}},       {0, INT_MAX - 1, 0, 300, {}},
      {INT_MIN, INT_MIN, 600, 400, {}},   {0, 0, INT_MAX, INT_MAX, {INT_MAX, INT_MAX}},
      {10, 10, INT_MIN, 0, {INT_MIN, 0}}, {INT_MAX, INT_MAX, -1, -1, {0, 0}},
  };
  host::Screen& screen = host::TheScreen();
  host::Bitmap picture;
  ASSERT_TRUE(picture.Create(640, 480, 8));
  for (int y = 0; y < 480; ++y) {
    for (int x = 0; x < 640; ++x) picture.SetPixelAt(x, y, 5);
  }
  host::DeviceContext context;
  host::TargetScreen(context);
  for (const FarBlit& blit : blits) {
    screen.TakeChanges();
    // A blit that falls wholly off the screen still succeeds, so callers cannot tell from the
    // result whether anything was drawn.
    EXPECT_TRUE(
        context.BitBlt(blit.x, blit.y, 40, 30, picture, blit.source_origin, blit.sx, blit.sy, host::kRopSourceCopy));
    EXPECT_FALSE(screen.HasChanges()) << blit.x << " " << blit.y << " from " << blit.sx << " " << blit.sy;
  }
}

TEST_F(ScreenTest, NearestColourPrefersTheLowestIndex) {
  host::Screen& screen = host::TheScreen();
  EXPECT_EQ(screen.NearestIndex({0, 0, 0}), 0);  // entries 10 to 245 are black too
  EXPECT_EQ(screen.NearestIndex({250, 5, 5}), 249);
  std::vector<host::Rgb> grey(1, {128, 128, 128});
  screen.SetPaletteEntries(100, grey);
  EXPECT_EQ(screen.NearestIndex({128, 128, 128}), 100);  // entry 248 is the same grey
  // Entries 100 and 248 are both one step away in every channel, so the lower index decides again.
  EXPECT_EQ(screen.NearestIndex({129, 129, 129}), 100);
}

// A window class needs a procedure, and this one leaves every message to the default handling.
intptr_t Default(host::Window* w, uint32_t m, uintptr_t wp, intptr_t lp) { return host::DefWindowProc(w, m, wp, lp); }

TEST_F(ScreenTest, TheDisplayShowsTheScreenThroughThePaletteOnlyWhenItChanged) {
  ASSERT_TRUE(host::RegisterWindowClass({"Top", Default, 0, nullptr, nullptr}));
  host::Window* top = host::CreateWindow("Top", "", host::kWsPopup, {0, 0, 640, 480}, nullptr);
  host::ShowWindow(top, host::kSwShow);
  // Shows the new window's first picture, so that the count taken next is a steady starting point.
  host::PumpDisplay(0);
  const int presents = Display().PresentCount();
  host::PumpDisplay(0);
  EXPECT_EQ(Display().PresentCount(), presents);

  host::Screen& screen = host::TheScreen();
  std::vector<host::Rgb> green(1, {10, 200, 30});
  screen.SetPaletteEntries(100, green);
  screen.Fill(host::Region::FromRect({10, 20, 30, 40}), 100);
  screen.Fill(host::Region::FromRect({0, 0, 5, 5}), 249);
  host::PumpDisplay(0);
  // One palette change and two fills are gathered into a single presentation.
  EXPECT_EQ(Display().PresentCount(), presents + 1);
  host::PresentedPicture picture;
  ASSERT_TRUE(Display().ReadPresentedPicture(picture));
  // Entry 100 is {10, 200, 30}, which is 0A, C8 and 1E in hexadecimal.
  EXPECT_EQ(picture.At(15, 25), 0x0AC81Eu);
  EXPECT_EQ(picture.At(2, 2), 0xFF0000u);
  EXPECT_EQ(picture.At(100, 100), 0u);

  // A palette change alone recolours what is on the screen.
  std::vector<host::Rgb> blue(1, {0, 0, 250});
  screen.SetPaletteEntries(100, blue);
  host::PumpDisplay(0);
  ASSERT_TRUE(Display().ReadPresentedPicture(picture));
  // The pixel still holds index 100. Only the colour behind it changed, to a blue of 250, or FA.
  EXPECT_EQ(picture.At(15, 25), 0x0000FAu);
}

}  // namespace
