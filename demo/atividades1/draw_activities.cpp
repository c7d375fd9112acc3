// Draws the pictures of the demo's three activity scenes as indexed PNG
// files: "Ponte" (a river under a bridge with three empty places, a plank,
// the start marks of the planks and the date signs), "Notação" (a
// chalkboard and the bracket of a long division) and "Ligar" (a sheet with
// two columns, the five lines that connect rows of three, in two colours,
// and the "Verificar" button). All of them use one palette, whose program
// colours are set here; entries 10 and 11 are the bridge's date and plank
// label colours.
//
//   draw_activities OUT_FOLDER
#include <cmath>
#include <cstdint>
#include <span>
#include <string>

#include "demo/indexed_canvas.h"
#include "demo/picture_program.h"
#include "host/bitmap.h"

namespace {

constexpr int kWidth = 640;
constexpr int kHeight = 480;
constexpr double kPi = 3.14159265358979;

// The places of the bridge, the height of the matching rows: as the scene scripts use them.
constexpr int kDeckTop = 214;
constexpr int kPlankWidth = 130;
constexpr int kPlankHeight = 28;
constexpr int kPlaceLefts[] = {110, 250, 390};
constexpr int kRowHeight = 60;
constexpr int kLinkWidth = 120;

constexpr int kSkyShades = 24;
enum Ink : uint8_t {
  kTransparent = 0,  // black, a static colour: the frames' see-through pixels
  kDateText = 10,
  kPlankText = 11,
  kSkyTop = 12,  // the sky's shades run from here to kSkyTop + kSkyShades - 1
  kFarBank = kSkyTop + kSkyShades,
  kFarBankDark,
  kWater,
  kWaterLight,
  kWaterDark,
  kBank,
  kBankDark,
  kBankLight,
  kStone,
  kStoneDark,
  kPost,
  kPostDark,
  kSlot,
  kSlotEdge,
  kWood,
  kWoodDark,
  kWoodLight,
  kSign,
  kSignEdge,
  kBoard,
  kBoardLight,
  kFrameWood,
  kFrameWoodDark,
  kChalk,
  kChalkYellow,
  kPaper,
  kPaperLine,
  kPanel,
  kPanelEdge,
  kLink,
  kLinkRight,
  kButton,
  kButtonLight,
  kButtonDark,
  kTitle,
  kInk,
};

// The colours the scene scripts name by number.
static_assert(kChalk == 59 && kChalkYellow == 60 && kTitle == 70 && kInk == 71, "the scene scripts use these");

void SetPalette(host::Bitmap& picture) {
  const std::span<host::Rgb> colours = picture.Colors();
  colours[kDateText] = {250, 246, 226};
  colours[kPlankText] = {62, 34, 14};
  for (int i = 0; i < kSkyShades; ++i) {
    const double t = static_cast<double>(i) / (kSkyShades - 1);
    colours[kSkyTop + i] = {static_cast<uint8_t>(110 + 80 * t), static_cast<uint8_t>(166 + 60 * t),
                            static_cast<uint8_t>(230 + 16 * t)};
  }
  colours[kFarBank] = {104, 160, 92};
  colours[kFarBankDark] = {84, 136, 78};
  colours[kWater] = {56, 120, 180};
  colours[kWaterLight] = {110, 170, 220};
  colours[kWaterDark] = {40, 96, 150};
  colours[kBank] = {108, 176, 70};
  colours[kBankDark] = {84, 148, 54};
  colours[kBankLight] = {150, 204, 98};
  colours[kStone] = {160, 152, 140};
  colours[kStoneDark] = {118, 110, 100};
  colours[kPost] = {120, 80, 44};
  colours[kPostDark] = {86, 56, 30};
  colours[kSlot] = {70, 56, 44};
  colours[kSlotEdge] = {200, 176, 120};
  colours[kWood] = {222, 180, 118};
  colours[kWoodDark] = {176, 128, 72};
  colours[kWoodLight] = {240, 210, 160};
  colours[kSign] = {40, 92, 60};
  colours[kSignEdge] = {22, 60, 36};
  colours[kBoard] = {34, 70, 52};
  colours[kBoardLight] = {38, 74, 55};
  colours[kFrameWood] = {150, 100, 56};
  colours[kFrameWoodDark] = {110, 70, 36};
  colours[kChalk] = {244, 244, 236};
  colours[kChalkYellow] = {246, 226, 120};
  colours[kPaper] = {246, 238, 214};
  colours[kPaperLine] = {214, 206, 186};
  colours[kPanel] = {252, 250, 240};
  colours[kPanelEdge] = {150, 132, 100};
  colours[kLink] = {40, 90, 200};
  colours[kLinkRight] = {30, 150, 60};
  colours[kButton] = {245, 150, 70};
  colours[kButtonLight] = {255, 190, 120};
  colours[kButtonDark] = {190, 100, 30};
  colours[kTitle] = {24, 44, 100};
  colours[kInk] = {24, 20, 40};
}

class Canvas : public IndexedCanvas {
 public:
  Canvas(int width, int height, uint8_t background) : IndexedCanvas(width, height, background, SetPalette) {}
};

// A small repeatable sequence for grass and waves.
class Scatter {
 public:
  int Next(int range) {
    state_ = state_ * 1103515245u + 12345u;
    return static_cast<int>((state_ >> 16) % static_cast<uint32_t>(range));
  }

