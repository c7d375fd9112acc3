/*
 * Checks that canvases draw, copy, lock and flip properly when they are backed by DirectDraw
 * surfaces in exclusive full screen. The window canvas draws on the primary surface, which the
 * tests read back through host::TheScreen, while memory canvases have surfaces of their own and
 * are read through Pixels. Canvases share one palette, so an index means the same colour on each
 * 8-bit surface. Busy, lost and failing surfaces are simulated by host calls, and back buffers
 * trade their own surface for a place in the window's flip chain.
 */
#include <gtest/gtest.h>

#include <memory>

#include "engine/platform/application.h"
#include "engine/platform/canvas.h"
#include "engine/platform/module_state.h"
#include "engine/platform/window_child.h"
#include "host/direct_draw.h"
#include "host/direct_draw_surface.h"
#include "host/screen.h"
#include "tests/support/headless_fixture.h"
#include "tests/support/picture.h"

namespace {

// Red rises and green falls with the index, so no two entries are alike and a colour leads back to
// one index. Components are 16 bits wide with the value in the high byte: entry 50 has red 50,
// green 205 and blue 0x40 once cut to 8 bits.
ZQPalette DistinctPalette() {
  ZQPalette palette;
  for (int i = 0; i < 256; ++i) {
    palette[static_cast<size_t>(i)] =
        ZQColor(static_cast<uint16_t>(i << 8), static_cast<uint16_t>((255 - i) << 8), 0x4000);
  }
  return palette;
}

// Canvases in exclusive full screen: the application in mode 4 with one active child window.
class ExclusiveCanvasTest : public HeadlessTest {
 protected:
  void SetUp() override {
    HeadlessTest::SetUp();
    // Has to come before the application is made, as its constructor is what sets up the display.
    // The assertion below stops a test that would otherwise run without DirectDraw.
    SetDirectDrawRequested(true);
    app_ = std::make_unique<ZQApplication>(kDisplayExclusive, ZQRect(0, 0, 640, 480), ZQColor(0, 0, 0), 8);
    ASSERT_TRUE(IsDirectDrawInUse());
    child_ = MakeOwned<ZQWindowChild>(ZQRect(0, 0, 640, 480), kFramePlain, true);
    child_->Activate();
    window_ = child_->Canvas();
    window_->SetPalette(DistinctPalette());
  }
  void TearDown() override {
    // Clears any busy count a test left over, so that tearing down the canvases does not meet it.
    host::MakeSurfacesBusy(0);
    child_.reset();
    app_.reset();
    ResetPlatformState();
    HeadlessTest::TearDown();
  }
  // Flag 1 allows system memory, 2 video memory, and 3 both, with system memory as the fallback.
  // Only canvases made with 2 in their flags can join a flip chain.
  std::unique_ptr<ZQMemCanvas> Memory(int width, int height, int depth = 8, uint32_t flags = 1) {
    auto canvas = std::make_unique<ZQMemCanvas>(width, height, depth, flags);
    canvas->SetPalette(DistinctPalette());
    return canvas;
  }

  std::unique_ptr<ZQApplication> app_;
  ZQOwned<ZQWindowChild> child_;
  // Belongs to child_ and is valid only while that window lives.
  ZQWndCanvas* window_ = nullptr;
};

const std::map<char, uint32_t> kLegend{{'.', 255}, {'#', 60}, {'o', 50}, {'k', 0}};

}  // namespace

TEST_F(ExclusiveCanvasTest, MemoryCanvasesDrawOnSurfaces) {
  auto canvas = Memory(6, 3);
  ASSERT_TRUE(canvas->HasPixels());
  EXPECT_TRUE(AllPixelsAre(canvas->Pixels(), 255));
  canvas->SetFillColor(ZQColor(50));
  canvas->SetPenColor(ZQColor(60));
  // The right and bottom edges are exclusive: the frame covers columns 1 to 4 and rows 0 to 2,
  // with the pen's 60 around the fill's 50.
  canvas->DrawRect(ZQRect(1, 0, 5, 3));
  EXPECT_TRUE(PixelsAre(*canvas, 0, 0, {".####.", ".#oo#.", ".####."}, kLegend));
  uint8_t* bits = nullptr;
  int32_t pitch = 0;
  ASSERT_TRUE(canvas->LockBits(bits, pitch));
  // Rows are padded, here from 6 bytes to 8, so code must step by the pitch and not the width.
  // Byte 8 + 2 is column 2 of row 1, inside the filled part.
  EXPECT_EQ(pitch, 8);
  EXPECT_EQ(bits[pitch + 2], 50);
  canvas->UnlockBits();
}

