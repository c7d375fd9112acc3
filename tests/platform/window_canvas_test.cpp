/*
 * Exercises drawing through a child window's canvas and checks the result on the canvas, on the
 * host screen and in the presented picture. The fixture creates a 640 by 480 application first and
 * then adds windows through one helper, which activates the window, gives it a palette and erases
 * it to index 30. Screen pixels are palette indexes, so a test can tell a redraw from a mere
 * change of palette. Tests that look at recorded changes first take the old ones away, so that
 * only the drawing under test counts.
 */
#include <gtest/gtest.h>

#include <memory>

#include "engine/platform/application.h"
#include "engine/platform/canvas.h"
#include "engine/platform/module_state.h"
#include "engine/platform/window_child.h"
#include "host/display.h"
#include "host/screen.h"
#include "host/window.h"
#include "host/window_constants.h"
#include "tests/support/headless_fixture.h"
#include "tests/support/picture.h"

namespace {

// Gives each index its own colour: red is the index plus the shift modulo 256, green is 255 minus
// the index, and blue stays 0x40. Index 50 becomes 50, 205, 0x40, and a shift of 100 turns its red
// into 150. The components are 16 bits wide, hence the values moved up by 8.
ZQPalette DistinctPalette(int shift = 0) {
  ZQPalette palette;
  for (int i = 0; i < 256; ++i) {
    palette[static_cast<size_t>(i)] =
        ZQColor(static_cast<uint16_t>(((i + shift) & 0xFF) << 8), static_cast<uint16_t>((255 - i) << 8), 0x4000);
  }
  return palette;
}

class WindowCanvasTest : public HeadlessTest {
 protected:
  void SetUp() override {
    HeadlessTest::SetUp();
    ResetPlatformState();
    app_ = std::make_unique<ZQApplication>(kDisplayScreen, ZQRect(0, 0, 640, 480), ZQColor(0, 0, 0), 8);
  }
  void TearDown() override {
    // The windows go while their application still exists.
    windows_.clear();
    app_.reset();
    HeadlessTest::TearDown();
  }
  // A plain child window whose client area is the rectangle, active, erased to index 30.
  ZQWndCanvas& Window(const ZQRect& client) {
    // windows_ owns the window, so the canvas returned here stays valid when a later call adds
    // another window.
    windows_.push_back(MakeOwned<ZQWindowChild>(client, kFramePlain, true));
    windows_.back()->Activate();
    ZQWndCanvas& canvas = *windows_.back()->Canvas();
    canvas.SetPalette(DistinctPalette());
    canvas.Erase(ZQColor(30));
    return canvas;
  }

  std::unique_ptr<ZQApplication> app_;
  std::vector<ZQOwned<ZQWindowChild>> windows_;
};

const std::map<char, uint32_t> kLegend{{'.', 30}, {'#', 60}, {'o', 50}, {'k', 0}};

}  // namespace

TEST_F(WindowCanvasTest, DrawingLandsOnTheWindowsPartOfTheScreen) {
  ZQWndCanvas& canvas = Window(ZQRect(10, 20, 50, 40));
  EXPECT_STREQ(canvas.ClassName(), "ZQWndCanvas");
  EXPECT_EQ(canvas.Width(), 40);
  EXPECT_EQ(canvas.Height(), 20);
  EXPECT_EQ(canvas.Depth(), 8);
  host::Screen& screen = host::TheScreen();
  screen.TakeChanges();

  canvas.SetPenColor(ZQColor(60));
  canvas.SetFillColor(ZQColor(50));
  // The client area starts at (10, 20), so this covers (11, 21) up to but not including (15, 24)
  // on the screen.
  canvas.DrawRect(ZQRect(1, 1, 5, 4));
  EXPECT_TRUE(PixelsAre(canvas, 0, 0, {"......", ".####.", ".#oo#.", ".####.", "......"}, kLegend));
  EXPECT_EQ(screen.PixelAt(11, 21), 60);
  EXPECT_EQ(screen.PixelAt(10, 20), 30);
  // The presenter learns what changed.
  EXPECT_EQ(screen.TakeChanges().area, (host::IntRect{11, 21, 15, 24}));
  // Drawing beyond the client area stays inside it.
  canvas.SetFillColor(ZQColor(60));
  // Cut to the 40 by 20 client area, the last pixel drawn is (39, 19), which is (49, 39) on the
  // screen.
  canvas.DrawRect(ZQRect(30, 10, 100, 100));
  EXPECT_EQ(screen.PixelAt(49, 39), 60);
  EXPECT_EQ(screen.PixelAt(50, 39), 0);
  EXPECT_EQ(screen.PixelAt(49, 40), 0);
}

