// The demo's two text activity scenes as a player meets them: a new
// player's map opens "Lacunas" and "Escolha" by the keys 4 and 5, the mouse
// plays them, once wrong and then right, their scripts say each event and
// the answers the player gets (texts named by TEXT resource id), each answer
// counts on the player's progress, and Esc brings the map back. The runs take
// a fixed seed, so that the word bank's order and the spinner's are the same
// in every run.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "engine/platform/geometry.h"
#include "tests/game/demo_run.h"
#include "tests/support/scoped_environment.h"
#include "tests/support/temp_folder.h"

namespace {

constexpr uint32_t kSeed = 7;
// Palette indices of the scenes' pictures (demo/atividades2/draw_activities2.cpp):
// the first column of a noun's, verb's and adjective's tile, and the answers' colours.
constexpr uint32_t kNounStart = 26;
constexpr uint32_t kVerbStart = 29;
constexpr uint32_t kAdjectiveStart = 32;
constexpr uint32_t kWordStart = 23;
constexpr uint32_t kPage = 10;
constexpr uint32_t kBankFace = 13;
constexpr uint32_t kRightInk = 43;
constexpr uint32_t kWrongInk = 44;
// The tiles' height and the words' ink (the labels are painted in palette index 0).
constexpr int kTileHeight = 26;
constexpr uint32_t kWordInk = 0;

// The top left corners of the tiles whose first column is of `start`, top to bottom, left to right.
std::vector<ZQPoint> TileCorners(const host::Bitmap& shot, uint32_t start) {
  std::vector<ZQPoint> corners;
  for (int y = 1; y < shot.Height(); ++y) {
    for (int x = 1; x < shot.Width(); ++x) {
      // The column's first pixel: its cut corner leaves the top two rows out.
      if (shot.PixelAt(x, y) == start && shot.PixelAt(x, y - 1) != start && shot.PixelAt(x - 1, y) != start) {
        corners.emplace_back(x, y - 2);
      }
    }
  }
  return corners;
}

// How wide the tile at `corner` is: up to the next tile's first column or the page.
int TileWidth(const host::Bitmap& shot, const ZQPoint& corner) {
  const int y = corner.Y() + kTileHeight / 2;
  int x = corner.X() + 1;
  for (uint32_t pixel = shot.PixelAt(x, y); x < shot.Width(); pixel = shot.PixelAt(++x, y)) {
    if (pixel == kNounStart || pixel == kVerbStart || pixel == kAdjectiveStart || pixel == kWordStart ||
        pixel == kPage || pixel == kBankFace) {
      break;
    }
  }
  return x - corner.X();
}

// How many columns of the tile at `corner` the word's ink spans; 0 for an empty tile.
int InkWidth(const host::Bitmap& shot, const ZQPoint& corner) {
  const int width = TileWidth(shot, corner);
  int first = width, last = first - 1;
  for (int x = 0; x < width; ++x) {
    for (int y = 2; y < kTileHeight - 2; ++y) {
      if (shot.PixelAt(corner.X() + x, corner.Y() + y) != kWordInk) continue;
      first = std::min(first, x);
      last = std::max(last, x);
    }
  }
  return last - first + 1;
}

std::string Line(int at, const char* what, const ZQPoint& p) {
  return std::to_string(at) + " " + what + " " + std::to_string(p.X()) + " " + std::to_string(p.Y()) + "\n";
}

// A tile dragged by a point near its left end so that its corner comes to `to`.
std::string DragTile(int at, const ZQPoint& corner, const ZQPoint& to) {
  const ZQPoint grip(corner.X() + 3, corner.Y() + kTileHeight / 2);
  const ZQPoint drop(to.X() + 3, to.Y() + kTileHeight / 2);
  const ZQPoint middle((grip.X() + drop.X()) / 2, (grip.Y() + drop.Y()) / 2);
  return Line(at, "move", grip) + Line(at + 10, "down", grip) + Line(at + 50, "move", middle) +
         Line(at + 100, "move", drop) + Line(at + 150, "up", drop);
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

TEST(DemoTextActivities, ThePlayerFillsTheBlanksOfTheCatsStory) {
  // The scene as it opens: where the tiles lie.
  TempFolder first, first_players;
  std::optional<ScopedEnvironment> users(std::in_place, "TAMSEL_USERS", first_players.Path());
  RunDemo(first, OpenFromTheMap(4), 7100, {{7000, "lacunas.png"}}, TAMSEL_DEMO_TREE, kSeed);
  const host::Bitmap opened = Shot(first, "lacunas.png");
  auto bank = [](std::vector<ZQPoint> corners, bool in_bank) {
    std::erase_if(corners, [in_bank](const ZQPoint& p) { return (p.Y() < 77) != in_bank; });
    return corners;
  };
  const std::vector<ZQPoint> nouns = TileCorners(opened, kNounStart);
  const std::vector<ZQPoint> verbs = TileCorners(opened, kVerbStart);
  const std::vector<ZQPoint> adjectives = TileCorners(opened, kAdjectiveStart);
  // In the bank one noun, two verbs and one adjective; one blank of each in the story.
  ASSERT_EQ(bank(nouns, true).size(), 1u);
  ASSERT_EQ(bank(verbs, true).size(), 2u);
  ASSERT_EQ(bank(adjectives, true).size(), 1u);
  ASSERT_EQ(bank(nouns, false).size(), 1u);
  ASSERT_EQ(bank(verbs, false).size(), 1u);
  ASSERT_EQ(bank(adjectives, false).size(), 1u);
  // The two verbs' tiles are equally wide, and as wide as the verb's blank.
  const ZQPoint verb_a = bank(verbs, true)[0];
  const ZQPoint verb_b = bank(verbs, true)[1];
  EXPECT_EQ(TileWidth(opened, verb_a), TileWidth(opened, verb_b));
  EXPECT_EQ(TileWidth(opened, verb_a), TileWidth(opened, bank(verbs, false)[0]));
  // "dorme" is wider ink than "late", the verb that does not belong.
  const bool a_is_dorme = InkWidth(opened, verb_a) > InkWidth(opened, verb_b);
  const ZQPoint dorme = a_is_dorme ? verb_a : verb_b;
  const ZQPoint late = a_is_dorme ? verb_b : verb_a;
  // The story's words are painted on the page in the labels' colour.
  EXPECT_GT(InkIn(opened, kWordInk, ZQRect(60, 130, 580, 230)), 200);

  std::string input = OpenFromTheMap(4);
  input += DragTile(7000, bank(nouns, true)[0], bank(nouns, false)[0]);
  input += DragTile(7500, bank(adjectives, true)[0], bank(adjectives, false)[0]);
  input += DragTile(8000, late, bank(verbs, false)[0]);              // wrong: "Tente de novo"
  input += DragTile(9000, bank(verbs, false)[0], ZQPoint(300, 30));  // taken out, back to the bank
  input += DragTile(9500, dorme, bank(verbs, false)[0]);             // right: "Parabéns"
  input += "11000 key Escape\n";
  TempFolder output, players;
  users.emplace("TAMSEL_USERS", players.Path());
  const std::string said =
      RunDemo(output, input, 13000, {{8800, "wrong.png"}, {9300, "taken_out.png"}, {10500, "right.png"}},
              TAMSEL_DEMO_TREE, kSeed);
  // Each word placed or returned, each blank checked right (at every check),
  // the answer's text; each answer counts and is saved.
  EXPECT_EQ(said, std::string(kOnTheMap) +
                      "Palavra colocada.\nPalavra colocada.\nPalavra colocada.\n"
                      "filledSlot\nfilledSlot\nTente de novo, você consegue.\nProgresso salvo.\n"
                      "Palavra devolvida.\nPalavra colocada.\n"
                      "filledSlot\nfilledSlot\nfilledSlot\nParabéns! Você acertou.\nProgresso salvo.\n"
                      "Ana níveis 1 1 1 1 1 visitadas 0 0 0 1 0 fichas 1 certas 0 0 0 1 0\n");

  // The answers show below the story, by id, in their colours.
  const ZQRect answer_box(60, 380, 580, 410);
  const host::Bitmap wrong = Shot(output, "wrong.png");
  EXPECT_GT(InkIn(wrong, kWrongInk, answer_box), 50);
  EXPECT_EQ(InkIn(wrong, kRightInk, answer_box), 0);
  // "late" went back to its place in the bank, and the verb's blank is empty again.
  const host::Bitmap taken_out = Shot(output, "taken_out.png");
  EXPECT_EQ(TileCorners(taken_out, kVerbStart), verbs);
  EXPECT_EQ(InkWidth(taken_out, bank(verbs, false)[0]), 0);
  const host::Bitmap right = Shot(output, "right.png");
  EXPECT_GT(InkIn(right, kRightInk, answer_box), 50);
  EXPECT_EQ(InkIn(right, kWrongInk, answer_box), 0);
  EXPECT_EQ(InkWidth(right, bank(verbs, false)[0]), InkWidth(opened, dorme));
}

TEST(DemoTextActivities, ThePlayerTurnsTheChoicesUntilTheRightFraction) {
  // Check the choice shown, step to the next (a slide of about three
  // seconds), four times over: every choice is seen once, in the order drawn.
  const ZQPoint check(320, 340);
  const ZQPoint next(474, 260);
  std::string input = OpenFromTheMap(5);
  for (int turn = 0; turn < 4; ++turn) {
    input += Click(7000 + turn * 3500, check);
    input += Click(7300 + turn * 3500, next);
  }
  input += "21000 key Escape\n";
  TempFolder output, players;
  ScopedEnvironment users("TAMSEL_USERS", players.Path());
  const std::string said =
      RunDemo(output, input, 23000, {{6900, "escolha.png"}, {8000, "sliding.png"}}, TAMSEL_DEMO_TREE, kSeed);
  EXPECT_TRUE(said.starts_with(kOnTheMap)) << said;
  const std::vector<std::string> lines = Lines(said.substr(std::string(kOnTheMap).size()));
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines.back(), "Ana níveis 1 1 1 1 1 visitadas 0 0 0 0 1 fichas 1 certas 0 0 0 0 1");
  // Each check says the choice shown, whether it is correct and the answer;
  // up to the first right one each also counts and is saved.
  std::vector<std::string> seen;
  bool locked = false;
  int checks = 0;
  for (size_t i = 0; i + 3 < lines.size(); ++checks) {
    const std::string& choice = lines[i];
    if (locked) {
      EXPECT_EQ(choice, "2/4") << "the spinner stays on the right choice";
    } else {
      seen.push_back(choice);
    }
    const bool right = choice == "2/4";
    EXPECT_EQ(lines[i + 1], right ? "correct 1" : "correct 0") << choice;
    EXPECT_EQ(lines[i + 2], right ? "Parabéns! Você acertou." : "Tente de novo, você consegue.") << choice;
    if (!locked) {
      EXPECT_EQ(lines[i + 3], "Progresso salvo.") << choice;
    }
    i += locked ? 3 : 4;
    locked = locked || right;
  }
  EXPECT_EQ(checks, 4) << said;
  EXPECT_TRUE(locked) << said;
  std::vector<std::string> sorted = seen;
  std::sort(sorted.begin(), sorted.end());
  EXPECT_TRUE(std::adjacent_find(sorted.begin(), sorted.end()) == sorted.end()) << "each choice once";
  for (const std::string& choice : seen) {
    EXPECT_TRUE(choice == "1/3" || choice == "2/3" || choice == "2/4" || choice == "3/4") << choice;
  }

  // The choice shows in the window between the arrows; while one slides in
  // from the left, ink shows in the window left of its middle.
  const host::Bitmap opened = Shot(output, "escolha.png");
  EXPECT_GT(InkIn(opened, 0, ZQRect(190, 244, 450, 278)), 50);
  const host::Bitmap sliding = Shot(output, "sliding.png");
  EXPECT_GT(InkIn(sliding, 0, ZQRect(190, 244, 320, 278)), 20);
}

// The choices' window (its inside) and the rows the choices slide along;
// the "Verificar" button's word (demo/atividades2/escolha.mps) and its colour.
const ZQRect kChoiceWindow(189, 235, 451, 285);
const ZQRect kButtonWord(292, 328, 384, 352);
constexpr uint32_t kButtonWordInk = 40;
constexpr uint32_t kChoiceInk = 0;
// A seed whose first two choices are wrong, so that nothing locks the spinner.
constexpr uint32_t kUnlockedSeed = 3;

TEST(DemoTextActivities, TheButtonsWordStaysOnTheButtonThroughEachPress) {
  // Three presses, each held a moment; each answer's recording has played
  // out before the next.
  std::string input = OpenFromTheMap(5);
  std::vector<std::pair<uint32_t, std::string>> shots{{2900, "before.png"}};
  for (int press = 0; press < 3; ++press) {
    const int at = 3000 + press * 3000;
    input += std::to_string(at) + " move 320 340\n" + std::to_string(at + 10) + " down 320 340\n" +
             std::to_string(at + 200) + " up 320 340\n";
    shots.emplace_back(at + 100, "pressed_" + std::to_string(press) + ".png");
    shots.emplace_back(at + 600, "released_" + std::to_string(press) + ".png");
  }
  TempFolder output, players;
  ScopedEnvironment users("TAMSEL_USERS", players.Path());
  const std::string said = RunDemo(output, input, 9700, shots, TAMSEL_DEMO_TREE, kUnlockedSeed);
  EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 4 + 3 * 4) << said;
  const int word = InkIn(Shot(output, "before.png"), kButtonWordInk, kButtonWord);
  ASSERT_GT(word, 50);
  for (const auto& [at, name] : shots) {
    EXPECT_EQ(InkIn(Shot(output, name), kButtonWordInk, kButtonWord), word) << name;
  }
}

