// The program's string table, and modal dialogs on the headless display,
// placed as their templates are laid out.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/dialog_layout.h"
#include "host/dialog_template.h"
#include "host/input_events.h"
#include "host/message_box.h"
#include "host/modal_dialog.h"
#include "host/resource_image.h"
#include "host/screen.h"
#include "host/text_encoding.h"
#include "host/window.h"
#include "host/window_constants.h"
#include "tests/support/headless_fixture.h"

namespace {

class DialogTest : public HeadlessTest {};

TEST_F(DialogTest, TheStringTable) {
  EXPECT_EQ(host::LoadProgramString(1027),
            host::Utf8ToMacRoman("Clique aqui se não quiser que esta mensagem reapareça."));
  EXPECT_EQ(host::LoadProgramString(1028), "Erro de Sistema");
  EXPECT_EQ(host::LoadProgramString(1003), std::nullopt);
  EXPECT_EQ(host::LoadProgramString(5000), std::nullopt);
  const std::vector<uint8_t> block = {1, 0, 'A', 0, 2, 0, 'B', 0, 'C', 0, 5, 0, 'D', 0};
  EXPECT_EQ(host::ReadStringTableEntry(block, 0), "A");
  EXPECT_EQ(host::ReadStringTableEntry(block, 1), "BC");
  EXPECT_EQ(host::ReadStringTableEntry(block, 2), std::nullopt);
  EXPECT_EQ(host::ReadStringTableEntry(block, 3), std::nullopt);
}

// Shows dialog 128 and gives the input once the program waits for it.
host::DialogAnswer Answer(host::HeadlessDisplay& display, const std::function<void()>& input) {
  bool given = false;
  display.SetWaitHandler([&] {
    ASSERT_FALSE(given) << "the dialog went on waiting";
    given = true;
    input();
  });
  host::DialogRequest request{*host::LoadProgramDialog(128), {{101, "Aviso"}, {103, "Não mostrar"}}};
  host::DialogAnswer answer = host::RunModalDialog(request);
  display.SetWaitHandler({});
  return answer;
}

void Press(uint32_t key, uint32_t character) {
  host::DeliverKey({key, static_cast<uint8_t>(key), false, true, false, character});
}

TEST_F(DialogTest, KeysAndTheCloseRequestEndTheDialog) {
  EXPECT_EQ(Answer(Display(), [] { Press(host::kVkReturn, 13); }).result, 3);
  EXPECT_EQ(Answer(Display(), [] { Press(host::kVkEscape, 27); }).result, host::kDialogCancel);
  EXPECT_EQ(Answer(Display(), [] { host::RequestClose(); }).result, host::kDialogCancel);
  EXPECT_TRUE(host::TopLevelWindows().empty());
}

// Where the dialog and its controls land on the screen: as the template is
// laid out (here without a font, in the base units of a dialog whose font
// does not open), in the middle of the screen.
struct PlacedWarning {
  host::DialogLayout layout = host::LayOutDialog(*host::LoadProgramDialog(128));
  host::IntRect window{(host::Screen::kWidth - layout.width) / 2, (host::Screen::kHeight - layout.height) / 2,
                       (host::Screen::kWidth - layout.width) / 2 + layout.width,
                       (host::Screen::kHeight - layout.height) / 2 + layout.height};