TEST_F(WindowCanvasTest, TheActivePalettesColoursGoIntoTheSystemPalette) {
  ZQWndCanvas& canvas = Window(ZQRect(0, 0, 20, 20));
  host::Screen& screen = host::TheScreen();
  EXPECT_EQ(screen.SystemPalette()[50], (host::Rgb{50, 205, 0x40}));
  // Index 9 keeps its static colour, although the window's palette sets another one there.
  EXPECT_EQ(screen.SystemPalette()[9], host::StandardStaticColor(9));
  canvas.SetPenColor(ZQColor(50));
  canvas.DrawLine(2, 2, 2, 2);

  host::PumpDisplay(0);
  host::PresentedPicture picture;
  ASSERT_TRUE(Display().ReadPresentedPicture(picture));
  EXPECT_EQ(picture.At(2, 2), 0x32CD40u);
  // A new palette recolours what is on the screen without redrawing it.
  canvas.SetPalette(DistinctPalette(100));
  // The pixel still holds index 50; only the colour behind it changed, its red going from 0x32 to
  // 0x96.
  EXPECT_EQ(screen.PixelAt(2, 2), 50);
  host::PumpDisplay(0);
  ASSERT_TRUE(Display().ReadPresentedPicture(picture));
  EXPECT_EQ(picture.At(2, 2), 0x96CD40u);
}

TEST_F(WindowCanvasTest, WindowsAboveAndMinimisedWindowsAreNotDrawnOn) {
  ZQWndCanvas& below = Window(ZQRect(0, 0, 8, 2));
  // The later window covers columns 4 to 7, so the one below can show only its first four.
  Window(ZQRect(4, 0, 8, 2));
  below.SetFillColor(ZQColor(60));
  below.SetPenColor(ZQColor(60));
  below.DrawRect(ZQRect(0, 0, 8, 2));
  EXPECT_TRUE(PixelsAre(host::TheScreen().Pixels(), 0, 0, {"####....", "####...."}, kLegend));

  host::ShowWindow(windows_[0]->Window(), host::kSwMinimize);
  ASSERT_TRUE(host::IsMinimized(windows_[0]->Window()));
  // Takes away what minimising changed, so the final check sees only the drawing calls.
  host::TheScreen().TakeChanges();
  below.SetFillColor(ZQColor(50));
  below.DrawRect(ZQRect(0, 0, 8, 2));
  below.Erase(ZQColor(50));
  EXPECT_FALSE(host::TheScreen().HasChanges());
}

TEST_F(WindowCanvasTest, CopiesBetweenMemoryAndWindowCanvases) {
  ZQWndCanvas& window = Window(ZQRect(620, 0, 660, 4));  // partly beyond the screen's right edge
  ZQMemCanvas memory(40, 4, 8);
  memory.SetPalette(DistinctPalette());
  memory.Erase(ZQColor(50));

  // Memory to window, clipped by a region: the stage's frame blit.
  const ZQRegion frame(0, 0, 2, 2);
  window.CopyRect(memory, 0, 0, 40, 4, 0, 0, kSourceCopy, &frame);
  EXPECT_TRUE(PixelsAre(window, 0, 0, {"oo..", "oo..", "...."}, kLegend));

  // Window to memory: only what lies on the screen is copied.
  memory.Erase(ZQColor(0, 0, 0));
  memory.CopyRect(window, 0, 0, 40, 4, 0, 0, kSourceCopy);
  EXPECT_EQ(memory.Pixels().PixelAt(0, 0), 50u);
  EXPECT_EQ(memory.Pixels().PixelAt(19, 3), 30u);
  EXPECT_EQ(memory.Pixels().PixelAt(20, 0), 0u);
}

TEST_F(WindowCanvasTest, ErasingTheBackgroundUsesTheCanvasBackgroundColour) {
  ZQWndCanvas& canvas = Window(ZQRect(0, 0, 4, 2));
  canvas.SetPenColor(ZQColor(60));
  canvas.DrawLine(0, 0, 3, 0);
  // The message fills with the colour of the last Erase, index 30, which wipes out the line.
  host::SendMessage(windows_[0]->Window(), host::kWmEraseBackground);
  EXPECT_TRUE(PixelsAre(canvas, 0, 0, {"....", "...."}, kLegend));

  canvas.DrawLine(0, 0, 3, 0);
  // With kNoColor as the background there is nothing to fill with, so the same message now leaves
  // the line alone.
  canvas.Erase(ZQColor(ZQColor::kNoColor));
  host::SendMessage(windows_[0]->Window(), host::kWmEraseBackground);
  EXPECT_TRUE(PixelsAre(canvas, 0, 0, {"####", "...."}, kLegend));
}

TEST_F(WindowCanvasTest, TheWindowsCanvasLivesWithTheWindow) {
  Window(ZQRect(0, 0, 4, 4));
  ASSERT_NE(windows_[0]->Canvas(), nullptr);
  EXPECT_EQ(windows_[0]->Canvas()->Window(), windows_[0].get());
  // Without a window (it went with the application) the canvas draws nothing.
  app_.reset();
  // windows_ still owns the child object, so its canvas can be reached after the application has
  // gone.
  ZQWndCanvas& canvas = *windows_[0]->Canvas();
  EXPECT_EQ(canvas.Width(), 0);
  EXPECT_FALSE(canvas.BeginDraw());
  canvas.DrawRect(ZQRect(0, 0, 4, 4));
}
