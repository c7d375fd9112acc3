// Reading DIALOG templates (the program's own, and standard and extended ones
// compiled by windres from fixtures/dialogs.rc) and laying them out in pixels
// as the dialog manager would.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "host/dialog_layout.h"
#include "host/dialog_template.h"
#include "host/resource_image.h"
#include "resources/program_resources.h"
#include "tests/display/dialog_fixtures.h"

namespace {

std::string Hex(uint32_t value) {
  // Eight digits and the end mark are the most a 32-bit value needs. The digits come out in
  // capitals without leading zeros, so the expected texts must be written that way.
  char text[16];
  std::snprintf(text, sizeof text, "%X", value);
  return text;
}

// A control as "class id 'text' x,y wxh style".
std::string Shape(const host::DialogControl& c) {
  // Class and text can each be a number or a string. A numbered class is written in hex, such as
  // 80 for a button and 82 for a static text; a numbered text gets a # in place of quotes, which
  // keeps #310 apart from the string '310'.
  return (c.class_is_number ? Hex(c.class_number) : c.class_name) + " " + std::to_string(c.id) + " " +
         (c.text_is_number ? "#" + std::to_string(c.text_number) : "'" + c.text + "'") + " " + std::to_string(c.x) +
         "," + std::to_string(c.y) + " " + std::to_string(c.width) + "x" + std::to_string(c.height) + " " +
         Hex(c.style);
}

// The dialog's own line, then a line for each control.
std::string Shape(const host::DialogTemplate& dialog) {
  std::string shape = (dialog.extended ? "DIALOGEX " : "DIALOG ") + std::to_string(dialog.width) + "x" +
                      std::to_string(dialog.height) + " " + Hex(dialog.style) + " '" + dialog.caption + "' " +
                      std::to_string(dialog.point_size) + " '" + dialog.face_name + "'";
  for (const host::DialogControl& c : dialog.controls) shape += "\n" + Shape(c);
  return shape;
}

class DialogTemplateTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A failed load stops the test here, before its body looks for templates in an image that is
    // not there.
    ASSERT_TRUE(image_.Load(bytes_));
    // Installed again for every test, so that the templates below 300 do not depend on what an
    // earlier test left in place.
    host::InstallProgramResources(EmbeddedProgramResources());
  }

  // Templates from 300 on are the tests' own, those below the program's.
  std::span<const uint8_t> DialogData(uint16_t id) const {
    const host::ResourceImage& image = id >= 300 ? image_ : host::ProgramResources();
    const host::ResourceImage::Entry* entry =
        image.Find(host::ResourceName::Number(host::kResDialog), host::ResourceName::Number(id));
    // An id that is not found gives an empty span, which the truncation test checks for before it
    // starts cutting.
    return entry ? entry->data : std::span<const uint8_t>();
  }

  // Declared before image_, so the bytes are read before the image is loaded and are destroyed
  // after it.
  std::vector<uint8_t> bytes_ = TestDialogResources();
  host::ResourceImage image_;
};

}  // namespace

TEST_F(DialogTemplateTest, TheProgramsDialogs) {
  const std::optional<host::DialogTemplate> warning = host::LoadProgramDialog(128);
  ASSERT_TRUE(warning);
  EXPECT_EQ(Shape(*warning),
            "DIALOG 223x109 80C800C0 'Quorvane 6th Grade' 8 'MS Sans Serif'\n"
            "80 3 'Sair' 166,88 50x14 50010001\n"
            "80 2 'Continuar' 48,88 50x14 50010000\n"
            "82 101 '' 7,6 209x60 50020000\n"
            "80 102 '' 7,70 12x10 50010003\n"
            "82 103 '' 25,71 191x8 50020000");
  const std::optional<host::DialogTemplate> notice = host::LoadProgramDialog(129);
  ASSERT_TRUE(notice);
  ASSERT_NE(notice->Control(1), nullptr);
  EXPECT_EQ(Shape(*notice->Control(1)), "80 1 'OK' 129,74 50x14 50010001");
  // Controls are looked up by id, and an id the dialog does not have gives null. A dialog number
  // the program does not have gives an empty optional below.
  EXPECT_EQ(notice->Control(102), nullptr);
  EXPECT_FALSE(host::LoadProgramDialog(130));
}

TEST_F(DialogTemplateTest, StandardAndExtendedTemplates) {
  const auto standard = host::ParseDialogTemplate(DialogData(300));
  ASSERT_TRUE(standard);
  // These controls vary how a template can name things: classes by number and by name (BUTTON,
  // STATIC), and texts as strings, as nothing, and as the number 310.
  EXPECT_EQ(Shape(*standard),
            "DIALOG 160x80 80C000C0 'Pergunta' 8 'MS Sans Serif'\n"
            "82 101 'Voc\x90 quer sair?' 8,8 144x20 50020000\n"
            "80 1 '&Sim' 20,56 50x14 50010001\n"
            "80 2 '&N\x8Bo' 90,56 50x14 50010000\n"
            "BUTTON 102 'Lembrar' 8,36 60x10 50012003\n"
            "80 103 'Um' 80,36 30x10 50010009\n"
            "80 104 'Grupo' 4,30 110x20 50000007\n"
            "STATIC 105 '' 120,8 30x10 50000007\n"
            "STATIC 106 #310 130,30 20x20 5000020E\n"
            "81 107 '' 8,20 50x12 50810000");
  // The extended form stores its fields in another layout, yet it has to come out in the same
  // structure with only the flag telling them apart.
  const auto extended = host::ParseDialogTemplate(DialogData(301));
  ASSERT_TRUE(extended);
  EXPECT_EQ(Shape(*extended),
            "DIALOGEX 120x60 80C000C0 'Estendido' 8 'MS Sans Serif'\n"
            "82 101 'Pronto' 8,8 100x10 50020002\n"
            "80 4471 '&Ok' 35,36 50x14 50010000");
}

