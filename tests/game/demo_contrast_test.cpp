// Every text of the demo can be read: on each scene as Tamsel --headless
// shows it, each text's colour reaches a contrast ratio of 4.5 to 1 (as WCAG
// measures it, from the colours of the screen's palette) against every pixel
// next to one of its pixels that is not a text's. (A text's neighbours that
// belong to another text lie on it, not behind it: the letters typed over a
// name in the players' list.)
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/platform/geometry.h"
#include "host/bitmap.h"
#include "tests/game/demo_run.h"
#include "tests/support/scoped_environment.h"
#include "tests/support/temp_folder.h"

namespace {

constexpr double kReadable = 4.5;

// The relative luminance of an sRGB colour.
double Luminance(const host::Rgb& colour) {
  const auto linear = [](uint8_t channel) {
    const double value = channel / 255.0;
    return value <= 0.03928 ? value / 12.92 : std::pow((value + 0.055) / 1.055, 2.4);
  };
  return 0.2126 * linear(colour.red) + 0.7152 * linear(colour.green) + 0.0722 * linear(colour.blue);
}

double ContrastRatio(const host::Rgb& a, const host::Rgb& b) {
  const double lighter = std::max(Luminance(a), Luminance(b));
  const double darker = std::min(Luminance(a), Luminance(b));
  return (lighter + 0.05) / (darker + 0.05);
}

// A text of a scene: its palette index, and where on the screen to look for it.
struct Text {
  const char* what;
  uint32_t ink;
  ZQRect area;
};

// The pixels of `text` on `screen`, and the lowest contrast of its colour
// with a pixel next to one of them that is not of the scene's `inks`.
struct Reading {
  int pixels = 0;
  double lowest = 100;
};

Reading Read(const host::Bitmap& screen, const Text& text, const std::vector<uint32_t>& inks) {
  Reading reading;
  const host::Rgb ink = screen.Colors()[text.ink];
  for (int y = std::max(text.area.Top(), 1); y < std::min(text.area.Bottom(), screen.Height() - 1); ++y) {
    for (int x = std::max(text.area.Left(), 1); x < std::min(text.area.Right(), screen.Width() - 1); ++x) {
      if (screen.PixelAt(x, y) != text.ink) continue;
      ++reading.pixels;
      for (int dy = -1; dy <= 1; ++dy) {
        for (int dx = -1; dx <= 1; ++dx) {
          const uint32_t behind = screen.PixelAt(x + dx, y + dy);
          if (std::find(inks.begin(), inks.end(), behind) != inks.end()) continue;
          reading.lowest = std::min(reading.lowest, ContrastRatio(ink, screen.Colors()[behind]));
        }
      }
    }
  }
  return reading;
}

// A moment of a scene, with the texts it shows.
struct Look {
  uint32_t at;
  std::vector<Text> texts;
};

// A run of the demo: runs of the tree before it (which leave players in the
// index), its input, seed and length, and the looks to read.
struct Scene {
  const char* what;
  const char* tree;
  std::vector<std::string> before;
  std::string input;
  uint32_t seed;
  std::vector<Look> looks;
};

const ZQRect kWhole(0, 0, 640, 480);

// A run that adds a player of that name (lower-case letters) to the index.
std::string NewPlayer(const std::string& letters) {
  std::string input;
  int at = 1000;
  for (char letter : letters) input += std::to_string(at += 100) + " key " + letter + "\n";
  return input + std::to_string(at + 100) + " key Return\n";
}
const char kAnaChosen[] = "1000 key a\n1100 key n\n1200 key a\n1300 key Return\n";

// The quiz's answers: right, wrong, right, right (demo/dados/quiz.txt).
const char kQuizAnswers[] = "6000 key 6\n7000 key 1\n7500 key 1\n8000 key 3\n8500 key 1\n";
// The bridge with "Abolição" on 1500: its planks' grips and places (demo/atividades1/ponte.mps).
std::string WrongBridge() {
  return Drag(7000, ZQPoint(185, 405), ZQPoint(115, 219)) + Drag(7500, ZQPoint(30, 405), ZQPoint(255, 219)) +
         Drag(8000, ZQPoint(340, 405), ZQPoint(395, 219));
}
// The tiles of the cat's story with seed 7, by a point near their left ends:
// the noun and the adjective into their blanks, then "late" into the verb's
// (wrong); then "late" back to the bank and "dorme" into the verb's blank (right).
std::string CatsStory() {
  return Drag(7000, ZQPoint(390, 39), ZQPoint(91, 143)) + Drag(7500, ZQPoint(218, 39), ZQPoint(419, 143)) +
         Drag(8000, ZQPoint(330, 39), ZQPoint(323, 169)) + Drag(9000, ZQPoint(323, 169), ZQPoint(303, 43)) +
         Drag(9500, ZQPoint(270, 39), ZQPoint(323, 169));
}

std::vector<Scene> Scenes() {
  const char* demo = TAMSEL_DEMO_TREE;
  const char* garden = TAMSEL_GARDEN_TREE;
  const ZQRect board(30, 30, 610, 434);  // the quiz's board, above its chalk ledge
  return {
      {"who plays, a new name typed",
       demo,
       {},
       "1000 key a\n1100 key n\n1200 key a\n",
       7,
       {{1500,
         {{"the title", 21, ZQRect(0, 0, 640, 56)},
          {"the prompt", 20, ZQRect(0, 56, 640, 100)},
          {"the letters typed", 24, ZQRect(170, 100, 470, 300)}}}}},
      {"who plays, the index's players",
       demo,
       {NewPlayer("ana"), NewPlayer("bia")},
       "",
       7,
       {{1000,
         {{"the chosen name", 21, ZQRect(170, 100, 470, 300)}, {"the other names", 20, ZQRect(170, 100, 470, 300)}}}}},
      {"the map",
       demo,
       {},
       kAnaChosen,
       7,
       {{1900, {{"the title, the player and the tokens", 21, kWhole}, {"the places and the greeting", 20, kWhole}}}}},
      {"Ponte, a plank on the wrong year",
       demo,
       {},
       OpenFromTheMap(1) + WrongBridge(),
       7,
       {{9400,
         {{"the title", 70, ZQRect(0, 0, 640, 40)},
          {"the instruction and the answer", 71, kWhole},
          {"the dates", 10, kWhole},
          {"the planks", 11, kWhole}}}}},
      {"Notação, a wrong sum",
       demo,
       {},
       OpenFromTheMap(2) + "3000 key 1\n",
       7,
       {{3900,
         {{"the notation", 59, ZQRect(0, 0, 640, 440)}, {"the captions and the answer", 60, ZQRect(0, 0, 640, 440)}}}}},
      {"Ligar, a wrong line",
       demo,
       {},
       OpenFromTheMap(3) + Click(3000, ZQPoint(320, 400)),
       7,
       {{3900, {{"every text", 71, kWhole}}}}},
      {"Lacunas, wrong and right",
       demo,
       {},
       OpenFromTheMap(4) + CatsStory(),
       7,
       {{8800,
         {{"the title", 41, kWhole},
          {"the instruction", 42, kWhole},
          {"the words", 0, kWhole},
          {"the wrong answer", 44, kWhole}}},
        {10500, {{"the right answer", 43, kWhole}}}}},
      {"Escolha, a wrong choice",
       demo,
       {},
       OpenFromTheMap(5) + "3000 key Return\n",
       3,
       {{3900,
         {{"the title", 41, kWhole},
          {"the instruction", 42, kWhole},
          {"the button's word", 40, ZQRect(292, 328, 384, 352)},
          {"the question and the choice", 0, kWhole},
          {"the wrong answer", 44, kWhole}}}}},
      {"Escolha, the right choice",
       demo,
       {},
       OpenFromTheMap(5) + "3000 key Return\n",
       7,
       {{3900, {{"the right answer", 43, kWhole}}}}},
      {"the quiz",
       garden,
       {},
       kQuizAnswers,
       7,
       {{7200, {{"the question, the answers and the result", 15, board}, {"the title and the numbers", 16, board}}},
        {8900, {{"the last result", 15, board}, {"the points", 16, board}}}}},
      {"the players' list",
       garden,
       {},
       "6000 key 7\n6500 key d\n6700 key Return\n",
       7,
       {{6600, {{"the names", 15, board}, {"the chosen name", 16, board}, {"the letter typed over it", 19, board}}},
        {6900, {{"the name chosen", 16, board}}}}},
      {"the garden",
       garden,
       {},
       "",
       7,
       {{6500, {{"the sign, the path's name, the basket's label and the guide's words", 0, kWhole}}}}},
      {"the garden's question and the program's",
       garden,
       {},
       Click(5000, ZQPoint(540, 436)) + "6500 char n\n",
       7,
       {{5800, {{"the question", 0, ZQRect(180, 160, 460, 280)}}},
        {7000,
         {{"the question before leaving", 0, ZQRect(162, 192, 478, 306)},
          {"its caption", 255, ZQRect(164, 176, 330, 190)}}}}},
  };
}

TEST(DemoContrast, EveryTextReadsAgainstWhatLiesBehindIt) {
  for (const Scene& scene : Scenes()) {
    SCOPED_TRACE(scene.what);
    TempFolder output, folder, players;
    ScopedEnvironment users("TAMSEL_USERS", players.Path());
    const std::string tree = CopyDemoTree(folder, scene.tree);
    uint32_t last = 0;
    std::vector<std::pair<uint32_t, std::string>> shots;
    for (const Look& look : scene.looks) {
      shots.emplace_back(look.at, std::to_string(look.at) + ".png");
      last = std::max(last, look.at);
    }
    for (const std::string& before : scene.before) RunDemo(output, before, 3000, {}, tree, scene.seed);
    RunDemo(output, scene.input, last + 100, shots, tree, scene.seed);
    for (const Look& look : scene.looks) {
      const host::Bitmap screen = Shot(output, std::to_string(look.at) + ".png");
      std::vector<uint32_t> inks;
      for (const Text& text : look.texts) inks.push_back(text.ink);
      for (const Text& text : look.texts) {
        const Reading reading = Read(screen, text, inks);
        EXPECT_GT(reading.pixels, 20) << text.what << " at " << look.at << " ms";
        EXPECT_GE(reading.lowest, kReadable) << text.what << " at " << look.at << " ms";
      }
    }
  }
}

}  // namespace
