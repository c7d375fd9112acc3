// RText on the headless stage, drawn with a small bitmap font whose
// characters are 2 by 3 blocks 3 pixels apart (ascent 3, descent 1, leading 1).
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/platform/cursor.h"
#include "engine/script/command.h"
#include "engine/script/text.h"
#include "tests/display/display_fixtures.h"
#include "tests/script/stage_fixture.h"
#include "tests/support/lend_service.h"
#include "tests/support/picture.h"

namespace {

const std::map<char, uint32_t> kInk{{'.', 30}, {'#', 20}};

// A font cache in small: one font per id, counted by its users.
struct FakeFontCache {
  std::map<int32_t, std::unique_ptr<ZQNFNTFont>> fonts;
  std::map<const ZQFont*, int> users;
  std::vector<const ZQFont*> released_unknown;
};
FakeFontCache* cache = nullptr;

ZQFont* CachedFont(int16_t id) {
  auto& font = cache->fonts[id];
  if (!font) font = BlockFont();
  ++cache->users[font.get()];
  return font.get();
}

void ReleaseCachedFont(ZQFont* font) {
  auto found = cache->users.find(font);
  if (found == cache->users.end()) return cache->released_unknown.push_back(font);
  --found->second;
}

bool ShareCachedFont(ZQFont* font) {
  auto found = cache->users.find(font);
  if (found == cache->users.end()) return false;
  ++found->second;
  return true;
}

ZQCursor* hook_cursor = nullptr;
ZQCursor* CursorFromService(int16_t) { return hook_cursor; }

class TextTest : public StageTest {
 protected:
  void SetUp() override {
    StageTest::SetUp();
    cache = &cache_;
    ZQServices services;
    services.get_font = CachedFont;
    services.release_font = ReleaseCachedFont;
    services.share_font = ShareCachedFont;
    InstallServices(services);
    RText::Register();
  }
  void TearDown() override {
    stage_.reset();
    RText::Unregister();
    cache = nullptr;
    StageTest::TearDown();
  }

  RText* BoxText(const char* text, const ZQRect& box, int32_t wrap) {
    auto* made = new RText(text, box, font_.get(), 20, wrap, &Stage());
    BindScriptClass(made, RText::kClassName);
    return made;
  }
  // A script-made text: the arguments as a script gives them.
  RText* ScriptText(std::initializer_list<const char*> arguments) {
    return static_cast<RText*>(CreateScriptObject("RText", arguments));
  }
  // A set statement: the words before the last are the argument list, the last is the value.
  static void SetProperty(RText* text, const char* name, const std::vector<std::string>& words) {
    ClearScriptArgs();
    for (size_t i = 0; i + 1 < words.size(); ++i) PushScriptArg(words[i]);
    text->SetScriptProperty(name, words.back().c_str());
  }

  std::unique_ptr<ZQNFNTFont> font_ = BlockFont();
  FakeFontCache cache_;
};

}  // namespace

TEST_F(TextTest, BoxTextsAreCentredAndWrappedLineByLine) {
  auto canvas = PlainCanvas(12, 10);
  RText* wrapped = BoxText("ab cd", ZQRect(0, 0, 12, 10), 1);
  wrapped->DrawInto(canvas.get());
  EXPECT_TRUE(PixelsAre(*canvas, 0, 0,
                        {"...##.##....", "...##.##....", "...##.##....", "............", "............", "...##.##....",
                         "...##.##....", "...##.##....", "............", "............"},
                        kInk));

  // Without wrap the baseline is centred whatever the centre flag says; the
  // flag moves the text sideways only.
  canvas = PlainCanvas(12, 10);
  RText* single = BoxText("ab", ZQRect(0, 0, 12, 10), 0);
  single->SetCenter(0);
  single->DrawInto(canvas.get());
  EXPECT_TRUE(
      PixelsAre(*canvas, 0, 2, {"............", "##.##.......", "##.##.......", "##.##.......", "............"}, kInk));

  // A line wider than the box is drawn whole, past both sides.
  canvas = PlainCanvas(12, 10);
  RText* wide = BoxText("abcdefgh", ZQRect(2, 0, 8, 10), 0);
  wide->DrawInto(canvas.get());
  EXPECT_TRUE(PixelsAre(*canvas, 0, 4, {"#.##.##.##.#", "#.##.##.##.#"}, kInk));
}

