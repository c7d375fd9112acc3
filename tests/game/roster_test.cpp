// The player roster: the index's records byte by byte, the numbers new
// players get, cursors and the selection over removed players, and saves
// that keep the old index whole when they cannot finish.
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "game/formats/player_index.h"
#include "game/progress/player_roster.h"
#include "tests/game/progress_fixture.h"
#include "tests/game/roster_images.h"
#include "tests/support/alert_recorder.h"
#include "tests/support/kill_loop.h"
#include "tests/support/ordinary_user.h"
#include "tests/support/read_faults.h"
#include "tests/support/scoped_environment.h"
#include "tests/support/temp_folder.h"

namespace {

using Lines = std::vector<std::string>;

// A record written out here byte by byte: the name field, then the number, little-endian.
std::string Record(const std::string& name_field, uint32_t number) {
  std::string bytes = name_field;
  bytes.resize(PlayerRecord::kNameSize, '\0');
  for (int i = 0; i < 4; ++i) bytes += static_cast<char>(number >> (8 * i));
  return bytes;
}

std::vector<uint8_t> Bytes(const std::string& text) { return {text.begin(), text.end()}; }

// "NAME:NUMBER" of every player read from the bytes.
std::string Players(const std::string& bytes) {
  std::string shape;
  for (const PlayerRecord& record : ReadPlayerIndex(Bytes(bytes))) {
    if (!shape.empty()) shape += ' ';
    shape += std::string(record.Name()) + ":" + std::to_string(record.number);
  }
  return shape;
}

TEST(PlayerIndexTest, RecordsReadAsTheGameReadsThem) {
  struct Case {
    const char* what;
    std::string bytes;
    const char* players;
  };
  const Case cases[] = {
      {"empty", "", ""},
      {"a 50-byte index: two players, the last 2 bytes ignored", Record("Ana", 1) + Record("Bia", 2) + "xy",
       "Ana:1 Bia:2"},
      {"a short tail alone", "Ana", ""},
      {"a name without a zero reads as 19 characters", Record("ABCDEFGHIJKLMNOPQRST", 7), "ABCDEFGHIJKLMNOPQRS:7"},
      {"bytes after the zero are not the name", Record(std::string("Ana\0old", 7), 3), "Ana:3"},
      {"numbers are signed", Record("Neg", 0xFFFFFFFEu), "Neg:-2"},
      {"Mac Roman names stay as they are", Record("Jo\x8e", 4), "Jo\x8e:4"},
  };
  for (const Case& c : cases) EXPECT_EQ(Players(c.bytes), c.players) << c.what;
}

TEST(PlayerIndexTest, NamesAreCutSoTheyNeverReachTheNumber) {
  const std::string name25 = "ABCDEFGHIJKLMNOPQRSTUVWXY";
  const PlayerRecord record = PlayerRecord::Make(name25, 0x01020304);
  const std::vector<uint8_t> bytes = WritePlayerIndex(std::vector{record});
  ASSERT_EQ(bytes.size(), 24u);
  EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 20), std::string("ABCDEFGHIJKLMNOPQRS") + '\0');
  EXPECT_EQ(std::vector<uint8_t>(bytes.begin() + 20, bytes.end()), (std::vector<uint8_t>{4, 3, 2, 1}))
      << "bytes 20-23 keep the number";
  PlayerRecord renamed = PlayerRecord::Make("a longer name first", 9);
  renamed.Rename("Li");
  EXPECT_EQ(WritePlayerIndex(std::vector{renamed}), Bytes(Record("Li", 9))) << "renaming zero-fills the field";
}

class RosterTest : public ProgressTest {
 protected:
  ZQScriptObject& Port() { return Make(WorldPort::kClassName, {}); }
  void WriteIndex(const std::string& bytes) const { Write("Users/Tamsel.dat", bytes); }
};

