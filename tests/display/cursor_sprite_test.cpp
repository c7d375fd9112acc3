// Cursor sprites on the headless stage: the pointer animation placed by its
// hot spot, shown inside its area and the system pointer outside, hidden at
// once when the window loses the focus, and the sources of its animation.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "engine/platform/cursor.h"
#include "engine/platform/stream.h"
#include "engine/script/aseq_writer.h"
#include "engine/script/cursor_sprite.h"
#include "engine/script/dialog.h"
#include "host/cursor.h"
#include "host/window_constants.h"
#include "tests/display/display_fixtures.h"
#include "tests/sprites/animation_fixture.h"

namespace {

// A pointer of one look: 4 by 3 pixels of index 100 with a transparent top-left corner.
const std::vector<uint8_t>& PointerAseq() {
  // Static, since every stream made by PointerStream reads from these bytes.
  static const std::vector<uint8_t> bytes = WriteAseq(TestAseq({{Show(0), kLoop, kEnd}}, 10, {}, 1));
  return bytes;
}

std::unique_ptr<ZQIStream> PointerStream() {
  return std::make_unique<ZQIStreamMem>(static_cast<int32_t>(PointerAseq().size()), PointerAseq().data());
}

// The game's loader: it knows animation 1 only.
ZQIStream* LoadOnlyOne(int16_t id) { return id == 1 ? PointerStream().release() : nullptr; }

// The system counts show and hide calls, and the pointer is visible while the count is zero or
// more.
bool SystemPointerShows() { return host::CursorShowCount() >= 0; }

class CursorSpriteTest : public AnimationTest {
 protected:
  void SetUp() override {
    AnimationTest::SetUp();
    // The show count outlives a single test, so each test starts from a fresh one.
    host::ResetCursorState();
  }
  void TearDown() override {
    // Leaves no pointer of this test current for the next one.
    SetCurrentCursor(nullptr);
    AnimationTest::TearDown();
  }
  // Updates the stage before reading the pixel. A test that wants to know what is on the canvas
  // without an update has to read the pixel itself.
  bool ShowsPointerAt(int x, int y) {
    Stage().Update();
    return Stage().OffscreenCanvas()->Pixels().PixelAt(x, y) == kFrameIndex;
  }
  // "cursors.rsc" with pointer animations 1 and 5.
  std::vector<rsc::NEResource> CursorFile() {
    return {MakeResource("ASEQ", 1, PointerAseq()), MakeResource("ASEQ", 5, PointerAseq())};
  }
};

}  // namespace

TEST_F(CursorSpriteTest, ThePointerStandsOnItsHotSpotInsideItsAreaAndTheSystemOneOutside) {
  // The stream is destroyed at the end of this statement, so the pointer has to take all it needs
  // from it while being made.
  auto* cursor = new ZQAnimatedCursor(PointerStream().get(), &Stage());
  ASSERT_NE(cursor->Inner(), nullptr);
  EXPECT_EQ(cursor->Inner()->Z(), kCursorLayerZ);
  EXPECT_FALSE(Stage().Trinkets().FindFirst([cursor](ZQTrinket* t) { return t == cursor; }))
      << "the inner animation stands on the stage in its place";
  // The sprite's corner is the tracked point less the hot spot: (50, 40) less (2, 1) gives (48,
  // 39). That corner pixel is transparent, so the picture is looked for one pixel to its right.
  cursor->SetHotSpot(ZQPoint(2, 1));
  cursor->SetMoveLimits(ZQRect(0, 0, 100, 100));

  cursor->TrackPoint(ZQPoint(50, 40), true);
  EXPECT_EQ(cursor->Bounds().Left(), 48);
  EXPECT_EQ(cursor->Bounds().Top(), 39);
  EXPECT_TRUE(cursor->IsVisible());
  EXPECT_FALSE(SystemPointerShows());
  EXPECT_TRUE(ShowsPointerAt(49, 39));

  // The point is outside the 100 by 100 area, so the two pointers change places; coming back to
  // (60, 60) changes them again.
  cursor->TrackPoint(ZQPoint(150, 150), false);
  EXPECT_FALSE(cursor->IsVisible());
  EXPECT_TRUE(SystemPointerShows());
  cursor->TrackPoint(ZQPoint(60, 60), false);
  EXPECT_TRUE(cursor->IsVisible());
  EXPECT_FALSE(SystemPointerShows());

  // The next point is inside the area, where the sprite would otherwise show. Hiding the current
  // cursor outweighs that, and the system pointer does not step in for it.
  HideCurrentCursor();
  cursor->TrackPoint(ZQPoint(61, 60), true);
  EXPECT_FALSE(cursor->IsVisible());
  EXPECT_FALSE(SystemPointerShows()) << "while the current cursor is hidden neither shows";
  ShowCurrentCursor();
  DestroyObject(cursor);
}

