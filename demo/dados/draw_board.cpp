// Draws the picture of the demo's quiz and players scenes as an indexed PNG
// file: a green chalkboard in a wooden frame on a classroom wall, with a
// chalk ledge. Its palette also holds the colours the scenes' scripts write
// with (entries 15 to 19).
//
//   draw_board OUT_FOLDER
#include <cstdint>

#include "demo/indexed_canvas.h"
#include "demo/picture_program.h"
#include "host/bitmap.h"

namespace {

constexpr int kWidth = 640;
constexpr int kHeight = 480;

enum Ink : uint8_t {
  kBoard = 10,
  kBoardLight,
  kFrame,
  kFrameDark,
  kWall,
  kChalk,        // 15: white chalk, the texts
  kChalkYellow,  // 16: titles, chosen names
  kListGround,   // 17: the score list's background
  kHighlight,    // 18: its highlighted row
  kChalkRed,     // 19: typed letters (a light red, to be read on the highlight)
};

void SetPalette(host::Bitmap& picture) {
  const auto set = [&](Ink ink, uint8_t r, uint8_t g, uint8_t b) {
    picture.Colors()[static_cast<size_t>(ink)] = {r, g, b};
  };
  set(kBoard, 34, 70, 52);
  set(kBoardLight, 38, 74, 55);
  set(kFrame, 150, 100, 56);
  set(kFrameDark, 110, 70, 36);
  set(kWall, 226, 214, 186);
  set(kChalk, 240, 240, 232);
  set(kChalkYellow, 250, 226, 110);
  set(kListGround, 22, 48, 36);
  set(kHighlight, 30, 56, 120);
  set(kChalkRed, 255, 180, 160);
}

host::Bitmap DrawBoard() {
  IndexedCanvas canvas(kWidth, kHeight, kWall, SetPalette);
  canvas.Box(14, 14, 626, 450, kFrameDark);
  canvas.Box(20, 20, 620, 444, kFrame);
  canvas.Box(30, 30, 610, 434, kBoard);
  // Wiped chalk: faint bands across the board.
  for (int y = 60; y < 420; y += 48) canvas.Box(40, y, 600, y + 6, kBoardLight);
  canvas.Box(10, 444, 630, 456, kFrameDark);  // the ledge
  canvas.Box(80, 440, 110, 444, kChalk);      // a stick of chalk on it
  canvas.Box(130, 440, 150, 444, kChalkYellow);
  return canvas.Picture();
}

NamedPictures DrawAll() { return {{"quadro.png", DrawBoard()}}; }

}  // namespace

int main(int argc, char** argv) { return WritePictures("draw_board", argc, argv, DrawAll); }
