// The demo game's journey as a player meets it: "Quem vai jogar?" first,
// where a name typed joins the player index, as long as the index keeps it;
// the map with each activity's place, level, star and the tokens earned, and
// the guide's greeting; an activity played counts and is saved (its token
// with the first right answer), and the next run finds the player and their
// progress; other players leave it alone; the house opens the garden, whose
// Esc brings the map back and which welcomes the player once a run; Esc on
// the map and a close request in an activity end the game.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "host/bitmap.h"
#include "tests/game/demo_run.h"
#include "tests/support/scoped_environment.h"
#include "tests/support/temp_folder.h"

namespace {

// The star the map shows on a visited place (demo/jornada/draw_journey.cpp, demo/startup.mps).
constexpr int kBridgeStarX = 172;
constexpr int kBridgeStarY = 140;
constexpr int kNotationStarX = 376;
constexpr int kNotationStarY = 112;
// Lines of the map's top band: the player's name, the guide's greeting; the tokens earned.
const ZQRect kPlayerLine(0, 58, 640, 84);
const ZQRect kGreetingLine(0, 84, 640, 106);
const ZQRect kTokensLine(480, 20, 640, 52);
constexpr uint32_t kMapWhite = 20;

// The bridge's planks wait on the near bank (Independência, Abolição,
// República, Descobrimento); its places lie on the bridge, from 1500 to 1889.
const ZQPoint kPlanks[] = {{30, 405}, {185, 405}, {340, 405}, {495, 405}};
const ZQPoint kPlaces[] = {{115, 219}, {255, 219}, {395, 219}};

// Every plank on its year, from 3000 ms.
std::string BuildTheBridge() {
  return Drag(3000, kPlanks[3], kPlaces[0]) + Drag(3500, kPlanks[0], kPlaces[1]) + Drag(4000, kPlanks[2], kPlaces[2]);
}

std::string Output(const std::string& command) {
  std::string out;
  if (FILE* pipe = ::popen(command.c_str(), "r")) {
    char buffer[256];
    while (std::fgets(buffer, sizeof buffer, pipe)) out += buffer;
    ::pclose(pipe);
  }
  return out;
}

std::string Bytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

std::string Dump(const std::string& path) { return Output(std::string("'") + DATTOOL + "' dump '" + path + "'"); }

// João's progress file as recorded after he built the bridge right at the
// first try: the records of each activity's levels (the bridge, activity 2,
// with one attempt and one right), the map's places, the global state with
// the bridge's place (11) where he saved and his token. The headless clock
// starts at 2000-01-01 00:00:00 UTC, so the save's time is the same in every run.
constexpr char kJoaoAfterTheBridge[] =
    "used 20 capacity 300\n"
    "record 0 name \"gActivity.2.1\" value \"\" hex 0000000000000000010000000000000000000000000000000000000000000000 "
    "time 946684804\n"
    "record 1 name \"gActivity.2.2\" value \"\\x01\" hex "
    "0100000001000000000000000000000000000000000000000000000000000000 "
    "time 946684804\n"
    "record 2 name \"gActivity.2.3\" value \"\" hex 0000000000000000000000000000000000000000000000000000000000000000 "
    "time 946684804\n"
    "record 3 name \"gActivity.3.1\" value \"\" hex 0000000000000000010000000000000000000000000000000000000000000000 "
    "time 946684804\n"
    "record 4 name \"gActivity.3.2\" value \"\" hex 0000000000000000000000000000000000000000000000000000000000000000 "
    "time 946684804\n"
    "record 5 name \"gActivity.3.3\" value \"\" hex 0000000000000000000000000000000000000000000000000000000000000000 "
    "time 946684804\n"
    "record 6 name \"gActivity.4.1\" value \"\" hex 0000000000000000010000000000000000000000000000000000000000000000 "
    "time 946684804\n"
    "record 7 name \"gActivity.4.2\" value \"\" hex 0000000000000000000000000000000000000000000000000000000000000000 "
    "time 946684804\n"
    "record 8 name \"gActivity.4.3\" value \"\" hex 0000000000000000000000000000000000000000000000000000000000000000 "
    "time 946684804\n"
    "record 9 name \"gActivity.5.1\" value \"\" hex 0000000000000000010000000000000000000000000000000000000000000000 "
    "time 946684804\n"
    "record 10 name \"gActivity.5.2\" value \"\" hex 0000000000000000000000000000000000000000000000000000000000000000 "
    "time 946684804\n"
    "record 11 name \"gActivity.5.3\" value \"\" hex 0000000000000000000000000000000000000000000000000000000000000000 "
    "time 946684804\n"
    "record 12 name \"gActivity.6.1\" value \"\" hex 0000000000000000010000000000000000000000000000000000000000000000 "
    "time 946684804\n"
    "record 13 name \"gActivity.6.2\" value \"\" hex 0000000000000000000000000000000000000000000000000000000000000000 "
    "time 946684804\n"
    "record 14 name \"gActivity.6.3\" value \"\" hex 0000000000000000000000000000000000000000000000000000000000000000 "
    "time 946684804\n"
    "record 15 name \"gState.1\" value \"\\x0a\" hex 0a000000000000000b000000000001000c000000010000000d00000001000000 "
    "time 946684804\n"
    "record 16 name \"gState.2\" value \"\\x0e\" hex 0e000000010000000f0000000100000000000000000000000000000000000000 "
    "time 946684804\n"
    "record 17 name \"gGlobal\" value \"\\x0b\" hex 0b0000000100000001000000010000000a000000010000000000000000000000 "
    "time 946684804\n"
    "record 18 name \"gLabCToken\" value \"\" hex 0000000000000000000000000000000000000000000000000000000000000000 "
    "time 946684804\n"
    "record 19 name \"gQKButnStatus\" value \"\" hex 0000000000000000000000000000000000000000000000000000000000000000 "
    "time 946684804\n";

TEST(DemoJourney, ANewPlayerPlaysTheBridgeAndTheNextRunFindsTheirProgress) {
  TempFolder output, folder, players;
  ScopedEnvironment users("TAMSEL_USERS", players.Path());
  const std::string tree = CopyDemoTree(folder);
  // João, typed with its "ã"; the bridge built right; Esc back to the map and Esc to leave.
  const std::string first_input = "1000 key j\n1100 key o\n1200 char ã\n1300 key o\n1400 key Return\n2000 key 1\n" +
                                  BuildTheBridge() + "5000 key Escape\n6000 key Escape\n";
  EXPECT_EQ(RunDemo(output, first_input, 8000, {{1900, "new.png"}, {5500, "back.png"}, {7000, "after.png"}}, tree),
            "Novo jogador: João\n"
            "Lugar salvo: 10\n"
            "João níveis 1 1 1 1 1 visitadas 0 0 0 0 0 fichas 0 certas 0 0 0 0 0\n"
            "Olá, João! Escolha uma atividade no mapa.\n"
            "Tábua colocada.\nTábua colocada.\nTábua colocada.\n"
            "filledSlot 0\nfilledSlot 1\nfilledSlot 2\n"
            "A ponte está pronta!\n"
            "Parabéns! Você acertou.\n"
            "Progresso salvo.\n"
            "João níveis 1 1 1 1 1 visitadas 1 0 0 0 0 fichas 1 certas 1 0 0 0 0\n");
  EXPECT_FALSE(std::filesystem::exists(output.File("after.png"))) << "Esc on the map ended the game";
  // The index holds João, player 1 (24 bytes); his progress file is written whole.
  EXPECT_EQ(std::filesystem::file_size(players.File("Tamsel.dat")), 24u);
  EXPECT_EQ(Output(std::string("'") + DATTOOL + "' players '" + players.File("Tamsel.dat") + "'"),
            "0 1 \"Jo\\x8bo\"\n");
  const std::string joao = players.File("USER1.DAT");
  EXPECT_EQ(std::filesystem::file_size(joao), 20404u);
  EXPECT_EQ(Dump(joao), kJoaoAfterTheBridge);

  // The star shows on the bridge once it was played, not before.
  const host::Bitmap star = DemoPicture("jornada/ficha.png");
  EXPECT_FALSE(Shows(Shot(output, "new.png"), star, kBridgeStarX, kBridgeStarY));
  EXPECT_TRUE(Shows(Shot(output, "back.png"), star, kBridgeStarX, kBridgeStarY));

  // The next run: João is in the list, Enter chooses him, and his journey is
  // as he left it, from the bridge's place (11), where he saved.
  EXPECT_EQ(RunDemo(output, "1000 key Return\n2000 key Escape\n", 3000, {}, tree),
            "Jogador: João\n"
            "Lugar salvo: 11\n"
            "João níveis 1 1 1 1 1 visitadas 1 0 0 0 0 fichas 1 certas 1 0 0 0 0\n"
            "Olá, João! Escolha uma atividade no mapa.\n");

  // A second player's runs leave João's file as it was.
  const std::string joao_before = Bytes(joao);
  const std::string bia_input =
      "1000 key b\n1100 key i\n1200 key a\n1300 key Return\n2000 key 2\n"
      "3000 key 2\n4000 key Escape\n5000 key Escape\n";
  const std::string said = RunDemo(output, bia_input, 6000, {}, tree);
  EXPECT_NE(said.find("Novo jogador: Bia\n"), std::string::npos) << said;
  EXPECT_NE(said.find("Bia níveis 1 1 1 1 1 visitadas 0 1 0 0 0 fichas 1 certas 0 1 0 0 0\n"), std::string::npos)
      << said;
  EXPECT_EQ(Bytes(joao), joao_before);
  EXPECT_EQ(Output(std::string("'") + DATTOOL + "' players '" + players.File("Tamsel.dat") + "'"),
            "0 1 \"Jo\\x8bo\"\n1 2 \"Bia\"\n");
  EXPECT_EQ(std::filesystem::file_size(players.File("USER2.DAT")), 20404u);
}

TEST(DemoJourney, TheHouseOpensTheGardenWhoseEscBringsTheMapBack) {
  TempFolder output, players;
  ScopedEnvironment users("TAMSEL_USERS", players.Path());
  // The garden twice: the second time it shows whole at once, the guide at
  // her place, without the welcome.
  const std::string input = "1000 key a\n1100 key n\n1200 key a\n1300 key Return\n" + Click(2000, ZQPoint(320, 400)) +
                            "9000 key Escape\n" + Click(9500, ZQPoint(320, 400)) +
                            "11000 key Escape\n12000 key Escape\n";
  const std::string on_the_map = "Ana níveis 1 1 1 1 1 visitadas 0 0 0 0 0 fichas 0 certas 0 0 0 0 0\n";
  EXPECT_EQ(RunDemo(output, input, 13000, {{9400, "map.png"}, {9700, "again.png"}}, TAMSEL_DEMO_TREE),
            std::string(kOnTheMap) + "Bem-vindo ao jardim!\n" + on_the_map + on_the_map);
  // Back on the map, whose picture shows where no text or star covers it.
  const host::Bitmap map = DemoPicture("jornada/mapa.png");
  const host::Bitmap shot = Shot(output, "map.png");
  EXPECT_EQ(shot.PixelAt(320, 400), map.PixelAt(320, 400));
  EXPECT_EQ(shot.PixelAt(120, 200), map.PixelAt(120, 200));
  // The guide's head at its place (as its resource stands it), at rest or blinking.
  const host::Bitmap again = Shot(output, "again.png");
  EXPECT_TRUE(Shows(again, DemoPicture("head_0.png"), 378, 232) ||
              Shows(again, DemoPicture("head_blink.png"), 378, 232));
}

// The typed letters of a name, a key each (a space, or a character beyond ASCII, as such), from `at` on.
std::string TypeName(int at, const std::string& name) {
  std::string input;
  for (size_t i = 0; i < name.size(); ++i, at += 50) {
    const unsigned char c = static_cast<unsigned char>(name[i]);
    if (c == ' ') {
      input += std::to_string(at) + " key space\n";
    } else if (c < 0x80) {
      input += std::to_string(at) + " key " + name[i] + "\n";
    } else {
      // A UTF-8 sequence: its lead byte and the continuation bytes after it.
      size_t end = i + 1;
      while (end < name.size() && (static_cast<unsigned char>(name[end]) & 0xC0) == 0x80) ++end;
      input += std::to_string(at) + " char " + name.substr(i, end - i) + "\n";
      i = end - 1;
    }
  }
  return input;
}

TEST(DemoJourney, TypingStopsWhereThePlayerIndexKeepsTheName) {
  TempFolder output, players;
  ScopedEnvironment users("TAMSEL_USERS", players.Path());
  // 32 characters typed; the index keeps 19 bytes of Mac Roman, the "ç" one
  // of them: "Maria Eduarda Gonça". The list shows the name as the 19th
  // character leaves it, however much more is typed.
  const std::string first_input = TypeName(1000, "maria eduarda gonçalves da silva") + "3000 key Return\n";
  const std::string said =
      RunDemo(output, first_input, 3500,
              {{1000 + 18 * 50 + 25, "nineteen.png"}, {2900, "typed.png"}, {3400, "map.png"}}, TAMSEL_DEMO_TREE);
  EXPECT_TRUE(said.starts_with("Novo jogador: Maria Eduarda Gonça\n")) << said;
  const ZQRect list(170, 100, 470, 300);
  EXPECT_GT(Differing(Shot(output, "nineteen.png"), DemoPicture("jornada/mapa.png"), list), 50);
  EXPECT_EQ(Differing(Shot(output, "typed.png"), Shot(output, "nineteen.png"), list), 0);
  EXPECT_EQ(Output(std::string("'") + DATTOOL + "' players '" + players.File("Tamsel.dat") + "'"),
            "0 1 \"Maria Eduarda Gon\\x8da\"\n");
  // The next run finds the player by the same name, which the map shows as
  // the first run did.
  const host::Bitmap first_map = Shot(output, "map.png");
  EXPECT_TRUE(RunDemo(output, "1000 key Return\n", 1500, {{1400, "map.png"}}, TAMSEL_DEMO_TREE)
                  .starts_with("Jogador: Maria Eduarda Gonça\n"));
  EXPECT_EQ(Differing(Shot(output, "map.png"), first_map, kPlayerLine), 0);
}

TEST(DemoJourney, AWrongAnswerMarksThePlacePlayedAndTheFirstRightOneEarnsItsToken) {
  TempFolder output, players;
  ScopedEnvironment users("TAMSEL_USERS", players.Path());
  // "Notação": a wrong answer, back to the map; then the right one, back to the map.
  const std::string input =
      OpenFromTheMap(2) + "3000 key 1\n5500 key Escape\n6000 key 2\n7000 key 2\n9500 key Escape\n";
  const std::string said =
      RunDemo(output, input, 10500, {{1900, "new.png"}, {6000, "wrong.png"}, {10400, "right.png"}}, TAMSEL_DEMO_TREE);
  EXPECT_NE(said.find("Ana níveis 1 1 1 1 1 visitadas 0 1 0 0 0 fichas 0 certas 0 0 0 0 0\n"), std::string::npos)
      << said;
  EXPECT_TRUE(said.ends_with("Ana níveis 1 1 1 1 1 visitadas 0 1 0 0 0 fichas 1 certas 0 1 0 0 0\n")) << said;
  // After the wrong answer the place has its star, and the tokens read as
  // they did on the new player's map ("Fichas: 0 de 5"); the right answer earns one.
  const host::Bitmap star = DemoPicture("jornada/ficha.png");
  const host::Bitmap fresh = Shot(output, "new.png");
  const host::Bitmap wrong = Shot(output, "wrong.png");
  const host::Bitmap right = Shot(output, "right.png");
  EXPECT_FALSE(Shows(fresh, star, kNotationStarX, kNotationStarY));
  EXPECT_TRUE(Shows(wrong, star, kNotationStarX, kNotationStarY));
  EXPECT_EQ(Differing(wrong, fresh, kTokensLine), 0);
  EXPECT_GT(Differing(right, wrong, kTokensLine), 0);
  // The guide's greeting shows in words under the player's name when the map
  // first shows, and not when the player comes back to it.
  EXPECT_GT(InkIn(fresh, kMapWhite, kGreetingLine), 100);
  EXPECT_EQ(InkIn(wrong, kMapWhite, kGreetingLine), 0);
}

TEST(DemoJourney, ACloseRequestInAnActivityEndsTheGameAndKeepsTheIndex) {
  TempFolder output, players;
  ScopedEnvironment users("TAMSEL_USERS", players.Path());
  EXPECT_EQ(RunDemo(output, OpenFromTheMap(1) + "3000 close\n", 5000, {{4000, "after.png"}}, TAMSEL_DEMO_TREE),
            kOnTheMap);
  EXPECT_FALSE(std::filesystem::exists(output.File("after.png")));
  EXPECT_EQ(Output(std::string("'") + DATTOOL + "' players '" + players.File("Tamsel.dat") + "'"), "0 1 \"Ana\"\n");
}

// Each activity opened from the map and left with Esc in the middle of what
// the player does (a line being drawn, choices sliding, a word picked up, a
// plank dragged), then the sum of "Notação" answered: back on the map, the
// engine holds what it held for the map before, with no idle task, mouse
// capture, stage hook, trinket or font user of the activity left; the map
// that comes back after an answer has one trinket more, the star on the
// place played.
TEST(DemoJourney, NoActivityLeavesAnythingOfItsOwnBehind) {
  // The map's counts are first taken after "Notação" opened and left at once.
  std::string input = "1000 key a\n1100 key n\n1200 key a\n1300 key Return\n1500 key 2\n1800 key Escape\n";
  input += "2000 key 3\n" + Click(3000, ZQPoint(160, 170)) + "3100 move 300 200\n3200 key Escape\n";
  input += "4000 key 5\n" + Click(5000, ZQPoint(474, 260)) + "5100 key Escape\n";
  input += "6000 key 4\n6500 move 80 50\n6510 down 80 50\n6550 move 200 200\n6600 up 200 200\n7000 key Escape\n";
  input += "8000 key 1\n" + Drag(8500, kPlanks[1], kPlaces[0]) + "9000 key Escape\n";
  // The answer's recording has played out by the time the player leaves.
  input += "10000 key 2\n10500 key 2\n15000 key Escape\n";
  TempFolder output, players;
  ScopedEnvironment users("TAMSEL_USERS", players.Path());
  const std::string said = RunDemo(output, input, 16000, {}, TAMSEL_DEMO_TREE, std::nullopt, "--counts");
  // The counts of each scene shown: who plays, then each activity and the map after it.
  struct Counts {
    int idle = -1, capture = -1, hooks = -1, trinkets = -1, fonts = -1;
  };
  std::vector<Counts> counts;
  std::istringstream lines(said);
  for (std::string line; std::getline(lines, line);) {
    Counts c;
    if (std::sscanf(line.c_str(), "counts idle %d capture %d hooks %d trinkets %d fonts %d", &c.idle, &c.capture,
                    &c.hooks, &c.trinkets, &c.fonts) == 5) {
      counts.push_back(c);
    }
  }
  ASSERT_EQ(counts.size(), 13u) << said;
  const Counts& map = counts[2];
  EXPECT_EQ(map.capture, 0);
  EXPECT_EQ(map.hooks, 0);
  for (size_t i = 4; i < counts.size(); i += 2) {
    const Counts& back = counts[i];
    const int stars = i == 12 ? 1 : 0;
    EXPECT_EQ(back.idle, map.idle) << "after activity " << i / 2;
    EXPECT_EQ(back.capture, map.capture) << "after activity " << i / 2;
    EXPECT_EQ(back.hooks, map.hooks) << "after activity " << i / 2;
    EXPECT_EQ(back.trinkets, map.trinkets + stars) << "after activity " << i / 2;
    EXPECT_EQ(back.fonts, map.fonts) << "after activity " << i / 2;
  }
  EXPECT_NE(said.find("visitadas 0 1 0 0 0"), std::string::npos) << said;
}

// The temporary files a writer left in the players' folder.
std::vector<std::string> Temporaries(const TempFolder& players) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(players.Path())) {
    const std::string name = entry.path().filename().string();
    if (name.find(".tmp") != std::string::npos) names.push_back(name);
  }
  return names;
}

