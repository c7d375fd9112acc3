// Draws the demo's pictures as indexed PNG files: the first scene (a house
// with a garden under a summer sky), the frames of a bird that flies over
// it, the three looks of a button, the pointer shown over dialogs, a ball, a
// basket of apples, the two frames of a frog, a key pointer, the guide Lia (a
// head with long hair and a ribbon, its mouth frames and a blink, an arm that
// hangs or waves, a body in a dress) and the bubble her words show in; and
// writes the button's click sound and the ball's bounce. Every picture uses one palette, whose
// program colours (entries 10 to 245) are set here; the others stay black
// for the static colours.
//
//   draw_pictures OUT_FOLDER
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "common/png_file.h"
#include "demo/indexed_canvas.h"
#include "host/bitmap.h"
#include "tools/smk/movie_sources.h"

namespace {

constexpr int kWidth = 640;
constexpr int kHeight = 480;
constexpr double kPi = 3.14159265358979;

// Palette entries.
enum Ink : uint8_t {
  kSkyTop = 10,  // the sky's shades run from here to kSkyTop + kSkyShades - 1
  kSun = 50,
  kSunRim,
  kBasket,
  kCloud,
  kCloudShade,
  kFarHill,
  kFarHillShade,
  kNearHill,
  kNearHillShade,
  kGrass,
  kGrassDark,
  kGrassLight,
  kPath,
  kPathEdge,
  kWall,
  kWallShade,
  kRoof,
  kRoofDark,
  kDoor,
  kDoorKnob,
  kGlass,
  kFrame,
  kChimney,
  kTrunk,
  kTrunkDark,
  kLeaves,
  kLeavesDark,
  kLeavesLight,
  kApple,
  kFlowerRed,
  kFlowerYellow,
  kFlowerPink,
  kFlowerCentre,
  kFence,
  kFenceShade,
  kOutline,
  kBird,
  kBirdWing,
  kBirdBeak,
  kButtonFace,
  kButtonLight,
  kButtonShadow,
  kButtonPressed,
  kButtonGrey,
  kButtonGreyLight,
  kButtonMark,
  kPointerEdge,
  kSunGlow,  // three shades for the rays, in turn round the sun; a timer turns them
  kBasketDark = kSunGlow + 3,
  kFrog,
  kFrogDark,
  kFrogBelly,
  kSkin,
  kSkinShade,
  kHair,
  kEyeWhite,
  kEye,
  kMouth,
  kTongue,
  kShirt,
  kShirtShade,
  kRibbon,
  kShoe,
  kTransparent = 0,  // black, a static colour: the frames' see-through pixels
};
constexpr int kSkyShades = 40;

struct Colour {
  uint8_t r, g, b;
};

void SetPalette(host::Bitmap& picture) {
  auto set = [&](int index, Colour c) { picture.Colors()[static_cast<size_t>(index)] = {c.r, c.g, c.b}; };
  for (int i = 0; i < kSkyShades; ++i) {
    const double t = static_cast<double>(i) / (kSkyShades - 1);
    set(kSkyTop + i,
        {static_cast<uint8_t>(60 + 110 * t), static_cast<uint8_t>(130 + 90 * t), static_cast<uint8_t>(220 + 20 * t)});
  }
  set(kSun, {250, 214, 60});
  set(kSunRim, {240, 170, 40});
  set(kBasket, {196, 140, 72});
  set(kCloud, {240, 244, 250});
  set(kCloudShade, {200, 212, 230});
  set(kFarHill, {96, 150, 120});
  set(kFarHillShade, {80, 130, 108});
  set(kNearHill, {90, 170, 70});
  set(kNearHillShade, {70, 146, 58});
  set(kGrass, {100, 184, 64});
  set(kGrassDark, {74, 150, 48});
  set(kGrassLight, {140, 206, 90});
  set(kPath, {222, 196, 140});
  set(kPathEdge, {186, 156, 104});
  set(kWall, {244, 226, 180});
  set(kWallShade, {214, 192, 146});
  set(kRoof, {200, 60, 50});
  set(kRoofDark, {150, 40, 36});
  set(kDoor, {140, 86, 46});
  set(kDoorKnob, {240, 200, 70});
  set(kGlass, {150, 206, 240});
  set(kFrame, {250, 250, 244});
  set(kChimney, {160, 80, 60});
  set(kTrunk, {126, 84, 50});
  set(kTrunkDark, {96, 62, 36});
  set(kLeaves, {56, 140, 56});
  set(kLeavesDark, {40, 110, 44});
  set(kLeavesLight, {90, 170, 70});
  set(kApple, {220, 40, 40});
  set(kFlowerRed, {230, 60, 70});
  set(kFlowerYellow, {250, 220, 60});
  set(kFlowerPink, {240, 140, 190});
  set(kFlowerCentre, {250, 190, 40});
  set(kFence, {236, 236, 226});
  set(kFenceShade, {190, 190, 180});
  set(kOutline, {50, 40, 40});
  set(kBird, {60, 70, 110});
  set(kBirdWing, {40, 48, 84});
  set(kBirdBeak, {240, 160, 40});
  set(kButtonFace, {70, 130, 200});
  set(kButtonLight, {150, 196, 240});
  set(kButtonShadow, {30, 60, 110});
  set(kButtonPressed, {50, 100, 170});
  set(kButtonGrey, {150, 150, 156});
  set(kButtonGreyLight, {196, 196, 200});
  set(kButtonMark, {250, 250, 240});
  set(kPointerEdge, {252, 252, 252});
  set(kSunGlow, {252, 240, 150});
  set(kSunGlow + 1, {250, 214, 90});
  set(kSunGlow + 2, {244, 180, 60});
  set(kBasketDark, {150, 100, 50});
  set(kFrog, {80, 180, 60});
  set(kFrogDark, {40, 120, 40});
  set(kFrogBelly, {200, 230, 120});
  set(kSkin, {236, 190, 150});
  set(kSkinShade, {206, 156, 118});
  set(kHair, {90, 52, 30});
  set(kEyeWhite, {250, 250, 250});
  set(kEye, {40, 70, 50});
  set(kMouth, {130, 30, 40});
  set(kTongue, {220, 100, 110});
  set(kShirt, {240, 150, 40});
  set(kShirtShade, {200, 116, 30});
  set(kRibbon, {220, 50, 110});
  set(kShoe, {70, 44, 30});
}

class Canvas : public IndexedCanvas {
 public:
  Canvas(int width, int height, uint8_t background) : IndexedCanvas(width, height, background, SetPalette) {}
};

// A small repeatable sequence for grass and flowers.
class Scatter {
 public:
  int Next(int range) {
    state_ = state_ * 1103515245u + 12345u;
    return static_cast<int>((state_ >> 16) % static_cast<uint32_t>(range));
  }

