// Draws the pictures of the demo's journey scene as indexed PNG files: a map
// on the grass with the house at the bottom and paths to the five
// activities' places (a bridge over a river, a chalkboard, two linked
// stones, a page with blanks, a choice between two arrows), and the star
// token a visited place shows. The map's palette also
// holds the colours the scene's script writes with (entries 20 to 25); its
// texts stand on dark plaques (a band at the top for the title, the player
// and the guide's words, one under each place's name, a band at the bottom
// for the hint), so that they read as well over the grass as over the paths.
//
//   draw_journey OUT_FOLDER
#include <cstdint>

#include "demo/indexed_canvas.h"
#include "demo/picture_program.h"
#include "host/bitmap.h"

namespace {

constexpr int kWidth = 640;
constexpr int kHeight = 480;

enum Ink : uint8_t {
  kGrass = 10,
  kGrassLight,
  kPath,
  kWater,
  kWood,
  kBoard,
  kWall,
  kRoof,
  kStone,
  kGold,        // 19: the star
  kWhite,       // 20: texts on the grass
  kYellow,      // 21: titles, the player's name
  kListGround,  // 22: the players' list
  kHighlight,   // 23: its highlighted row
  kRed,         // 24: typed letters (a light red, to be read on the highlight)
  kDark,        // 25: the star's edge
  kPlaque,      // 26: under the texts
};

void SetPalette(host::Bitmap& picture) {
  const auto set = [&](Ink ink, uint8_t r, uint8_t g, uint8_t b) {
    picture.Colors()[static_cast<size_t>(ink)] = {r, g, b};
  };
  set(kGrass, 86, 150, 70);
  set(kGrassLight, 104, 168, 84);
  set(kPath, 214, 192, 140);
  set(kWater, 70, 130, 200);
  set(kWood, 140, 92, 50);
  set(kBoard, 34, 70, 52);
  set(kWall, 240, 228, 204);
  set(kRoof, 180, 64, 50);
  set(kStone, 150, 150, 150);
  set(kGold, 250, 204, 50);
  set(kWhite, 250, 250, 244);
  set(kYellow, 252, 226, 110);
  set(kListGround, 40, 70, 40);
  set(kHighlight, 30, 56, 120);
  set(kRed, 255, 180, 160);
  set(kDark, 150, 100, 20);
  set(kPlaque, 30, 62, 40);
}

// A dark plaque with a wooden rim, for texts.
void Plaque(IndexedCanvas& canvas, int left, int top, int right, int bottom) {
  canvas.Box(left, top, right, bottom, kWood);
  canvas.Box(left + 2, top + 2, right - 2, bottom - 2, kPlaque);
}

// A path of `width` pixels from (x0, y0) to (x1, y1).
void Path(IndexedCanvas& canvas, double x0, double y0, double x1, double y1, double width) {
  const double steps = 400;
  for (int i = 0; i <= steps; ++i) {
    const double t = i / steps;
    canvas.Disc(x0 + (x1 - x0) * t, y0 + (y1 - y0) * t, width / 2, kPath);
  }
}

host::Bitmap DrawMap() {
  IndexedCanvas canvas(kWidth, kHeight, kGrass, SetPalette);
  for (int y = 70; y < kHeight; y += 36) canvas.Box(0, y, kWidth, y + 4, kGrassLight);
  // Paths from the house to the five places.
  Path(canvas, 320, 420, 120, 200, 16);
  Path(canvas, 320, 420, 320, 180, 16);
  Path(canvas, 320, 420, 520, 200, 16);
  Path(canvas, 320, 420, 120, 350, 16);
  Path(canvas, 320, 420, 520, 350, 16);
  // The house.
  canvas.Box(280, 390, 360, 450, kWall);
  canvas.Polygon({{270, 392}, {320, 350}, {370, 392}}, kRoof);
  canvas.Box(312, 420, 328, 450, kWood);
  // The bridge over a river.
  canvas.Box(60, 150, 180, 250, kWater);
  canvas.Box(50, 188, 190, 212, kWood);
  for (int x = 56; x < 190; x += 16) canvas.Box(x, 182, x + 4, 218, kWood);
  // The chalkboard on its stand.
  canvas.Box(268, 120, 372, 196, kWood);
  canvas.Box(276, 128, 364, 188, kBoard);
  canvas.Box(290, 196, 296, 226, kWood);
  canvas.Box(344, 196, 350, 226, kWood);
  // Two stones linked by a line.
  canvas.Disc(480, 190, 18, kStone);
  canvas.Disc(560, 210, 18, kStone);
  Path(canvas, 480, 190, 560, 210, 4);
  // A page with three lines of blanks.
  canvas.Box(76, 316, 164, 384, kWall);
  for (int y = 330; y < 380; y += 16) canvas.Box(86, y, 154, y + 3, kStone);
  // A choice on a board between two arrows.
  canvas.Box(496, 322, 544, 378, kBoard);
  canvas.Polygon({{490, 336}, {470, 350}, {490, 364}}, kGold);
  canvas.Polygon({{550, 336}, {570, 350}, {550, 364}}, kGold);
  // Under the texts: the top band, each place's name and level, the bottom band.
  canvas.Box(0, 0, kWidth, 106, kPlaque);
  canvas.Box(0, 106, kWidth, 108, kWood);
  Plaque(canvas, 72, 254, 168, 302);
  Plaque(canvas, 268, 236, 372, 284);
  Plaque(canvas, 472, 254, 568, 302);
  Plaque(canvas, 66, 390, 174, 438);
  Plaque(canvas, 466, 390, 574, 438);
  canvas.Box(0, 452, kWidth, 454, kWood);
  canvas.Box(0, 454, kWidth, kHeight, kPlaque);
  return canvas.Picture();
}

host::Bitmap DrawStar() {
  IndexedCanvas canvas(24, 24, 0, SetPalette);
  canvas.Polygon({{12, 0}, {15, 8}, {24, 9}, {17, 15}, {19, 24}, {12, 19}, {5, 24}, {7, 15}, {0, 9}, {9, 8}}, kDark);
  canvas.Polygon({{12, 3}, {14, 9}, {21, 10}, {16, 14}, {17, 21}, {12, 17}, {7, 21}, {8, 14}, {3, 10}, {10, 9}}, kGold);
  return canvas.Picture();
}

NamedPictures DrawAll() { return {{"mapa.png", DrawMap()}, {"ficha.png", DrawStar()}}; }

}  // namespace

int main(int argc, char** argv) { return WritePictures("draw_journey", argc, argv, DrawAll); }