// Starts Tamsel headless in `tree` with the input file, saying nothing; its process id.
pid_t StartDemo(const std::string& tree, const std::string& input) {
  const pid_t child = ::fork();
  if (child == 0) {
    const int nowhere = ::open("/dev/null", O_WRONLY);
    if (nowhere < 0 || ::chdir(tree.c_str()) != 0) ::_exit(127);
    ::dup2(nowhere, STDOUT_FILENO);
    ::dup2(nowhere, STDERR_FILENO);
    ::execl(TAMSEL_PROGRAM, TAMSEL_PROGRAM, "--headless", "--input", input.c_str(), nullptr);
    ::_exit(127);
  }
  return child;
}

// A run that saves the player's progress again and again (each check of the
// lines of "Ligar" that is not right counts and is saved), killed at a
// random moment: the next run finds the player with the progress of the
// last save that finished, or with none, never a broken file, and its own
// save removes what the killed run left beside the files.
TEST(DemoJourney, ARunKilledWhileItSavesLeavesTheOldOrTheNewProgress) {
  TempFolder output;
  std::string input = OpenFromTheMap(3);
  // Ten minutes of clicks on the fake clock: a headless run gets through a
  // minute of them in well under the longest wait before its kill, and a run
  // that ends by itself shows no kill.
  for (int at = 3000; at < 600000; at += 30) input += Click(at, ZQPoint(320, 400));
  output.Write("saving.txt", input);
  std::mt19937 random(35);
  // The kills fall within the first `longest` ms of the run's life; on a
  // machine too busy for the run to reach its saves by then, the span grows.
  uint32_t longest = 1500;
  int saved = 0;
  for (int kill = 0; kill < 8; ++kill) {
    TempFolder folder, players;
    ScopedEnvironment users("TAMSEL_USERS", players.Path());
    const std::string tree = CopyDemoTree(folder);
    const pid_t child = StartDemo(tree, output.File("saving.txt"));
    ASSERT_GT(child, 0);
    std::this_thread::sleep_for(std::chrono::milliseconds(random() % longest));
    ::kill(child, SIGKILL);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status)) << "the run ended by itself (" << status << ") at kill " << kill;

    // The progress file is whole: none yet, the empty one the first save
    // makes before it writes the records, or one that a save finished.
    const std::string progress = players.File("USER1.DAT");
    bool found = false;
    if (std::filesystem::exists(progress)) {
      EXPECT_EQ(std::filesystem::file_size(progress), 20404u) << "kill " << kill;
      const std::string dump = Dump(progress);
      found = dump.starts_with("used 20 capacity 300\n");
      EXPECT_TRUE(found || dump == "used 0 capacity 300\n") << "kill " << kill << "\n" << dump;
    }
    saved += found;
    if (!found && kill >= 3 && saved == 0 && longest < 30000) longest *= 2;
    // At most the killed run's own file is left beside the players' files.
    EXPECT_LE(Temporaries(players).size(), 1u) << "kill " << kill;
    // The next run finds Ana (or makes her again when the index had not been
    // saved yet), with the place of "Ligar" visited once a save finished (its
    // wrong checks earned no token); it saves her progress again, which
    // leaves nothing beside the files.
    const std::string said = RunDemo(output, OpenFromTheMap(3) + Click(3000, ZQPoint(320, 400)), 4000, {}, tree);
    const std::string map =
        std::string("Ana níveis 1 1 1 1 1 visitadas 0 0 ") + (found ? "1" : "0") + " 0 0 fichas 0 certas 0 0 0 0 0\n";
    EXPECT_NE(said.find(map), std::string::npos) << "kill " << kill << ": " << said;
    EXPECT_NE(said.find(found ? "Lugar salvo: 13\n" : "Lugar salvo: 10\n"), std::string::npos) << said;
    EXPECT_NE(said.find("Progresso salvo.\n"), std::string::npos) << said;
    EXPECT_EQ(Temporaries(players), std::vector<std::string>{}) << "kill " << kill;
  }
  EXPECT_GT(saved, 0) << "no kill fell after a save";
}

}  // namespace