TEST(DemoTextActivities, TheArrowKeysTurnTheChoicesInsideTheirWindowAndReturnChecks) {
  // Return checks the first choice; Right turns to the next and Return checks
  // it; Left turns back and Return checks the first again. Each key comes once
  // the answer's recording has played out and the slide before it has ended
  // (a slide lasts about three seconds).
  const std::string input = OpenFromTheMap(5) +
                            "3000 key Return\n6000 key Right\n9500 key Return\n12500 key Left\n16000 key Return\n"
                            "19000 key Escape\n";
  std::vector<std::pair<uint32_t, std::string>> shots;
  for (uint32_t at = 6300; at < 8700; at += 400) shots.emplace_back(at, "sliding_" + std::to_string(at) + ".png");
  for (uint32_t at = 12800; at < 15200; at += 400) shots.emplace_back(at, "sliding_" + std::to_string(at) + ".png");
  TempFolder output, players;
  ScopedEnvironment users("TAMSEL_USERS", players.Path());
  const std::string said = RunDemo(output, input, 20000, shots, TAMSEL_DEMO_TREE, kUnlockedSeed);
  ASSERT_TRUE(said.starts_with(kOnTheMap)) << said;
  const std::vector<std::string> lines = Lines(said.substr(std::string(kOnTheMap).size()));
  // Three checks of four lines each (the choice, "correct 0", the answer,
  // "Progresso salvo."), then the map again.
  ASSERT_EQ(lines.size(), 13u) << said;
  const std::string first = lines[0];
  const std::string second = lines[4];
  EXPECT_NE(first, second) << "Right turned to the next choice";
  EXPECT_EQ(lines[8], first) << "Left turned back";
  for (size_t check = 0; check < 3; ++check) EXPECT_EQ(lines[check * 4 + 1], "correct 0") << check;

  // While a choice slides in or out, it shows only inside its window: none
  // of its ink beside the window, under or over the arrows or at the screen's
  // edges. (Half way, when the one going has left the window and the one
  // coming has not reached it, the window is empty for a moment.)
  int showing = 0;
  for (const auto& [at, name] : shots) {
    const host::Bitmap shot = Shot(output, name);
    showing += InkIn(shot, kChoiceInk, kChoiceWindow) > 20;
    const int lane_top = kChoiceWindow.Top() - 3, lane_bottom = kChoiceWindow.Bottom() + 3;
    EXPECT_EQ(InkIn(shot, kChoiceInk, ZQRect(0, lane_top, kChoiceWindow.Left(), lane_bottom)), 0) << name;
    EXPECT_EQ(InkIn(shot, kChoiceInk, ZQRect(kChoiceWindow.Right(), lane_top, 640, lane_bottom)), 0) << name;
  }
  EXPECT_GE(showing, static_cast<int>(shots.size()) / 2);
}

}  // namespace

