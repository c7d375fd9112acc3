// Paragraph on the headless stage with the block font: the word tiles' three
// frames are 2, 3 and 2 pixels wide and 6 high, each tile animation in a
// colour of its own; the painted words land in the backdrop, erased to index
// 30 first; tiles are dragged with the mouse as the device moves it.
#include "game/activities/paragraph.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "engine/platform/canvas.h"
#include "engine/script/aseq_writer.h"
#include "engine/script/text.h"
#include "game/base/font_cache.h"
#include "game/objects/game_animation.h"
#include "game/objects/group.h"
#include "host/input_events.h"
#include "host/random.h"
#include "tests/activities/activities_fixture.h"
#include "tests/support/alert_recorder.h"
#include "tests/support/picture.h"

namespace {

constexpr int16_t kBankText = 11;
constexpr int16_t kParagraphText = 12;
constexpr int16_t kAnswerText = 13;

// A tile animation: left cap, middle and right cap of `ink`, `ink` + 1 and `ink` + 2.
ZQAseq TileAseq(uint8_t ink) {
  std::vector<ZQSpriteFrame> frames;
  const int32_t widths[] = {2, 3, 2};
  for (uint8_t part = 0; part < 3; ++part) {
    const std::vector<uint8_t> pixels(static_cast<size_t>(widths[part] * 6), static_cast<uint8_t>(ink + part));
    frames.push_back(*EncodeFrame(pixels.data(), widths[part], widths[part], 6, -1));
  }
  return *ZQAseq::Compose(10, {}, {{kHold, Show(0), Show(1), Show(2), kEnd}}, std::move(frames));
}

// The painted words' tile in 120-122, type 0 in 130-132, type 1 in 140-142, type 2 in 150-152.
constexpr uint8_t kWordInk = 120;
constexpr uint8_t kTypeInk[3] = {130, 140, 150};

const std::map<char, uint32_t> kLegend{{'.', 30}, {'#', 0}, {'L', 120}, {'M', 121}, {'R', 122}};

class ParagraphTest : public ActivitiesTest {
 protected:
  void SetUp() override {
    ActivitiesTest::SetUp();
    Stage().Backdrop()->Canvas()->Erase(ZQColor(30));
    AddResource(Paragraph::kWordTile, TileAseq(kWordInk));
    for (int type = 0; type < 3; ++type) AddResource(Paragraph::kTypeTiles[type], TileAseq(kTypeInk[type]));
    host::SeedRandom(5);
  }
  void TearDown() override {
    for (const ZQWeak<Paragraph>& paragraph : made_) DestroyObject(paragraph.Get());
    ActivitiesTest::TearDown();
  }

  // A Paragraph as a script makes it: the bank at (170, 10) 300 wide, the
  // paragraph at (20, 150) `width` wide, line gap `gap`.
  Paragraph* Make(const std::string& bank, const std::string& paragraph, const std::string& answers,
                  const char* width = "300", const char* gap = "4") {
    AddText(kBankText, bank);
    AddText(kParagraphText, paragraph);
    AddText(kAnswerText, answers);
    auto* made = dynamic_cast<Paragraph*>(
        CreateScriptObject("Paragraph", {"11", "170", "10", "300", "12", "20", "150", width, "13", gap}));
    EXPECT_NE(made, nullptr);
    made_.emplace_back(made);
    if (made)
      Log(made, "p",
          {"pickupBlock", "placedBlock", "returnedBlock", "filledSlot", "completedProblem", "incompletedProblem"});
    return made;
  }

  // Drags a tile by its left cap so that its top left corner comes to (x, y).
  void DragTileTo(const WordBlock& tile, int x, int y) {
    const ZQPoint from(tile.Bounds().Left() + 1, tile.Bounds().Top() + 1);
    Drag(from.X(), from.Y(), x + 1, y + 1);
  }

