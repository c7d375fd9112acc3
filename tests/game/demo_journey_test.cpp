// The demo's journey as a player meets it: key 8 of the garden asks who
// plays, a name typed joins the player index, the map shows each activity's
// progress, an activity played and left counts and is saved, and the next
// run finds the player and their progress.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "host/bitmap.h"
#include "tests/game/demo_run.h"
#include "tests/support/scoped_environment.h"
#include "tests/support/temp_folder.h"

namespace {

// The garden has taken the player's keys by then.
constexpr int kSceneKey = 6000;

// The star the map shows on a visited place (demo/jornada/draw_journey.cpp, jornada.mps).
constexpr int kBridgeStarX = 172;
constexpr int kBridgeStarY = 140;

std::string Output(const std::string& command) {
  std::string out;
  if (FILE* pipe = ::popen(command.c_str(), "r")) {
    char buffer[256];
    while (std::fgets(buffer, sizeof buffer, pipe)) out += buffer;
    ::pclose(pipe);
  }
  return out;
}

TEST(DemoJourney, ANewPlayerPlaysAnActivityAndTheNextRunFindsTheirProgress) {
  TempFolder output, folder, players;
  ScopedEnvironment users("TAMSEL_USERS", players.Path());
  const std::string tree = CopyDemoTree(folder);
  const std::string first_input = std::to_string(kSceneKey) +
                                  " key 8\n6500 key a\n6600 key n\n6700 key a\n6900 key Return\n"
                                  "7500 key 1\n8500 key Escape\n9500 key Escape\n";
  EXPECT_EQ(RunDemo(output, first_input, 10500, {{7400, "new.png"}, {9000, "back.png"}}, tree),
            "Bem-vindo ao jardim!\n"
            "Novo jogador: Ana\n"
            "Ana níveis 1 1 1 visitadas 0 0 0 fichas 0\n"
            "Progresso salvo.\n"
            "Ana níveis 2 1 1 visitadas 1 0 0 fichas 1\n"
            "Bem-vindo ao jardim!\n");
  // The index holds Ana, player 1, whose progress file was written whole.
  EXPECT_EQ(Output(std::string("'") + DATTOOL + "' players '" + players.File("Tamsel.dat") + "'"), "0 1 \"Ana\"\n");
  EXPECT_EQ(std::filesystem::file_size(players.File("USER1.DAT")), 20404u);
  const std::string progress = Output(std::string("'") + DATTOOL + "' dump '" + players.File("USER1.DAT") + "'");
  EXPECT_NE(progress.find("name \"gActivity.2.1\" value \"\\x01\" hex 01000000"), std::string::npos) << progress;

  // The star shows on the bridge once it was visited, not before.
  const host::Bitmap star = DemoPicture("jornada/ficha.png");
  EXPECT_FALSE(Shows(Shot(output, "new.png"), star, kBridgeStarX, kBridgeStarY));
  EXPECT_TRUE(Shows(Shot(output, "back.png"), star, kBridgeStarX, kBridgeStarY));

  // The next run: Ana is in the list, Enter chooses her, and her journey is as she left it.
  const std::string second_input = std::to_string(kSceneKey) + " key 8\n6900 key Return\n7500 key Escape\n";
  EXPECT_EQ(RunDemo(output, second_input, 8500, {}, tree),
            "Bem-vindo ao jardim!\n"
            "Jogador: Ana\n"
            "Ana níveis 2 1 1 visitadas 1 0 0 fichas 1\n"
            "Bem-vindo ao jardim!\n");
}

}  // namespace
