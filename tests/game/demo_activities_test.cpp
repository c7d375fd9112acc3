// The demo's three activity scenes as a player meets them: keys 1, 2 and 3
// of the garden open "Ponte", "Notação" and "Ligar", the mouse plays them,
// their scripts say how it went, and Esc brings the garden back.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/platform/geometry.h"
#include "tests/game/demo_run.h"
#include "tests/support/temp_folder.h"

namespace {

// The part of `picture` at (left, top), `width` by `height`.
host::Bitmap Crop(const host::Bitmap& picture, int left, int top, int width, int height) {
  host::Bitmap part;
  part.Create(width, height, 8);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) part.SetPixelAt(x, y, picture.PixelAt(left + x, top + y));
  }
  return part;
}

// A drag as the input file writes it: press at `from`, two moves, release at `to`.
std::string Drag(int at, const ZQPoint& from, const ZQPoint& to) {
  auto line = [](int time, const char* what, const ZQPoint& p) {
    return std::to_string(time) + " " + what + " " + std::to_string(p.X()) + " " + std::to_string(p.Y()) + "\n";
  };
  const ZQPoint middle((from.X() + to.X()) / 2, (from.Y() + to.Y()) / 2);
  return line(at, "move", from) + line(at + 10, "down", from) + line(at + 50, "move", middle) +
         line(at + 100, "move", to) + line(at + 150, "up", to);
}

std::string Click(int at, const ZQPoint& p) {
  const std::string where = " " + std::to_string(p.X()) + " " + std::to_string(p.Y()) + "\n";
  return std::to_string(at) + " move" + where + std::to_string(at + 10) + " down" + where + std::to_string(at + 20) +
         " up" + where;
}

// The garden has taken the player's keys by then.
constexpr int kSceneKey = 6000;

TEST(DemoActivities, ThePlayerBuildsTheBridgeAndComesBack) {
  // The planks wait on the near bank in the script's order: Independência,
  // Abolição, República, Descobrimento; the places lie on the bridge at y 214.
  const ZQPoint starts[] = {{25, 400}, {180, 400}, {335, 400}, {490, 400}};
  const ZQPoint places[] = {{110, 214}, {250, 214}, {390, 214}};
  auto grip = [](const ZQPoint& corner) { return ZQPoint(corner.X() + 5, corner.Y() + 5); };
  std::string input = std::to_string(kSceneKey) + " key 1\n";
  input += Drag(7000, grip(starts[1]), grip(places[0]));  // Abolição on 1500: wrong
  input += Drag(7500, grip(starts[0]), grip(places[1]));
  input += Drag(8000, grip(starts[2]), grip(places[2]));
  input += Drag(8500, grip(starts[3]), grip(places[0]));
  input += "10000 key Escape\n";
  TempFolder output;
  const std::string said =
      RunDemo(output, input, 12000, {{6900, "ponte.png"}, {8300, "checked.png"}, {9500, "built.png"}});
  EXPECT_EQ(said,
            "Bem-vindo ao jardim!\n"
            "Ainda não: as tábuas erradas voltaram.\n"
            "A ponte está pronta!\n"
            "Bem-vindo ao jardim!\n");

  const host::Bitmap scene = DemoPicture("atividades1/ponte.png");
  // The plank's left end, where no label reaches.
  const host::Bitmap plank_end = Crop(DemoPicture("atividades1/plank.png"), 0, 0, 10, 28);
  const host::Bitmap start = Shot(output, "ponte.png");
  for (const ZQPoint& p : starts) EXPECT_TRUE(Shows(start, plank_end, p.X(), p.Y())) << p.X();
  for (const ZQPoint& p : places) {
    EXPECT_TRUE(Shows(start, Crop(scene, p.X(), p.Y(), 130, 28), p.X(), p.Y())) << "place " << p.X() << " is empty";
  }
  // After the check the wrong plank is back, and place 0 empty again.
  const host::Bitmap checked = Shot(output, "checked.png");
  EXPECT_TRUE(Shows(checked, plank_end, starts[1].X(), starts[1].Y()));
  EXPECT_TRUE(Shows(checked, Crop(scene, 110, 214, 130, 28), 110, 214));
  const host::Bitmap built = Shot(output, "built.png");
  for (const ZQPoint& p : places) EXPECT_TRUE(Shows(built, plank_end, p.X(), p.Y())) << p.X();
}

