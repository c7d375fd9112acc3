// The players' files as the demo game meets what keeps them from the disk,
// run as a player runs it: a players' folder the game may only read, a full
// disk and an index it may not read. The alert says so, every file stays as
// it was, and the next run finds the progress saved before.
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "game/formats/player_index.h"
#include "tests/game/demo_run.h"
#include "tests/support/full_disk.h"
#include "tests/support/ordinary_user.h"
#include "tests/support/scoped_environment.h"
#include "tests/support/temp_folder.h"

namespace {

using Lines = std::vector<std::string>;

// Ana on the map after she checked her lines of "Ligar" once, which saved her
// progress there: the place visited, no token (the check found no line).
constexpr char kAnaAfterLigar[] = "Ana níveis 1 1 1 1 1 visitadas 0 0 1 0 0 fichas 0 certas 0 0 0 0 0\n";
// Ana, new, opens "Ligar" and checks her lines once; it counts and is saved.
const std::string kAnaPlaysLigar = OpenFromTheMap(3) + Click(3000, ZQPoint(320, 400));
// Ana, known, does the same.
const std::string kAnaPlaysAgain = "1000 key Return\n2000 key 3\n" + Click(3000, ZQPoint(320, 400));
// Ana chooses herself and leaves.
const std::string kAnaLooks = "1000 key Return\n2000 key Escape\n";

// Every file of a folder with its bytes (the full disk's filler left out).
std::map<std::string, std::string> FilesIn(const std::string& folder) {
  std::map<std::string, std::string> files;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    const std::string name = entry.path().filename().string();
    if (name == ".filler") continue;
    std::ifstream in(entry.path(), std::ios::binary);
    files[name] = std::string(std::istreambuf_iterator<char>(in), {});
  }
  return files;
}

// The lines of a run's stderr that are its alerts: those not naming the game.
Lines AlertsIn(const std::string& text) {
  Lines alerts;
  std::istringstream lines(text);
  for (std::string line; std::getline(lines, line);) {
    if (!line.starts_with("Tamsel: ")) alerts.push_back(line);
  }
  return alerts;
}

// Runs the demo as RunDemo does, as a user for whom permission bits count;
// its stderr goes to `stderr_file`.
std::string RunAsOrdinaryUser(const TempFolder& output, const std::string& input, const std::string& tree,
                              const std::string& stderr_file) {
  // That user makes the run's files anew.
  std::filesystem::remove(output.File("input.txt"));
  std::filesystem::remove(output.File("said.txt"));
  AsOrdinaryUser user;
  return RunDemo(output, input, 5000, {}, tree, std::nullopt, "2>'" + stderr_file + "'");
}

class DemoSaves : public testing::Test {
 protected:
  // Folders the ordinary user can reach: the output one may be written.
  void OpenToOrdinaryUser() const {
    ASSERT_EQ(::chmod(folder_.Path().c_str(), 0755), 0);
    ASSERT_EQ(::chmod(output_.Path().c_str(), 0777), 0);
  }

  TempFolder output_, folder_;
  ScopedEnvironment data_{"XDG_DATA_HOME", output_.File("data")};
  ScopedEnvironment cache_{"XDG_CACHE_HOME", output_.File("cache")};
};

// The tree's own "Users" folder, which the game may read but not write: Ana
// is still listed and plays from her saved progress; once the list is read an
// alert says that progress will not be kept, and her save shows its own.
TEST_F(DemoSaves, APlayersFolderTheGameMayOnlyReadListsItsPlayersAndKeepsTheirFiles) {
  ScopedEnvironment users("TAMSEL_USERS", std::nullopt);
  const std::string tree = CopyDemoTree(folder_);
  const std::string players = tree + "/Users";
  ASSERT_EQ(::mkdir(players.c_str(), 0755), 0);
  ASSERT_NE(RunDemo(output_, kAnaPlaysLigar, 4000, {}, tree).find("Progresso salvo."), std::string::npos);
  const auto before = FilesIn(players);
  ASSERT_EQ(before.size(), 2u);

  OpenToOrdinaryUser();
  ASSERT_EQ(::chmod(players.c_str(), 0555), 0);
  const std::string said = RunAsOrdinaryUser(output_, kAnaPlaysAgain, tree, output_.File("err.txt"));
  EXPECT_NE(said.find(std::string("Jogador: Ana\nLugar salvo: 13\n") + kAnaAfterLigar), std::string::npos) << said;
  EXPECT_EQ(AlertsIn(output_.Read("err.txt")),
            (Lines{"Progress will not be kept: the players' folder cannot be written!",
                   "Cannot save USERS\\USER1.DAT: cannot be opened for reading and writing: Permission denied"}));
  EXPECT_EQ(FilesIn(players), before);

  ASSERT_EQ(::chmod(players.c_str(), 0755), 0);
  EXPECT_NE(RunDemo(output_, kAnaLooks, 3000, {}, tree).find(kAnaAfterLigar), std::string::npos);
}