namespace {

// A copy of the demo's tree whose first scene is Escolha, and where its arrows and button stand.
std::string EscolhaTree(const TempFolder& folder) {
  const std::string tree = CopyDemoTree(folder);
  std::filesystem::copy_file(tree + "/Scripts/escolha.mps", tree + "/Scripts/startup.mps",
                             std::filesystem::copy_options::overwrite_existing);
  return tree;
}
const ZQPoint kPrevious(166, 260);
const ZQPoint kNext(474, 260);
const ZQPoint kCheck(320, 340);
// Where a choice shows in the middle of its window, and the previous arrow
// (enabled once a step is taken).
const ZQRect kShownChoice(280, 244, 360, 278);
const ZQRect kPreviousArrow(146, 240, 186, 280);

// Pixels that differ between two shots outside every one of `areas`.
int DifferingOutside(const host::Bitmap& a, const host::Bitmap& b, const std::vector<ZQRect>& areas) {
  int differing = 0;
  for (int y = 0; y < a.Height(); ++y) {
    for (int x = 0; x < a.Width(); ++x) {
      const auto holds = [x, y](const ZQRect& area) { return area.ContainsPoint(ZQPoint(x, y)); };
      differing += a.PixelAt(x, y) != b.PixelAt(x, y) && std::none_of(areas.begin(), areas.end(), holds);
    }
  }
  return differing;
}

}  // namespace