TEST_F(ExclusiveCanvasTest, TheWindowCanvasDrawsOnThePrimaryAndItsPaletteIsTheDisplays) {
  EXPECT_EQ(host::TheScreen().SystemPalette()[50], (host::Rgb{50, 205, 0x40}));
  window_->SetPenColor(ZQColor(60));
  // A line whose ends are the same point still sets that one pixel.
  window_->DrawLine(3, 4, 3, 4);
  EXPECT_EQ(host::TheScreen().PixelAt(3, 4), 60);
  // Activating the window again leaves the display's palette to the canvas's DirectDraw palette.
  child_->Activate();
  EXPECT_EQ(host::TheScreen().SystemPalette()[60], (host::Rgb{60, 195, 0x40}));
}

TEST_F(ExclusiveCanvasTest, CopiesAreSurfaceBlits) {
  auto source = Memory(4, 2);
  source->Erase(ZQColor(50));
  // With a clip region: only the region is copied.
  const ZQRegion left_half(0, 0, 2, 2);
  window_->Erase(ZQColor(255));
  window_->CopyRect(*source, 0, 0, 4, 2, 10, 10, kSourceCopy, &left_half);
  EXPECT_TRUE(PixelsAre(host::TheScreen().Pixels(), 10, 10, {"....", "...."}, kLegend));
  const ZQRegion at_target(10, 10, 12, 12);
  window_->CopyRect(*source, 0, 0, 4, 2, 10, 10, kSourceCopy, &at_target);
  EXPECT_TRUE(PixelsAre(host::TheScreen().Pixels(), 10, 10, {"oo..", "oo.."}, kLegend));

  // Without a clip: memory canvases of one depth copy, of different depths do not.
  auto target = Memory(4, 2);
  // The first four numbers are x, y, width and height in the source, so width 3 from column 1
  // fills three target columns and leaves the fourth at 255.
  target->CopyRect(*source, 1, 0, 3, 2, 0, 0, kSourceCopy);
  EXPECT_TRUE(PixelsAre(*target, 0, 0, {"ooo.", "ooo."}, kLegend));
  auto deep = Memory(4, 2, 16);
  deep->CopyRect(*source, 0, 0, 4, 2, 0, 0, kSourceCopy);
  // Still the value it was made with, white in five bits per component, so the refused copy wrote
  // nothing.
  EXPECT_TRUE(AllPixelsAre(deep->Pixels(), 0x7FFF));
}

TEST_F(ExclusiveCanvasTest, KeyColoursAreSurfacePixels) {
  auto canvas8 = Memory(3, 1);
  canvas8->Erase(ZQColor(60));
  // The pixel value is found by setting a pixel on the surface and reading it back, which is why
  // the next line checks that the old 60 is restored.
  EXPECT_EQ(canvas8->ColorToPixel(ZQColor(20)), 20);
  EXPECT_EQ(canvas8->Pixels().PixelAt(0, 0), 60u);  // the pixel it used is put back
  auto canvas16 = Memory(3, 1, 16);
  EXPECT_EQ(canvas16->ColorToPixel(ZQColor(0xFFFF, 0, 0)), 0x7C00);
  uint32_t red = 0, green = 0, blue = 0;
  canvas16->GetPixelMasks(red, green, blue);
  EXPECT_EQ(red, 0x7C00u);

  // A keyed copy leaves the source's key colour out.
  auto sprite = Memory(3, 1);
  sprite->Erase(ZQColor(0, 0, 0));
  sprite->SetPenColor(ZQColor(50));
  sprite->DrawLine(1, 0, 1, 0);
  sprite->SetKeyColor(ZQColor(0, 0, 0));
  // The sprite is key, 50, key, so over the canvas's 60s only the middle pixel lands.
  canvas8->CopyRect(*sprite, 0, 0, 3, 1, 0, 0, kSourceCopy | kCopyWithSourceKey);
  EXPECT_TRUE(PixelsAre(*canvas8, 0, 0, {"#o#"}, kLegend));
}

TEST_F(ExclusiveCanvasTest, LostSurfacesAreRestoredAndBusyOnesAskedAgain) {
  auto canvas = Memory(2, 1);
  host::LoseAllSurfaces();
  canvas->SetPenColor(ZQColor(60));
  canvas->DrawLine(0, 0, 1, 0);
  EXPECT_TRUE(PixelsAre(*canvas, 0, 0, {"##"}, kLegend));
  host::LoseAllSurfaces();
  EXPECT_TRUE(window_->PrimaryAvailable());
  // The lock below must keep asking while the surface reports busy, and still succeed.
  host::MakeSurfacesBusy(3);
  uint8_t* bits = nullptr;
  int32_t pitch = 0;
  EXPECT_TRUE(canvas->LockBits(bits, pitch));
  canvas->UnlockBits();
}

