/*
 * Drives a stage of 640 by 480 pixels and checks both the picture behind it and what reaches the
 * screen. The fixture sends resource loads to two maps in memory, pictures under "ASEQ" and
 * palettes under "RRGB", so a test names a scene by two ids. SetUp refills the maps and empties
 * the click record, since the tests share them, and TearDown counts the streams left over. The
 * stamp tests save a patch of the background under a stamper's address, paint over it, restore it
 * and read the row back as letters.
 */
#include "game/stage/game_stage.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <vector>

#include "engine/platform/application.h"
#include "engine/platform/input.h"
#include "engine/platform/stream.h"
#include "engine/platform/window_child.h"
#include "game/base/palette_filter.h"
#include "host/screen.h"
#include "host/window.h"
#include "tests/game/game_fixture.h"
#include "tests/support/lend_service.h"

namespace {

std::map<int16_t, std::vector<uint8_t>> pictures;
std::map<int16_t, std::vector<uint8_t>> palettes;
int live_streams = 0;

// A stream over a test resource that counts the streams not yet deleted.
class CountedStream : public ZQIStreamMem {
 public:
  explicit CountedStream(const std::vector<uint8_t>& bytes)
      : ZQIStreamMem(static_cast<int32_t>(bytes.size()), bytes.data()) {
    ++live_streams;
  }
  ~CountedStream() override { --live_streams; }
};

// The caller takes over the new stream, and live_streams shows whether it was deleted. An id that
// is not in the map gives null, which is how a missing resource looks to the stage.
ZQIStream* Serve(std::map<int16_t, std::vector<uint8_t>>& resources, int16_t id) {
  auto found = resources.find(id);
  return found == resources.end() ? nullptr : new CountedStream(found->second);
}
ZQIStream* LoadSceneResource(int16_t id, std::string_view type, int32_t /*chunk_size*/) {
  if (type == "ASEQ") return Serve(pictures, id);
  return type == "RRGB" ? Serve(palettes, id) : nullptr;
}

std::vector<ZQPoint> clicks;
// The click arrives as the address of a point packed into a value; the point is copied out so the
// record does not depend on the caller's variable.
void NoteClick(ZQValue point) { clicks.push_back(*reinterpret_cast<const ZQPoint*>(point)); }

// Stampers are told apart by their addresses only.
const int first_marker = 0, second_marker = 0;
const ZQTrinket* const kFirst = reinterpret_cast<const ZQTrinket*>(&first_marker);
const ZQTrinket* const kSecond = reinterpret_cast<const ZQTrinket*>(&second_marker);

class GameStageTest : public GameFolderTest {
 protected:
  void SetUp() override {
    GameFolderTest::SetUp();
    // Picture 1 reads 20 near the upper left and 30 near the lower right, so both ends of the
    // stage can be told apart. No palette has id 2 and no picture has id 3, so those two can only
    // be loaded as a mixed pair. Id 4 is found in both maps but holds just a few bytes, too few to
    // be a picture or a palette.
    pictures = {{1, ScenePicture(20, 30)}, {2, ScenePicture(40, 40)}, {4, {1, 2, 3, 4, 5}}};
    palettes = {{1, PaletteData(0)}, {3, PaletteData(200)}, {4, {9, 9}}};
    live_streams = 0;
    clicks.clear();
    LendService(&ZQServices::load_resource, LoadSceneResource);
    app_ = std::make_unique<ZQApplication>(kDisplayScreen, ZQRect(0, 0, 640, 480), ZQColor(0, 0, 0), 8);
    stage_ = MakeOwned<GameStage>(ZQRect(0, 0, 640, 480));
  }
  void TearDown() override {
    // The stage goes before the application it was made under. The streams are counted after both
    // are gone, so one that is held until then still passes.
    stage_.reset();
    app_.reset();
    EXPECT_EQ(live_streams, 0);
    GameFolderTest::TearDown();
  }

  // The cast is unchecked and the backdrop is null on a fresh stage, so a scene must have been
  // loaded before this is called.
  SceneBackground& Background() { return *static_cast<SceneBackground*>(stage_->Backdrop()); }
  uint32_t PictureAt(int x, int y) { return static_cast<ZQMemCanvas*>(Background().Canvas())->Pixels().PixelAt(x, y); }
  // Paints the stamp's picture into the background, as a stamped sprite would.
  void Paint(const ZQRect& rect, uint8_t index) {
    ZQCanvas& canvas = *Background().Canvas();
    canvas.SetPenColor(ZQColor(index));
    canvas.SetFillColor(ZQColor(index));
    canvas.DrawRect(rect);
  }
  // The picture's pixels along a row, one character per pixel: 'o' the original, else the index's letter.
  std::string Row(int y, int from, int to) {
    std::string row;
    for (int x = from; x < to; ++x) {
      const uint32_t pixel = PictureAt(x, y);
      // Index 1 reads 'b' and index 2 reads 'c'. Indexes 14 and 40 would come out as 'o' too, so a
      // stamp painted with them could not be told from the original.
      row += pixel == 20 ? 'o' : static_cast<char>('a' + pixel % 26);
    }
    return row;
  }

