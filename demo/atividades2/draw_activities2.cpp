// Draws the pictures of the demo's two text activity scenes as indexed PNG
// files: "Lacunas" (a notebook page with the word bank's box at its top, the
// three-part tiles of the painted words and of the three kinds of blanks)
// and "Escolha" (a wall with the question's board, the window the choices
// turn in, the pieces of the wall beside the window that hide the choices
// sliding outside it, the two arrows and the "Verificar" button, each arrow
// and the button in three looks: up, pressed, disabled). All of them use one
// palette, whose program colours are set here.
//
//   draw_activities2 OUT_FOLDER
#include <cstdint>
#include <span>
#include <string>

#include "demo/indexed_canvas.h"
#include "demo/picture_program.h"
#include "host/bitmap.h"

namespace {

constexpr int kWidth = 640;
constexpr int kHeight = 480;

// The tiles: a left cap, a middle piece repeated as the word needs, a right cap.
constexpr int kTileHeight = 26;
constexpr int kCapWidth = 6;
constexpr int kMiddleWidth = 8;
// The word bank's box, where a dropped tile goes back home.
constexpr int kBankLeft = 158, kBankTop = 0, kBankRight = 488, kBankBottom = 77;
// The window the choices turn in, and the lanes they slide through beside it,
// as wide as the screen and as high as the window.
constexpr int kWindowLeft = 186, kWindowTop = 232, kWindowRight = 454, kWindowBottom = 288;
constexpr int kWindowEdgeWidth = 3;
// Where the arrows and the button stand, as their manifests place them.
constexpr int kArrowSize = 40;
constexpr int kButtonWidth = 140, kButtonHeight = 40;

enum Ink : uint8_t {
  kTransparent = 0,  // black, a static colour: the frames' see-through pixels and the tiles' words
  kPaper = 10,
  kPaperLine,
  kMargin,
  kBankFace,
  kBankEdge,
  kWall,
  kWallShade,
  kBoard,
  kBoardEdge,
  kWindow,
  kWindowEdge,
  // Tile colours, three per kind: the face, the edge, the left cap's first column.
  kWordFace,
  kWordEdge,
  kWordStart,
  kNounFace,
  kNounEdge,
  kNounStart,
  kVerbFace,
  kVerbEdge,
  kVerbStart,
  kAdjectiveFace,
  kAdjectiveEdge,
  kAdjectiveStart,
  kArrowFace,
  kArrowLight,
  kArrowDark,
  kArrowPressed,
  kDisabledFace,
  kDisabledLight,
  kDisabledDark,
  kMark,
  kTitle,
  kInk,
  kRight,
  kWrong,
};

// The colours the scene scripts and the demo tests name by number.
static_assert(kNounStart == 26 && kVerbStart == 29 && kAdjectiveStart == 32, "the demo tests find the tiles by these");
static_assert(kTitle == 41 && kInk == 42 && kRight == 43 && kWrong == 44, "the scene scripts use these");

void SetPalette(host::Bitmap& picture) {
  const std::span<host::Rgb> colours = picture.Colors();
  colours[kPaper] = {250, 248, 236};
  colours[kPaperLine] = {170, 200, 236};
  colours[kMargin] = {230, 120, 120};
  colours[kBankFace] = {252, 240, 196};
  colours[kBankEdge] = {196, 160, 90};
  colours[kWall] = {226, 214, 240};
  colours[kWallShade] = {206, 192, 226};
  colours[kBoard] = {252, 252, 246};
  colours[kBoardEdge] = {120, 96, 150};
  colours[kWindow] = {255, 255, 255};
  colours[kWindowEdge] = {150, 130, 180};
  colours[kWordFace] = {236, 236, 232};
  colours[kWordEdge] = {176, 176, 168};
  colours[kWordStart] = {150, 150, 142};
  colours[kNounFace] = {176, 212, 250};
  colours[kNounEdge] = {70, 120, 200};
  colours[kNounStart] = {50, 96, 176};
  colours[kVerbFace] = {184, 232, 170};
  colours[kVerbEdge] = {70, 160, 70};
  colours[kVerbStart] = {46, 130, 50};
  colours[kAdjectiveFace] = {252, 214, 160};
  colours[kAdjectiveEdge] = {220, 140, 50};
  colours[kAdjectiveStart] = {190, 110, 30};
  colours[kArrowFace] = {100, 70, 180};
  colours[kArrowLight] = {160, 134, 230};
  colours[kArrowDark] = {66, 44, 130};
  colours[kArrowPressed] = {80, 56, 156};
  colours[kDisabledFace] = {190, 188, 196};
  colours[kDisabledLight] = {216, 214, 222};
  colours[kDisabledDark] = {150, 148, 156};
  colours[kMark] = {255, 255, 255};
  colours[kTitle] = {60, 40, 120};
  colours[kInk] = {48, 44, 60};
  colours[kRight] = {8, 70, 20};
  colours[kWrong] = {140, 20, 20};
}

class Canvas : public IndexedCanvas {
 public:
  Canvas(int width, int height, uint8_t background) : IndexedCanvas(width, height, background, SetPalette) {}
};

// ---- Lacunas ----

host::Bitmap DrawNotebookScene() {
  Canvas c(kWidth, kHeight, kPaper);
  for (int y = 118; y < kHeight; y += 26) c.Row(0, kWidth, y, kPaperLine);
  c.Box(44, 0, 46, kHeight, kMargin);
  c.Box(kBankLeft, kBankTop, kBankRight, kBankBottom, kBankFace);
  c.Frame(kBankLeft, kBankTop, kBankRight, kBankBottom, 2, kBankEdge);
  return c.Picture();
}

struct TileInks {
  uint8_t face, edge, start;
};
constexpr TileInks kTileInks[] = {{kWordFace, kWordEdge, kWordStart},
                                  {kNounFace, kNounEdge, kNounStart},
                                  {kVerbFace, kVerbEdge, kVerbStart},
                                  {kAdjectiveFace, kAdjectiveEdge, kAdjectiveStart}};

// Part 0 the left cap, 1 the middle piece, 2 the right cap; edges 2 pixels
// wide at the top and bottom, the caps' corners cut off.
host::Bitmap DrawTilePart(const TileInks& inks, int part) {
  const int width = part == 1 ? kMiddleWidth : kCapWidth;
  Canvas c(width, kTileHeight, inks.face);
  c.Box(0, 0, width, 2, inks.edge);
  c.Box(0, kTileHeight - 2, width, kTileHeight, inks.edge);
  if (part == 1) return c.Picture();
  const int outer = part == 0 ? 0 : width - 1;
  const int inner = part == 0 ? 1 : width - 2;
  c.Box(outer, 0, outer + 1, kTileHeight, part == 0 ? inks.start : inks.edge);
  c.Box(inner, 0, inner + 1, kTileHeight, inks.edge);
  for (int y : {0, 1, kTileHeight - 2, kTileHeight - 1}) c.Dot(outer, y, kTransparent);
  for (int y : {0, kTileHeight - 1}) c.Dot(inner, y, kTransparent);
  return c.Picture();
}

// ---- Escolha ----

host::Bitmap DrawChoiceScene() {
  Canvas c(kWidth, kHeight, kWall);
  for (int x = 0; x < kWidth; x += 32) c.Box(x, 0, x + 16, kHeight, kWallShade);
  c.Box(50, 100, 590, 200, kBoard);
  c.Frame(50, 100, 590, 200, 4, kBoardEdge);
  c.Box(kWindowLeft, kWindowTop, kWindowRight, kWindowBottom, kWindow);
  c.Frame(kWindowLeft, kWindowTop, kWindowRight, kWindowBottom, kWindowEdgeWidth, kWindowEdge);
  c.Box(50, 390, 590, 440, kBoard);
  c.Frame(50, 390, 590, 440, 2, kBoardEdge);
  return c.Picture();
}

// The part of `scene` from `left` to `right` along the choices' lanes.
host::Bitmap LanePiece(const host::Bitmap& scene, int left, int right) {
  Canvas c(right - left, kWindowBottom - kWindowTop, kWall);
  for (int y = kWindowTop; y < kWindowBottom; ++y) {
    for (int x = left; x < right; ++x) c.Dot(x - left, y - kWindowTop, static_cast<uint8_t>(scene.PixelAt(x, y)));
  }
  return c.Picture();
}

// An arrow button pointing left (`left`) or right, in one of its looks: 0 up, 1 pressed, 2 disabled.
host::Bitmap DrawArrow(bool left, int look) {
  const uint8_t face = look == 2 ? kDisabledFace : look == 1 ? kArrowPressed : kArrowFace;
  const uint8_t light = look == 2 ? kDisabledLight : kArrowLight;
  const uint8_t dark = look == 2 ? kDisabledDark : kArrowDark;
  Canvas c(kArrowSize, kArrowSize, kTransparent);
  c.Disc(19.5, 19.5, 20, dark);
  c.Disc(19.5, 18.5, 18, look == 1 ? face : light);
  c.Disc(19.5, 19.5, 16, face);
  const double tip = left ? 9 : 31, back = left ? 27 : 13;
  c.Polygon({{tip, 20}, {back, 9}, {back, 31}}, kMark);
  return c.Picture();
}

// The "Verificar" button: a check mark on a rounded bar, in one of three looks.
host::Bitmap DrawCheckButton(int look) {
  const uint8_t face = look == 2 ? kDisabledFace : look == 1 ? kArrowPressed : kArrowFace;
  const uint8_t dark = look == 2 ? kDisabledDark : kArrowDark;
  Canvas c(kButtonWidth, kButtonHeight, kTransparent);
  c.Box(6, 0, kButtonWidth - 6, kButtonHeight, dark);
  c.Box(0, 6, kButtonWidth, kButtonHeight - 6, dark);
  for (double x : {6.0, kButtonWidth - 7.0}) {
    for (double y : {6.0, kButtonHeight - 7.0}) c.Disc(x, y, 6, dark);
  }
  c.Box(3, 3, kButtonWidth - 3, kButtonHeight - 3, face);
  c.Stroke(16, 21, 24, 29, 4, kMark);
  c.Stroke(24, 29, 38, 11, 4, kMark);
  return c.Picture();
}

NamedPictures DrawAll() {
  const host::Bitmap choice_scene = DrawChoiceScene();
  // The lanes outside the window's inside: the choices slide under them.
  NamedPictures pictures = {
      {"lacunas.png", DrawNotebookScene()},
      {"escolha.png", choice_scene},
      {"faixa_esquerda.png", LanePiece(choice_scene, 0, kWindowLeft + kWindowEdgeWidth)},
      {"faixa_direita.png", LanePiece(choice_scene, kWindowRight - kWindowEdgeWidth, kWidth)},
  };
  const char* tiles[] = {"palavra", "substantivo", "verbo", "adjetivo"};
  for (int kind = 0; kind < 4; ++kind) {
    for (int part = 0; part < 3; ++part) {
      pictures.emplace_back(std::string(tiles[kind]) + "_" + std::to_string(part) + ".png",
                            DrawTilePart(kTileInks[kind], part));
    }
  }
  for (int look = 0; look < 3; ++look) {
    pictures.emplace_back("anterior_" + std::to_string(look) + ".png", DrawArrow(true, look));
    pictures.emplace_back("proxima_" + std::to_string(look) + ".png", DrawArrow(false, look));
    pictures.emplace_back("verificar_" + std::to_string(look) + ".png", DrawCheckButton(look));
  }
  return pictures;
}

}  // namespace

int main(int argc, char** argv) { return WritePictures("draw_activities2", argc, argv, DrawAll); }
