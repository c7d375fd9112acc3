// The garden through its pauses, played headless as a pupil plays it: what
// stands still under Space or the question stays still and goes on from
// where it stood, and what the question or the sunrise hides takes no click.
// Runs with a fixed seed, so that two runs draw the same fidgets. Last, a
// script of the test's own that makes its first character under the pause.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "host/bitmap.h"
#include "tests/game/demo_run.h"
#include "tests/support/temp_folder.h"

namespace {

constexpr uint32_t kSeed = 7;
// The garden's button, where a pupil clicks it, and the grass below the path.
const ZQPoint kButton(540, 436);
const ZQPoint kGrass(320, 400);
// Where the bird flaps (the position stored in its resource), 60 by 40 pixels at most.
const ZQRect kBird(250, 45, 310, 85);

// Where two shots differ, as "left,top,right,bottom"; "" when they are the same.
std::string Differences(const host::Bitmap& a, const host::Bitmap& b, const ZQRect& area = ZQRect(0, 0, 640, 480)) {
  ZQRect found = ZQRect::kEmpty;
  for (int y = area.Top(); y < area.Bottom(); ++y) {
    for (int x = area.Left(); x < area.Right(); ++x) {
      if (a.PixelAt(x, y) != b.PixelAt(x, y)) found = found.Union(ZQRect(x, y, x + 1, y + 1));
    }
  }
  if (!found.IsNotEmpty()) return "";
  return std::to_string(found.Left()) + "," + std::to_string(found.Top()) + "," + std::to_string(found.Right()) + "," +
         std::to_string(found.Bottom());
}

// The garden run headless with the input for `run_for` ms; the shot at `at` and what was said.
std::pair<host::Bitmap, std::string> ShotOf(const std::string& input, uint32_t at, uint32_t run_for = 0) {
  TempFolder output;
  const std::string said =
      RunDemo(output, input, run_for ? run_for : at + 100, {{at, "shot.png"}}, TAMSEL_GARDEN_TREE, kSeed);
  return {Shot(output, "shot.png"), said};
}

std::string At(int ms, const char* what, const ZQPoint& p) {
  return std::to_string(ms) + " " + what + " " + std::to_string(p.X()) + " " + std::to_string(p.Y()) + "\n";
}
std::string ClickAt(int ms, const ZQPoint& p) { return At(ms, "move", p) + At(ms, "down", p) + At(ms + 10, "up", p); }

TEST(GardenPauses, SpaceForThreeSecondsLeavesTheGardenAsItWasThreeSecondsEarlier) {
  // The ball bounces, the frog hops, the bird flaps, the guide stands and
  // fidgets, the sun's rays turn: all of it stands still for the pause.
  const auto [unpaused, said] = ShotOf("", 11000);
  const auto [paused, said_paused] = ShotOf("8000 key space\n11000 key space\n", 14000);
  EXPECT_EQ(said_paused, "Bem-vindo ao jardim!\nPausa\nContinua\n");
  EXPECT_EQ(Differences(paused, unpaused), "");
  EXPECT_NE(Differences(ShotOf("", 8000).first, unpaused), "") << "the garden moves meanwhile";
}

TEST(GardenPauses, AQuestionHeldTenSecondsLeavesTheGardenAsAQuestionAnsweredAtOnce) {
  // The button's question comes up; answered "Sim" at once, or ten seconds later.
  const std::string question = ClickAt(5000, kButton);
  const auto [at_once, said] = ShotOf(question + "5600 char s\n", 6600);
  const auto [held, said_held] = ShotOf(question + "15600 char s\n", 16600);
  EXPECT_EQ(said, "Bem-vindo ao jardim!\nQue bom!\n");
  EXPECT_EQ(said_held, said);
  EXPECT_EQ(Differences(held, at_once, kBird), "")
      << "the bird shows the frame it shows after a question answered at once";
  EXPECT_EQ(Differences(held, at_once), "") << "nor does anything else race or wait";
}

TEST(GardenPauses, ClicksOnTheGrassUnderTheQuestionStampNothing) {
  const std::string question = ClickAt(5000, kButton);
  const std::string answer = "6200 char s\n";
  const auto [clicked, said] = ShotOf(question + ClickAt(5600, kGrass) + ClickAt(5800, kGrass) + answer, 6700);
  const auto [untouched, said_untouched] = ShotOf(question + answer, 6700);
  EXPECT_EQ(said, "Bem-vindo ao jardim!\nQue bom!\n");
  EXPECT_EQ(Differences(clicked, untouched), "");
}

TEST(GardenMovie, TheSunriseHidesTheButtonFromClicksAndTheGrassStampsAfterIt) {
  // F, then a click where the button is while the sunrise plays: no question
  // comes, the sunrise plays to its end and the garden comes back; then a
  // click on the grass stamps a ball or a frog there.
  TempFolder output;
  const std::string input = "8000 key f\n" + ClickAt(9000, kButton) + ClickAt(12500, kGrass);
  const std::string said =
      RunDemo(output, input, 13000, {{12400, "back.png"}, {12900, "stamped.png"}}, TAMSEL_GARDEN_TREE, kSeed);
  EXPECT_EQ(said, "Bem-vindo ao jardim!\n") << "no question, no answer";
  const host::Bitmap back = Shot(output, "back.png");
  const host::Bitmap stamped = Shot(output, "stamped.png");
  EXPECT_NE(back.Colors()[back.PixelAt(175, 155)], (host::Rgb{192, 192, 192})) << "no question panel";
  EXPECT_TRUE(Shows(stamped, DemoPicture("ball.png"), kGrass.X(), kGrass.Y()) ||
              Shows(stamped, DemoPicture("frog_0.png"), kGrass.X(), kGrass.Y()))
      << "the grass takes the click after the sunrise";
}

// A start-up script of the test's own that pauses everything before it
// makes its first character: the character's idle movements join the pause
// already held, and the game goes on through it and after it.
TEST(ScriptPauses, TheFirstCharacterMayBeMadeUnderThePause) {
  const std::string script =
      "Scene 100\nyield go\nPauseEverything 1\nguia=RCharacter 3\nset guia setBody 2020\nplay guia show\n"
      "say parado\npause 1\nResumeEverything\nsay retomado\nwait\n";
  TempFolder output;
  const std::string tree = CopyDemoTreeWithScript(output, script);
  EXPECT_EQ(RunDemo(output, "", 2000, {}, tree), "parado\nretomado\n");
}

}  // namespace