 private:
  uint32_t state_ = 20260417;
};

void DrawSky(Canvas& c) {
  for (int y = 0; y < 300; ++y)
    c.Row(0, kWidth, y, static_cast<uint8_t>(kSkyTop + std::min(kSkyShades - 1, y * kSkyShades / 300)));
}

void DrawSun(Canvas& c) {
  const double cx = 548, cy = 78;
  for (int i = 0; i < 12; ++i) {
    const double a = i * kPi / 6;
    const double s = std::sin(a), k = std::cos(a);
    c.Polygon({{cx + 46 * k - 6 * s, cy + 46 * s + 6 * k},
               {cx + 70 * k, cy + 70 * s},
               {cx + 46 * k + 6 * s, cy + 46 * s - 6 * k}},
              static_cast<uint8_t>(kSunGlow + i % 3));
  }
  c.Disc(cx, cy, 42, kSunRim);
  c.Disc(cx, cy, 38, kSun);
  // A smile: the game is for children.
  c.Disc(cx - 13, cy - 8, 4, kOutline);
  c.Disc(cx + 13, cy - 8, 4, kOutline);
  for (int x = -16; x <= 16; ++x) {
    const double y = cy + 10 + 8 * std::sqrt(std::max(0.0, 1 - (x / 17.0) * (x / 17.0)));
    c.Box(static_cast<int>(cx + x), static_cast<int>(y), static_cast<int>(cx + x) + 1, static_cast<int>(y) + 3,
          kOutline);
  }
}

void DrawCloud(Canvas& c, double x, double y, double size) {
  const double parts[][3] = {{0, 8, 22}, {26, 0, 28}, {54, 8, 22}, {14, 14, 20}, {40, 14, 20}};
  for (const auto& p : parts) c.Disc(x + p[0] * size, y + p[1] * size + 3, p[2] * size, kCloudShade);
  for (const auto& p : parts) c.Disc(x + p[0] * size, y + p[1] * size, p[2] * size, kCloud);
}

void DrawHills(Canvas& c) {
  auto far = [](int x) { return 236 + 22 * std::sin(x / 90.0) + 12 * std::sin(x / 37.0 + 1.3); };
  auto near = [](int x) { return 292 + 26 * std::sin(x / 120.0 + 2.2) + 8 * std::sin(x / 45.0); };
  c.Below([&](int x) { return far(x) + 4; }, kFarHillShade);
  c.Below(far, kFarHill);
  c.Below([&](int x) { return far(x) + 40; }, kFarHillShade);
  c.Below(near, kNearHill);
  c.Below([&](int x) { return near(x) + 30; }, kNearHillShade);
  c.Below([](int x) { return 352 + 6 * std::sin(x / 70.0); }, kGrass);
}

void DrawGrass(Canvas& c, Scatter& scatter) {
  for (int i = 0; i < 900; ++i) {
    const int x = scatter.Next(kWidth), y = 360 + scatter.Next(120);
    const uint8_t ink = scatter.Next(3) == 0 ? kGrassLight : kGrassDark;
    c.Box(x, y - 2 - scatter.Next(4), x + 1, y, ink);
  }
}

void DrawPath(Canvas& c) {
  c.Polygon({{236, 336}, {262, 336}, {330, 400}, {360, 480}, {250, 480}, {248, 404}}, kPathEdge);
  c.Polygon({{240, 338}, {258, 338}, {324, 402}, {350, 480}, {258, 480}, {254, 404}}, kPath);
}

void DrawHouse(Canvas& c) {
  const int left = 150, right = 330, top = 230, bottom = 340;
  c.Box(290, 160, 314, 214, kOutline);
  c.Box(292, 162, 312, 214, kChimney);
  c.Box(left - 2, top - 2, right + 2, bottom + 2, kOutline);
  c.Box(left, top, right, bottom, kWall);
  c.Box(left, top, left + 12, bottom, kWallShade);
  c.Polygon({{left - 22, top + 4}, {(left + right) / 2.0, 146}, {right + 22, top + 4}}, kOutline);
  c.Polygon({{left - 16, top}, {(left + right) / 2.0, 152}, {right + 16, top}}, kRoof);
  // Rows of tiles, inside the roof.
  const double middle = (left + right) / 2.0, half_base = (right - left) / 2.0 + 16;
  for (int y = 170; y < top - 2; y += 12) {
    const double half = half_base * (y - 152) / (top - 152) - 4;
    c.Row(static_cast<int>(middle - half), static_cast<int>(middle + half), y, kRoofDark);
  }
  // The door on the path, a window on each side.
  c.Box(223, 268, 259, 342, kOutline);
  c.Box(226, 271, 256, 340, kDoor);
  c.Disc(250, 308, 3, kDoorKnob);
  for (int wx : {168, 278}) {
    c.Box(wx - 2, 258, wx + 38, 298, kOutline);
    c.Box(wx, 260, wx + 36, 296, kFrame);
    c.Box(wx + 3, 263, wx + 17, 277, kGlass);
    c.Box(wx + 19, 263, wx + 33, 277, kGlass);
    c.Box(wx + 3, 279, wx + 17, 293, kGlass);
    c.Box(wx + 19, 279, wx + 33, 293, kGlass);
  }
  // A round window under the roof.
  c.Disc(240, 200, 15, kOutline);
  c.Disc(240, 200, 13, kFrame);
  c.Disc(240, 200, 10, kGlass);
}

void DrawTree(Canvas& c) {
  c.Polygon({{452, 370}, {462, 250}, {486, 250}, {496, 370}}, kTrunkDark);
  c.Polygon({{456, 368}, {465, 250}, {481, 250}, {488, 368}}, kTrunk);
  const double leaves[][3] = {{474, 196, 62}, {424, 230, 44}, {522, 232, 46}, {440, 172, 40}, {508, 166, 42}};
  for (const auto& l : leaves) c.Disc(l[0], l[1] + 5, l[2] + 3, kLeavesDark);
  for (const auto& l : leaves) c.Disc(l[0], l[1], l[2], kLeaves);
  for (const auto& l : leaves) c.Disc(l[0] - l[2] / 4, l[1] - l[2] / 4, l[2] / 2.2, kLeavesLight);
  const double apples[][2] = {{446, 214}, {498, 190}, {474, 240}, {520, 222}, {432, 180}, {486, 158}};
  for (const auto& a : apples) {
    c.Disc(a[0], a[1], 7, kOutline);
    c.Disc(a[0], a[1], 6, kApple);
  }
}

void DrawFence(Canvas& c) {
  for (int x = 14; x < 140; x += 22) {
    c.Polygon({{x, 354}, {x + 7, 344}, {x + 14, 354}, {x + 14, 392}, {x, 392}}, kFenceShade);
    c.Polygon({{x + 1, 355}, {x + 7, 347}, {x + 13, 355}, {x + 13, 390}, {x + 1, 390}}, kFence);
  }
  c.Box(8, 362, 146, 368, kFenceShade);
  c.Box(8, 378, 146, 384, kFenceShade);
}

void DrawFlowers(Canvas& c, Scatter& scatter) {
  const uint8_t petals[] = {kFlowerRed, kFlowerYellow, kFlowerPink};
  for (int i = 0; i < 34; ++i) {
    const int x = 10 + scatter.Next(620), y = 394 + scatter.Next(80);
    if (x > 236 && x < 372) continue;  // not on the path
    c.Box(x, y, x + 2, y + 12, kGrassDark);
    const uint8_t petal = petals[scatter.Next(3)];
    for (int k = 0; k < 5; ++k) {
      const double a = k * 2 * kPi / 5;
      c.Disc(x + 1 + 5 * std::cos(a), y + 5 * std::sin(a), 3.2, petal);
    }
    c.Disc(x + 1, y, 2.5, kFlowerCentre);
  }
}

host::Bitmap DrawScene() {
  Canvas c(kWidth, kHeight, kSkyTop);
  Scatter scatter;
  DrawSky(c);
  DrawSun(c);
  DrawCloud(c, 60, 60, 1.0);
  DrawCloud(c, 330, 40, 0.8);
  DrawCloud(c, 200, 110, 0.6);
  DrawHills(c);
  DrawGrass(c, scatter);
  DrawPath(c);
  DrawFence(c);
  DrawHouse(c);
  DrawTree(c);
  DrawFlowers(c, scatter);
  return std::move(c.Picture());
}

// One frame of the bird: its wings at `lift` from -1 (down) to 1 (up).
host::Bitmap DrawBird(double lift) {
  Canvas c(48, 36, kTransparent);
  const double wing = -14 * lift;
  c.Polygon({{22, 18}, {4, 18 + wing}, {10, 20 + wing * 0.6}, {24, 22}}, kBirdWing);
  c.Ellipse(24, 20, 13, 7, kBird);
  c.Disc(35, 16, 6, kBird);
  c.Polygon({{40, 15}, {47, 17}, {40, 19}}, kBirdBeak);
  c.Dot(36, 14, kFrame);
  c.Polygon({{26, 18}, {40, 18 + wing}, {36, 21 + wing * 0.6}, {28, 22}}, kBirdWing);
  return std::move(c.Picture());
}

enum class Look { kUp, kPressed, kDisabled };

// One look of the demo's button, 96 by 32: a plaque with a "go on" mark,
// pushed in one pixel when pressed, grey when it cannot be pressed.
host::Bitmap DrawButton(Look look) {
  Canvas c(96, 32, kTransparent);
  const bool grey = look == Look::kDisabled;
  const int in = look == Look::kPressed ? 1 : 0;
  c.Box(2, 1, 96, 32, kButtonShadow);
  c.Box(in, in, 94 + in, 30 + in, grey ? kButtonGreyLight : kButtonLight);
  c.Box(2 + in, 2 + in, 94 + in, 30 + in, grey ? kButtonGrey : look == Look::kPressed ? kButtonPressed : kButtonFace);
  c.Polygon({{40.0 + in, 8.0 + in}, {58.0 + in, 16.0 + in}, {40.0 + in, 24.0 + in}},
            grey ? kButtonGreyLight : kButtonMark);
  return std::move(c.Picture());
}

// The pointer shown over dialogs: an arrow whose tip is the top-left pixel.
host::Bitmap DrawPointer() {
  Canvas c(12, 19, kTransparent);
  c.Polygon({{0, 0}, {0, 17}, {4, 13}, {7, 19}, {10, 18}, {7, 12}, {12, 12}}, kPointerEdge);
  c.Polygon({{1, 2}, {1, 14}, {4, 11}, {7, 17}, {8, 16}, {5, 10}, {9, 10}}, kOutline);
  return std::move(c.Picture());
}

// The guide's head, 60 by 64: a girl's, her hair falling to her shoulders,
// a ribbon in it. Mouth 0 is the smile at rest, 1 closed, 2 to 4 ever wider
// open (the frames lipstool chooses by loudness); `blink` shuts the eyes.
host::Bitmap DrawHead(int mouth, bool blink) {
  Canvas c(60, 64, kTransparent);
  c.Ellipse(30, 24, 29, 23, kHair);
  c.Box(1, 24, 14, 64, kHair);
  c.Box(46, 24, 59, 64, kHair);
  c.Ellipse(30, 35, 22, 27, kOutline);
  c.Ellipse(30, 35, 20, 25, kSkin);
  c.Ellipse(30, 13, 23, 10, kHair);
  c.Disc(46, 7, 5, kRibbon);
  c.Disc(55, 10, 5, kRibbon);
  c.Disc(50, 9, 2, kOutline);
  for (int x : {21, 39}) {
    if (blink) {
      c.Row(x - 4, x + 5, 33, kOutline);
    } else {
      c.Ellipse(x, 32, 4, 3, kEyeWhite);
      c.Disc(x + 0.5, 32, 2, kEye);
      // Lashes at the outer corner.
      const int outer = x < 30 ? x - 4 : x + 4;
      c.Dot(outer, 28, kOutline);
      c.Dot(outer + (x < 30 ? -1 : 1), 29, kOutline);
    }
  }
  c.Ellipse(30, 41, 3, 2, kSkinShade);
  if (mouth == 0) {
    for (int x = 23; x <= 37; ++x) c.Dot(x, 50 + static_cast<int>(std::lround(-0.06 * (x - 30) * (x - 30))), kMouth);
  } else if (mouth == 1) {
    c.Row(24, 37, 50, kMouth);
  } else {
    const double open = 1.5 * mouth;
    c.Ellipse(30, 50, 4 + mouth, open, kMouth);
    c.Ellipse(30, 50 + open / 2, 2 + mouth / 2.0, open / 2, kTongue);
  }
  return std::move(c.Picture());
}

// A limb from (x0, y0) to (x1, y1), `width` wide, with round ends.
// The guide's right arm, 70 by 120, from the shoulder at (12, 60): `raise`
// 0 hangs down, 1 waves up and out.
host::Bitmap DrawArm(double raise) {
  Canvas c(70, 120, kTransparent);
  const double angle = raise * 2.6;
  const double hand_x = 12 + 50 * std::sin(angle), hand_y = 60 + 50 * std::cos(angle);
  c.Stroke(12, 60, hand_x, hand_y, 13, kShirtShade);
  c.Stroke(12, 60, hand_x, hand_y, 10, kShirt);
  c.Disc(hand_x + 3 * std::sin(angle), hand_y + 3 * std::cos(angle), 6, kSkin);
  return std::move(c.Picture());
}

// The guide's body, 72 by 136: a dress whose skirt flares to the knees, a
// ribbon for a belt, legs and shoes.
host::Bitmap DrawBody() {
  Canvas c(72, 136, kTransparent);
  c.Stroke(24, 96, 22, 124, 9, kSkin);
  c.Stroke(48, 96, 50, 124, 9, kSkin);
  c.Polygon({{14, 4}, {58, 4}, {70, 104}, {2, 104}}, kOutline);
  c.Polygon({{16, 6}, {56, 6}, {68, 102}, {4, 102}}, kShirt);
  c.Box(13, 62, 59, 68, kRibbon);
  c.Box(30, 6, 42, 14, kSkin);
  c.Stroke(16, 10, 8, 56, 12, kShirtShade);
  c.Disc(8, 60, 6, kSkin);
  c.Ellipse(20, 130, 11, 5, kShoe);
  c.Ellipse(52, 130, 11, 5, kShoe);
  return std::move(c.Picture());
}

// The bubble the guide's words show in, 300 by 62: a white box with round
// corners and a tail at the bottom that points down at her head.
host::Bitmap DrawBubble() {
  Canvas c(300, 62, kTransparent);
  const auto rounded = [&c](int inset, uint8_t ink) {
    const int radius = 8 - inset;
    c.Box(8, inset, 292, 52 - inset, ink);
    c.Box(inset, 8, 300 - inset, 44, ink);
    for (const double x : {8.0, 291.0}) {
      for (const double y : {8.0, 43.0}) c.Disc(x, y, radius, ink);
    }
  };
  rounded(0, kOutline);
  c.Polygon({{138, 48}, {166, 48}, {152, 62}}, kOutline);
  rounded(2, kFrame);
  c.Polygon({{141, 48}, {163, 48}, {152, 59}}, kFrame);
  return std::move(c.Picture());
}

// A beach ball, 20 by 20: a red top, a white bottom and a yellow band.
host::Bitmap DrawBall() {
  Canvas c(20, 20, kTransparent);
  c.Disc(10, 10, 10, kOutline);
  c.Disc(10, 10, 9, kFrame);
  c.Ellipse(10, 7, 8, 5, kApple);
  c.Ellipse(10, 10, 9, 2, kFlowerYellow);
  return std::move(c.Picture());
}

// A wicker basket with three apples, 56 by 36.
host::Bitmap DrawBasket() {
  Canvas c(56, 36, kTransparent);
  for (const double x : {16.0, 28.0, 40.0}) {
    c.Disc(x, 11, 8, kOutline);
    c.Disc(x, 11, 7, kApple);
  }
  c.Polygon({{0, 12}, {56, 12}, {48, 36}, {8, 36}}, kOutline);
  c.Polygon({{2, 14}, {54, 14}, {47, 34}, {9, 34}}, kBasket);
  for (int y = 18; y < 34; y += 5) c.Row(4 + (y - 14) / 3, 52 - (y - 14) / 3, y, kBasketDark);
  return std::move(c.Picture());
}

// The frog, 32 by 22, facing right: sitting, or stretched in its leap.
host::Bitmap DrawFrog(bool leaping) {
  Canvas c(32, 22, kTransparent);
  if (leaping) {
    c.Polygon({{2, 20}, {10, 12}, {14, 14}, {6, 21}}, kFrogDark);
    c.Ellipse(16, 10, 11, 6, kFrog);
    c.Polygon({{22, 13}, {30, 20}, {27, 21}, {20, 15}}, kFrogDark);
  } else {
    c.Ellipse(8, 17, 7, 4, kFrogDark);
    c.Ellipse(16, 13, 12, 8, kFrog);
    c.Ellipse(17, 16, 7, 4, kFrogBelly);
  }
  const int head = leaping ? 6 : 8;
  c.Disc(24, head, 4, kFrog);
  c.Disc(24, head - 1, 2, kFrame);
  c.Dot(25, head - 1, kOutline);
  return std::move(c.Picture());
}

// The pointer over the locked door: a golden key, its bit at the top left (the tip).
host::Bitmap DrawKey() {
  Canvas c(18, 18, kTransparent);
  c.Polygon({{0, 2}, {2, 0}, {14, 12}, {12, 14}}, kOutline);
  c.Polygon({{1, 2}, {2, 1}, {13, 12}, {12, 13}}, kDoorKnob);
  c.Box(2, 5, 5, 8, kDoorKnob);
  c.Disc(14, 14, 4, kOutline);
  c.Disc(14, 14, 3, kDoorKnob);
  c.Disc(14, 14, 1, kTransparent);
  return std::move(c.Picture());
}

// The ball's bounce: 90 ms of a tone that falls from 600 to 200 Hz.
smk::SoundTrack Bounce() {
  smk::SoundTrack sound;
  sound.rate = 22050;
  sound.bits = 8;
  const int samples = static_cast<int>(sound.rate) * 90 / 1000;
  double phase = 0;
  for (int i = 0; i < samples; ++i) {
    const double t = static_cast<double>(i) / sound.rate;
    phase += 2 * kPi * (600 - 400 * t / 0.09) / sound.rate;
    sound.samples.push_back(static_cast<uint8_t>(std::lround(128 + 90 * std::sin(phase) * std::exp(-25.0 * t))));
  }
  return sound;
}

// The garden's music: a four-second loop of a gentle arpeggio (C, E, G, E
// a half second each, twice), each note fading so that the loop joins
// without a click, 8-bit mono at 11025 samples a second.
smk::SoundTrack Tune() {
  smk::SoundTrack sound;
  sound.rate = 11025;
  sound.bits = 8;
  const double notes[] = {261.63, 329.63, 392.00, 329.63};
  const int note_samples = static_cast<int>(sound.rate) / 2;
  for (int n = 0; n < 8; ++n) {
    const double frequency = notes[n % 4];
    for (int i = 0; i < note_samples; ++i) {
      const double t = static_cast<double>(i) / sound.rate;
      const double wave = std::sin(2 * kPi * frequency * t) + 0.3 * std::sin(4 * kPi * frequency * t);
      const double envelope = std::min(1.0, t * 50) * std::exp(-4.0 * t);
      sound.samples.push_back(static_cast<uint8_t>(std::lround(128 + 60 * wave * envelope)));
    }
  }
  return sound;
}

// The button's click: 60 ms of a falling tick, 8-bit mono at 22050 samples a second.
smk::SoundTrack Click() {
  smk::SoundTrack sound;
  sound.rate = 22050;
  sound.bits = 8;
  const int samples = static_cast<int>(sound.rate) * 60 / 1000;
  for (int i = 0; i < samples; ++i) {
    const double t = static_cast<double>(i) / sound.rate;
    const double wave = std::sin(2 * kPi * 1800 * t) * std::exp(-60.0 * t);
    sound.samples.push_back(static_cast<uint8_t>(std::lround(128 + 100 * wave)));
  }
  return sound;
}

bool WriteFile(const std::string& path, const std::vector<uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary);
  return static_cast<bool>(
      out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size())));
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fputs("usage: draw_pictures OUT_FOLDER\n", stderr);
    return 64;
  }
  const std::string folder = argv[1];
  bool written = WritePng(DrawScene(), folder + "/scene.png");
  const double lifts[] = {1.0, 0.3, -0.6, -1.0, -0.4, 0.5};
  for (size_t i = 0; i < std::size(lifts); ++i) {
    written = WritePng(DrawBird(lifts[i]), folder + "/bird_" + std::to_string(i) + ".png") && written;
  }
  written = WritePng(DrawButton(Look::kUp), folder + "/button_up.png") && written;
  written = WritePng(DrawButton(Look::kPressed), folder + "/button_pressed.png") && written;
  written = WritePng(DrawButton(Look::kDisabled), folder + "/button_disabled.png") && written;
  written = WritePng(DrawPointer(), folder + "/pointer.png") && written;
  written = WriteFile(folder + "/click.wav", smk::PcmWaveBytes(Click())) && written;
  written = WritePng(DrawBall(), folder + "/ball.png") && written;
  written = WritePng(DrawBasket(), folder + "/basket.png") && written;
  written = WritePng(DrawFrog(false), folder + "/frog_0.png") && written;
  written = WritePng(DrawFrog(true), folder + "/frog_1.png") && written;
  written = WritePng(DrawKey(), folder + "/key.png") && written;
  written = WriteFile(folder + "/bounce.wav", smk::PcmWaveBytes(Bounce())) && written;
  for (int mouth = 0; mouth <= 4; ++mouth) {
    written = WritePng(DrawHead(mouth, false), folder + "/head_" + std::to_string(mouth) + ".png") && written;
  }
  written = WritePng(DrawHead(0, true), folder + "/head_blink.png") && written;
  const double raises[] = {0.0, 0.6, 0.9, 0.7};
  for (size_t i = 0; i < std::size(raises); ++i) {
    written = WritePng(DrawArm(raises[i]), folder + "/arm_" + std::to_string(i) + ".png") && written;
  }
  written = WritePng(DrawBody(), folder + "/body.png") && written;
  written = WritePng(DrawBubble(), folder + "/bubble.png") && written;
  written = WriteFile(folder + "/tune.wav", smk::PcmWaveBytes(Tune())) && written;
  if (!written) {
    std::fprintf(stderr, "draw_pictures: cannot write into %s\n", folder.c_str());
    return 1;
  }
  return 0;
}