 private:
  uint32_t state_ = 20260533;
};

// ---- Ponte ----

host::Bitmap DrawBridgeScene() {
  Canvas c(kWidth, kHeight, kSkyTop);
  for (int y = 0; y < 240; ++y) c.Row(0, kWidth, y, static_cast<uint8_t>(kSkyTop + y * kSkyShades / 240));
  c.Below([](int x) { return 170 + 14 * std::sin(x / 70.0); }, kFarBankDark);
  c.Below([](int x) { return 186 + 10 * std::sin(x / 50.0 + 1); }, kFarBank);
  c.Box(0, 244, kWidth, 346, kWater);
  Scatter scatter;
  for (int i = 0; i < 60; ++i) {
    const int x = scatter.Next(kWidth), y = 250 + scatter.Next(90);
    c.Row(x, x + 10 + scatter.Next(14), y, i % 3 ? kWaterLight : kWaterDark);
  }
  c.Below([](int x) { return 340 + 6 * std::sin(x / 40.0); }, kBank);
  for (int i = 0; i < 500; ++i) {
    const int x = scatter.Next(kWidth), y = 350 + scatter.Next(130);
    c.Box(x, y, x + 1, y + 3, i % 2 ? kBankDark : kBankLight);
  }
  // The abutments on either bank and two posts under the joins of the places.
  for (int left : {60, 520}) {
    c.Box(left, 196, left + 50, 352, kStone);
    for (int y = 196; y < 352; y += 16) c.Row(left, left + 50, y, kStoneDark);
    for (int y = 196; y < 352; y += 32) c.Box(left + 24, y, left + 25, y + 16, kStoneDark);
  }
  for (int x : {242, 382}) {
    c.Box(x, kDeckTop + kPlankHeight, x + 8, 330, kPost);
    c.Box(x + 6, kDeckTop + kPlankHeight, x + 8, 330, kPostDark);
  }
  // The empty places, waiting for their planks.
  for (int left : kPlaceLefts) {
    c.Box(left, kDeckTop, left + kPlankWidth, kDeckTop + kPlankHeight, kSlot);
    c.Frame(left, kDeckTop, left + kPlankWidth, kDeckTop + kPlankHeight, 2, kSlotEdge);
  }
  return c.Picture();
}

host::Bitmap DrawPlank() {
  Canvas c(kPlankWidth, kPlankHeight, kWood);
  c.Row(0, kPlankWidth, 1, kWoodLight);
  for (int y : {8, 15, 21}) c.Row(4, kPlankWidth - 4, y, kWoodLight);
  c.Frame(0, 0, kPlankWidth, kPlankHeight, 2, kWoodDark);
  for (int x : {6, kPlankWidth - 8}) {
    c.Box(x, 5, x + 2, 7, kWoodDark);
    c.Box(x, kPlankHeight - 7, x + 2, kPlankHeight - 5, kWoodDark);
  }
  return c.Picture();
}

host::Bitmap DrawDateSign() {
  Canvas c(100, 22, kSign);
  c.Frame(0, 0, 100, 22, 2, kSignEdge);
  return c.Picture();
}

// The start marks of the planks are places, not pictures: one see-through pixel.
host::Bitmap DrawMark() { return Canvas(1, 1, kTransparent).Picture(); }

// ---- Notação ----

host::Bitmap DrawBoardScene() {
  Canvas c(kWidth, kHeight, kBoard);
  Scatter scatter;
  for (int i = 0; i < 90; ++i) {
    const int x = 30 + scatter.Next(kWidth - 60), y = 30 + scatter.Next(kHeight - 60);
    c.Ellipse(x, y, 14 + scatter.Next(20), 3 + scatter.Next(4), kBoardLight);
  }
  c.Frame(0, 0, kWidth, kHeight, 22, kFrameWood);
  c.Frame(0, 0, kWidth, kHeight, 4, kFrameWoodDark);
  c.Frame(18, 18, kWidth - 18, kHeight - 18, 4, kFrameWoodDark);
  // A chalk tray with two sticks.
  c.Box(200, kHeight - 28, 440, kHeight - 18, kFrameWoodDark);
  c.Box(230, kHeight - 32, 262, kHeight - 28, kChalk);
  c.Box(280, kHeight - 32, 300, kHeight - 28, kChalkYellow);
  return c.Picture();
}

// The bracket of a long division: a chalk arc 40 pixels high, opening to the right.
host::Bitmap DrawBracket() {
  Canvas c(10, 40, kTransparent);
  for (int i = 0; i < 12; ++i) {
    const double t0 = i / 12.0, t1 = (i + 1) / 12.0;
    c.Stroke(2 + 4 * std::sin(kPi * t0), 1 + 37 * t0, 2 + 4 * std::sin(kPi * t1), 1 + 37 * t1, 2.5, kChalk);
  }
  return c.Picture();
}

// ---- Ligar ----

host::Bitmap DrawLinkScene() {
  Canvas c(kWidth, kHeight, kPaper);
  for (int y = 24; y < kHeight; y += 24) c.Row(0, kWidth, y, kPaperLine);
  for (int left : {50, 370}) {
    c.Box(left, 130, left + 220, 330, kPanel);
    c.Frame(left, 130, left + 220, 330, 2, kPanelEdge);
    for (int y : {200, 260}) c.Row(left + 10, left + 210, y, kPaperLine);
  }
  return c.Picture();
}

// The line of a connection, 120 pixels wide, from the left row's middle to
// the right row's: `rows` rows down (negative: up). Lines going up hang from
// two rows above their left end, as the activity places them.
host::Bitmap DrawLink(int rows, uint8_t ink) {
  const int height = rows == 0 ? 5 : 2 * kRowHeight + 5;
  Canvas c(kLinkWidth, height, kTransparent);
  const double from_y = rows >= 0 ? 2 : 2 + 2 * kRowHeight;
  const double to_y = rows >= 0 ? 2 + rows * kRowHeight : 2 + (2 + rows) * kRowHeight;
  c.Stroke(2, from_y, kLinkWidth - 3, to_y, 4, ink);
  return c.Picture();
}

host::Bitmap DrawCheckButton() {
  Canvas c(140, 40, kTransparent);
  c.Box(4, 0, 136, 40, kButtonDark);
  c.Box(0, 4, 140, 36, kButtonDark);
  for (double x : {4.0, 135.0}) {
    for (double y : {4.0, 35.0}) c.Disc(x, y, 4, kButtonDark);
  }
  c.Box(3, 3, 137, 35, kButton);
  c.Row(6, 134, 4, kButtonLight);
  c.Row(6, 134, 5, kButtonLight);
  return c.Picture();
}

NamedPictures DrawAll() {
  return {
      {"ponte.png", DrawBridgeScene()},
      {"plank.png", DrawPlank()},
      {"date_sign.png", DrawDateSign()},
      {"mark.png", DrawMark()},
      {"notacao.png", DrawBoardScene()},
      {"bracket.png", DrawBracket()},
      {"ligar.png", DrawLinkScene()},
      {"link_0.png", DrawLink(0, kLink)},
      {"link_1.png", DrawLink(1, kLink)},
      {"link_2.png", DrawLink(2, kLink)},
      {"link_3.png", DrawLink(-2, kLink)},
      {"link_4.png", DrawLink(-1, kLink)},
      {"right_0.png", DrawLink(0, kLinkRight)},
      {"right_1.png", DrawLink(1, kLinkRight)},
      {"right_2.png", DrawLink(2, kLinkRight)},
      {"right_3.png", DrawLink(-2, kLinkRight)},
      {"right_4.png", DrawLink(-1, kLinkRight)},
      {"check.png", DrawCheckButton()},
  };
}

}  // namespace

int main(int argc, char** argv) { return WritePictures("draw_activities", argc, argv, DrawAll); }