TEST_F(TextTest, WrappedAccentsDigitsAndLineEndsAreDrawnWhole) {
  struct Case {
    const char* text;
    int32_t linefeed;
    std::vector<std::string> rows;  // the ink rows of each line, one line per 5 rows
  };
  // Box 9 wide: three characters a line; the text hangs from the top (centre off).
  const Case cases[] = {
      {"voc\x90 \x8E", 0, {"##.##.##.", "##....##."}},
      {"Total: 15", 0, {"##.##.##.", "##.##.##.", "##.##...."}},
      {"ab\rc", 1, {"##.##....", "##......."}},
  };
  for (const Case& c : cases) {
    auto canvas = PlainCanvas(9, 15);
    RText* text = BoxText(c.text, ZQRect(0, 0, 9, 15), 1);
    text->SetCenter(0);
    text->SetScriptProperty("linefeed", c.linefeed ? "1" : "0");
    text->DrawInto(canvas.get());
    for (size_t line = 0; line < c.rows.size(); ++line) {
      const std::string& ink = c.rows[line];
      EXPECT_TRUE(PixelsAre(*canvas, 0, static_cast<int>(line) * 5, {ink, ink, ink}, kInk))
          << c.text << " line " << line;
    }
    DestroyObject(text);
  }
}

TEST_F(TextTest, PointTextsStayCentredOnTheirAnchorAsTheTextChanges) {
  auto* text = new RText("ab", ZQPoint(6, 5), font_.get(), 20, 1, &Stage());
  EXPECT_EQ(text->Bounds(), ZQRect(4, 3, 9, 7)) << "the ink box, 5 by 4, centred on (6, 5)";
  text->SetText("abcd");
  EXPECT_EQ(text->Bounds(), ZQRect(1, 3, 12, 7));

  // A dragged text stays centred where it was dragged to, its move limits moving with it.
  text->SetMoveLimits(ZQRect(10, 10, 100, 100));
  text->MoveTo(21, 13);
  text->SetText("ab");
  EXPECT_EQ(text->Bounds(), ZQRect(24, 13, 29, 17));
  EXPECT_EQ(text->PointX(), 26);
  EXPECT_EQ(*text->MoveLimits(), ZQRect(13, 10, 97, 100));

  auto* hanging = new RText("ab", ZQPoint(6, 5), font_.get(), 20, 0, &Stage());
  EXPECT_EQ(hanging->Bounds(), ZQRect(6, 5, 11, 9)) << "the top-left corner on the anchor";
  auto canvas = PlainCanvas(12, 10);
  hanging->DrawInto(canvas.get());
  EXPECT_TRUE(PixelsAre(*canvas, 5, 4, {"......", ".##.##", ".##.##", ".##.##", "......"}, kInk));
}

// A new text of a point text is laid out about its present place: centred
// where its centre is, or hanging from where its top-left corner is, also
// after it was moved, and after a text without ink.
TEST_F(TextTest, APointTextsNewTextStaysWhereTheTextWas) {
  struct Row {
    const char* what;
    int32_t centre;
    std::function<void(RText&)> change;
    ZQRect expected;
  };
  const Row rows[] = {
      {"hanging, moved by x", 0, [](RText& text) { text.SetX(300); }, ZQRect(300, 5, 311, 9)},
      {"hanging, moved", 0, [](RText& text) { text.MoveTo(200, 150); }, ZQRect(200, 150, 211, 154)},
      {"centred, moved", 1, [](RText& text) { text.MoveTo(200, 150); }, ZQRect(197, 150, 208, 154)},
      {"hanging, emptied first", 0, [](RText& text) { text.SetText(""); }, ZQRect(6, 5, 17, 9)},
      {"centred, emptied first", 1, [](RText& text) { text.SetText(""); }, ZQRect(1, 3, 12, 7)},
  };
  for (const Row& row : rows) {
    auto* text = new RText("ab", ZQPoint(6, 5), font_.get(), 20, row.centre, &Stage());
    row.change(*text);
    text->SetText("abcd");
    EXPECT_EQ(text->Bounds(), row.expected) << row.what;
    DestroyObject(text);
  }
}

