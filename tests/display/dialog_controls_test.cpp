// The push button and static text of script dialogs, on the headless stage
// over a plain box of index 30 so that their pixels can be read as pictures.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/platform/input.h"
#include "engine/script/dialog_controls.h"
#include "host/message.h"
#include "host/window_constants.h"
#include "tests/display/display_fixtures.h"
#include "tests/script/stage_fixture.h"
#include "tests/support/picture.h"

namespace {

class DialogControlTest : public StageTest {
 protected:
  void SetUp() override {
    StageTest::SetUp();
    // The box has z -1 so that it lies behind the controls. Wherever a control draws nothing its
    // index 30 shows, which the legend writes as a dot.
    Box("ground", ZQRect(0, 0, 40, 40), 30, -1);
    legend_ = BevelLegend(*Stage().OffscreenCanvas());
    legend_['.'] = 30;
  }
  void TearDown() override {
    // The controls were given a bare pointer to font_, so the stage has to go before the fixture
    // destroys the font.
    stage_.reset();
    StageTest::TearDown();
  }

  ZQDialogButton* Button(const char* label, const ZQRect& rect, int32_t id = 5) {
    return new ZQDialogButton(rect, label, id, font_.get(), &Stage());
  }
  ::testing::AssertionResult Shows(int left, int top, const std::vector<std::string>& rows) {
    // Updates first, so the rows describe the control's present state without the test having to
    // redraw.
    Stage().Update();
    return PixelsAre(*Stage().OffscreenCanvas(), left, top, rows, legend_);
  }

  std::unique_ptr<ZQNFNTFont> font_ = BlockFont();
  std::map<char, uint32_t> legend_;
};

}  // namespace

TEST_F(DialogControlTest, RaisedAndPressedBevels) {
  // The rectangle is 10 - 2 = 8 wide and 8 - 2 = 6 high, which gives six rows of eight letters.
  // Raised, the light edge is at the top and left; pressed, the dark edge runs all round.
  ZQDialogButton* button = Button("", ZQRect(2, 2, 10, 8));
  EXPECT_TRUE(Shows(2, 2, {"WWWWWWWK", "WgggggGK", "WgggggGK", "WgggggGK", "WGGGGGGK", "KKKKKKKK"}));
  Send(host::kWmLButtonDown, 4, 4);
  EXPECT_TRUE(button->IsPressed());
  EXPECT_TRUE(Shows(2, 2, {"KKKKKKKK", "KGGGGGGK", "KGggggGK", "KGggggGK", "KGGGGGGK", "KKKKKKKK"}));
}

TEST_F(DialogControlTest, LabelsAndMnemonics) {
  struct Case {
    const char* text;
    const char* label;
    int32_t mnemonic;
    int32_t key;
  };
  // The position counts in the label as shown, after quotes and the ampersand are taken out:
  // "Sa&ir" becomes "Sair" with i at 2. Without an ampersand it is -1 and the key 0, while a lone
  // ampersand gives position 0 and still no key.
  const Case cases[] = {
      {"&Sim", "Sim", 0, 'S'},           {"Sa&ir", "Sair", 2, 'i'}, {"\"&OK\"", "OK", 0, 'O'},
      {"Continuar", "Continuar", -1, 0}, {"&", "", 0, 0},
  };
  for (const Case& c : cases) {
    ZQDialogButton* button = Button(c.text, ZQRect(0, 0, 30, 12));
    EXPECT_EQ(button->Label(), c.label) << c.text;
    EXPECT_EQ(button->MnemonicPosition(), c.mnemonic) << c.text;
    EXPECT_EQ(button->AcceleratorKey(), c.key) << c.text;
    DestroyObject(button);
  }

  // The label is centred one pixel up and left, and moves down and right with the press.
  ZQDialogButton* button = Button("ab", ZQRect(0, 0, 12, 10));
  EXPECT_TRUE(Shows(1, 2, {"gKKgKKg", "gKKgKKg", "gKKgKKg", "ggggggg"}));
  Send(host::kWmLButtonDown, 4, 4);
  // The same four rows as before the press, read one pixel further right and down.
  EXPECT_TRUE(Shows(2, 3, {"gKKgKKg", "gKKgKKg", "gKKgKKg", "ggggggg"}));
  DestroyObject(button);
}

