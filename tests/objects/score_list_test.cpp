// RSelList, the score list: typing, entries, the highlight and scrolling as
// tables of member calls with the list's state after them; scores as they
// are drawn; rows on the stage canvas; the mouse; fonts; a full list.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "engine/platform/canvas.h"
#include "engine/platform/font.h"
#include "engine/platform/stream.h"
#include "engine/script/stage.h"
#include "game/objects/score_list.h"
#include "host/window_constants.h"
#include "tests/objects/objects_fixture.h"
#include "tests/support/lend_service.h"
#include "tests/support/nfnt_test_font.h"

namespace {

using Lines = std::vector<std::string>;

// "mode M h H top T typed 'X' valid V | name:score ..."
std::string Shape(const RSelList& list) {
  // Flattening the state into one string lets a single comparison check mode, highlight, scroll
  // position, typed text and entries together. An empty list ends right after the bar.
  std::string shape = "mode " + std::to_string(list.ListMode()) + " h " + std::to_string(list.Highlighted()) + " top " +
                      std::to_string(list.Top()) + " typed '" + list.Typed() + "' valid " +
                      std::to_string(list.EntryIsValid()) + " |";
  for (const SelListEntry& entry : list.Entries()) shape += " " + entry.name + ":" + std::to_string(entry.score);
  return shape;
}

class SelListTest : public ObjectsTest {
 protected:
  // The script variable "list" owns the result. Tests that make several lists destroy the old one
  // before they call this again.
  RSelList* MakeList(int32_t x = 100, int32_t y = 100, int32_t width = 200, int32_t height = 60) {
    auto* list = new RSelList(&Stage(), x, y, width, height);
    BindScriptClass(list, RSelList::kClassName);
    Hold("list", list);
    return list;
  }
  // Runs operations separated by "; ": "add NAME SCORE", "char C" ("_" a
  // space, nothing after "char" an empty text), "back", "delete", "new",
  // "down", "up", "ldown", "lup", "pdown", "pup", "current TEXT", "lines N".
  static void Run(RSelList& list, const std::string& operations) {
    std::stringstream stream(operations);
    std::string operation;
    // Splitting at ';' leaves a space in front of later operations, which the word extraction
    // below skips. Words that are absent stay empty, which is how a bare "char" passes an empty
    // text.
    while (std::getline(stream, operation, ';')) {
      std::stringstream words(operation);
      std::string verb, first, second;
      words >> verb >> first >> second;
      if (verb == "add") {
        list.CallScriptMethod("addListEntry", {first.c_str(), second.c_str(), "0"});
      } else if (verb == "char") {
        list.CallScriptMethod("addChar", {first == "_" ? " " : first.c_str()});
      } else if (verb == "current") {
        Set(list, "currentEntry", {first.c_str()});
      } else if (verb == "lines") {
        Set(list, "visibleLines", {first.c_str()});
      } else {
        const std::pair<const char*, const char*> methods[] = {
            {"back", "deleteChar"},        {"delete", "deleteEntry"},       {"new", "startNewEntry"},
            {"down", "moveHighlightDown"}, {"up", "moveHighlightUp"},       {"ldown", "scrollListLineDown"},
            {"lup", "scrollListLineUp"},   {"pdown", "scrollListPageDown"}, {"pup", "scrollListPageUp"}};
        bool known = false;
        for (const auto& [word, method] : methods) {
          if (verb == word) {
            list.CallScriptMethod(method, {});
            known = true;
          }
        }
        // A misspelt operation fails the test here instead of silently doing nothing and leaving a
        // state that might still match.
        EXPECT_TRUE(known) << "no operation " << verb;
      }
    }
  }
  // A font whose digits are 2 pixels of ink 3 apart, ',' 1 of 2, '-' 3 of 4
  // and letters 2 of 3; ascent 4, descent 1, leading 1.
  static std::vector<uint8_t> BlockFont() {
    NfntFont font = TestNfntFont(255, 4, 1);
    // Four inked rows fill the ascent of 4 and the blank fifth is the descent, so letters and
    // digits leave the bottom row of their line free.
    const std::vector<std::string> two{"##", "##", "##", "##", ".."};
    for (int c = 'A'; c <= 'z'; ++c) font.glyphs[static_cast<size_t>(c)] = TestNfntGlyph(3, 1, two);
    for (int c = '0'; c <= '9'; ++c) font.glyphs[static_cast<size_t>(c)] = TestNfntGlyph(3, 1, two);
    // The comma's ink reaches into the descent row, so a search for score ink has to include that
    // row.
    font.glyphs[','] = TestNfntGlyph(2, 1, {".", ".", ".", "#", "#"});
    font.glyphs['-'] = TestNfntGlyph(4, 1, {"...", "...", "###", "...", "..."});
    return WriteNfnt(font, false);
  }
  // The loaders lent to the services capture nothing, so the font's bytes live in a static member
  // that they can reach. A test fills it before a list asks for the font.
  static std::vector<uint8_t> block_font_;
};

std::vector<uint8_t> SelListTest::block_font_;

struct Case {
  const char* operations;
  const char* shape;
};

TEST_F(SelListTest, TypingOpensFindsAndNamesEntries) {
  // The expected modes read as follows: 0 is browsing with nothing typed, 1 is typed text that
  // matches an existing entry, 2 is typed text that opened an entry, and 3 is an entry opened by
  // startNewEntry. For Amora and Bolo, "b" matches Bolo (mode 1, highlight 1), "e" makes "Be",
  // which nothing begins with, so Be:0 is inserted before Bolo (mode 2), and taking the "e" back
  // removes it and returns to Bolo.
  const Case cases[] = {
      // Each word starts with a capital; a space first or twice is refused.
      {"char a; char n; char _; char l", "mode 2 h 0 top 0 typed 'An L' valid 1 | An L:0"},
      {"char _; char a; char _; char _; char B; char C", "mode 2 h 0 top 0 typed 'A Bc' valid 1 | A Bc:0"},
      {"char", "mode 0 h 0 top 0 typed '' valid 0 |"},
      // The typed text finds the first entry it begins; then opens a new one in its place.
      {"add Amora 10; add Bolo 5; char b", "mode 1 h 1 top 0 typed 'B' valid 1 | Amora:10 Bolo:5"},
      {"add Amora 10; add Bolo 5; char b; char e", "mode 2 h 1 top 0 typed 'Be' valid 1 | Amora:10 Be:0 Bolo:5"},
      {"add Amora 10; add Bolo 5; char b; char e; back", "mode 1 h 1 top 0 typed 'B' valid 1 | Amora:10 Bolo:5"},
      {"add Amora 10; add Bolo 5; char b; back", "mode 0 h 1 top 0 typed '' valid 1 | Amora:10 Bolo:5"},
      {"add Amora 10; char z; char e; back; back", "mode 0 h 0 top 0 typed '' valid 1 | Amora:10"},
      {"add Amora 10; char z; char e; back", "mode 2 h 1 top 0 typed 'Z' valid 1 | Amora:10 Z:0"},
      // startNewEntry: first while browsing, named in place; a name of another entry is not valid.
      {"add Zeca 1; new", "mode 3 h 0 top 0 typed '' valid 0 | :0 Zeca:1"},
      {"add Zeca 1; new; char z", "mode 3 h 0 top 0 typed 'Z' valid 1 | Z:0 Zeca:1"},
      {"add Zeca 1; new; char z; char e; char c; char a", "mode 3 h 0 top 0 typed 'Zeca' valid 0 | Zeca:0 Zeca:1"},
      {"add Zeca 1; new; char z; back", "mode 0 h 0 top 0 typed '' valid 1 | Zeca:1"},
      {"add Zeca 1; new; back", "mode 0 h 0 top 0 typed '' valid 1 | Zeca:1"},
      {"add Bia 1; add Caio 2; char c; new", "mode 3 h 1 top 0 typed 'C' valid 1 | Bia:1 C:0 Caio:2"},
      {"add Bia 1; char b; char i; char a; new", "mode 3 h 0 top 0 typed 'Bia' valid 0 | Bia:0 Bia:1"},
      {"char a; new", "mode 3 h 0 top 0 typed 'A' valid 1 | A:0"},
      // An entry added before the highlighted one leaves the highlight on it, in every mode.
      {"add Bia 1; add Caio 2; down; add Ana 3", "mode 0 h 2 top 0 typed '' valid 1 | Ana:3 Bia:1 Caio:2"},
      {"add Bia 1; add Caio 2; char c; add Ana 3", "mode 1 h 2 top 0 typed 'C' valid 1 | Ana:3 Bia:1 Caio:2"},
      {"add Bia 1; add Caio 2; char c; add Davi 3", "mode 1 h 1 top 0 typed 'C' valid 1 | Bia:1 Caio:2 Davi:3"},
      {"add Bia 1; add Caio 2; char d; add Ana 3; char u",
       "mode 2 h 3 top 0 typed 'Du' valid 1 | Ana:3 Bia:1 Caio:2 Du:0"},
      {"add Bia 1; add Caio 2; char c; new; add Ana 0; char a",
       "mode 3 h 2 top 0 typed 'Ca' valid 1 | Ana:0 Bia:1 Ca:0 Caio:2"},
      {"add Bia 1; char z; add Zoe 4", "mode 2 h 1 top 0 typed 'Z' valid 1 | Bia:1 Z:0 Zoe:4"},
      // Deleting: the highlight stays on an entry; the only one leaves 0.
      {"add Ana 1; delete", "mode 0 h 0 top 0 typed '' valid 0 |"},
      {"add Ana 1; delete; delete", "mode 0 h 0 top 0 typed '' valid 0 |"},
      {"add Ana 1; add Bia 2; down; delete", "mode 0 h 0 top 0 typed '' valid 1 | Ana:1"},
      {"add Ana 1; add Bia 2; char b; delete", "mode 0 h 0 top 0 typed '' valid 1 | Ana:1"},
      // Names are cut to 23 characters; typing stops at 23.
      {"add Abcdefghijklmnopqrstuvwxyz 1", "mode 0 h 0 top 0 typed '' valid 1 | Abcdefghijklmnopqrstuvw:1"},
      {"char a; char b; char c; char d; char e; char f; char g; char h; char i; char j; char k; char l; char m; "
       "char n; char o; char p; char q; char r; char s; char t; char u; char v; char w; char x; char y",
       "mode 2 h 0 top 0 typed 'Abcdefghijklmnopqrstuvw' valid 1 | Abcdefghijklmnopqrstuvw:0"},
      // The highlight writes only while browsing.
      {"add Ana 1; add Bia 2; add Caio 3; add Davi 4; add Eva 5; current d",
       "mode 0 h 0 top 0 typed '' valid 1 | Ana:1 Bia:2 Caio:3 Davi:4 Eva:5"},
      {"add Ana 1; add Bia 2; add Caio 3; add Davi 4; add Eva 5; current D",
       "mode 0 h 3 top 2 typed '' valid 1 | Ana:1 Bia:2 Caio:3 Davi:4 Eva:5"},
      {"add Ana 1; add Bia 2; char b; current A", "mode 1 h 1 top 0 typed 'B' valid 1 | Ana:1 Bia:2"},
  };
  for (const Case& c : cases) {
    // A new list per case keeps typed text, mode and entries from leaking into the next one.
    RSelList* list = MakeList();
    Run(*list, c.operations);
    EXPECT_EQ(Shape(*list), c.shape) << c.operations;
    DestroyObject(list);
  }
}

TEST_F(SelListTest, TheHighlightMovesAndTheListScrollsWhileBrowsing) {
  const std::string six = "add A 1; add B 2; add C 3; add D 4; add E 5; add F 6";
  // Three lines are visible by default, so six entries allow a top of 0 to 3. Three moves down put
  // the highlight on 3, outside rows 0 to 2, and the view recentres with top 2, showing 2 to 4.
  // Moving on to 5 would recentre at top 4, but the last full page starts at 3. With two visible
  // lines that limit becomes 4.
  const Case cases[] = {
      {"down; down", "mode 0 h 2 top 0"},
      {"down; down; down", "mode 0 h 3 top 2"},  // left the bottom: recentred
      {"down; down; down; down; down; down; down", "mode 0 h 5 top 3"},
      {"down; down; down; up; up", "mode 0 h 1 top 0"},
      {"up", "mode 0 h 0 top 0"},
      {"ldown", "mode 0 h 1 top 1"},  // the highlight follows to the top
      {"ldown; ldown; ldown; ldown", "mode 0 h 3 top 3"},
      {"ldown; down; down; lup", "mode 0 h 2 top 0"},  // on the last visible row: up one
      {"pdown", "mode 0 h 3 top 3"},
      {"pdown; pdown", "mode 0 h 3 top 3"},
      {"pdown; down; down; pup", "mode 0 h 2 top 0"},  // below the view: to its last row
      {"lines 2; pdown; pdown; pdown", "mode 0 h 4 top 4"},
      {"lines 0; pdown", "mode 0 h 3 top 3"},              // fewer than 1 line is refused
      {"char b; down; ldown; pdown", "mode 1 h 1 top 0"},  // only while browsing
  };
  for (const Case& c : cases) {
    RSelList* list = MakeList();
    Run(*list, six + "; " + c.operations);
    // These cases leave the entries and the typed text out of the comparison, so the shape is cut
    // before " typed".
    EXPECT_EQ(Shape(*list).substr(0, Shape(*list).find(" typed")), c.shape) << c.operations;
    DestroyObject(list);
  }
}

TEST_F(SelListTest, PropertiesTellWhatCanBeDone) {
  RSelList* list = MakeList();
  // On an empty list the current entry reads as empty text, not as null, which Get would show as
  // "(none)".
  EXPECT_EQ(Get(*list, "currentEntry"), "");
  EXPECT_EQ(Get(*list, "canMoveHighlightDown"), "0");
  Run(*list, "add Ana 1; add Bia 2; add Caio 3; add Davi 4");
  EXPECT_EQ(Get(*list, "currentEntry"), "Ana");
  EXPECT_EQ(Get(*list, "canMoveHighlightDown"), "1");
  EXPECT_EQ(Get(*list, "canMoveHighlightUp"), "0");
  // Four entries against three visible lines leave one row below the view, so the list can scroll
  // down but not yet up.
  EXPECT_EQ(Get(*list, "canScrollListDown"), "1");
  EXPECT_EQ(Get(*list, "canScrollListUp"), "0");
  EXPECT_EQ(Get(*list, "canDeleteChar"), "0");
  EXPECT_EQ(Get(*list, "entryIsNew"), "0");
  // The highlight starts on Ana, so one step down makes Bia the entry that is deleted and
  // reported.
  Run(*list, "down; delete");
  EXPECT_EQ(Get(*list, "deletedEntry"), "Bia");
  EXPECT_EQ(Get(*list, "notifyDeleted"), "1");
  // No remaining entry begins with E, so this character opens a new entry instead of matching one.
  Run(*list, "char e");
  EXPECT_EQ(Get(*list, "entryIsNew"), "1");
  EXPECT_EQ(Get(*list, "canDeleteChar"), "1");
  Run(*list, "delete");
  EXPECT_EQ(Get(*list, "notifyDeleted"), "0") << "a new entry deleted is no name to tell";
  EXPECT_EQ(Get(*list, "deletedEntry"), "");
  Run(*list, "new");
  EXPECT_EQ(Get(*list, "canDeleteChar"), "1") << "the new first entry can be taken back";
  // The limit is 23 characters: after 22 there is room for one more, and the next call uses it up.
  for (int i = 0; i < 22; ++i) list->CallScriptMethod("addChar", {"x"});
  EXPECT_EQ(Get(*list, "canAddChar"), "1");
  list->CallScriptMethod("addChar", {"x"});
  EXPECT_EQ(Get(*list, "canAddChar"), "0");
  EXPECT_EQ(Get(*list, "listIsFull"), "0");
  EXPECT_EQ(Get(*list, "visibleLines"), "3");
}

TEST_F(SelListTest, ScoresHaveCommasAndACap) {
  // The cap works only upwards: 12345678 becomes 9,999,999 while -12345678 keeps its digits. At
  // most two commas are expected, so INT_MIN shows four digits before the first. It is also the
  // value whose negation does not fit in int32_t.
  const std::pair<int32_t, const char*> cases[] = {
      {12345678, "9,999,999"},   {9999999, "9,999,999"}, {1234, "1,234"},   {123, "123"},   {0, "0"},
      {1000, "1,000"},           {-123456, "-123,456"},  {-1000, "-1,000"}, {-999, "-999"}, {-12345678, "-12,345,678"},
      {INT_MIN, "-2147,483,648"}};
  for (const auto& [score, text] : cases) EXPECT_EQ(FormatListScore(score), text) << score;
}

TEST_F(SelListTest, RowsAreDrawnInTheirColoursWithScoresAtTheRightEdge) {
  block_font_ = BlockFont();
  LendService(&ZQServices::load_resource, [](int16_t id, std::string_view type, int32_t) -> ZQIStream* {
    return id == 7 && type == "NFNT" ? new ZQIStreamMem(static_cast<int32_t>(block_font_.size()), block_font_.data())
                                     : nullptr;
  });
  RSelList* list = MakeList(100, 100, 200, 40);
  Set(*list, "textFontID", {"7"});
  // The line height is ascent 4 plus descent 1 plus leading 1; the pixel positions below depend on
  // this 6.
  EXPECT_EQ(list->LineHeight(), 6);
  // Five different indices let a single pixel tell which part of the list painted it.
  const std::pair<const char*, const char*> colours[] = {{"listBackgroundColor", "50"},
                                                         {"highlightedBackgroundColor", "51"},
                                                         {"normalTextColor", "52"},
                                                         {"selectedTextColor", "53"},
                                                         {"matchedTextColor", "54"}};
  for (const auto& [property, index] : colours) Set(*list, property, {index});
  Set(*list, "visibleLines", {"4"});
  // The last operation matches Bolo and moves the highlight to row 1, so one picture holds normal,
  // highlighted, selected and matched colours.
  Run(*list, "add Ana 12345678; add Bolo 1234; add Caio 123; add Davi -123456; char b");
  Tick();
  const host::Bitmap& pixels = Stage().OffscreenCanvas()->Pixels();
  // Row r: the highlight from y 100 + 6r + 1 for 6 rows, ink from 100 + 6r + 2 for 4 rows.
  const auto ink_row = [](int row) { return 100 + 6 * row + 3; };
  EXPECT_EQ(pixels.PixelAt(102, 100), 50u) << "the background, above the highlight";
  EXPECT_EQ(pixels.PixelAt(110, ink_row(0)), 52u) << "Ana in the normal colour";
  EXPECT_EQ(pixels.PixelAt(102, ink_row(1)), 51u) << "Bolo's row highlighted";
  EXPECT_EQ(pixels.PixelAt(110, ink_row(1)), 54u) << "the typed B over Bolo";
  // Letters are 3 pixels wide, so x 113 is one letter after the B tested at 110 and falls on the
  // "o".
  EXPECT_EQ(pixels.PixelAt(113, ink_row(1)), 53u) << "the rest of Bolo in the selected colour";
  // Row 1's highlight covers y 107 to 112, so y 113 is the first line after it.
  EXPECT_EQ(pixels.PixelAt(102, 100 + 6 * 2 + 1), 50u) << "below the highlight";
  // Each score's leftmost ink lies its width from the right edge (300): 9,999,999
  // is 25 wide, 1,234 14, 123 9 and -123,456 24 (digits 3, commas 2, the sign 4).
  const int widths[] = {25, 14, 9, 24};
  for (int row = 0; row < 4; ++row) {
    // Starting at the right edge makes a row without any score ink fail, since its leftmost
    // position would stay 300.
    int leftmost = 300;
    for (int y = 100 + 6 * row + 2; y <= 100 + 6 * row + 6; ++y) {  // the glyphs' rows
      // The scan stops at 160, well right of the names, so that their ink is not taken for a
      // score.
      for (int x = 299; x >= 160; --x) {
        const uint32_t pixel = pixels.PixelAt(x, y);
        // Both background colours have to be excluded because row 1 is painted with the
        // highlight's 51 and the others with 50.
        if (pixel != 50u && pixel != 51u) leftmost = std::min(leftmost, x);
      }
    }
    EXPECT_EQ(leftmost, 300 - widths[row]) << "row " << row;
  }
  // Without scores, nothing right of the names.
  Set(*list, "showScoreAndRank", {"0"});
  Tick();
  // With scores shown, the last digit covers x 297 to 299 and has ink at 298, so background here
  // means that the score is gone.
  EXPECT_EQ(pixels.PixelAt(298, ink_row(0)), 50u);
  DestroyObject(list);
  // The canvas must still have a font once the list that drew on it is destroyed.
  EXPECT_NE(Stage().OffscreenCanvas()->GetFont(), nullptr);
}

TEST_F(SelListTest, FontsThatCannotBeHadKeepTheOldOne) {
  block_font_ = BlockFont();
  LendService(&ZQServices::load_resource, [](int16_t id, std::string_view type, int32_t) -> ZQIStream* {
    // Id 8 yields a stream of four bytes that hold no usable font, while ids other than 7 and 8
    // yield no stream, so both kinds of failure are covered.
    static const uint8_t broken[4] = {};
    if (type != "NFNT") return nullptr;
    if (id == 8) return new ZQIStreamMem(4, broken);
    return id == 7 ? new ZQIStreamMem(static_cast<int32_t>(block_font_.size()), block_font_.data()) : nullptr;
  });
  RSelList* list = MakeList();
  Set(*list, "textFontID", {"7"});
  // The address is kept, not just the size, so the check below proves that the same font object
  // stayed in use.
  const ZQFont* font = &list->Font();
  EXPECT_EQ(list->LineHeight(), 6);
  // Besides the missing 9 and the broken 8, this tries zero, a negative id and 40000, which does
  // not fit in the loader's int16_t.
  for (const char* id : {"9", "8", "0", "-1", "40000"}) Set(*list, "textFontID", {id});
  EXPECT_EQ(&list->Font(), font) << "a missing or broken NFNT keeps the font";
  Set(*list, "textSize", {"30"});
  EXPECT_EQ(Get(*list, "textSize"), std::to_string(font->Size())) << "only TrueType fonts change size";
  // An unknown face leaves textFont empty, yet the list must still have a font that gives a row
  // some height.
  Set(*list, "textFont", {"No Such Face Anywhere"});
  EXPECT_EQ(Get(*list, "textFont"), "");
  EXPECT_GE(list->LineHeight(), 1);
  // A size of 0 and a negative style must not bring the line height below 1 either.
  Set(*list, "textSize", {"0"});
  Set(*list, "textStyle", {"-1"});
  EXPECT_GE(list->LineHeight(), 1);
  Set(*list, "visibleLines", {"-4"});
  EXPECT_EQ(Get(*list, "visibleLines"), "3");
}

TEST_F(SelListTest, TheMouseHighlightsAndADoubleClickSelects) {
  block_font_ = BlockFont();
  LendService(&ZQServices::load_resource, [](int16_t, std::string_view type, int32_t) -> ZQIStream* {
    // This loader ignores the id, so any NFNT request gets the block font.
    return type == "NFNT" ? new ZQIStreamMem(static_cast<int32_t>(block_font_.size()), block_font_.data()) : nullptr;
  });
  RSelList* list = MakeList(100, 100, 200, 40);
  Set(*list, "textFontID", {"1"});
  // Typing "a" matches Ana and leaves the list in mode 1, so the click that follows has to end the
  // typing as well as move the highlight.
  Run(*list, "add Ana 1; add Bia 2; char a");
  Log(list, "list", {"entrySelected"});
  // Row r spans y 100 + 6r + 1 to 100 + 6r + 6 (the descent down).
  Down(150, 108);
  Up(150, 108);
  EXPECT_EQ(Shape(*list), "mode 0 h 1 top 0 typed '' valid 1 | Ana:1 Bia:2");
  // y 102 is in row 0 while the highlight is on row 1, which shows that the event does not depend
  // on hitting the highlighted row.
  StageTest::Send(host::kWmLButtonDoubleClick, 150, 102);
  EXPECT_EQ(TakeEvents(), Lines{"list entrySelected"});
  EXPECT_EQ(list->Highlighted(), 1) << "a double click does not move the highlight";
  // y 114 belongs to row 2, which spans 113 to 118 and has no entry, though it is still inside the
  // list's height of 40.
  StageTest::Send(host::kWmLButtonDoubleClick, 150, 114);  // the empty row below the last entry
  Down(150, 114);
  Up(150, 114);
  EXPECT_EQ(TakeEvents(), Lines{});
  EXPECT_EQ(list->Highlighted(), 1);
  Set(*list, "disabled", {"1"});
  Down(150, 102);
  Up(150, 102);
  StageTest::Send(host::kWmLButtonDoubleClick, 150, 102);
  EXPECT_EQ(TakeEvents(), Lines{});
  EXPECT_EQ(list->Highlighted(), 1);
  Set(*list, "disabled", {"0"});
  // Z sorts after Ana and Bia, so the new entry takes index 2, and the click on row 0 must leave
  // the highlight there.
  Run(*list, "char z");  // naming a new entry: the mouse waits
  Down(150, 102);
  Up(150, 102);
  EXPECT_EQ(list->Highlighted(), 2);
}

TEST_F(SelListTest, AFullListFiresListFullAndMayBeDestroyedByItsHandler) {
  RSelList* list = MakeList();
  // The numbers run from 100 to 198, so the 99 names are different and equally long, and their
  // text order is their numeric order.
  for (int i = 0; i < 99; ++i) {
    const std::string name = "N" + std::to_string(100 + i);
    list->CallScriptMethod("addListEntry", {name.c_str(), "1", "0"});
  }
  EXPECT_EQ(Get(*list, "listIsFull"), "1");
  // Logging starts only once the list is full, so the events counted below come from the refused
  // calls alone.
  Log(list, "list", {"listFull"});
  // Native calls fire the event; a script's member call drops it, as it
  // drops every event fired while a member runs.
  list->AddListEntry("Z", 1, 0);
  list->StartNewEntry();
  // No entry begins with Q, so this character would need a new entry, which a full list refuses.
  // An "n" would simply match.
  list->AddChar("q");
  EXPECT_EQ(TakeEvents(), (Lines{"list listFull", "list listFull", "list listFull"}));
  Run(*list, "add Z 1; new; char q");
  EXPECT_EQ(TakeEvents(), Lines{});
  EXPECT_EQ(list->Typed(), "") << "the typed character is taken back";
  EXPECT_EQ(list->Entries().size(), 99u);
  // A handler that drops the list: the list touches nothing of itself afterwards.
  after_event_ = [this](const std::string&) { DestroyObject(Named<RSelList>("list")); };
  // After this call the pointer is dangling; the checks that follow use only the event log and the
  // script variable.
  list->AddChar("q");
  EXPECT_EQ(TakeEvents(), Lines{"list listFull"});
  EXPECT_EQ(Named<RSelList>("list"), nullptr);
}

}  // namespace