TEST(DemoTextActivities, TheButtonJudgesTheChoiceOnScreenAlsoWhileItSlides) {
  // Seed 1 draws 2/4 (the answer) first and 1/3 second. The button is
  // pressed while 1/3 slides in, then while 2/4 slides back in.
  TempFolder folder, players;
  ScopedEnvironment users("TAMSEL_USERS", players.Path());
  const std::string input = Click(1000, kNext) + Click(2000, kCheck) + Click(5000, kPrevious) + Click(5500, kCheck);
  const std::string said = RunDemo(folder, input, 9500, {{900, "start.png"}, {4900, "next.png"}, {9000, "locked.png"}},
                                   EscolhaTree(folder), 1);
  EXPECT_EQ(said,
            "1/3\ncorrect 0\nTente de novo, você consegue.\n"
            "2/4\ncorrect 1\nParabéns! Você acertou.\n");
  // After the first slide another choice shows; the spinner locked on 2/4
  // shows 2/4 where it stood at the start.
  const host::Bitmap start = Shot(folder, "start.png");
  EXPECT_GT(Differing(start, Shot(folder, "next.png"), kShownChoice), 20);
  EXPECT_EQ(Differing(start, Shot(folder, "locked.png"), kChoiceWindow), 0);
}

// A slide leaves nothing behind: after "next" only the choice shown (and
// the previous arrow, now enabled) changed, and after "previous" the screen
// is as it was.
TEST(DemoTextActivities, SlidingChoicesLeaveNoTrail) {
  TempFolder folder, players;
  ScopedEnvironment users("TAMSEL_USERS", players.Path());
  RunDemo(folder, Click(1000, kNext) + Click(5000, kPrevious), 9500,
          {{900, "start.png"}, {4900, "next.png"}, {9000, "back.png"}}, EscolhaTree(folder), 1);
  const host::Bitmap start = Shot(folder, "start.png");
  const host::Bitmap next = Shot(folder, "next.png");
  EXPECT_GT(Differing(start, next, kShownChoice), 20);
  EXPECT_EQ(DifferingOutside(start, next, {kShownChoice, kPreviousArrow}), 0);
  EXPECT_EQ(Differing(start, Shot(folder, "back.png"), ZQRect(0, 0, 640, 480)), 0);
}
