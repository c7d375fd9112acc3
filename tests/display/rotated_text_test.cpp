// RVText on the headless stage, in the small block font (characters 2 by 3
// pixels, 3 apart, ascent 3) over a plain box of index 30.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/platform/font.h"
#include "engine/script/animation.h"
#include "engine/script/command.h"
#include "engine/script/rotated_text.h"
#include "engine/script/services.h"
#include "tests/display/display_fixtures.h"
#include "tests/script/stage_fixture.h"
#include "tests/support/lend_service.h"
#include "tests/support/picture.h"

namespace {

// The font services are plain function pointers that carry no state, so the font they lend and the
// list of returned fonts live outside the fixture.
ZQFont* block_font = nullptr;
std::vector<ZQFont*> released;
ZQFont* BlockFontById(int16_t) { return block_font; }
void NoteRelease(ZQFont* font) { released.push_back(font); }

class RotatedTextTest : public StageTest {
 protected:
  void SetUp() override {
    StageTest::SetUp();
    block_font = font_.get();
    released.clear();
    // No font_by_name is set here, so a text asking for a face by name has to fall back on the
    // window's font unless a test lends that service.
    ZQServices services;
    services.get_font = BlockFontById;
    services.release_font = NoteRelease;
    InstallServices(services);
    RVText::Register();
    Box("ground", ZQRect(0, 0, 40, 40), 30, -1);
  }
  void TearDown() override {
    // The stage goes while the class is still registered and font_ still exists, since a text
    // gives its font back when it is destroyed.
    stage_.reset();
    RVText::Unregister();
    StageTest::TearDown();
  }

  std::unique_ptr<ZQNFNTFont> font_ = BlockFont();
};

// "ab" in the block font in a 5 by 12 box: drawn along a 12 by 5 picture from
// x = 1 with its baseline at 2, then turned.
const std::vector<std::string> kAbReadingUpwards = {".....", ".....", ".....", ".....", ".....", ".....",
                                                    "##...", "##...", ".....", "##...", "##...", "....."};

}  // namespace

// The turn takes column x of the 12 by 5 picture to row 11 - x. The "a" in columns 1 and 2 lands
// in rows 10 and 9, the "b" in columns 4 and 5 in rows 7 and 6. With the baseline at 2 the top row
// of each block is cut off, which leaves two columns.
TEST_F(RotatedTextTest, TheTextReadsUpwardsInItsBox) {
  auto* text = static_cast<RVText*>(CreateScriptObject("RVText", {"10", "10", "15", "22", "ab", "20", "7"}));
  ASSERT_NE(text, nullptr);
  EXPECT_EQ(text->Bounds(), ZQRect(10, 10, 15, 22));
  EXPECT_FALSE(text->IsTouchy());
  Stage().Update();
  EXPECT_TRUE(PixelsAre(*Stage().OffscreenCanvas(), 10, 10, kAbReadingUpwards, {{'.', 30}, {'#', 20}}));
  DestroyObject(text);
  EXPECT_EQ(released, (std::vector<ZQFont*>{block_font}));
}

TEST_F(RotatedTextTest, AFaceByNameFromTheFontServiceIsDrawnWithAndGivenBack) {
  // Static, because the lambda becomes a plain function pointer and cannot capture.
  static std::string asked;
  asked.clear();
  LendService(&ZQServices::font_by_name, [](std::string_view face, int32_t style, int32_t size) {
    asked = std::string(face) + " " + std::to_string(style) + " " + std::to_string(size);
    return block_font;
  });
  ZQTTFont window_font("Arial");
  Stage().Canvas()->SetFont(&window_font);
  RVText* text = RVText::WithFaceName(ZQRect(10, 10, 15, 22), "ab", 20, "Times", kFontBold, 24, &Stage());
  ASSERT_NE(text, nullptr);
  EXPECT_EQ(asked, "Times " + std::to_string(kFontBold) + " 24");
  Stage().Update();
  EXPECT_TRUE(PixelsAre(*Stage().OffscreenCanvas(), 10, 10, kAbReadingUpwards, {{'.', 30}, {'#', 20}}));
  EXPECT_EQ(window_font.Size(), 16) << "the window's font is not lent";
  DestroyObject(text);
  EXPECT_EQ(released, (std::vector<ZQFont*>{block_font}));
  // The font is a local of this test and the stage outlives it, so the canvas must let go of it
  // first.
  Stage().Canvas()->SetFont(nullptr);
}

TEST_F(RotatedTextTest, ThePictureHasTheBoxsSidesSwapped) {
  RVText* text = RVText::WithFontId(ZQRect(0, 0, 40, 200), "texto", 20, 7, &Stage());
  ASSERT_NE(text->Inner(), nullptr);
  const ZQSpriteFrame* frame = text->Inner()->CurrentFrame();
  ASSERT_NE(frame, nullptr);
  EXPECT_EQ(frame->Width(), 200);
  EXPECT_EQ(frame->Height(), 40);
  EXPECT_FALSE(Stage().Trinkets().FindFirst([text](ZQTrinket* t) { return t == text->Inner(); }))
      << "only the text draws its picture";
}

TEST_F(RotatedTextTest, BoxesWithoutAreaOrTooLargeAreRefused) {
  // In turn: no width, a negative height, a side of 9000 and the empty rectangle. Both ways of
  // making a text have to refuse them with null.
  for (const ZQRect& box : {ZQRect(0, 0, 0, 10), ZQRect(0, 0, 10, -5), ZQRect(0, 0, 9000, 10), ZQRect::kEmpty}) {
    EXPECT_EQ(RVText::WithFontId(box, "x", 20, 7, &Stage()), nullptr);
    EXPECT_EQ(RVText::WithFaceName(box, "x", 20, "Arial", 0, 12, &Stage()), nullptr);
  }
}

TEST_F(RotatedTextTest, AFaceByNameLendsTheWindowFontItsSizeAndStyleOnlyWhileDrawing) {
  ZQTTFont window_font("Arial");
  Stage().Canvas()->SetFont(&window_font);
  RVText* text = RVText::WithFaceName(ZQRect(0, 0, 30, 100), "Ol\x87", 20, "Times", kFontBold, 24, &Stage());
  ASSERT_NE(text, nullptr);
  ASSERT_NE(text->Inner(), nullptr);
  // The picture has been drawn by now, so the size 24 and the bold style lent for it must already
  // be back to 16 and plain.
  EXPECT_EQ(window_font.Size(), 16);
  EXPECT_EQ(window_font.Style(), 0);
  DestroyObject(text);
  Stage().Canvas()->SetFont(nullptr);
}