  std::unique_ptr<ZQApplication> app_;
  ZQOwned<GameStage> stage_;
};

TEST_F(GameStageTest, ItStartsBlackShownAndActive) {
  EXPECT_EQ(stage_->Backdrop(), nullptr);
  EXPECT_TRUE(host::IsWindowVisible(stage_->Window()));
  EXPECT_EQ(GetActiveChildWindow(), stage_.get());
  EXPECT_EQ(host::TheScreen().PixelAt(320, 240), 0);
}

TEST_F(GameStageTest, ASceneFillsTheStageInItsFilteredPalette) {
  LendService(&ZQServices::filter_palette, BrightenPalette);
  ASSERT_TRUE(stage_->LoadScene(1, 1, nullptr));
  stage_->Update();
  EXPECT_EQ(host::TheScreen().PixelAt(10, 10), 20);
  EXPECT_EQ(host::TheScreen().PixelAt(630, 470), 30);
  // The expected colours are built by hand: the default palette, entries 10 to 245 replaced by a
  // ramp, then the same filter. Entry 20 starts as red 20 * 257 = 5140 and green 235 * 257 =
  // 60395. The screen keeps 8 bits per part, hence the shifts below.
  ZQPalette expected;
  GetDefaultPalette(expected);
  for (int i = 10; i <= 245; ++i) {
    expected[static_cast<size_t>(i)] =
        ZQColor(static_cast<uint16_t>(i * 257), static_cast<uint16_t>((255 - i) * 257), 0);
  }
  BrightenPalette(expected, 0);
  const host::Rgb shown = host::TheScreen().SystemPalette()[20];
  EXPECT_EQ(shown.red, expected[20].Red() >> 8);
  EXPECT_EQ(shown.green, expected[20].Green() >> 8);
  EXPECT_EQ(shown.blue, expected[20].Blue() >> 8);
  EXPECT_EQ(live_streams, 0);
}

TEST_F(GameStageTest, AMissingOrUnsoundPictureOrPaletteChangesNothing) {
  ASSERT_TRUE(stage_->LoadScene(1, 1, nullptr));
  stage_->Update();
  const host::Rgb before = host::TheScreen().SystemPalette()[20];
  // Here the picture exists and the palette does not, so the load fails with half of the scene at
  // hand; the next call has it the other way round.
  EXPECT_FALSE(stage_->LoadScene(2, 99, nullptr));
  EXPECT_EQ(live_streams, 0) << "the picture's stream is let go";
  EXPECT_FALSE(stage_->LoadScene(99, 3, nullptr));
  // Unsound pictures and palettes are refused alike.
  EXPECT_FALSE(stage_->LoadScene(4, 3, nullptr));
  EXPECT_FALSE(stage_->LoadScene(2, 4, nullptr));
  // Updating after the refusals would bring out a change that was made but not yet drawn.
  stage_->Update();
  EXPECT_EQ(PictureAt(10, 10), 20u);
  EXPECT_EQ(host::TheScreen().PixelAt(10, 10), 20);
  EXPECT_EQ(host::TheScreen().SystemPalette()[20], before);
  // A palette id of its own.
  EXPECT_TRUE(stage_->LoadScene(2, 3, nullptr));
  EXPECT_EQ(PictureAt(10, 10), 40u);
}

TEST_F(GameStageTest, GoingToBlackBlanksEverythingAndStopsClicks) {
  const ZQFunctionBinder click(NoteClick, 0);
  ASSERT_TRUE(stage_->LoadScene(1, 1, &click));
  stage_->MouseDown(ZQPoint(5, 6));
  EXPECT_EQ(clicks.size(), 1u);
  stage_->GoToBlack();
  EXPECT_FALSE(stage_->BlitEnabled());
  EXPECT_EQ(PictureAt(10, 10), 0u);
  EXPECT_EQ(host::TheScreen().PixelAt(630, 470), 0);
  stage_->MouseDown(ZQPoint(5, 6));
  EXPECT_EQ(clicks.size(), 1u);
  // The next scene replaces the black; its clicks wait until a hook user lets them through.
  ASSERT_TRUE(stage_->LoadScene(1, 1, &click));
  // Going to black also turned blitting off, so it is turned on before the new scene is expected
  // on the screen.
  stage_->EnableBlit();
  stage_->Update();
  EXPECT_EQ(host::TheScreen().PixelAt(630, 470), 30);
  stage_->MouseDown(ZQPoint(5, 6));
  EXPECT_EQ(clicks.size(), 1u);
  stage_->Backdrop()->ClearIgnoreFlags(kBackdropIgnoresMouseDown);
  // A point other than the earlier ones proves that the second record is this click and not a
  // swallowed one delivered late.
  stage_->MouseDown(ZQPoint(7, 8));
  ASSERT_EQ(clicks.size(), 2u);
  EXPECT_EQ(clicks[1], ZQPoint(7, 8));
}

TEST_F(GameStageTest, StampsThatComeOffInTheOrderTheyWentOn) {
  ASSERT_TRUE(stage_->LoadScene(1, 1, nullptr));
  Background().SavePatch(ZQRect(0, 0, 10, 1), kFirst);
  Paint(ZQRect(0, 0, 10, 1), 1);
  Background().SavePatch(ZQRect(20, 0, 30, 1), kSecond);
  Paint(ZQRect(20, 0, 30, 1), 2);
  EXPECT_EQ(Row(0, 0, 30), "bbbbbbbbbboooooooooocccccccccc");
  Background().RestorePatch(kFirst);
  EXPECT_EQ(Row(0, 0, 30), "oooooooooooooooooooocccccccccc");
  Background().RestorePatch(kSecond);
  EXPECT_EQ(Row(0, 0, 30), std::string(30, 'o'));
  EXPECT_EQ(Background().PatchCount(), 0);
}

TEST_F(GameStageTest, OverlappingStampsComeOffCleanInEitherOrder) {
  for (bool first_off_first : {true, false}) {
    ASSERT_TRUE(stage_->LoadScene(1, 1, nullptr));
    Background().SavePatch(ZQRect(0, 0, 6, 1), kFirst);
    Paint(ZQRect(0, 0, 6, 1), 1);
    // Columns 3 to 5 already show the first stamp when this patch is saved. If the second comes
    // off first, putting them back is right. If the first comes off first, restoring them later
    // would bring its 'b' back, so the second patch must by then hold the original there.
    Background().SavePatch(ZQRect(3, 0, 9, 1), kSecond);
    Paint(ZQRect(3, 0, 9, 1), 2);
    EXPECT_EQ(Row(0, 0, 10), "bbbcccccco");
    if (first_off_first) {
      // The second stamp stays where the first was not; it keeps the original under it.
      Background().RestorePatch(kFirst);
      // Restoring columns 0 to 5 also wipes the second stamp's columns 3 to 5, which leaves only 6
      // to 8 of it.
      EXPECT_EQ(Row(0, 0, 10), "ooooooccco");
      Background().RestorePatch(kSecond);
    } else {
      Background().RestorePatch(kSecond);
      EXPECT_EQ(Row(0, 0, 10), "bbbbbboooo");
      Background().RestorePatch(kFirst);
    }
    EXPECT_EQ(Row(0, 0, 10), "oooooooooo") << first_off_first;
  }
}

TEST_F(GameStageTest, StampsAtTheEdgeAndOffTheStage) {
  ASSERT_TRUE(stage_->LoadScene(1, 1, nullptr));
  Background().SavePatch(ZQRect(-5, 0, 3, 1), kFirst);
  Paint(ZQRect(0, 0, 3, 1), 1);
  // A patch wholly outside the picture still counts, so each stamper has one to take off, wherever
  // it stood.
  Background().SavePatch(ZQRect(700, 500, 720, 520), kSecond);
  EXPECT_EQ(Background().PatchCount(), 2);
  Background().RestorePatch(kSecond);
  Background().RestorePatch(kFirst);
  EXPECT_EQ(Row(0, 0, 5), "ooooo");
  EXPECT_EQ(Background().PatchCount(), 0);
  // A stamper without a patch changes nothing.
  Paint(ZQRect(0, 0, 2, 1), 1);
  Background().RestorePatch(kFirst);
  EXPECT_EQ(Row(0, 0, 3), "bbo");
}

TEST_F(GameStageTest, ANewSceneDropsThePatchesOfTheOldOne) {
  ASSERT_TRUE(stage_->LoadScene(1, 1, nullptr));
  Background().SavePatch(ZQRect(0, 0, 4, 1), kFirst);
  ASSERT_TRUE(stage_->LoadScene(2, 1, nullptr));
  EXPECT_EQ(Background().PatchCount(), 0);
  // The old patch holds index 20 from picture 1; had it survived, this would paint it into picture
  // 2, which reads 40.
  Background().RestorePatch(kFirst);
  EXPECT_EQ(PictureAt(0, 0), 40u);
}

}  // namespace