TEST_F(RosterTest, NewPlayersNumberOnFromTheLastOne) {
  WriteIndex(Record("Ana", 1) + Record("Bia", 2) + Record("Caio", 7));
  ZQScriptObject& port = Port();
  EXPECT_EQ(Get(port, "count"), "3");
  EXPECT_EQ(Get(port, "player"), "Ana") << "at the first player";
  Call(port, "add", {"Duda"});
  EXPECT_EQ(Get(port, "filename"), "Users\\user8.dat") << "after 1, 2 and 7 comes 8, and the new player is selected";

  // Removing the last (5, after 4) and adding gives 5 again...
  ClearPlayerList();
  WriteIndex(Record("P4", 4) + Record("P5", 5));
  ZQScriptObject& again = Port();
  Call(again, "remove", {"P5"});
  Call(again, "add", {"Novo"});
  EXPECT_EQ(Get(again, "filename"), "Users\\user5.dat");
  // ...unless a progress file of 5 is still there (a failed delete, an unsaved index).
  Call(again, "remove", {"Novo"});
  Write("Users/USER5.DAT", "stale");
  Call(again, "add", {"Outro"});
  EXPECT_EQ(Get(again, "filename"), "Users\\user6.dat");
  EXPECT_EQ(FileBytes("Users/USER5.DAT"), "stale");

  // An empty list starts at 1; past the 32-bit range, the smallest free number.
  ClearPlayerList();
  WriteIndex(Record("Um", 1) + Record("Max", 0x7FFFFFFF));
  ZQScriptObject& wide = Port();
  Call(wide, "add", {"Depois"});
  EXPECT_EQ(Get(wide, "filename"), "Users\\user2.dat");
}

TEST_F(RosterTest, CursorsMoveOverTheListAndStopPastItsEnd) {
  WriteIndex(Record("Ana", 1) + Record("Bia", 2) + Record("Caio", 3));
  ZQScriptObject& port = Port();
  ZQScriptObject& other = Port();
  struct Step {
    const char* method;
    const char* argument;
    const char* player;
  };
  const Step steps[] = {
      {"forward", "1", "Bia"},   {"forward", "99", ""},     {"backward", "1", ""},    {"head", nullptr, "Ana"},
      {"tail", nullptr, "Caio"}, {"backward", "2", "Ana"},  {"backward", "1", ""},    {"current", nullptr, "Caio"},
      {"forward", "0", "Caio"},  {"forward", "-3", "Caio"}, {"forward", "x", "Caio"},
  };
  for (const Step& step : steps) {
    if (step.argument) {
      Call(port, step.method, {step.argument});
    } else {
      Call(port, step.method);
    }
    EXPECT_EQ(Get(port, "player"), step.player) << step.method << " " << (step.argument ? step.argument : "");
  }
  EXPECT_EQ(Get(port, "currentFilename"), "Users\\user3.dat");
  EXPECT_EQ(Get(other, "player"), "Ana") << "each WorldPort has its own position";
  EXPECT_EQ(Get(other, "filename"), "") << "no player selected yet";

  // Renaming the player at a position; names are cut to 19 bytes.
  Set(other, "player", {"Um nome bem comprido demais"});
  EXPECT_EQ(Get(port, "player"), "Caio");
  Call(port, "head");
  EXPECT_EQ(Get(port, "player"), "Um nome bem comprid");
  Call(other, "select", {"Um nome bem comprido demais"});
  EXPECT_EQ(Get(other, "filename"), "Users\\user1.dat") << "found by the name as it is stored";

  // Selection: the first of that name, case matters, a miss changes nothing.
  Call(port, "select", {"caio"});
  EXPECT_EQ(Get(port, "filename"), "Users\\user1.dat");
  Call(port, "select", {"Caio"});
  EXPECT_EQ(Get(other, "filename"), "Users\\user3.dat") << "the selection is shared";
}