  std::vector<ZQWeak<Paragraph>> made_;
};

// "text@x,y wW" for each tile of a list.
std::string Tiles(const std::vector<std::unique_ptr<WordBlock>>& tiles) {
  std::string shown;
  for (const auto& tile : tiles) {
    if (!shown.empty()) shown += " ";
    shown += tile->Text() + "@" + std::to_string(tile->Position().X()) + "," + std::to_string(tile->Position().Y()) +
             " w" + std::to_string(tile->Bounds().Width());
  }
  return shown;
}

// The words of the cat story: three blanks of three types, four bank words
// of which "late" (a verb, type 1) is the distractor.
const char kCatBank[] = "gato* preto& dorme@\r\nlate@\r\n";
const char kCatStory[] = "O *1 da Ana\r\né &2 e @3 muito.";
const char kCatAnswers[] = "gato preto dorme";

TEST(ParagraphWords, AreRunsBetweenBlanksTabsAndLineEnds) {
  EXPECT_EQ(SplitWords("gato*  preto&\tdorme@\r\nlate@\r\n"),
            (std::vector<std::string>{"gato*", "preto&", "dorme@", "late@"}));
  EXPECT_EQ(SplitWords("\r\n \t"), std::vector<std::string>{});
  EXPECT_EQ(SplitWords(""), std::vector<std::string>{});
  EXPECT_EQ(SplitWords("um"), std::vector<std::string>{"um"});
}

TEST_F(ParagraphTest, TheBankLiesInRandomOrderWithTheTilesOfATypeEquallyWide) {
  Paragraph* paragraph = Make(kCatBank, kCatStory, kCatAnswers);
  // The order seed 5 draws; the row of 73 pixels centred in the bank's 300.
  EXPECT_EQ(Tiles(paragraph->Bank()), "dorme@283,10 w19 preto@302,10 w19 late@321,10 w19 gato@340,10 w16");
  for (const auto& tile : paragraph->Bank()) {
    EXPECT_TRUE(tile->IsActive()) << tile->Text();
    EXPECT_EQ(tile->Home(), tile->Position());
  }
  // "O" is painted 7 wide before the first blank; the blanks are as wide as their type's bank tiles.
  EXPECT_EQ(Tiles(paragraph->Blanks()), "@27,150 w16 @76,150 w19 @102,150 w19");
  EXPECT_EQ(paragraph->Blanks()[1]->Type(), 2);
  for (const auto& blank : paragraph->Blanks()) EXPECT_FALSE(blank->IsActive());
  EXPECT_TRUE(TakeEvents().empty());

  // The same seed draws the same order.
  DestroyObject(paragraph);
  host::SeedRandom(5);
  EXPECT_EQ(Tiles(Make(kCatBank, kCatStory, kCatAnswers)->Bank()),
            "dorme@283,10 w19 preto@302,10 w19 late@321,10 w19 gato@340,10 w16");
}

// A bank word without a marker, or made only of one, alerts and makes no tile.
TEST_F(ParagraphTest, WordsWithoutAMarkerAlertAndMakeNoTile) {
  struct Case {
    const char* bank;
    size_t alerts;
    const char* tiles;  // the bank's words, in the order drawn
  };
  const Case cases[] = {
      {"gato* bonito dorme@", 1, "gato dorme"},
      {"gato* * dorme@", 1, "gato dorme"},
      {"@ & * late@", 3, "late"},
  };
  for (const Case& c : cases) {
    host::SeedRandom(5);
    AlertRecorder alerts;
    Paragraph* paragraph = Make(c.bank, "*", "gato");
    EXPECT_EQ(alerts.Texts(), std::vector<std::string>(c.alerts, "Distractor missing character type!")) << c.bank;
    for (const host::MessageBoxRequest& alert : alerts.Alerts()) EXPECT_EQ(alert.flags, 0x3000u) << c.bank;
    std::string words;
    for (const auto& tile : paragraph->Bank()) words += (words.empty() ? "" : " ") + tile->Text();
    EXPECT_EQ(words, c.tiles) << c.bank;
    DestroyObject(paragraph);
  }
}

TEST_F(ParagraphTest, AMissingLineGapAlertsAndTakesNoGap) {
  AlertRecorder alerts;
  AddText(kBankText, "gato*");
  AddText(kParagraphText, "* * *");
  AddText(kAnswerText, "");
  auto* paragraph = dynamic_cast<Paragraph*>(
      CreateScriptObject("Paragraph", {"11", "170", "10", "300", "12", "20", "150", "20", "13"}));
  ASSERT_NE(paragraph, nullptr);
  made_.emplace_back(paragraph);
  EXPECT_EQ(alerts.Texts(), std::vector<std::string>{"Incomplete Paragraph parameters!"});
  // One blank a line, 6 pixels apart.
  EXPECT_EQ(Tiles(paragraph->Blanks()), "@20,150 w16 @20,156 w16 @20,162 w16");
}

TEST_F(ParagraphTest, TheLineGapComesAboveTheOddLinesFromTheThird) {
  Paragraph* paragraph = Make("gato*", "* * * * * * * *", "", "20", "4");
  std::vector<int32_t> tops;
  for (const auto& blank : paragraph->Blanks()) tops.push_back(blank->Position().Y());
  EXPECT_EQ(tops, (std::vector<int32_t>{150, 156, 166, 172, 182, 188, 198, 204}));
}

TEST_F(ParagraphTest, DropsOnTheWrongTypeOrTheBankGoBackAndAWordTakenOutLeavesAnEmptyBlank) {
  Paragraph* paragraph = Make(kCatBank, kCatStory, kCatAnswers);
  auto bank_tile = [&](const std::string& text) -> const WordBlock& {
    for (const auto& tile : paragraph->Bank()) {
      if (tile->Text() == text) return *tile;
    }
    ADD_FAILURE() << text << " is not in the bank";
    return *paragraph->Bank().front();
  };
  auto blank = [&](size_t i) -> const WordBlock& { return *paragraph->Blanks()[i]; };

  // "gato" on the verb's blank: back home.
  DragTileTo(bank_tile("gato"), 102, 150);
  EXPECT_EQ(TakeEvents(), (std::vector<std::string>{"p pickupBlock", "p returnedBlock"}));
  EXPECT_EQ(bank_tile("gato").Position(), ZQPoint(340, 10));
  EXPECT_EQ(bank_tile("gato").Bounds(), ZQRect(340, 10, 356, 16));
  EXPECT_TRUE(blank(2).IsEmpty());

  // On its own type's blank it stays there, and the blank holds the word.
  DragTileTo(bank_tile("gato"), 28, 151);
  EXPECT_EQ(TakeEvents(), (std::vector<std::string>{"p pickupBlock", "p placedBlock"}));
  EXPECT_EQ(blank(0).Text(), "gato");
  EXPECT_TRUE(blank(0).IsActive());
  EXPECT_EQ(blank(0).Bounds(), ZQRect(27, 150, 43, 156));
  EXPECT_EQ(blank(0).Home(), ZQPoint(340, 10));
  EXPECT_EQ(paragraph->Bank().size(), 3u);
  EXPECT_EQ(paragraph->Carried(), nullptr);

  // Taken out and dropped on a blank of another type: back into its blank.
  DragTileTo(blank(0), 76, 150);
  EXPECT_EQ(TakeEvents(), (std::vector<std::string>{"p pickupBlock", "p returnedBlock"}));
  EXPECT_EQ(blank(0).Text(), "gato");
  EXPECT_EQ(blank(0).Bounds(), ZQRect(27, 150, 43, 156));
  EXPECT_TRUE(blank(1).IsEmpty());

  // Taken out, the blank is empty again while the word is carried, twice as high as the rest.
  Press(29, 152);
  MoveMouse(100, 100);
  MoveMouse(200, 40);
  const WordBlock* carried = paragraph->Carried();
  ASSERT_NE(carried, nullptr);
  EXPECT_EQ(carried->Text(), "gato");
  EXPECT_EQ(carried->Priority(), 40);
  EXPECT_TRUE(blank(0).IsEmpty());
  EXPECT_FALSE(blank(0).IsActive());
  EXPECT_EQ(blank(0).Bounds(), ZQRect(27, 150, 43, 156));
  Release(200, 40);
  // Dropped on the bank: back at its place there.
  EXPECT_EQ(TakeEvents(), (std::vector<std::string>{"p pickupBlock", "p returnedBlock"}));
  EXPECT_EQ(bank_tile("gato").Bounds(), ZQRect(340, 10, 356, 16));
  EXPECT_EQ(bank_tile("gato").Priority(), 20);
  EXPECT_TRUE(blank(0).IsEmpty());
  EXPECT_EQ(paragraph->Bank().size(), 4u);
}

// A word let go where it was taken and pressed again at once (the device
// reports that press as a double click) is picked up again and dragged.
TEST_F(ParagraphTest, AWordLetGoIsPickedUpAgainAtOnce) {
  Paragraph* paragraph = Make(kCatBank, kCatStory, kCatAnswers);
  const WordBlock* gato = nullptr;
  for (const auto& tile : paragraph->Bank()) {
    if (tile->Text() == "gato") gato = tile.get();
  }
  ASSERT_NE(gato, nullptr);
  const ZQPoint grip(gato->Bounds().Left() + 1, gato->Bounds().Top() + 1);
  Deliver([grip] {
    host::DeliverMouseMove({grip.X(), grip.Y()});
    for (bool down : {true, false, true}) host::DeliverMouseButton(host::MouseButton::kLeft, down);
  });
  EXPECT_EQ(TakeEvents(), (std::vector<std::string>{"p pickupBlock", "p returnedBlock", "p pickupBlock"}));
  ASSERT_NE(paragraph->Carried(), nullptr);
  MoveMouse(100, 100);
  MoveMouse(29, 152);
  Release(29, 152);
  EXPECT_EQ(TakeEvents(), (std::vector<std::string>{"p placedBlock"}));
  EXPECT_EQ(paragraph->Blanks()[0]->Text(), "gato");
}

TEST_F(ParagraphTest, RightAnswersLockAndFireFilledSlotThenCompletedProblem) {
  Paragraph* paragraph = Make(kCatBank, kCatStory, kCatAnswers);
  auto fill = [&](const std::string& word, size_t slot) {
    for (const auto& tile : paragraph->Bank()) {
      if (tile->Text() == word) {
        const ZQPoint at = paragraph->Blanks()[slot]->Position();
        return DragTileTo(*tile, at.X() + 1, at.Y());
      }
    }
    ADD_FAILURE() << word;
  };
  fill("gato", 0);
  fill("preto", 1);
  EXPECT_EQ(TakeEvents(),
            (std::vector<std::string>{"p pickupBlock", "p placedBlock", "p pickupBlock", "p placedBlock"}));
  fill("dorme", 2);
  EXPECT_EQ(TakeEvents(), (std::vector<std::string>{"p pickupBlock", "p placedBlock", "p filledSlot", "p filledSlot",
                                                    "p filledSlot", "p completedProblem"}));
  for (const auto& blank : paragraph->Blanks()) EXPECT_FALSE(blank->IsActive()) << blank->Text();
  // A locked word cannot be taken out.
  const ZQPoint at = paragraph->Blanks()[0]->Position();
  Drag(at.X() + 1, at.Y() + 1, 200, 40);
  EXPECT_TRUE(TakeEvents().empty());
  EXPECT_EQ(paragraph->Blanks()[0]->Text(), "gato");
}

TEST_F(ParagraphTest, AnAnswerThatDiffersInCaseIsWrongAndStaysMovable) {
  Paragraph* paragraph = Make(kCatBank, kCatStory, "Gato preto late");
  for (const auto& [word, slot] : std::vector<std::pair<std::string, size_t>>{{"gato", 0}, {"preto", 1}, {"late", 2}}) {
    for (const auto& tile : paragraph->Bank()) {
      if (tile->Text() != word) continue;
      const ZQPoint at = paragraph->Blanks()[slot]->Position();
      DragTileTo(*tile, at.X() + 1, at.Y());
      break;
    }
  }
  const std::vector<std::string> events = TakeEvents();
  const std::vector<std::string> ending(events.end() - 3, events.end());
  EXPECT_EQ(ending, (std::vector<std::string>{"p filledSlot", "p filledSlot", "p incompletedProblem"}));
  EXPECT_TRUE(paragraph->Blanks()[0]->IsActive());
  EXPECT_FALSE(paragraph->Blanks()[1]->IsActive());
  // The wrong word can be taken out again.
  DragTileTo(*paragraph->Blanks()[0], 200, 40);
  EXPECT_EQ(TakeEvents(), (std::vector<std::string>{"p pickupBlock", "p returnedBlock"}));
  EXPECT_TRUE(paragraph->Blanks()[0]->IsEmpty());
}

TEST_F(ParagraphTest, WordsArePaintedIntoTheBackdropAsTilesInThePalettesFirstColour) {
  ZQCanvas& backdrop = *Stage().Backdrop()->Canvas();
  ZQFont* font_before = backdrop.GetFont();
  backdrop.SetTextColor(ZQColor(77));
  Make("", "ab c\tde", "", "25");
  // "ab" over two middle pieces and "c" over one; "de" goes to the next line,
  // a tile lower (the gap comes above the third line only).
  EXPECT_TRUE(PixelsAre(backdrop, 19, 149,
                        {
                            "...................",
                            ".LLMMMMMMRRLLMMMRR.",
                            ".LL##M##MRRLL##MRR.",
                            ".LL##M##MRRLL##MRR.",
                            ".LL##M##MRRLL##MRR.",
                            ".LLMMMMMMRRLLMMMRR.",
                            ".LLMMMMMMRRLLMMMRR.",
                            ".LLMMMMMMRR........",
                            ".LL##M##MRR........",
                            ".LL##M##MRR........",
                            ".LL##M##MRR........",
                            ".LLMMMMMMRR........",
                            ".LLMMMMMMRR........",
                            "...................",
                        },
                        kLegend));
  // The backdrop keeps the font and the colour it had.
  EXPECT_EQ(backdrop.GetFont(), font_before);
  EXPECT_EQ(backdrop.GetTextColor(), ZQColor(77));
}

TEST_F(ParagraphTest, LongWordsAndManyRows) {
  const std::string forty(40, 'x');
  std::string bank;
  for (int i = 0; i < 23; ++i) bank += "palavra" + std::to_string(i) + "* ";
  bank += forty + "*";
  Paragraph* paragraph = Make(bank, "a " + forty + " * b", "", "100");
  // Every type-0 tile is as wide as the widest, 40 middle pieces: two fit a row.
  std::vector<int32_t> tops;
  for (const auto& tile : paragraph->Bank()) {
    EXPECT_EQ(tile->Bounds().Width(), 2 + 40 * 3 + 2) << tile->Text();
    tops.push_back(tile->Position().Y());
  }
  std::sort(tops.begin(), tops.end());
  EXPECT_EQ(tops, (std::vector<int32_t>{10, 10, 16, 16, 22, 22, 28, 28, 34, 34, 40, 40,
                                        46, 46, 52, 52, 58, 58, 64, 64, 70, 70, 76, 76}))
      << "12 rows of two tiles";
  // The long painted word stands alone on the second line; the blank on the third.
  ASSERT_EQ(paragraph->Blanks().size(), 1u);
  EXPECT_EQ(paragraph->Blanks()[0]->Position(), ZQPoint(20, 166));
}

TEST_F(ParagraphTest, MissingPicturesAndNoBackdropPaintNothingAndStillLayOut) {
  ZQAnimation::SetLoaderHook([](int16_t) -> ZQIStream* { return nullptr; });
  ZQCanvas& backdrop = *Stage().Backdrop()->Canvas();
  Paragraph* paragraph = Make(kCatBank, kCatStory, kCatAnswers);
  EXPECT_TRUE(AllInkInside(backdrop, ZQRect(0, 0, 0, 0), 0)) << "nothing painted";
  EXPECT_EQ(paragraph->Bank().size(), 4u);
  EXPECT_EQ(paragraph->Blanks().size(), 3u);
  DestroyObject(paragraph);

  // Without tile pictures but with the backdrop gone as well.
  Stage().SetBackdrop(nullptr);
  paragraph = Make(kCatBank, kCatStory, kCatAnswers);
  EXPECT_EQ(paragraph->Blanks().size(), 3u);
  DestroyObject(paragraph);
  // An empty bank and paragraph.
  Make("", "", "");
}

TEST_F(ParagraphTest, PriorityAndDeleteHeader) {
  Paragraph* paragraph = Make(kCatBank, kCatStory, kCatAnswers);
  EXPECT_EQ(Get(*paragraph, "priority"), "20");
  Set(*paragraph, "priority", {"30"});
  EXPECT_EQ(Get(*paragraph, "priority"), "30");
  for (const auto* list : {&paragraph->Bank(), &paragraph->Blanks()}) {
    for (const auto& tile : *list) {
      for (RAnimation* piece : tile->Pieces()) EXPECT_EQ(piece->Z(), 30);
      EXPECT_EQ(tile->Label()->Z(), 31);
    }
  }
  const ZQWeak<RText> label(paragraph->Bank().front()->Label());
  paragraph->CallScriptMethod("deleteHeader", {});
  EXPECT_TRUE(paragraph->Bank().empty());
  EXPECT_FALSE(label);
  EXPECT_EQ(paragraph->Blanks().size(), 3u);
}

// The activity dropped by the handlers of the events it fires from inside its
// tiles' mouse handlers: nothing of it is touched afterwards.
TEST_F(ParagraphTest, TheActivityDroppedInItsOwnEvents) {
  for (const char* dropped_in : {"p placedBlock", "p filledSlot", "p completedProblem", "p pickupBlock"}) {
    Paragraph* paragraph = Make("gato*", "*", "gato");
    after_event_ = [&](const std::string& entry) {
      if (entry == dropped_in) DestroyObject(paragraph);
    };
    const WordBlock& tile = *paragraph->Bank().front();
    DragTileTo(tile, 20, 150);
    EXPECT_TRUE(made_.back().Get() == nullptr) << dropped_in;
    EXPECT_EQ(TakeEvents().back(), dropped_in);
    after_event_ = nullptr;
  }
}

// The activity's font goes with it; the backdrop must not keep it selected,
// or the next text drawn there with the backdrop's font uses freed memory.
TEST_F(ParagraphTest, TextsDrawnAfterTheActivityIsGoneUseALivingFont) {
  ZQCanvas& backdrop = *Stage().Backdrop()->Canvas();
  const ZQFont* own_font = backdrop.GetFont();
  Paragraph* paragraph = Make(kCatBank, kCatStory, kCatAnswers);
  DestroyObject(paragraph);
  EXPECT_EQ(CachedFontCount(), 0) << "the activity and its tiles gave their fonts back";
  auto* text = new RText("ok", ZQRect(400, 300, 440, 310), GetFontById(kBlockFont), 0, 0, &Stage());
  text->Stamp();
  EXPECT_EQ(backdrop.GetFont(), own_font);
  backdrop.DrawText(400, 320, "ok");
  DestroyObject(text);
}

}  // namespace