TEST_F(CursorSpriteTest, TheCurrentPointerFollowsTheMouseAndHidesAtOnceWhenTheWindowLosesTheFocus) {
  // As while a dialog is up: trinkets do not put their own cursors over the window.
  Stage().SetManageCursors(false);
  auto* cursor = new ZQAnimatedCursor(PointerStream().get(), &Stage());
  // Selecting makes this the current pointer and puts it where the mouse rests, without waiting
  // for a mouse message. No hot spot was set, so its left and top edges equal the mouse position.
  cursor->Select(nullptr);
  EXPECT_EQ(cursor->Bounds().Left(), kRestingMouse.X()) << "at the mouse at once";
  Send(host::kWmMouseMove, 100, 80);
  EXPECT_EQ(cursor->Bounds().Left(), 100);
  EXPECT_EQ(cursor->Bounds().Top(), 80);
  EXPECT_TRUE(ShowsPointerAt(101, 80));

  // The box counts the stage's ticks, which shows whether taking the pointer off the canvas also
  // moved the game on.
  BoxTrinket* box = Box("ticking", ZQRect(0, 0, 5, 5));
  int ticks = 0;
  box->on_tick = [&](BoxTrinket&) { ++ticks; };
  static_cast<ZQCursor*>(cursor)->OnWindowDeactivate();
  EXPECT_FALSE(cursor->IsVisible());
  // Read straight from the canvas, because ShowsPointerAt would update the stage and hide a late
  // redraw.
  EXPECT_FALSE(Stage().OffscreenCanvas()->Pixels().PixelAt(101, 80) == kFrameIndex) << "drawn away at once";
  EXPECT_EQ(ticks, 0) << "without a tick";

  SetCurrentCursor(nullptr);
  Send(host::kWmMouseMove, 120, 90);
  EXPECT_EQ(cursor->Bounds().Left(), 100) << "no longer current: it stays";
  DestroyObject(cursor);
}

// The file has animations 1 and 5. The second case asks for 5 after the loader has found 1, and
// gets nothing although the file has it; in the third the loader misses 5, so 1 comes from the
// file even though the loader knows it.
TEST_F(CursorSpriteTest, TheFirstPointerByIdChoosesTheLoaderOrTheCursorFile) {
  const ResourceFileScope file("cursors.rsc", CursorFile());
  struct Case {
    const char* name;
    ZQAnimation::Loader loader;
    std::vector<int32_t> ids;
    std::vector<bool> pictured;
  };
  const Case cases[] = {
      {"no loader: the file, cursor -1 being animation 1", nullptr, {-1, 5, 7}, {true, true, false}},
      {"the loader finds the first: it gives every later one too", LoadOnlyOne, {-1, 5}, {true, false}},
      {"the loader misses the first: the file", LoadOnlyOne, {5, 1}, {true, true}},
  };
  for (const Case& c : cases) {
    // The choice of source is kept from one pointer to the next, so each case has to clear it
    // before its first pointer.
    ZQAnimatedCursor::ResetCursorSource();
    ZQAnimation::SetLoaderHook(c.loader);
    for (size_t i = 0; i < c.ids.size(); ++i) {
      auto* cursor = new ZQAnimatedCursor(c.ids[i], &Stage());
      EXPECT_EQ(cursor->Inner() != nullptr, c.pictured[i]) << c.name << ", cursor " << c.ids[i];
      DestroyObject(cursor);
    }
  }
}

TEST_F(CursorSpriteTest, WithoutAPictureTheSystemPointerShows) {
  auto* cursor = new ZQAnimatedCursor(static_cast<ZQIStream*>(nullptr), &Stage());
  EXPECT_EQ(cursor->Inner(), nullptr);
  // Hidden beforehand, so that the check below passes only if selecting brings the system pointer
  // back.
  SetSystemCursorVisible(false);
  cursor->Select(nullptr);
  EXPECT_TRUE(SystemPointerShows());
  DestroyObject(cursor);
}

TEST_F(CursorSpriteTest, TheCacheMakesForeverAnimatingPointersThatOutliveTheStage) {
  const ZQPoint hot_spot(3, 2);
  // The stream is released into the call, unlike in the other tests, and no stage is given.
  ZQCursor* made = MakeAnimatedCursor(PointerStream().release(), 1002, &hot_spot);
  auto* cursor = dynamic_cast<ZQAnimatedCursor*>(made);
  ASSERT_NE(cursor, nullptr);
  EXPECT_EQ(cursor->ZQTrinket::Id(), 1002);
  EXPECT_EQ(cursor->HotSpot(), hot_spot);
  ASSERT_NE(cursor->Inner(), nullptr);
  EXPECT_EQ(cursor->Inner()->LoopCount(), -1);
  made->Select(nullptr);
  // The game deletes the stage first, then its cursor cache.
  stage_.reset();
  DeleteCursor(made);
  EXPECT_EQ(GetCurrentCursor(), nullptr);
}

TEST_F(CursorSpriteTest, ADialogShowsItsOwnPointerAndGivesTheOldOneBack) {
  const ResourceFileScope file("cursors.rsc", CursorFile());
  // A local object that becomes the stage's default cursor, so the default is cleared at the end
  // of the test before the object goes.
  ZQCursor wait(kCursorWait, nullptr);
  ZQTrinketStage::SetStageDefaultCursor(&wait, true);
  ZQTrinketDialog* dialog = ZQTrinketDialog::FromRect(ZQRect(100, 100, 300, 200), &Stage());
  dialog->Show();
  auto* pointer = dynamic_cast<ZQAnimatedCursor*>(GetCurrentCursor());
  ASSERT_NE(pointer, nullptr);
  ASSERT_NE(pointer->Inner(), nullptr);
  EXPECT_FALSE(pointer->Inner()->HasFlag(kTrinketNoTick)) << "the pointer moves while the game stands still";
  // The weak reference turns null when the animation is destroyed, so it can be asked after the
  // dialog has been dismissed.
  const ZQWeak<ZQAnimation> inner(pointer->Inner());
  dialog->Dismiss(3);
  EXPECT_EQ(GetCurrentCursor(), &wait);
  EXPECT_FALSE(inner) << "the dialog's pointer is gone";
  ZQTrinketStage::SetStageDefaultCursor(nullptr, false);
}
