// The demo's data scenes as a player meets them: key 6 of the garden opens
// the fractions quiz, whose questions come from a dataset file and whose
// answers RFractionMath checks, each answer's result and the points shown on
// the board, and whose points land in a variable file; key 7 opens the
// players' score list, which finds names as they are typed. The garden they
// come back to takes the keys at once and does not welcome the player again.
#include <gtest/gtest.h>

#include <algorithm>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "game/formats/variable_records.h"
#include "host/clock.h"
#include "tests/game/demo_run.h"
#include "tests/support/temp_folder.h"

namespace {

// Colours of the board's palette (demo/dados/draw_board.cpp).
constexpr uint32_t kListGround = 17;
constexpr uint32_t kHighlight = 18;
// The players' list (demo/dados/jogadores.mps).
constexpr int kListLeft = 170;
constexpr int kListTop = 100;
constexpr int kListBottom = 340;

// The quiz's answers: right, wrong (the second answer was right), right,
// right; a key after the last answer; back to the garden at 9500 ms.
const std::string kQuizInput =
    "6000 key 6\n7000 key 1\n7500 key 1\n8000 key 3\n8500 key 1\n"
    "8700 key 2\n9500 key Escape\n";
// The quiz's board below the answers' numbers: the line of an answer's
// result, and the line of the points at the end.
const ZQRect kResultLine(40, 360, 600, 382);
const ZQRect kPointsLine(40, 386, 600, 408);
// A digit's width in the board's text font (DejaVu Sans at 16).
constexpr int kDigitWidth = 10;

// The first and the last column of `area` where two shots differ (the first
// right of the last where they do not).
std::pair<int, int> DifferingColumns(const host::Bitmap& a, const host::Bitmap& b, const ZQRect& area) {
  int first = area.Right(), last = area.Left() - 1;
  for (int y = area.Top(); y < area.Bottom(); ++y) {
    for (int x = area.Left(); x < area.Right(); ++x) {
      if (a.PixelAt(x, y) == b.PixelAt(x, y)) continue;
      first = std::min(first, x);
      last = std::max(last, x);
    }
  }
  return {first, last};
}

TEST(DemoData, TheQuizChecksTheAnswersAndKeepsThePointsInAVariableFile) {
  TempFolder output, first, second;
  const std::string tree = CopyDemoTree(first, TAMSEL_GARDEN_TREE);
  EXPECT_EQ(
      RunDemo(
          output, kQuizInput, 11000,
          {{6900, "quiz.png"}, {7200, "right.png"}, {7700, "wrong.png"}, {8200, "right_again.png"}, {8600, "end.png"}},
          tree),
      "Bem-vindo ao jardim!\n"
      "Certo!\n"
      "Não é essa.\n"
      "Certo!\n"
      "Certo!\n"
      "Pontos: 3 de 4\n");
  // The board, with the first question's answers written on it: above the
  // title and below the numbers it is the board as drawn.
  const host::Bitmap shot = Shot(output, "quiz.png");
  const host::Bitmap board = DemoPicture("dados/quadro.png");
  int written = 0;
  for (int y = 0; y < 480; ++y) {
    for (int x = 0; x < 640; ++x) {
      if (y < 40 || y >= 350) {
        ASSERT_EQ(shot.PixelAt(x, y), board.PixelAt(x, y)) << x << "," << y;
      } else if (y >= 220 && y < 290) {
        written += shot.PixelAt(x, y) != board.PixelAt(x, y);
      }
    }
  }
  EXPECT_GT(written, 200) << "the answers are written between y 220 and 290";

  // Each answer's result shows on the board below the next question, the
  // same words for the same result but for the number of the question it
  // judges; at the end the points show as well.
  const host::Bitmap right = Shot(output, "right.png");
  const host::Bitmap wrong = Shot(output, "wrong.png");
  const host::Bitmap right_again = Shot(output, "right_again.png");
  const host::Bitmap end = Shot(output, "end.png");
  EXPECT_GT(Differing(right, board, kResultLine), 50);
  EXPECT_GT(Differing(wrong, right, kResultLine), 50);
  const auto [number_left, number_right] = DifferingColumns(right_again, right, kResultLine);
  EXPECT_LT(number_left, number_right) << "the first question's result and the third's name their questions";
  EXPECT_LE(number_right - number_left, kDigitWidth) << "and differ in that number only";
  EXPECT_EQ(Differing(right_again, board, kPointsLine), 0);
  EXPECT_GT(Differing(end, board, kPointsLine), 50);

  // The points, stamped on the fake clock: eight seconds into 2000-01-01.
  const std::string file = first.Read("tree/PLACAR.DAT");
  ASSERT_EQ(file.size(), VariableFileSize(20));
  const VariableFileImage image =
      ReadVariableFile(std::span(reinterpret_cast<const uint8_t*>(file.data()), file.size()), 20, 0);
  EXPECT_EQ(image.stored_count, 1);
  EXPECT_EQ(image.records[0].NameText(), "quiz");
  EXPECT_EQ(image.records[0].ValueText(), "3");
  EXPECT_EQ(image.records[0].time, host::kFakeWallClockStart + 8);
  for (size_t i = 1; i < image.records.size(); ++i) EXPECT_EQ(image.records[i].NameText(), "empty") << i;

  // Another run writes the same bytes.
  const std::string other_tree = CopyDemoTree(second, TAMSEL_GARDEN_TREE);
  RunDemo(output, kQuizInput, 11000, {}, other_tree);
  EXPECT_EQ(second.Read("tree/PLACAR.DAT"), file);
}

// The rows of the list's left margin that show the highlight: its first row and how many.
std::pair<int, int> HighlightRows(const host::Bitmap& shot) {
  int first = -1, count = 0;
  for (int y = kListTop; y < kListBottom; ++y) {
    const uint32_t pixel = shot.PixelAt(kListLeft + 2, y);
    if (pixel == kHighlight) {
      if (first < 0) first = y;
      ++count;
    } else {
      EXPECT_EQ(pixel, kListGround) << "at y " << y;
    }
  }
  return {first, count};
}

TEST(DemoData, ThePlayersListFindsTypedNamesAndOpensNewOnes) {
  TempFolder output, folder;
  const std::string tree = CopyDemoTree(folder, TAMSEL_GARDEN_TREE);
  // The quiz first, so that "Você" has its points; then, 400 ms after the
  // garden came back, the list.
  const std::string input = kQuizInput +
                            "9900 key 7\n10400 key d\n10600 key Return\n10800 key BackSpace\n"
                            "11000 key z\n11100 key e\n11300 key Return\n11900 key Escape\n";
  const std::string said =
      RunDemo(output, input, 12500,
              {{10300, "list.png"}, {10500, "davi.png"}, {10700, "chosen.png"}, {11400, "new.png"}}, tree);
  EXPECT_EQ(said.substr(said.find("Pontos")),
            "Pontos: 3 de 4\n"
            "Escolhido: Davi\n"
            "Escolhido: Ze\n");
  // Ana, Bruno, Carla, Davi and Você, the first highlighted; then Davi; then
  // the new Ze after Você. Rows are as high as the highlight.
  const auto [top, height] = HighlightRows(Shot(output, "list.png"));
  ASSERT_GT(height, 0);
  EXPECT_EQ((top - kListTop) / height, 0);
  EXPECT_EQ(HighlightRows(Shot(output, "davi.png")), std::make_pair(top + 3 * height, height));
  EXPECT_EQ(HighlightRows(Shot(output, "new.png")), std::make_pair(top + 5 * height, height));
  // The name chosen shows below the list.
  const ZQRect chosen_line(40, 362, 600, 382);
  EXPECT_EQ(Differing(Shot(output, "davi.png"), DemoPicture("dados/quadro.png"), chosen_line), 0);
  EXPECT_GT(Differing(Shot(output, "chosen.png"), DemoPicture("dados/quadro.png"), chosen_line), 50);
}

}  // namespace