TEST_F(ExclusiveCanvasTest, BackBuffersJoinAFlipChainInTheOrderTheyAreAttached) {
  auto first = Memory(640, 480, 8, 3);
  auto second = Memory(640, 480, 8, 3);
  ASSERT_TRUE(window_->AttachBackBuffer(first.get()));
  ASSERT_TRUE(window_->AttachBackBuffer(second.get()));
  EXPECT_EQ(window_->BackBufferCount(), 2);
  window_->Erase(ZQColor(0));
  first->Erase(ZQColor(50));
  second->Erase(ZQColor(60));

  // The chain has three surfaces, so the third flip brings the window's own first picture, 0, back
  // to the screen.
  window_->Flip();
  EXPECT_EQ(host::TheScreen().PixelAt(5, 5), 50);
  window_->Flip();
  EXPECT_EQ(host::TheScreen().PixelAt(5, 5), 60);
  window_->Flip();
  EXPECT_EQ(host::TheScreen().PixelAt(5, 5), 0);

  // A canvas that did not ask for video memory stays out of the chain.
  auto plain = Memory(640, 480, 8, 1);
  EXPECT_FALSE(window_->AttachBackBuffer(plain.get()));
  EXPECT_EQ(window_->BackBufferCount(), 2);

  // Detaching rebuilds the chain for the rest; the canvas gets a surface of its own.
  window_->DetachBackBuffer(first.get());
  EXPECT_EQ(window_->BackBufferCount(), 1);
  // Erased to 20 to prove the detached canvas is out of the chain: the flip shows second's 60, and
  // first keeps its 20.
  first->Erase(ZQColor(20));
  second->Erase(ZQColor(60));
  window_->Flip();
  EXPECT_EQ(host::TheScreen().PixelAt(5, 5), 60);
  EXPECT_EQ(first->Pixels().PixelAt(5, 5), 20u);

  // A back buffer that is deleted leaves the chain's list.
  second.reset();
  EXPECT_EQ(window_->BackBufferCount(), 0);
  auto third = Memory(640, 480, 8, 3);
  EXPECT_TRUE(window_->AttachBackBuffer(third.get()));
  EXPECT_EQ(window_->BackBufferCount(), 1);
}

TEST_F(ExclusiveCanvasTest, AChainThatCannotBeMadeLeavesTheCanvasItsOwnSurface) {
  auto canvas = Memory(8, 8, 8, 3);
  // The failure stays in force until it is set to kNone, so it is lifted before anything else is
  // drawn.
  host::FailDirectDrawStep(host::DirectDrawStep::kFlipChain);
  EXPECT_FALSE(window_->AttachBackBuffer(canvas.get()));
  host::FailDirectDrawStep(host::DirectDrawStep::kNone);
  EXPECT_EQ(window_->BackBufferCount(), 0);
  EXPECT_EQ(canvas->Pixels().Width(), 8);
  canvas->Erase(ZQColor(50));
  EXPECT_TRUE(AllPixelsAre(canvas->Pixels(), 50));
  // The primary is still there.
  window_->SetPenColor(ZQColor(60));
  window_->DrawLine(0, 0, 0, 0);
  EXPECT_EQ(host::TheScreen().PixelAt(0, 0), 60);
}

TEST_F(ExclusiveCanvasTest, VideoMemoryFallsBackToSystemMemory) {
  // Surfaces are made in the constructor, so the failure only needs to last for these two lines. A
  // canvas left without a surface must refuse BeginDraw and LockBits.
  host::FailDirectDrawStep(host::DirectDrawStep::kVideoMemorySurface);
  auto both = Memory(4, 4, 8, 3);
  auto video_only = Memory(4, 4, 8, 2);
  host::FailDirectDrawStep(host::DirectDrawStep::kNone);
  EXPECT_TRUE(both->HasPixels());
  EXPECT_FALSE(video_only->HasPixels());
  EXPECT_FALSE(video_only->BeginDraw());
  uint8_t* bits = nullptr;
  int32_t pitch = 0;
  EXPECT_FALSE(video_only->LockBits(bits, pitch));
}

// Uses no fixture and so has no application. The flip chain calls must do nothing without
// DirectDraw, while the memory canvas still has pixels.
TEST(WindowSystemCanvasTest, WithoutExclusiveFullScreenThereIsNoFlipChain) {
  ZQMemCanvas canvas(4, 4, 8, 3);
  EXPECT_EQ(canvas.ColorToPixel(ZQColor(5)), -1);
  ZQWndCanvas window(nullptr);
  EXPECT_FALSE(window.AttachBackBuffer(&canvas));
  window.DetachBackBuffer(&canvas);
  window.Flip();
  EXPECT_EQ(window.BackBufferCount(), 0);
  EXPECT_TRUE(canvas.HasPixels());
}