  host::IntPoint CentreOf(uint16_t id) const {
    for (const host::DialogControlLayout& placed : layout.controls) {
      if (placed.control.id != id) continue;
      return {window.left + (placed.rect.left + placed.rect.right) / 2,
              window.top + (placed.rect.top + placed.rect.bottom) / 2};
    }
    ADD_FAILURE() << "no control " << id;
    return {};
  }
};

void Click(host::IntPoint at) {
  host::DeliverMouseMove(at);
  host::DeliverMouseButton(host::MouseButton::kLeft, true);
  host::DeliverMouseButton(host::MouseButton::kLeft, false);
}

TEST_F(DialogTest, TheDialogIsLaidOutFromItsTemplateAndClickedWhereItsControlsAre) {
  const PlacedWarning placed;
  EXPECT_EQ(placed.layout.base, (host::DialogBaseUnits{6, 13}));
  const host::DialogAnswer answer = Answer(Display(), [&] {
    ASSERT_EQ(host::TopLevelWindows().size(), 1u);
    EXPECT_EQ(host::GetWindowRect(host::TopLevelWindows()[0]), placed.window);
    Click(placed.CentreOf(102));  // the check box
    Click(placed.CentreOf(2));    // "Continuar"
  });
  EXPECT_EQ(answer.result, 2);
  EXPECT_TRUE(answer.IsChecked(102));
}

TEST_F(DialogTest, TheDialogIsDrawnInTheMiddleOfTheScreen) {
  const PlacedWarning placed;
  const host::DialogLayout& layout = placed.layout;
  Answer(Display(), [&] {
    // The caption bar's blue under the top frame, then a row of the grey face
    // before the client area; black around the dialog.
    const host::Screen& screen = host::TheScreen();
    auto colour = [&](int x, int y) { return screen.SystemPalette()[screen.PixelAt(x, y)]; };
    const int caption_top = placed.window.top + layout.frame_width;
    const int client_top = caption_top + layout.caption_height;
    EXPECT_EQ(colour(320, caption_top - 1), (host::Rgb{192, 192, 192}));
    EXPECT_EQ(colour(320, caption_top), (host::Rgb{0, 0, 128}));
    EXPECT_EQ(colour(320, client_top - 2), (host::Rgb{0, 0, 128}));
    EXPECT_EQ(colour(320, client_top - 1), (host::Rgb{192, 192, 192}));
    EXPECT_EQ(colour(320, 240), (host::Rgb{192, 192, 192}));
    EXPECT_EQ(colour(placed.window.left - 1, 240), (host::Rgb{0, 0, 0}));
    EXPECT_EQ(colour(placed.window.left + 1, 240), (host::Rgb{192, 192, 192}));
    EXPECT_EQ(screen.PixelAt(5, 5), 0);
    Press(host::kVkEscape, 27);
  });
}

// Where the desktop cannot show a message box, the text goes to stderr and,
// when the program's window can be seen, the box shows in it.
TEST_F(DialogTest, AMessageBoxTheDesktopCannotShowShowsInTheProgramsOwnWindow) {
  Display().SetShowsWindows(true);
  const std::string text = host::Utf8ToMacRoman("O jogo não pode começar.");
  struct Case {
    uint32_t flags;
    uint32_t key;
    int answer;
  };
  for (const Case& c :
       {Case{host::kMbOk | host::kMbIconError, host::kVkReturn, host::kIdOk},
        Case{host::kMbOk, host::kVkEscape, host::kIdOk}, Case{host::kMbYesNoCancel, host::kVkEscape, host::kIdCancel},
        Case{host::kMbYesNo, host::kVkEscape, host::kIdYes}, Case{host::kMbYesNo, host::kVkReturn, host::kIdYes}}) {
    SCOPED_TRACE(c.flags);
    bool shown = false;
    Display().SetWaitHandler([&] {
      ASSERT_FALSE(shown) << "the box went on waiting";
      shown = true;
      ASSERT_EQ(host::TopLevelWindows().size(), 1u);
      const host::Screen& screen = host::TheScreen();
      EXPECT_EQ(screen.SystemPalette()[screen.PixelAt(320, 240)], (host::Rgb{192, 192, 192}));
      Press(c.key, c.key == host::kVkReturn ? 13 : 27);
    });
    testing::internal::CaptureStderr();
    EXPECT_EQ(host::ShowMessageBox(text, "Erro", c.flags), c.answer);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "Erro: O jogo não pode começar.\n");
    EXPECT_TRUE(shown);
    EXPECT_TRUE(host::TopLevelWindows().empty());
  }
  Display().SetWaitHandler({});
}

TEST_F(DialogTest, TheOwnMessageBoxIsTheProgramsMessageDialogWithTheBoxsButtons) {
  Display().SetShowsWindows(true);
  host::DialogRequest shown;
  const host::DialogHook previous = host::SetDialogHook([&](const host::DialogRequest& request) {
    shown = request;
    return host::DialogAnswer{7, {}};  // "No"
  });
  const std::string long_text(600, 'x');
  testing::internal::CaptureStderr();
  EXPECT_EQ(host::ShowMessageBox(long_text, "Pergunta", host::kMbYesNo), host::kIdNo);
  testing::internal::GetCapturedStderr();
  host::SetDialogHook(previous);
  const host::DialogTemplate plain = *host::LoadProgramDialog(129);
  EXPECT_EQ(shown.layout.caption, "Pergunta");
  EXPECT_EQ(shown.texts.at(101), long_text);
  // The text takes as many lines as it needs; the buttons move down with the dialog's bottom.
  const int16_t grown = static_cast<int16_t>(shown.layout.height - plain.height);
  EXPECT_GT(grown, 0);
  EXPECT_EQ(shown.layout.Control(101)->height, plain.Control(101)->height + grown);
  ASSERT_EQ(shown.layout.controls.size(), 3u);
  const host::DialogControl& yes = shown.layout.controls[1];
  const host::DialogControl& no = shown.layout.controls[2];
  EXPECT_EQ(yes.text, "Yes");
  EXPECT_EQ(no.text, "No");
  EXPECT_EQ(yes.style & host::kBsTypeMask, host::kBsDefPushButton);
  EXPECT_EQ(no.style & host::kBsTypeMask, host::kBsPushButton);
  EXPECT_EQ(no.x + no.width, plain.Control(1)->x + plain.Control(1)->width);
  EXPECT_EQ(no.y, plain.Control(1)->y + grown);
  EXPECT_LT(yes.x + yes.width, no.x);
}

TEST_F(DialogTest, AMessageBoxThatNothingCanShowIsAnsweredAtOnce) {
  // The headless display shows nothing: a wait would end the test.
  testing::internal::CaptureStderr();
  EXPECT_EQ(host::ShowMessageBox("Texto", "Aviso", host::kMbYesNo), host::kIdYes);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "Aviso: Texto\n");
  EXPECT_TRUE(host::TopLevelWindows().empty());
}

}  // namespace