TEST_F(TextTest, ScriptFactoryMembersAndArguments) {
  RText* point = ScriptText({"\"Ol\x87\"", "20", "10", "20", "1"});
  ASSERT_NE(point, nullptr);
  EXPECT_TRUE(point->IsPointAnchored());
  EXPECT_STREQ(point->GetScriptProperty("text"), "Ol\x87");
  EXPECT_STREQ(point->GetScriptProperty("pointX"), "10");
  std::string args;
  point->WriteArgs(args);
  EXPECT_EQ(args, "\"Ol\x87\" 20 " + std::to_string(point->Bounds().Left()) + " " +
                      std::to_string(point->Bounds().Top()) + " 1");

  RText* box = ScriptText({"texto", "21", "5", "6", "30", "10", "1"});
  ASSERT_NE(box, nullptr);
  EXPECT_FALSE(box->IsPointAnchored());
  EXPECT_EQ(box->Bounds(), ZQRect(5, 6, 35, 16));
  args.clear();
  box->WriteArgs(args);
  EXPECT_EQ(args, "\"texto\" 21 5 6 30 10 1");

  box->SetScriptProperty("text", "\"");
  EXPECT_STREQ(box->GetScriptProperty("text"), "\"") << "a lone quote is kept";
  EXPECT_STREQ(box->GetScriptProperty("userData"), "");
  box->SetScriptProperty("userData", "ficha 3");
  EXPECT_STREQ(box->GetScriptProperty("userData"), "ficha 3");

  box->SetScriptProperty("wrap", "0");
  box->SetScriptProperty("linefeed", "0");
  EXPECT_STREQ(box->GetScriptProperty("wrap"), "0") << "linefeed 0 leaves wrap as it is";
  box->SetScriptProperty("linefeed", "1");
  EXPECT_STREQ(box->GetScriptProperty("wrap"), "1");
}

TEST_F(TextTest, TheFourFontForms) {
  RText* text = ScriptText({"abc", "20", "0", "0", "40", "10", "0"});
  ASSERT_NE(text, nullptr);
  SetProperty(text, "font", {"7"});
  EXPECT_EQ(text->Font(), cache_.fonts[7].get());
  EXPECT_STREQ(text->GetScriptProperty("textWidth"), "9");
  EXPECT_STREQ(text->GetScriptProperty("textHeight"), "4");
  SetProperty(text, "font", {"8", "44"});
  EXPECT_EQ(text->Font(), cache_.fonts[8].get());
  EXPECT_EQ(text->ColorIndex(), 44);
  EXPECT_EQ(cache_.users[cache_.fonts[7].get()], 0) << "the earlier font went back";

  SetProperty(text, "font", {"Arial", "1", "12"});
  ASSERT_STREQ(text->Font()->ClassName(), "ZQTTFont");
  EXPECT_EQ(text->Font()->Size(), 12);
  EXPECT_EQ(text->Font()->Style(), 1);
  EXPECT_EQ(text->ColorIndex(), 44);
  SetProperty(text, "font", {"Arial", "0", "14", "45"});
  EXPECT_EQ(text->Font()->Size(), 14);
  EXPECT_EQ(text->ColorIndex(), 45);
  EXPECT_EQ(cache_.users[cache_.fonts[8].get()], 0);

  LendService(&ZQServices::get_font, nullptr);
  SetProperty(text, "font", {"9"});
  EXPECT_EQ(text->Font()->Size(), 14) << "without the font service the font stays";
}

TEST_F(TextTest, CopiesHoldTheirOwnReferenceToTheFont) {
  RText* by_id = ScriptText({"abc", "20", "0", "0", "40", "10", "0"});
  SetProperty(by_id, "font", {"7"});
  auto* copy = static_cast<RText*>(by_id->Clone());
  const ZQFont* font = cache_.fonts[7].get();
  EXPECT_EQ(cache_.users[font], 2);
  DestroyObject(by_id);
  EXPECT_EQ(cache_.users[font], 1) << "the copy still holds it";
  DestroyObject(copy);
  EXPECT_EQ(cache_.users[font], 0);

  // A face made by name lives as long as the last text that uses it.
  RText* by_name = ScriptText({"abc", "20", "0", "0", "40", "10", "0"});
  SetProperty(by_name, "font", {"Arial", "0", "12"});
  auto* named_copy = static_cast<RText*>(by_name->Clone());
  DestroyObject(by_name);
  EXPECT_EQ(named_copy->Font()->Size(), 12);
  EXPECT_STREQ(named_copy->GetScriptProperty("textWidth"),
               std::to_string(named_copy->Font()->TextWidth("abc")).c_str());

  // A font the maker handed in is the maker's reference, given back once.
  auto* given = new RText("abc", ZQRect(0, 0, 40, 10), CachedFont(3), 20, 0, &Stage());
  auto* given_copy = static_cast<RText*>(given->Clone());
  EXPECT_EQ(given_copy->Font(), cache_.fonts[3].get());
  DestroyObject(given_copy);
  EXPECT_EQ(cache_.users[cache_.fonts[3].get()], 1);
  DestroyObject(given);
  EXPECT_EQ(cache_.users[cache_.fonts[3].get()], 0);
}

