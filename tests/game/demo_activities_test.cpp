// The demo's three activity scenes as a player meets them: a new player's
// map opens "Ponte", "Notação" and "Ligar" by the keys 1, 2 and 3, the
// mouse (and Return, in "Ligar") plays them, once wrong and then right,
// their scripts say each event and how it went, and show it, each answer
// counts on the player's progress, and Esc brings the map back.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/platform/geometry.h"
#include "tests/game/demo_run.h"
#include "tests/support/scoped_environment.h"
#include "tests/support/temp_folder.h"

namespace {

TEST(DemoActivities, ThePlayerBuildsTheBridgeAndComesBack) {
  // The planks wait on the near bank in the script's order: Independência,
  // Abolição, República, Descobrimento; the places lie on the bridge at y 214.
  const ZQPoint starts[] = {{25, 400}, {180, 400}, {335, 400}, {490, 400}};
  const ZQPoint places[] = {{110, 214}, {250, 214}, {390, 214}};
  auto grip = [](const ZQPoint& corner) { return ZQPoint(corner.X() + 5, corner.Y() + 5); };
  std::string input = OpenFromTheMap(1);
  input += Drag(7000, grip(starts[1]), grip(places[0]));  // Abolição on 1500: wrong
  input += Drag(7500, grip(starts[0]), grip(places[1]));
  input += Drag(8000, grip(starts[2]), grip(places[2]));
  input += Drag(8500, grip(starts[3]), grip(places[0]));
  input += "10000 key Escape\n";
  TempFolder output, players;
  ScopedEnvironment users("TAMSEL_USERS", players.Path());
  const std::string said = RunDemo(output, input, 12000,
                                   {{6900, "ponte.png"}, {8300, "checked.png"}, {9500, "built.png"}}, TAMSEL_DEMO_TREE);
  // Each plank laid, each place checked right (by its number), how it went
  // and the answer's text; each answer counts and is saved.
  EXPECT_EQ(said, std::string(kOnTheMap) +
                      "Tábua colocada.\nTábua colocada.\nTábua colocada.\n"
                      "filledSlot 1\nfilledSlot 2\n"
                      "Ainda não: as tábuas erradas voltaram.\n"
                      "Tente de novo, você consegue.\n"
                      "Progresso salvo.\n"
                      "Tábua colocada.\n"
                      "filledSlot 0\nfilledSlot 1\nfilledSlot 2\n"
                      "A ponte está pronta!\n"
                      "Parabéns! Você acertou.\n"
                      "Progresso salvo.\n"
                      "Ana níveis 1 1 1 1 1 visitadas 1 0 0 0 0 fichas 1 certas 1 0 0 0 0\n");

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
  // The answer's text shows on the grass below the planks, different for wrong and right.
  const ZQRect answer(60, 442, 580, 472);
  EXPECT_EQ(Differing(start, scene, answer), 0);
  EXPECT_GT(Differing(checked, scene, answer), 50);
  EXPECT_GT(Differing(built, checked, answer), 50);
}

TEST(DemoActivities, TheChalkboardShowsNotationAndAsksForASum) {
  // The sum 1/2 + 1/4 from the dataset file, its answers 2/6, 3/4 and 1/3:
  // key 1 picks a wrong one, a click on the second the right one; once it is
  // right the board takes no more answers.
  const std::string input =
      OpenFromTheMap(2) + "3000 key 1\n" + Click(4000, ZQPoint(320, 350)) + "5000 key 3\n6000 key Escape\n";
  TempFolder output, players;
  ScopedEnvironment users("TAMSEL_USERS", players.Path());
  EXPECT_EQ(
      RunDemo(output, input, 7000, {{2900, "notacao.png"}, {3500, "wrong.png"}, {4500, "right.png"}}, TAMSEL_DEMO_TREE),
      std::string(kOnTheMap) +
          "Escolhida: 0 2 6 resultado: 0 3 4\n"
          "Tente de novo, você consegue.\n"
          "Progresso salvo.\n"
          "Escolhida: 0 3 4 resultado: 0 3 4\n"
          "Parabéns! Você acertou.\n"
          "Progresso salvo.\n"
          "Ana níveis 1 1 1 1 1 visitadas 0 1 0 0 0 fichas 1 certas 0 1 0 0 0\n");
  const host::Bitmap board = DemoPicture("atividades1/notacao.png");
  const host::Bitmap shot = Shot(output, "notacao.png");
  // Where each piece of writing lies: the title; the mixed number, water and
  // decane, the sum and the division, each with its caption; the question,
  // its three answers and their numbers.
  const ZQRect writing[] = {
      {260, 30, 380, 66},   {95, 70, 170, 150},   {70, 132, 128, 150},  {298, 84, 344, 114},  {300, 132, 340, 152},
      {485, 84, 556, 114},  {492, 132, 548, 150}, {150, 172, 195, 232}, {145, 252, 195, 272}, {440, 172, 502, 217},
      {444, 252, 497, 270}, {248, 285, 393, 304}, {190, 320, 210, 385}, {310, 320, 330, 385}, {430, 320, 450, 385},
      {195, 396, 206, 412}, {314, 396, 326, 412}, {434, 396, 447, 412},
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
  for (size_t i = 0; i < written.size(); ++i) EXPECT_GT(written[i], 10) << "piece " << i;
  // The answer's text shows below the choices, different for wrong and right.
  const ZQRect answer(60, 416, 580, 446);
  const host::Bitmap wrong = Shot(output, "wrong.png");
  const host::Bitmap right = Shot(output, "right.png");
  EXPECT_EQ(Differing(shot, board, answer), 0);
  EXPECT_GT(Differing(wrong, board, answer), 50);
  EXPECT_GT(Differing(right, wrong, answer), 50);
}

// The sum and the long division are dragged across the board: each draws
// whole where it lands (the division's bracket with it), and the board is
// clean where each stood.
TEST(DemoActivities, TheSumAndTheDivisionDrawWholeWhereTheyAreDragged) {
  struct Dragged {
    ZQRect area;  // where its writing lies before the drag
    ZQPoint by;
  };
  const Dragged dragged[] = {{{145, 165, 200, 235}, {130, 10}}, {{435, 165, 505, 222}, {-70, 30}}};
  std::string input = OpenFromTheMap(2);
  for (size_t i = 0; i < std::size(dragged); ++i) {
    const ZQRect& area = dragged[i].area;
    const ZQPoint grip((area.Left() + area.Right()) / 2, (area.Top() + area.Bottom()) / 2);
    input += Drag(3000 + 500 * static_cast<int>(i), grip,
                  ZQPoint(grip.X() + dragged[i].by.X(), grip.Y() + dragged[i].by.Y()));
  }
  TempFolder output, players;
  ScopedEnvironment users("TAMSEL_USERS", players.Path());
  RunDemo(output, input, 5000, {{2900, "before.png"}, {4500, "after.png"}}, TAMSEL_DEMO_TREE);
  const host::Bitmap board = DemoPicture("atividades1/notacao.png");
  const host::Bitmap before = Shot(output, "before.png");
  const host::Bitmap after = Shot(output, "after.png");
  for (const Dragged& d : dragged) {
    int written = 0, moved = 0, left_behind = 0;
    for (int y = d.area.Top(); y < d.area.Bottom(); ++y) {
      for (int x = d.area.Left(); x < d.area.Right(); ++x) {
        left_behind += after.PixelAt(x, y) != board.PixelAt(x, y);
        if (before.PixelAt(x, y) == board.PixelAt(x, y)) continue;
        ++written;
        moved += after.PixelAt(x + d.by.X(), y + d.by.Y()) == before.PixelAt(x, y);
      }
    }
    EXPECT_GT(written, 30) << d.area.Left();
    EXPECT_EQ(moved, written) << d.area.Left() << ": all of it where it lands";
    EXPECT_EQ(left_behind, 0) << d.area.Left();
  }
}

// A script places each activity class at the ends of the coordinate range
// and writes those values to every number the classes take: the game runs
// on (the sanitizer tree stops on any overflow) and shows the scene.
TEST(DemoActivities, ActivitiesAtTheEndsOfTheRangeLeaveTheSceneShown) {
  std::string script = "yield\nScene 3301 3300\n";
  const std::string limits[] = {"2147483647", "-2147483647", "-2147483648", "2147483648"};
  for (size_t i = 0; i < std::size(limits); ++i) {
    const std::string& v = limits[i];
    const std::string n = std::to_string(i);
    script += "ponte" + n + "=Bridge 3310 3312 3300 \"@1@ @2@ @3@\"\nset ponte" + n + " locations 3311\n" +
              "play ponte" + n + " addDistractors \"@1@ @2@ @3@\" 3\nplay ponte" + n + " addDates \"@1@ @2@ @3@\" 3\n" +
              "set ponte" + n + " priority " + v + "\nset ponte" + n + " locations " + v + "\n" + "play ponte" + n +
              " addDistractors \"@4@\" " + v + "\n";
    script += "escolha" + n + "=Locket 3423 " + v + " " + v + " " + v + " " + v + " 3410 3411 3402 1\n" +
              "set escolha" + n + " priority " + v + "\nget escolha" + n + " correct certo\n";
    script += "lacunas" + n + "=Paragraph 3420 " + v + " " + v + " " + v + " 3421 " + v + " " + v + " " + v + " 3422 " +
              v + "\nset lacunas" + n + " priority " + v + "\n";
    script += "ligar" + n + "=KVTMatch " + v + " " + v + " 260 320 380 140 " + v + " " + v + " 3 3300 71\n" +
              "set ligar" + n + " connection 3330\nset ligar" + n + " correctConnection 3331\n" + "play ligar" + n +
              " leftEntries \"3 A B C\"\nplay ligar" + n + " rightEntries \"3 D E F\"\n" + "play ligar" + n +
              " answers \"3 " + v + " " + v + " 0 0 1 1\"\nplay ligar" + n + " checkAnswers\n" + "set ligar" + n +
              " connection " + v + "\nset ligar" + n + " grabCursor " + v + "\nset ligar" + n + " spotCursor " + v +
              "\n";
    script += "misto" + n + "=RFraction 2 1 3 3302 3302 59\nplay misto" + n + " center " + v + " 100\n" + "set misto" +
              n + " numerator " + v + "\nset misto" + n + " denominator " + v + "\nset misto" + n + " wholePart " + v +
              "\nset misto" + n + " y " + v + "\nset misto" + n + " z " + v + "\n";
    script += "decano" + n + "=RChemical \"C10H22\" 3302 3303 59\nplay decano" + n + " center 100 " + v + "\n" +
              "set decano" + n + " x " + v + "\nset decano" + n + " z " + v + "\n";
    script += "soma" + n + "=REquText \"12+7\" " + v + " 197 3302 59 0\nset soma" + n + " y " + v + "\n";
    script += "divisao" + n +
              "=REquText \"84\xD6"
              "4\" " +
              v + " " + v + " 3302 59 3320\nset divisao" + n + " z " + v + "\n";
  }
  script += "yield go\nsay pronto\nwait\n";
  for (char& c : script) {
    if (c == '\n') c = '\r';
  }
  TempFolder output, players;
  ScopedEnvironment users("TAMSEL_USERS", players.Path());
  const std::string tree = CopyDemoTree(output);
  output.Write("tree/Scripts/startup.mps", script);
  EXPECT_EQ(RunDemo(output, "", 8000, {{7500, "limits.png"}}, tree), "pronto\n");
  // Most of the screen is the board, as the scene shows it.
  const host::Bitmap board = DemoPicture("atividades1/notacao.png");
  const host::Bitmap shot = Shot(output, "limits.png");
  EXPECT_GT(shot.Width() * shot.Height() - Differing(shot, board, ZQRect(0, 0, 640, 480)), 640 * 480 / 2);
}

TEST(DemoActivities, ThePlayerLinksCountriesWithTheirCapitals) {
  // Rows of three, 60 pixels high from y 140: the countries on the left
  // (Brasil, Portugal, Argentina), the capitals on the right (Lisboa, Buenos
  // Aires, Brasília).
  auto left = [](int row) { return ZQPoint(160, 170 + 60 * row); };
  auto right = [](int row) { return ZQPoint(480, 170 + 60 * row); };
  const ZQPoint check(320, 400);
  std::string input = OpenFromTheMap(3);
  input += Click(7000, left(1)) + "7100 move 480 170\n" + Click(7200, right(0));  // Portugal, Lisboa
  input += Click(7600, left(0)) + Click(7800, right(1));                          // Brasil, Buenos Aires: wrong
  input += Click(8200, check);
  // A double click on the wrong line takes it away; Return checks as the button does.
  input += "8600 move 320 202\n8610 down 320 202\n8620 up 320 202\n8650 down 320 202\n8660 up 320 202\n";
  input += "9000 key Return\n";
  input += Click(9400, left(0)) + Click(9500, right(2));  // Brasil, Brasília
  input += Click(9800, left(2)) + Click(9900, right(1));  // Argentina, Buenos Aires
  input += Click(10400, check);
  input += "12000 key Escape\n";
  TempFolder output, players;
  ScopedEnvironment users("TAMSEL_USERS", players.Path());
  const std::string said = RunDemo(
      output, input, 14000,
      {{7150, "drawing.png"}, {8400, "checked.png"}, {9200, "missing.png"}, {11000, "linked.png"}}, TAMSEL_DEMO_TREE);
  // Each line made or taken away, the result of each check and how it went,
  // the answer's text; each check counts and is saved.
  EXPECT_EQ(said, std::string(kOnTheMap) +
                      "Ligação feita.\nLigação feita.\n"
                      "checkAnswers: 0\nHá uma ligação errada.\nTente de novo, você consegue.\nProgresso salvo.\n"
                      "Ligação desfeita.\n"
                      "checkAnswers: 2\nCerto até aqui, mas faltam ligações.\nTente de novo, você consegue.\n"
                      "Progresso salvo.\n"
                      "Ligação feita.\nLigação feita.\n"
                      "checkAnswers: 1\nMuito bem! Cada país está com a sua capital.\nParabéns! Você acertou.\n"
                      "Progresso salvo.\n"
                      "Ana níveis 1 1 1 1 1 visitadas 0 0 1 0 0 fichas 1 certas 0 0 1 0 0\n");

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

  // What each check found shows between the columns and the button: a wrong
  // line, lines missing, all right.
  const ZQRect found(60, 344, 580, 368);
  const host::Bitmap missing = Shot(output, "missing.png");
  EXPECT_EQ(Differing(drawing, page, found), 0);
  EXPECT_GT(Differing(checked, page, found), 50);
  EXPECT_GT(Differing(missing, checked, found), 50);
  EXPECT_GT(Differing(linked, missing, found), 50);
  EXPECT_GT(Differing(linked, checked, found), 50);
}

}  // namespace