// A players' folder on a disk that fills up: Ana's save says it found no
// room, her file stays as it was, and the next run finds her progress.
TEST_F(DemoSaves, AFullDiskSaysSoAndKeepsEveryPlayersFile) {
  TempFolder players;
  ScopedEnvironment users("TAMSEL_USERS", players.Path());
  FullDisk disk(players.Path());
  if (!disk.Mounted()) GTEST_SKIP() << disk.WhyNot();
  const std::string tree = CopyDemoTree(folder_);
  ASSERT_NE(RunDemo(output_, kAnaPlaysLigar, 4000, {}, tree).find("Progresso salvo."), std::string::npos);
  const auto before = FilesIn(players.Path());
  ASSERT_EQ(before.size(), 2u);

  disk.Fill();
  const std::string said =
      RunDemo(output_, kAnaPlaysAgain, 5000, {}, tree, std::nullopt, "2>'" + output_.File("err.txt") + "'");
  EXPECT_NE(said.find(kAnaAfterLigar), std::string::npos) << said;
  EXPECT_EQ(AlertsIn(output_.Read("err.txt")), Lines{"Cannot save USERS\\USER1.DAT: No space left on device"});
  EXPECT_EQ(FilesIn(players.Path()), before);
  EXPECT_NE(RunDemo(output_, kAnaLooks, 3000, {}, tree).find(kAnaAfterLigar), std::string::npos);
}

// An index of three players that the game may not read (mode 0200, the
// player's own file): the list starts empty and says so, and adding a player
// and saving the list leave the index with its three players.
TEST_F(DemoSaves, AnIndexTheGameMayNotReadKeepsItsPlayers) {
  ScopedEnvironment users("TAMSEL_USERS", std::nullopt);
  const std::string tree = CopyDemoTree(folder_);
  const std::vector<PlayerRecord> three = {PlayerRecord::Make("Ana", 1), PlayerRecord::Make("Bia", 2),
                                           PlayerRecord::Make("Caio", 3)};
  const std::vector<uint8_t> index = WritePlayerIndex(three);
  folder_.Write("tree/Users/Tamsel.dat", std::string(index.begin(), index.end()));
  // The player's own index, which its mode keeps them from reading but not from replacing.
  if (::geteuid() == 0) {
    ASSERT_EQ(::chown((tree + "/Users/Tamsel.dat").c_str(), AsOrdinaryUser::kNobody, 0), 0);
  }
  ASSERT_EQ(::chmod((tree + "/Users/Tamsel.dat").c_str(), 0200), 0);
  ASSERT_EQ(::chmod((tree + "/Users").c_str(), 0777), 0);
  OpenToOrdinaryUser();
  const std::string said = RunAsOrdinaryUser(
      output_, "1000 key n\n1100 key o\n1200 key v\n1300 key o\n1400 key Return\n", tree, output_.File("err.txt"));
  EXPECT_TRUE(said.starts_with("Novo jogador: Novo\n")) << said;
  EXPECT_EQ(AlertsIn(output_.Read("err.txt")), Lines{"Cannot read user profiles!"});
  EXPECT_EQ(folder_.Read("tree/Users/Tamsel.dat"), std::string(index.begin(), index.end()));
}

}  // namespace