// A text made without a font takes the stage canvas's current one. When the
// cache counts that font, the text counts itself among its users, so the font
// outlives whoever selected it into the canvas, and the text gives back only
// what it took.
TEST_F(TextTest, ATextHoldsItsOwnReferenceToTheCanvasFontItTakes) {
  ZQCanvas& canvas = *Stage().OffscreenCanvas();
  ZQFont* cached = CachedFont(7);
  canvas.SetFont(cached);
  RText* text = ScriptText({"abc", "20", "0", "0", "40", "10", "0"});
  ASSERT_NE(text, nullptr);
  EXPECT_EQ(text->Font(), cached);
  EXPECT_EQ(cache_.users[cached], 2);
  auto* copy = static_cast<RText*>(text->Clone());
  EXPECT_EQ(cache_.users[cached], 3);
  canvas.SetFont(nullptr);
  ReleaseCachedFont(cached);  // the font's selector lets go
  DestroyObject(copy);
  EXPECT_EQ(cache_.users[cached], 1) << "the text still holds it";
  EXPECT_EQ(text->Font(), cached);
  DestroyObject(text);
  EXPECT_EQ(cache_.users[cached], 0);

  // The canvas's own font is not the cache's: nothing is taken or given back.
  RText* plain = ScriptText({"abc", "20", "0", "0", "40", "10", "0"});
  DestroyObject(plain);
  EXPECT_TRUE(cache_.released_unknown.empty());
}

TEST_F(TextTest, TheStageCanvasForgetsTheFontOfADestroyedText) {
  RText* text = ScriptText({"abc", "20", "0", "0", "40", "10", "0"});
  SetProperty(text, "font", {"Arial", "0", "12"});
  Stage().OffscreenCanvas()->SetFont(text->Font());
  DestroyObject(text);
  EXPECT_STREQ(Stage().OffscreenCanvas()->GetFont()->ClassName(), "ZQSysFont");
}

TEST_F(TextTest, TheDestroyCallbackRunsOnceAndMayDestroyTheTextAgain) {
  RText* text = BoxText("abc", ZQRect(0, 0, 40, 10), 0);
  int calls = 0;
  const CallFunction callback([&](ZQValue argument) {
    ++calls;
    EXPECT_EQ(argument, reinterpret_cast<ZQValue>(text));
    // A group that removes its member: it lets go of the member's callback
    // (the one running) and destroys it.
    text->SetDestroyCallback(nullptr);
    DestroyObject(text);
  });
  text->SetDestroyCallback(&callback);
  {
    ZQDispatchScope dispatch;
    DestroyObject(text);
  }
  EXPECT_EQ(calls, 1);

  RText* deleted = BoxText("abc", ZQRect(0, 0, 40, 10), 0);
  const CallFunction count([&] { ++calls; });
  deleted->SetDestroyCallback(&count);
  DestroyObject(deleted);  // an owner that destroys it outside any dispatch
  EXPECT_EQ(calls, 2);
}

TEST_F(TextTest, StampingDrawsIntoTheBackdropOnce) {
  RText* text = BoxText("ab", ZQRect(0, 0, 12, 10), 0);
  Stage().Update();
  ZQCanvas* picture = Stage().Backdrop()->Canvas();
  text->Unstamp();
  EXPECT_TRUE(text->IsVisible()) << "unstamping an unstamped text does nothing";
  text->SetScriptProperty("colorIndex", "21");
  text->CallScriptMethod("stamp");
  EXPECT_TRUE(text->IsStamped());
  EXPECT_FALSE(text->IsVisible());
  const std::map<char, uint32_t> stamped{{'#', 21}};
  EXPECT_TRUE(PixelsAre(*picture, 3, 3, {"##"}, stamped) && PixelsAre(*picture, 6, 3, {"##"}, stamped));
  text->SetScriptProperty("colorIndex", "22");
  text->CallScriptMethod("stamp");
  EXPECT_TRUE(PixelsAre(*picture, 3, 3, {"##"}, stamped)) << "stamping twice stamps once";
  text->CallScriptMethod("unstamp");
  EXPECT_FALSE(text->IsStamped());
  EXPECT_TRUE(text->IsVisible());
}

// A backdrop that tells which rectangle a stamp asks it to keep.
class PatchRecordingBackdrop : public PatternBackdrop {
 public:
  using PatternBackdrop::PatternBackdrop;
  void SavePatch(const ZQRect& rect, const ZQTrinket*) override { saved = rect; }
  ZQRect saved;
};