TEST_F(RosterTest, RemovedPlayersLeavePositionsAndTheSelectionPastTheEnd) {
  WriteIndex(Record("Ana", 1) + Record("Bia", 2));
  Write("Users/user2.dat", "progress");
  ZQScriptObject& port = Port();
  Call(port, "forward", {"1"});
  Call(port, "select", {"Bia"});
  AlertRecorder alerts;
  Call(port, "remove", {"Bia"});
  EXPECT_EQ(FileBytes("Users/user2.dat"), "(missing)");
  EXPECT_EQ(Get(port, "count"), "1");
  EXPECT_EQ(Get(port, "player"), "");
  EXPECT_EQ(Get(port, "currentFilename"), "");
  EXPECT_EQ(Get(port, "filename"), "");
  Set(port, "player", {"Ghost"});
  Call(port, "head");
  EXPECT_EQ(Get(port, "player"), "Ana") << "a write past the end changes nobody";
  Call(port, "forward", {"1"});
  EXPECT_EQ(Get(port, "player"), "");

  // Ana never saved: no file and no alert.
  Call(port, "remove", {"Ana"});
  Call(port, "remove", {"Nobody"});
  EXPECT_EQ(alerts.Texts(), Lines{});
  EXPECT_EQ(Get(port, "count"), "0");
  // The index on disk still names both; it is not read again in this run.
  ZQScriptObject& later = Port();
  Call(later, "load");
  EXPECT_EQ(Get(later, "count"), "0");
  EXPECT_EQ(Get(later, "player"), "");
}

TEST_F(RosterTest, AProgressFileThatCannotBeDeletedIsReportedAndThePlayerStillGoes) {
  WriteIndex(Record("Ana", 1));
  std::filesystem::create_directories(Folder().File("Users/user1.dat/inside"));
  ZQScriptObject& port = Port();
  AlertRecorder alerts;
  Call(port, "remove", {"Ana"});
  EXPECT_EQ(alerts.Texts(), Lines{"Error deleting user file!"});
  EXPECT_EQ(alerts.Alerts().at(0).flags, 0x3000u);
  EXPECT_EQ(Get(port, "count"), "0");
}

TEST_F(RosterTest, SavesWriteTheIndexWholeOrNotAtAll) {
  ZQScriptObject& port = Port();
  EXPECT_EQ(Get(port, "count"), "0") << "no index yet";
  Call(port, "save");
  EXPECT_EQ(FileBytes("Users/Tamsel.dat"), "") << "an empty list gives an empty file";
  const std::string name25 = "ABCDEFGHIJKLMNOPQRSTUVWXY";
  Call(port, "add", {"Ana"});
  Call(port, "add", {name25.c_str()});
  Call(port, "save");
  EXPECT_EQ(FileBytes("Users/Tamsel.dat"), Record("Ana", 1) + Record("ABCDEFGHIJKLMNOPQRS", 2));

  // A players' folder this process may not write: the old index stays, one alert says so.
  ScopedEnvironment chosen("TAMSEL_USERS", Folder().File("chosen"));
  Call(port, "save");
  const std::string before = FileBytes("chosen/Tamsel.dat");
  EXPECT_EQ(before, Record("Ana", 1) + Record("ABCDEFGHIJKLMNOPQRS", 2));
  Call(port, "add", {"Bia"});
  ASSERT_EQ(::chmod(Folder().Path().c_str(), 0755), 0);
  ASSERT_EQ(::chmod(Folder().File("chosen").c_str(), 0555), 0);
  AlertRecorder alerts;
  testing::internal::CaptureStderr();
  {
    AsOrdinaryUser user;
    Call(port, "save");
  }
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "Tamsel: Users\\Tamsel.dat not written: Permission denied\n");
  EXPECT_EQ(alerts.Texts(), Lines{"Cannot save user profile!"});
  EXPECT_EQ(alerts.Alerts().at(0).flags, 0x3000u);
  EXPECT_EQ(FileBytes("chosen/Tamsel.dat"), before);
  ASSERT_EQ(::chmod(Folder().File("chosen").c_str(), 0755), 0);
}