TEST(DemoActivities, TheChalkboardShowsNotation) {
  TempFolder output;
  const std::string input = std::to_string(kSceneKey) + " key 2\n8000 key Escape\n";
  EXPECT_EQ(RunDemo(output, input, 10000, {{7500, "notacao.png"}}), "Bem-vindo ao jardim!\nBem-vindo ao jardim!\n");
  const host::Bitmap board = DemoPicture("atividades1/notacao.png");
  const host::Bitmap shot = Shot(output, "notacao.png");
  // Where each piece of writing lies: the title, then each item and its caption.
  const ZQRect writing[] = {
      {260, 30, 380, 66},   {140, 90, 200, 165},  {455, 90, 485, 165},  {110, 168, 230, 190}, {440, 168, 500, 190},
      {145, 225, 195, 262}, {430, 225, 510, 262}, {145, 272, 195, 292}, {440, 272, 500, 292}, {145, 315, 200, 382},
      {435, 310, 505, 362}, {140, 400, 200, 424}, {440, 400, 500, 424},
  };
  std::vector<int> written(std::size(writing), 0);
  int astray = 0;
  for (int y = 0; y < 480; ++y) {
    for (int x = 0; x < 640; ++x) {
      if (shot.PixelAt(x, y) == board.PixelAt(x, y)) continue;
      bool inside = false;
      for (size_t i = 0; i < std::size(writing); ++i) {
        if (!writing[i].ContainsPoint(ZQPoint(x, y))) continue;
        ++written[i];
        inside = true;
      }
      astray += !inside;
    }
  }
  EXPECT_EQ(astray, 0) << "the board is written on only where its notation stands";
  for (size_t i = 0; i < written.size(); ++i) EXPECT_GT(written[i], 50) << "piece " << i;
}

TEST(DemoActivities, ThePlayerLinksCountriesWithTheirCapitals) {
  // Rows of three, 60 pixels high from y 140: the countries on the left
  // (Brasil, Portugal, Argentina), the capitals on the right (Lisboa, Buenos
  // Aires, Brasília).
  auto left = [](int row) { return ZQPoint(160, 170 + 60 * row); };
  auto right = [](int row) { return ZQPoint(480, 170 + 60 * row); };
  const ZQPoint check(320, 400);
  std::string input = std::to_string(kSceneKey) + " key 3\n";
  input += Click(7000, left(1)) + "7100 move 480 170\n" + Click(7200, right(0));  // Portugal, Lisboa
  input += Click(7600, left(0)) + Click(7800, right(1));                          // Brasil, Buenos Aires: wrong
  input += Click(8200, check);
  // A double click on the wrong line takes it away.
  input += "8600 move 320 202\n8610 down 320 202\n8620 up 320 202\n8650 down 320 202\n8660 up 320 202\n";
  input += Click(9000, check);
  input += Click(9400, left(0)) + Click(9500, right(2));  // Brasil, Brasília
  input += Click(9800, left(2)) + Click(9900, right(1));  // Argentina, Buenos Aires
  input += Click(10400, check);
  input += "12000 key Escape\n";
  TempFolder output;
  const std::string said =
      RunDemo(output, input, 14000, {{7150, "drawing.png"}, {8400, "checked.png"}, {11000, "linked.png"}});
  EXPECT_EQ(said,
            "Bem-vindo ao jardim!\n"
            "Há uma ligação errada.\n"
            "Certo até aqui, mas faltam ligações.\n"
            "Muito bem! Cada país está com a sua capital.\n"
            "Bem-vindo ao jardim!\n");

  // The lines start at the left column's edge (x 260): a line going down
  // from a row's middle, or one going up that hangs from two rows above.
  auto line = [](const char* kind, int frame) {
    return DemoPicture(std::string("atividades1/") + kind + "_" + std::to_string(frame) + ".png");
  };
  const host::Bitmap checked = Shot(output, "checked.png");
  EXPECT_TRUE(Shows(checked, line("right", 4), 260, 110)) << "Portugal and Lisboa, checked right";
  // (Left of where it crosses the line checked right, which lies above it.)
  EXPECT_TRUE(Shows(checked, Crop(line("link", 1), 0, 0, 40, 125), 260, 170)) << "Brasil and Buenos Aires, still drawn";
  const host::Bitmap linked = Shot(output, "linked.png");
  EXPECT_TRUE(Shows(linked, line("right", 4), 260, 110));
  EXPECT_TRUE(Shows(linked, line("right", 2), 260, 170)) << "Brasil and Brasília";
  EXPECT_TRUE(Shows(linked, line("right", 4), 260, 170)) << "Argentina and Buenos Aires";
  EXPECT_FALSE(Shows(linked, line("link", 1), 260, 170)) << "the wrong line went";
  // While a line is drawn, it runs from Portugal's edge towards the mouse.
  const host::Bitmap drawing = Shot(output, "drawing.png");
  const host::Bitmap page = DemoPicture("atividades1/ligar.png");
  EXPECT_NE(drawing.PixelAt(340, 208), page.PixelAt(340, 208));
  EXPECT_EQ(checked.PixelAt(340, 208), page.PixelAt(340, 208)) << "and is gone once it ends";
}

}  // namespace