// A line wider than its box is stamped whole into the scene, and the patch
// kept under it covers all of it, so that unstamping takes it all away.
TEST_F(TextTest, AStampKeepsThePatchUnderAllOfALineWiderThanItsBox) {
  auto* backdrop = new PatchRecordingBackdrop(Stage().OffscreenCanvas()->Width(), Stage().OffscreenCanvas()->Height());
  Stage().SetBackdrop(backdrop);
  RText* text = BoxText("abcdefgh", ZQRect(20, 0, 32, 10), 0);
  text->SetScriptProperty("colorIndex", "30");
  text->CallScriptMethod("stamp");
  // Eight characters 3 pixels apart, centred on the box: ink from x 14 up to 37.
  const host::Bitmap stamped = CanvasPicture(*backdrop->Canvas());
  EXPECT_EQ(stamped.PixelAt(14, 3), 30u);
  EXPECT_EQ(stamped.PixelAt(36, 3), 30u);
  EXPECT_LE(backdrop->saved.Left(), 14);
  EXPECT_GE(backdrop->saved.Right(), 37);
  EXPECT_TRUE(text->Bounds().IsInside(backdrop->saved));
}

TEST_F(TextTest, CursorProperty) {
  RText* text = BoxText("abc", ZQRect(0, 0, 40, 10), 0);
  text->SetScriptProperty("cursor", "65536");
  EXPECT_EQ(text->HoverCursor(), nullptr) << "low 16 bits 0: ignored";
  ZQCursor wait(kCursorWait, nullptr);
  hook_cursor = &wait;
  LendService(&ZQServices::cursor_by_id, CursorFromService);
  text->SetScriptProperty("cursor", "1002");
  EXPECT_EQ(text->HoverCursor(), &wait);
  EXPECT_EQ(text->GrabCursor(), &wait);
  LendService(&ZQServices::cursor_by_id, nullptr);
  text->SetScriptProperty("cursor", "-2");
  ASSERT_NE(text->HoverCursor(), nullptr);
  EXPECT_EQ(text->HoverCursor()->Id(), kCursorWait) << "a cursor of its own";
  DestroyObject(text);
}

// A text's ink may run past its box (a line wider than it, or a box fitted
// to the ink of a text whose pen starts left of its ink); whatever the text
// does, the window shows the scene with the text where it stands now and
// nothing where it stood.
TEST_F(TextTest, InkPastTheBoxIsRepaintedWhereverTheTextGoes) {
  struct Case {
    const char* name;
    std::function<void(ZQTrinketStage&, RText*&)> play;
  };
  // Index 40: not a colour of the backdrop's stripes, so that every pixel left behind shows.
  const auto make = [this](const char* text, const ZQRect& box) {
    auto* made = new RText(text, box, font_.get(), 40, 0, &Stage());
    BindScriptClass(made, RText::kClassName);
    return made;
  };
  const Case cases[] = {
      {"a long line shown, then changed and moved",
       [&](ZQTrinketStage& stage, RText*& text) {
         text = make("abcdefgh", ZQRect(100, 100, 106, 110));
         stage.Update();
         text->SetText("abcdefghij");
         text->MoveTo(300, 200);
       }},
      {"a long line made after the scene is up",
       [&](ZQTrinketStage& stage, RText*& text) {
         stage.Update();
         text = make("abcdefgh", ZQRect(100, 100, 106, 110));
       }},
      {"a box one pixel narrower than its pen moved in steps, as a sliding choice",
       [&](ZQTrinketStage& stage, RText*& text) {
         // "ab": ink 5 wide, the pen 6: centred in a box of 3 it starts a pixel left of it.
         text = make("ab", ZQRect(20, 50, 23, 60));
         for (int step = 0; step < 4; ++step) {
           stage.Update();
           int32_t dx = 15, dy = 0;
           text->MoveBy(dx, dy);
         }
       }},
      {"a long line hidden",
       [&](ZQTrinketStage& stage, RText*& text) {
         text = make("abcdefgh", ZQRect(100, 100, 106, 110));
         stage.Update();
         text->SetVisible(0);
       }},
  };
  for (const Case& c : cases) {
    MakeStage(ZQRect(0, 0, 640, 480));
    RText* text = nullptr;
    c.play(Stage(), text);
    Stage().Update();
    auto expected = PlainCanvas(640, 480);
    expected->CopyRect(*Stage().Backdrop()->Canvas(), 0, 0, 640, 480, 0, 0, kSourceCopy);
    if (text->IsVisible()) text->DrawInto(expected.get());
    const host::Bitmap shown = CanvasPicture(*Stage().Canvas());
    const host::Bitmap wanted = CanvasPicture(*expected);
    int differing = 0;
    for (int y = 0; y < 480; ++y) {
      for (int x = 0; x < 640; ++x) differing += shown.PixelAt(x, y) != wanted.PixelAt(x, y);
    }
    EXPECT_EQ(differing, 0) << c.name;
  }
}