// What may keep a user from the index or the players' folder, as rows: the
// index's bytes and what denies them; a run that makes a WorldPort, counts
// the players, adds Novo and saves; the count, the index and the alerts
// after. An index that is there but cannot be read is never replaced by the
// list of this run; a folder that cannot be written still lists its players.
TEST_F(RosterTest, AnIndexIsNeverReplacedByWhatCouldNotBeReadOfIt) {
  enum class Denial { kNone, kUnreadableIndex, kReadError, kReadOnlyFolder };
  struct Row {
    const char* what;
    Denial denial;
    std::string before;  // "(missing)": no index
    const char* count;
    std::string after;
    Lines alerts;
  };
  const std::string three = Record("Ana", 1) + Record("Bia", 2) + Record("Caio", 3);
  const Row rows[] = {
      {"an index this user may not read", Denial::kUnreadableIndex, three, "0", three,
       Lines{"Cannot read user profiles!"}},
      {"an index whose reads fail", Denial::kReadError, three, "0", three, Lines{"Cannot read user profiles!"}},
      {"a players' folder this user may read but not write", Denial::kReadOnlyFolder, three, "3", three,
       Lines{"Progress will not be kept: the players' folder cannot be written!", "Cannot save user profile!"}},
      {"no index yet", Denial::kNone, "(missing)", "0", Record("Novo", 1), Lines{}},
      {"an index that reads", Denial::kNone, three, "3", three + Record("Novo", 4), Lines{}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    ClearPlayerList();
    std::filesystem::remove_all(Folder().File("Users"));
    ASSERT_EQ(::mkdir(Folder().File("Users").c_str(), 0755), 0);
    if (row.before != "(missing)") WriteIndex(row.before);
    // Open to the ordinary user but for what the row denies.
    ASSERT_EQ(::chmod(Folder().Path().c_str(), 0755), 0);
    ASSERT_EQ(::chmod(Folder().File("Users").c_str(), row.denial == Denial::kReadOnlyFolder ? 0555 : 0777), 0);
    if (row.before != "(missing)") {
      // An index the user may not read is their own, which they could replace.
      const mode_t mode = row.denial == Denial::kUnreadableIndex ? 0200 : 0666;
      ASSERT_EQ(::chmod(Folder().File("Users/Tamsel.dat").c_str(), mode), 0);
      if (::geteuid() == 0) {
        ASSERT_EQ(::chown(Folder().File("Users/Tamsel.dat").c_str(), AsOrdinaryUser::kNobody, 0), 0);
      }
    }
    std::optional<ReadFaults> faults;
    if (row.denial == Denial::kReadError) faults.emplace("Tamsel.dat");
    AlertRecorder alerts;
    testing::internal::CaptureStderr();
    {
      AsOrdinaryUser user;
      ZQScriptObject& port = Port();
      EXPECT_EQ(Get(port, "count"), row.count);
      Call(port, "add", {"Novo"});
      Call(port, "save");
    }
    testing::internal::GetCapturedStderr();
    faults.reset();
    ASSERT_EQ(::chmod(Folder().File("Users").c_str(), 0755), 0);
    EXPECT_EQ(FileBytes("Users/Tamsel.dat"), row.after);
    EXPECT_EQ(alerts.Texts(), row.alerts);
  }
}

TEST_F(RosterTest, TheUsersFolderIsMadeAtTheFirstSave) {
  std::filesystem::remove_all(Folder().File("Users"));
  ZQScriptObject& port = Port();
  Call(port, "add", {"Ana"});
  AlertRecorder alerts;
  Call(port, "save");
  EXPECT_EQ(alerts.Texts(), Lines{});
  EXPECT_EQ(FileBytes("data/tamsel/Users/Tamsel.dat"), Record("Ana", 1));
  struct stat info {};
  ASSERT_EQ(::stat(Folder().File("data/tamsel/Users").c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0700u);
}

// A save killed at any moment leaves the index whole: the old list or the new one.
TEST(RosterKillTest, ASaveKilledAtRandomMomentsLeavesTheOldOrTheNewIndex) {
  ScopedEnvironment users("TAMSEL_USERS", std::nullopt);
  const std::vector<std::vector<uint8_t>> whole = {RosterImage(kShortRoster), RosterImage(kLongRoster)};
  TempFolder folder;
  ASSERT_EQ(::mkdir(folder.File("Users").c_str(), 0755), 0);
  folder.Write("Users/Tamsel.dat", std::string(whole[0].begin(), whole[0].end()));
  const KillLoop loop{ROSTER_REWRITER, "Users/Tamsel.dat", whole, 32, 20000};
  std::set<size_t> seen;
  ASSERT_NO_FATAL_FAILURE(RunKillLoop(loop, folder, seen));
  EXPECT_EQ(seen.size(), 2u) << "the kills fell on both lists";
}

}  // namespace