TEST_F(DialogControlTest, ArrowLabelsDrawTrianglesUnlessTheyHaveAMnemonic) {
  Button("<<", ZQRect(0, 0, 16, 16));
  Stage().Update();
  const host::Bitmap& pixels = Stage().OffscreenCanvas()->Pixels();
  // Corners (13, 5), (13, 13) and the tip (5, 9).
  EXPECT_EQ(pixels.PixelAt(12, 6), legend_['K']);
  EXPECT_EQ(pixels.PixelAt(12, 12), legend_['K']);
  EXPECT_EQ(pixels.PixelAt(6, 6), legend_['g']);
  EXPECT_EQ(pixels.PixelAt(6, 12), legend_['g']);

  Button("&v", ZQRect(20, 0, 36, 16));
  Stage().Update();
  EXPECT_EQ(pixels.PixelAt(31, 6), legend_['g']) << "a mnemonic label is text, not an arrow";
}

TEST_F(DialogControlTest, AClickCountsOnlyWhenReleasedOnTheButton) {
  ZQDialogButton* button = Button("OK", ZQRect(10, 10, 30, 20), 7);
  int clicks = 0;
  const CallFunction receiver([&] { ++clicks; });
  button->SetReceiver(&receiver);

  // The press is on the button and the release at (35, 25) is past its right and bottom edges, so
  // the press ends without a click.
  Send(host::kWmLButtonDown, 15, 15);
  Send(host::kWmMouseMove, 35, 25);
  EXPECT_FALSE(button->IsPressed()) << "raised again off the button";
  EXPECT_EQ(button->Bounds(), ZQRect(10, 10, 30, 20)) << "dragging does not move it";
  Send(host::kWmLButtonUp, 35, 25);
  EXPECT_EQ(clicks, 0);

  Send(host::kWmLButtonDown, 15, 15);
  // Leaving and coming back belong to one press, so the release on the button counts once.
  Send(host::kWmMouseMove, 36, 25);
  Send(host::kWmMouseMove, 16, 15);
  EXPECT_TRUE(button->IsPressed()) << "pressed again back on it";
  Send(host::kWmLButtonUp, 16, 15);
  EXPECT_EQ(clicks, 1);
  EXPECT_FALSE(button->IsPressed());
}

TEST_F(DialogControlTest, StaticTextsDrawEveryLineThatStartsInTheBox) {
  // The empty line keeps its own height: the letters of "ab" fill rows 0 to 2, rows 4 to 6 stay
  // blank for it, and "cd ef" fills rows 8 to 10.
  auto* text = new ZQDialogText(ZQRect(0, 0, 15, 14), "ab\r\n\r\ncd ef", font_.get(), &Stage());
  EXPECT_EQ(text->Lines(), (std::vector<std::string>{"ab", "", "cd ef"}));
  EXPECT_FALSE(text->IsTouchy());
  // Baselines 4 pixels apart; the line after the empty one still shows.
  EXPECT_TRUE(Shows(0, 0,
                    {"KK.KK..........", "KK.KK..........", "KK.KK..........", "...............", "...............",
                     "...............", "...............", "...............", "KK.KK....KK.KK.", "KK.KK....KK.KK.",
                     "KK.KK....KK.KK.", "...............", "...............", "..............."}));
  // A character takes 3 pixels, so five of them fill the width of 15 and the text breaks after
  // every second word. The fourth line would need rows 12 to 14, but the box ends with row 13, so
  // it is left out whole and not cut.
  text->SetText("ab cd ef gh ij kl mn");
  EXPECT_EQ(text->Lines(), (std::vector<std::string>{"ab cd", "ef gh", "ij kl", "mn"}));
  EXPECT_TRUE(Shows(0, 11, {"...............", "...............", "..............."}))
      << "a line whose baseline is past the box is left out";
}

TEST_F(DialogControlTest, AStaticTextInABoxShorterThanTheFontShowsItsFirstLine) {
  // Even the first line is taller than this box. It is drawn all the same and cut to the one row
  // there is.
  new ZQDialogText(ZQRect(0, 0, 15, 1), "ab cd", font_.get(), &Stage());
  EXPECT_TRUE(Shows(0, 0, {"KK.KK....KK.KK."}));
}

TEST_F(DialogControlTest, AButtonDrawingWithTheCanvasFontLeavesItsStyleAsItWas) {
  ZQTTFont shared("Arial");
  shared.SetStyle(kFontBold);
  Stage().OffscreenCanvas()->SetFont(&shared);
  // Given no font, the button draws with the one set on the canvas. Others may be using that font,
  // so both its style and its place on the canvas have to be unchanged afterwards.
  new ZQDialogButton(ZQRect(0, 0, 40, 16), "&Sim", 1, nullptr, &Stage());
  Stage().Update();
  EXPECT_EQ(shared.Style(), kFontBold);
  EXPECT_EQ(Stage().OffscreenCanvas()->GetFont(), &shared);
  // The font is a local and the canvas outlives it, so the canvas must let go of it here.
  Stage().OffscreenCanvas()->SetFont(nullptr);
}
