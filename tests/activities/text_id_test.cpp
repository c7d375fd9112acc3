// RTextID: texts named by TEXT resource id, drawn with the block font of the
// fixture in colour 85 on a backdrop of index 30.
#include "game/activities/text_id.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

#include "engine/platform/canvas.h"
#include "engine/platform/font.h"
#include "game/base/font_cache.h"
#include "tests/activities/activities_fixture.h"
#include "tests/support/picture.h"

namespace {

const std::map<char, uint32_t> kInk{{'.', 30}, {'#', 85}};

class TextIdTest : public ActivitiesTest {
 protected:
  void SetUp() override {
    ActivitiesTest::SetUp();
    Stage().Backdrop()->Canvas()->Erase(ZQColor(30));
    Stage().ResetRegions();
  }
  // A text as a script makes it, then set to the block font (the stage canvas's own has no glyphs here).
  RText* Make(const char* class_name, std::initializer_list<const char*> arguments) {
    auto* text = dynamic_cast<RText*>(CreateScriptObject(class_name, arguments));
    EXPECT_NE(text, nullptr) << class_name;
    if (text) Set(*text, "font", {"1160"});
    return text;
  }
  ::testing::AssertionResult Shows(int left, int top, const std::vector<std::string>& rows) {
    Stage().Update();
    return PixelsAre(*Stage().OffscreenCanvas(), left, top, rows, kInk);
  }
};

TEST_F(TextIdTest, BoxedTextsByIdStartAtTheBoxsLeftEdgeWhileScriptTextsAreCentred) {
  AddText(1, "ab", 14);
  RText* by_id = Make("RTextID", {"1", "85", "10", "10", "20", "8", "0"});
  RText* scripted = Make("RText", {"ab", "85", "10", "30", "20", "8", "0"});
  EXPECT_EQ(by_id->Text(), "ab");
  EXPECT_EQ(by_id->Center(), 0);
  EXPECT_EQ(scripted->Center(), 1);
  // Both are centred vertically: the baseline at top + (8 - 1 + 3) / 2.
  EXPECT_TRUE(Shows(10, 10,
                    {"....................", "....................", "##.##...............", "##.##...............",
                     "##.##...............", "...................."}));
  EXPECT_TRUE(Shows(10, 30,
                    {"....................", "....................", ".......##.##........", ".......##.##........",
                     ".......##.##........", "...................."}));
  // A point text by id is centred on its point when told.
  RText* point = Make("RTextID", {"1", "85", "100", "100", "1"});
  EXPECT_TRUE(point->IsPointAnchored());
  EXPECT_EQ(point->Bounds(), ZQRect(98, 98, 103, 102));
  DestroyObject(by_id);
  DestroyObject(scripted);
  DestroyObject(point);
}

TEST_F(TextIdTest, ANewIdKeepsPlaceColourFontWrapAndCentring) {
  AddText(1, "ab");
  AddText(2, "abcd");
  // A centred point text stays centred on its present centre.
  RText* point = Make("RTextID", {"1", "85", "100", "100", "1"});
  const ZQFont* font = point->Font();
  const ZQRect before = point->Bounds();
  Set(*point, "newID", {"2"});
  EXPECT_EQ(point->Text(), "abcd");
  EXPECT_EQ(point->Font(), font);
  EXPECT_EQ(point->ColorIndex(), 85);
  EXPECT_EQ(point->Center(), 1);
  EXPECT_EQ((point->Bounds().Left() + point->Bounds().Right()) / 2, (before.Left() + before.Right()) / 2);
  EXPECT_EQ(point->Bounds().Width(), 11);

  // A wrapped box keeps its box, its wrap and its left alignment.
  RText* box = Make("RTextID", {"1", "85", "10", "10", "8", "12", "1"});
  Set(*box, "newID", {"2"});
  EXPECT_EQ(box->Bounds(), ZQRect(10, 10, 18, 22));
  EXPECT_EQ(box->Wrap(), 1);
  EXPECT_EQ(box->Center(), 0);
  EXPECT_EQ(box->ColorIndex(), 85);
  DestroyObject(point);
  DestroyObject(box);
}

TEST_F(TextIdTest, AMissingIdGivesTheEmptyTextAndANewMissingIdChangesNothing) {
  AddText(1, "ab");
  RText* missing = Make("RTextID", {"77", "85", "10", "10", "20", "8", "0"});
  EXPECT_EQ(missing->Text(), "");
  RText* text = Make("RTextID", {"1", "85", "10", "30", "20", "8", "0"});
  Set(*text, "newID", {"78"});
  EXPECT_EQ(text->Text(), "ab");
  // Nor when no text can be had at all.
  ForgetTexts();
  Set(*text, "newID", {"1"});
  EXPECT_EQ(text->Text(), "ab");
  DestroyObject(missing);
  DestroyObject(text);
  // Copies are never made.
  RText* original = Make("RTextID", {"1", "85", "10", "30", "20", "8", "0"});
  EXPECT_EQ(original->Clone(), nullptr);
  DestroyObject(original);
}

TEST_F(TextIdTest, TheLastWrappedLineIsDrawnWholeWithItsAccentsAndDigits) {
  // The last line keeps its accented letter (0x90, "ê" in Mac Roman) and the digit after it.
  AddText(1,
          "ab c\x90"
          "3");
  RText* text = Make("RTextID", {"1", "85", "10", "10", "12", "10", "1"});
  EXPECT_TRUE(Shows(10, 10,
                    {"##.##.......", "##.##.......", "##.##.......", "............", "............", "##.##.##....",
                     "##.##.##....", "##.##.##....", "............"}));
  DestroyObject(text);
}

// A text made without a font takes the stage canvas's current one; when that
// is a cached font it holds a reference of its own, so whichever of the text
// and the font's other user goes first, the font stays for the other.
TEST_F(TextIdTest, ATextMadeWhileACachedFontIsSelectedHoldsItsOwnReference) {
  AddText(1, "ab");
  ZQCanvas& canvas = *Stage().OffscreenCanvas();
  ZQFont* cached = GetFontById(kBlockFont);
  canvas.SetFont(cached);
  RText* first = dynamic_cast<RText*>(CreateScriptObject("RTextID", {"1", "85", "10", "10", "20", "8", "0"}));
  RText* second = dynamic_cast<RText*>(CreateScriptObject("RTextID", {"1", "85", "10", "30", "20", "8", "0"}));
  ASSERT_TRUE(first && second);
  EXPECT_EQ(second->Font(), cached);
  canvas.SetFont(nullptr);
  // The text goes before the font's other user, who still measures with it.
  DestroyObject(first);
  EXPECT_EQ(cached->TextWidth("ab"), 2 * kBlockAdvance);
  // The other user goes before the text, which still draws with it.
  ReleaseFont(cached);
  EXPECT_EQ(CachedFontCount(), 1);
  EXPECT_TRUE(Shows(10, 32, {"##.##", "##.##", "##.##"}));
  DestroyObject(second);
  EXPECT_EQ(CachedFontCount(), 0);
}

}  // namespace