TEST_F(DialogTemplateTest, TruncatedTemplatesAreRefused) {
  // Covers templates of both kinds and from both images. The whole template must parse first, or
  // refusing the shorter pieces would prove nothing.
  for (uint16_t id : {128, 129, 200, 300, 301, 302}) {
    const std::span<const uint8_t> whole = DialogData(id);
    ASSERT_FALSE(whole.empty()) << id;
    ASSERT_TRUE(host::ParseDialogTemplate(whole)) << id;
    for (size_t size = 0; size < whole.size(); ++size) {
      // The last control may end in padding that the template does not need.
      if (host::ParseDialogTemplate(whole.first(size))) {
        // Up to three bytes at the end may be missing, since padding to a multiple of four is no
        // longer than that. A template of 100 bytes may thus be accepted at 97 bytes but not at
        // 96.
        EXPECT_GE(size + 3, whole.size()) << id << " cut to " << size;
      }
    }
  }
}

TEST_F(DialogTemplateTest, ControlsArePlacedInPixelsInsideTheFrame) {
  const auto dialog = host::ParseDialogTemplate(DialogData(301));
  ASSERT_TRUE(dialog);
  const host::DialogLayout layout = host::LayOutDialog(*dialog);
  const host::DialogBaseUnits base = layout.base;
  ASSERT_GT(base.x, 0);
  ASSERT_GT(base.y, 0);
  EXPECT_EQ(layout.font_height, base.y);
  EXPECT_EQ(layout.frame_width, host::kDialogFrameWidth);
  EXPECT_EQ(layout.caption_height, host::kCaptionHeight);
  // A horizontal dialog unit is a quarter of base.x and a vertical one an eighth of base.y; adding
  // 2 or 4 before dividing rounds to the nearest pixel. With base units of 7 by 13, a width of 120
  // gives 842 / 4 = 210 and a height of 60 gives 784 / 8 = 98. The frame counts on both sides, the
  // caption once.
  EXPECT_EQ(layout.width, 2 * host::kDialogFrameWidth + (120 * base.x + 2) / 4);
  EXPECT_EQ(layout.height, 2 * host::kDialogFrameWidth + host::kCaptionHeight + (60 * base.y + 4) / 8);
  ASSERT_EQ(layout.controls.size(), 2u);
  // The template names these classes by the numbers 82 and 80, and the layout turns them into
  // window class names.
  EXPECT_EQ(layout.controls[0].class_name, "static");
  EXPECT_EQ(layout.controls[1].class_name, "button");
  const host::IntRect& button = layout.controls[1].rect;
  // Places are measured from the window's outer corner, so the left edge includes one frame and
  // the top edge one frame and the caption. With base units of 7 by 13, 35 becomes 247 / 4 = 61
  // and 36 becomes 472 / 8 = 59. The button's own size includes neither.
  EXPECT_EQ(button.left, host::kDialogFrameWidth + (35 * base.x + 2) / 4);
  EXPECT_EQ(button.top, host::kDialogFrameWidth + host::kCaptionHeight + (36 * base.y + 4) / 8);
  EXPECT_EQ(button.Width(), (50 * base.x + 2) / 4);
  EXPECT_EQ(button.Height(), (14 * base.y + 4) / 8);
}

TEST_F(DialogTemplateTest, TheTemplateFontGivesTheBaseUnitsAndTheSystemFontStandsInWithoutOne) {
  const auto with_font = host::ParseDialogTemplate(DialogData(300));
  const auto without_font = host::ParseDialogTemplate(DialogData(302));
  ASSERT_TRUE(with_font && without_font);
  const host::DialogLayout small = host::LayOutDialog(*with_font);
  const host::DialogLayout system = host::LayOutDialog(*without_font);
  // 8 points make letters 11 pixels high (DejaVu Sans stands for the face
  // named); the system font stands in at 14 pixels, in bold.
  EXPECT_EQ(small.base, (host::DialogBaseUnits{7, 13}));
  EXPECT_EQ(system.base, (host::DialogBaseUnits{10, 16}));
  EXPECT_EQ(system.font_height, 16);
  // The font the layout measured is the one the dialog is drawn in; without
  // any font the base units still stand.
  const std::unique_ptr<host::Font> font = host::OpenDialogFont(*with_font);
  ASSERT_NE(font, nullptr);
  EXPECT_EQ(font->Metrics().ascent + font->Metrics().descent, small.font_height);
  // Passing in the font that was opened for the template must give the same units as leaving the
  // argument out.
  EXPECT_EQ(host::LayOutDialog(*with_font, font.get()).base, small.base);
  // An explicit null means that there is no font at all, which is not the same as leaving the
  // argument out: the width falls back to 6 where the measured font gives 7.
  const host::DialogLayout no_font = host::LayOutDialog(*with_font, nullptr);
  EXPECT_EQ(no_font.base, (host::DialogBaseUnits{6, 13}));
  EXPECT_EQ(no_font.font_height, 13);
}
