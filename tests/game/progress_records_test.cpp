// A player's progress as records of their progress file: each record's
// fields as the game writes them and reads them back, records that do not
// fit, files that cannot be written, and a saved file pinned byte for byte
// on the fake wall clock and read back by a fresh process.
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "engine/script/interpreter.h"
#include "game/objects/dat_file.h"
#include "game/objects/variable_file.h"
#include "game/progress/ledger_class.h"
#include "game/progress/player_roster.h"
#include "game/progress/progress_ledger.h"
#include "game/progress/progress_records.h"
#include "host/clock.h"
#include "host/files.h"
#include "host/random.h"
#include "tests/game/ledger_shape.h"
#include "tests/game/progress_fixture.h"
#include "tests/support/alert_recorder.h"
#include "tests/support/full_disk.h"
#include "tests/support/ordinary_user.h"
#include "tests/support/read_faults.h"
#include "tests/support/scoped_environment.h"

namespace {

using Lines = std::vector<std::string>;

// A record's fields, read as `layout` says: i an int32, h an int16, b a byte, each little-endian.
std::string Fields(const VariableFile& file, const std::string& name, const std::string& layout) {
  // A raw value is 32 bytes. A missing record comes back as the text "empty" with its closing
  // zero, so six bytes decide.
  const VariableFile::RawValue raw = file.GetRaw(name);
  if (std::string(reinterpret_cast<const char*>(raw.data()), 5) == "empty" && raw[5] == 0) return "(missing)";
  std::string fields;
  size_t at = 0;
  for (const char kind : layout) {
    const size_t size = kind == 'i' ? 4 : kind == 'h' ? 2 : 1;
    uint32_t value = 0;
    // The lowest byte comes first: 0xFE 0xFF as an h gives 0xFFFE, and the cast below widens its
    // sign, so it prints -2. A single byte has no such step and prints 0 to 255.
    for (size_t i = 0; i < size; ++i) value |= uint32_t{raw[at + i]} << (8 * i);
    if (size == 2) value = static_cast<uint32_t>(static_cast<int16_t>(value));
    at += size;
    if (!fields.empty()) fields += ' ';
    fields += std::to_string(static_cast<int32_t>(value));
  }
  return fields;
}

// The records "saveData" would write now, in a file in memory.
VariableFile Saved() {
  VariableFile file(300, {});
  SaveProgressRecords(Ledger(), file);
  return file;
}

// Every record name of a file in use, in record order.
Lines Names(const VariableFile& file) {
  Lines names;
  for (const VariableRecord& record : file.Records()) {
    if (record.IsUsed()) names.emplace_back(record.NameText());
  }
  return names;
}

// Outside the fixture because Say, a plain function, has to reach it; SetUp empties it for each
// test.
Lines said;
void Say(std::string_view line) { said.emplace_back(line); }

class ProgressRecordsTest : public ProgressTest {
 protected:
  void SetUp() override {
    ProgressTest::SetUp();
    // The ledger's start draws random laboratory values, so a fixed seed makes them repeat; the
    // recorded hash in the journey test depends on it.
    host::SeedRandom(32);
    said.clear();
    SetScriptSayHook(Say);
  }
  void TearDown() override {
    SetScriptSayHook(nullptr);
    ProgressTest::TearDown();
  }
  ZQScriptObject& Start(const char* practice = "0") {
    return Make(RLedger::kClassName, {"Users\\user1.dat", "Ana", practice});
  }
  // A reset as a new run starts, then the records of `file` over it.
  static void LoadInto(VariableFile& file, const char* practice = "0") {
    // The digit becomes a number, so "1" gives 1. The reset comes first: loading overwrites only
    // what the records hold and leaves the rest as the reset set it.
    ResetLedger("Users\\user1.dat", "Ana", practice[0] - '0');
    LoadProgressRecords(Ledger(), file);
  }
};

TEST(RecordSyncTest, OneLayoutWritesAndReadsTheSameBytes) {
  RecordSync::Bytes bytes{};
  // c and d are wider than their fields on purpose: 0x1FFFF is cut to 0xFFFF in 16 bits and 0x1FF
  // to 0xFF in 8.
  int32_t a = -2, b = 0x12345678, c = 0x1FFFF, d = 0x1FF;
  bool on = true, off = false;
  RecordSync save(RecordSync::Direction::kSave, bytes);
  // The fields lie end to end in call order: 4 + 4 + 2 + 1 + 4 + 2 = 17 bytes, which is the head
  // compared below. Three more Int32 reach byte 29.
  EXPECT_TRUE(save.Int32(a) && save.Int32(b) && save.Int16(c) && save.Byte(d) && save.Flag32(on) && save.Flag16(off));
  EXPECT_TRUE(save.Int32(a) && save.Int32(a) && save.Int32(a));  // up to byte 29
  EXPECT_FALSE(save.Int32(a)) << "29 + 4 is past 32";
  // A refused field does not move the position, so a two-byte field still fits at 29 and a single
  // byte at 31.
  EXPECT_TRUE(save.Int16(a));
  EXPECT_FALSE(save.Int16(a));
  EXPECT_TRUE(save.Byte(d));
  EXPECT_FALSE(save.Byte(d)) << "all 32 used";
  const std::vector<uint8_t> head(bytes.begin(), bytes.begin() + 17);
  EXPECT_EQ(head,
            (std::vector<uint8_t>{0xFE, 0xFF, 0xFF, 0xFF, 0x78, 0x56, 0x34, 0x12, 0xFF, 0xFF, 0xFF, 1, 0, 0, 0, 0, 0}));
  EXPECT_EQ(bytes[29], 0xFE);
  EXPECT_EQ(bytes[31], 0xFF);

  bytes[11] = 7;  // a flag stored as 7 reads as set
  int32_t ra = 0, rb = 0, rc = 0, rd = 0, rest = 99;
  bool r_on = false, r_off = true;
  RecordSync load(RecordSync::Direction::kLoad, bytes);
  EXPECT_TRUE(load.Int32(ra) && load.Int32(rb) && load.Int16(rc) && load.Byte(rd) && load.Flag32(r_on) &&
              load.Flag16(r_off));
  EXPECT_EQ(ra, -2);
  EXPECT_EQ(rb, 0x12345678);
  EXPECT_EQ(rc, -1) << "the low 16 bits, with their sign";
  EXPECT_EQ(rd, 0xFF) << "a byte reads back from 0 to 255";
  EXPECT_TRUE(r_on);
  EXPECT_FALSE(r_off);
  EXPECT_TRUE(load.Int32(ra) && load.Int32(ra) && load.Int32(ra) && load.Int16(ra));
  EXPECT_FALSE(load.Int16(rest));
  EXPECT_EQ(rest, 99) << "a field that does not fit keeps its value";
}

TEST_F(ProgressRecordsTest, EachRecordHoldsWhatFitsAndReadsBackOverAReset) {
  DefineTestMap();
  RunLine("PreSelectTokenRange 1 30 10 10");
  RunLine("SetPlinkbotButton 40");
  Start();
  ActivityEntry& ponte = Ledger().activities[0];
  ponte.current_level = 5;
  ponte.points = 120;
  ponte.been_here = true;
  // The three numbers of a level go to two records: the first two as pairs in record 2, the third
  // in record 3. Six levels are more than the four pairs that fit in 32 bytes but fewer than the
  // eight single numbers.
  for (int i = 0; i < 6; ++i) ponte.levels[static_cast<size_t>(i)] = {10 + i, 20 + i, i % 3};
  Ledger().locations[1].visited = true;
  Ledger().locations[0].token_to_earn = false;
  Ledger().current = 2;
  Ledger().current_group = 0;
  Ledger().groups[0].rewarded = 3;
  Ledger().groups[0].tile_index = 2;
  Ledger().previous_location = 10;
  Ledger().music = 0;
  Ledger().game_status = 1;
  for (int i = 0; i < 10; ++i) Ledger().lab_slots[static_cast<size_t>(i)] = 100 + i;
  for (int i = 0; i < 41; ++i) Ledger().button_status[static_cast<size_t>(i)] = i % 2;
  const std::vector<int32_t> lab_values = Ledger().lab_values;

  VariableFile file = Saved();
  EXPECT_EQ(Names(file), (Lines{"gActivity.5.1", "gActivity.5.2", "gActivity.5.3", "gActivity.6.1", "gActivity.6.2",
                                "gActivity.6.3", "gState.1", "gGlobal", "gLabCToken", "gQKButnStatus"}))
      << "no records for activity 7, which has no levels";
  EXPECT_EQ(Fields(file, "gActivity.5.1", "iiii"), "5 120 1 1");
  EXPECT_EQ(Fields(file, "gActivity.5.2", "iiiiiiii"), "10 20 11 21 12 22 13 23") << "four levels fit";
  EXPECT_EQ(Fields(file, "gActivity.5.3", "iiiiiiii"), "0 1 2 0 1 2 0 0") << "six of eight";
  // Each location takes 8 bytes: the id, whether a token is to be earned, and visited. Location 11
  // was marked visited and 10 lost its token above.
  EXPECT_EQ(Fields(file, "gState.1", "ihhihhihhihh"), "10 0 0 11 1 1 12 0 0 13 1 0");
  // The ledger holds places in its tables but the record holds ids: current 2 is saved as location
  // 12 and group 0 as 1. Then come rewarded 3, tile 2, previous location 10, music 0 and status 1.
  EXPECT_EQ(Fields(file, "gGlobal", "iiiiihh"), "12 1 3 2 10 0 1");
  EXPECT_EQ(Fields(file, "gLabCToken", "hhhhhhhhhhhhhhhh"),
            std::to_string(lab_values[0]) + " " + std::to_string(lab_values[1]) + " " + std::to_string(lab_values[2]) +
                " " + std::to_string(lab_values[3]) + " " + std::to_string(lab_values[4]) + " " +
                std::to_string(lab_values[5]) + " " + std::to_string(lab_values[6]) + " " +
                std::to_string(lab_values[7]) + " " + std::to_string(lab_values[8]) + " " +
                std::to_string(lab_values[9]) + " 100 101 102 103 104 105")
      << "ten values and six of the ten slots fit";
  EXPECT_EQ(Fields(file, "gQKButnStatus", "bbbb"), "0 1 0 1") << "32 of the 40 buttons fit";

  // A new run: what fitted comes back, the rest keeps the reset's values.
  const Lines before = LedgerLines(Ledger());
  LoadInto(file);
  // Levels five and six lost their first two numbers but kept the third, 1 and 2, which had room
  // in record 3.
  EXPECT_EQ(ActivityShape(Ledger().activities[0]),
            "5 ponte earns auto been level 5 points 120 levels 10/20/0 11/21/1 12/22/2 13/23/0 0/0/1 0/0/2 movies "
            "1:PonteA 2:PonteB");
  EXPECT_EQ(LedgerLines(Ledger())[3], before[3]);
  EXPECT_EQ(LedgerLines(Ledger())[4], before[4]);
  const std::string global = GlobalShape(Ledger());
  EXPECT_EQ(global.substr(0, global.find(" buttons")),
            "player Users\\user1.dat Ana music 0 status 1 home 0 current 2 group 0 entry - previous 10 super 0");
  EXPECT_EQ(Ledger().groups[0].rewarded, 3);
  EXPECT_EQ(Ledger().groups[0].tile_index, 2);
  EXPECT_EQ(Ledger().lab_values, lab_values);
  EXPECT_EQ(std::vector<int32_t>(Ledger().lab_slots.begin(), Ledger().lab_slots.end()),
            (std::vector<int32_t>{100, 101, 102, 103, 104, 105, 0, 0, 0, 0}));
  EXPECT_EQ(Ledger().groups[1].rewarded, 6) << "the laboratory counts its filled slots";
  EXPECT_EQ(Ledger().button_status[0], 0);
  EXPECT_EQ(Ledger().button_status[31], 1);
  // Index 32 held 32 % 2 = 0 before the save, so the 1 can only be the reset's.
  EXPECT_EQ(Ledger().button_status[32], 1) << "past the record: as the reset left it";
}

TEST_F(ProgressRecordsTest, LocationsGoFourToARecordAndLoadUntilOneIsNotWhole) {
  for (const char* line : {"ActivityInfo 1 a 1 1 0", "MapState 1 1 1 0 0", "MapState 2 1 1 0 0", "MapState 3 1 1 0 0",
                           "MapState 4 1 1 0 0", "MapState 5 1 1 0 0", "MapState 2 1 1 0 0"}) {
    RunLine(line);
  }
  Start();
  for (LocationEntry& location : Ledger().locations) location.visited = true;
  VariableFile five = Saved();
  EXPECT_EQ(Fields(five, "gState.1", "ihhihhihhihh"), "1 1 1 2 1 1 3 1 1 4 1 1");
  EXPECT_EQ(Fields(five, "gState.2", "ihhihhihhihh"), "5 1 1 0 0 0 0 0 0 0 0 0") << "the second 2 is not saved";
  EXPECT_EQ(Fields(five, "gState.3", "i"), "(missing)");
  // Record 3 is not read: record 2 ended at its zero.
  std::array<uint8_t, 32> third{};
  third[0] = 1;
  // Byte 6 is the low byte of visited: the id takes bytes 0 to 3 and the token bytes 4 and 5.
  third[6] = 1;
  five.SetRaw("gState.3", third);
  // One entry for location 5, then zeros: an id of 0 ends the list.
  five.SetRaw("gState.2", std::array<uint8_t, 32>{5, 0, 0, 0, 1, 0, 1, 0});
  LoadInto(five);
  EXPECT_EQ(Ledger().locations[4].visited, true);
  EXPECT_EQ(Ledger().locations[4].token_to_earn, true);
  EXPECT_EQ(Ledger().locations[0].visited, true);
  EXPECT_EQ(Ledger().locations[5].visited, false);

  // Eight: two whole records, and loading stops at the missing third.
  ReleaseLedgerTables();
  RunLine("ActivityInfo 1 a 1 1 0");
  // Eight ids fill two records exactly, so no zero id marks the end and the absence of record 3
  // must stop the loading.
  for (int id = 1; id <= 8; ++id) RunLine("MapState " + std::to_string(id) + " 1 1 0 0");
  Start();
  Ledger().locations[7].visited = true;
  VariableFile eight = Saved();
  EXPECT_EQ(Fields(eight, "gState.2", "ihhihhihhihh"), "5 1 0 6 1 0 7 1 0 8 1 1");
  EXPECT_EQ(Fields(eight, "gState.3", "i"), "(missing)");
  LoadInto(eight);
  EXPECT_TRUE(Ledger().locations[7].visited);

  // An id that names no location ends the reading.
  std::array<uint8_t, 32> unknown{};
  unknown[0] = 1;
  unknown[6] = 1;
  // The entries start at bytes 0, 8 and 16, so the unknown 99 stands between locations 1 and 2; 2
  // is marked visited at byte 22 to show that it is not reached.
  unknown[8] = 99;
  unknown[16] = 2;
  unknown[22] = 1;
  eight.SetRaw("gState.1", unknown);
  LoadInto(eight);
  EXPECT_TRUE(Ledger().locations[0].visited);
  EXPECT_FALSE(Ledger().locations[1].visited);
  EXPECT_FALSE(Ledger().locations[7].visited) << "record 2 is not read after an unknown id";
}

TEST_F(ProgressRecordsTest, LoadedLevelsStayWithinTheActivityAndPracticeKeepsItsAutoLevel) {
  DefineTestMap();
  Start();
  VariableFile file = Saved();
  // Little-endian 0x7FFFFFFF is far above the six levels of activity 5, so the level is brought
  // down to the last index, 5. In the next record 0xFFFFFFFB is -5 and comes up to 0.
  file.SetRaw("gActivity.5.1", std::array<uint8_t, 32>{0xFF, 0xFF, 0xFF, 0x7F, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0});
  // The 2 at byte 8 is the auto level field, the third number of the record.
  file.SetRaw("gActivity.6.1", std::array<uint8_t, 32>{0xFB, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0, 2, 0, 0, 0});
  file.SetRaw("gActivity.6.3", std::array<uint8_t, 32>{});
  LoadInto(file);
  EXPECT_EQ(Ledger().activities[0].current_level, 5);
  EXPECT_EQ(Ledger().activities[1].current_level, 0);
  EXPECT_FALSE(Ledger().activities[0].auto_level) << "stored as 0";
  EXPECT_TRUE(Ledger().activities[1].auto_level) << "any other number is set";
  LoadInto(file, "1");
  EXPECT_FALSE(Ledger().activities[1].auto_level) << "in practice the reset's choice stands";
  // A record that reads "empty", in any case, is missing.
  file.SetText("gActivity.6.1", "EMPTY");
  Ledger().activities[1].points = 5;
  LoadProgressRecords(Ledger(), file);
  EXPECT_EQ(Ledger().activities[1].points, 5);
}

TEST_F(ProgressRecordsTest, WithoutHomeOrGroupOneTheGlobalRecordHoldsNone) {
  // No map is defined, so there are no activity or location records. The save goes through the
  // script and the disk here rather than through Saved.
  ZQScriptObject& led = Start();
  Call(led, "saveData");
  std::vector<uint8_t> bytes;
  ASSERT_TRUE(host::ReadWholeFile("Users\\user1.dat", bytes));
  VariableFile file(300, bytes);
  EXPECT_EQ(Names(file), (Lines{"gGlobal", "gLabCToken", "gQKButnStatus"}));
  EXPECT_EQ(Fields(file, "gGlobal", "iiiiihh"), "0 0 0 1 0 1 0");
  EXPECT_EQ(Fields(file, "gQKButnStatus", "bbbb"), "0 0 0 0");
  Call(led, "loadData");
  EXPECT_EQ(Get(led, "location"), "0");
}

TEST_F(ProgressRecordsTest, ARedefinedActivityOrLocationSavesItsFirstEntryOnly) {
  DefineTestMap();
  RunLine("ActivityInfo 5 again 1 2 0");
  RunLine("MapState 10 5 1 3 40");
  Start();
  // The second definition of activity 5 is entry 3, after 5, 6 and 7. Its level of 1 must not
  // replace the 4 of the first, in the file or after loading.
  Ledger().activities[0].current_level = 4;
  Ledger().activities[3].current_level = 1;
  Ledger().locations[0].visited = true;
  VariableFile file = Saved();
  EXPECT_EQ(Fields(file, "gActivity.5.1", "i"), "4");
  EXPECT_EQ(Fields(file, "gState.1", "ihhihhihhihh"), "10 1 1 11 1 0 12 0 0 13 1 0");
  EXPECT_EQ(Fields(file, "gState.2", "i"), "(missing)") << "the second 10 takes no entry";
  LoadInto(file);
  EXPECT_EQ(Ledger().activities[0].current_level, 4) << "the first keeps its saved level";
  EXPECT_TRUE(Ledger().locations[0].visited);
}

TEST_F(ProgressRecordsTest, PracticeSavesNothingAndAFullFileDropsWhatHasNoRoom) {
  DefineTestMap();
  ZQScriptObject& practice = Start("1");
  Call(practice, "saveData");
  EXPECT_EQ(FileBytes("Users/USER1.DAT"), "(missing)");

  // A file whose every record is in use: nothing is written over another variable.
  VariableFile full(300, {});
  for (int i = 0; i < 300; ++i) full.SetText("v" + std::to_string(i), "x");
  full.SetText("gGlobal", "x");  // no room: not made
  Start();
  SaveProgressRecords(Ledger(), full);
  EXPECT_EQ(full.GetText("v0"), "x");
  EXPECT_EQ(full.UsedCount(), 300);
  ASSERT_FALSE(said.empty());
  // Each record that finds no room is reported on its own, in saving order, from the first
  // activity record to the buttons.
  EXPECT_EQ(said[0], "saveData: no room for the record gActivity.5.1 in ");
  EXPECT_EQ(said.back(), "saveData: no room for the record gQKButnStatus in ");
}

TEST_F(ProgressRecordsTest, AWriteThatFailsLeavesThePlayersFileAsItWas) {
  // The variable moves the players' files from Users to this folder, which is why the file is read
  // from there below.
  ScopedEnvironment users("TAMSEL_USERS", Folder().File("players"));
  DefineTestMap();
  ZQScriptObject& led = Start();
  Call(led, "saveData");
  const std::string before = FileBytes("players/USER1.DAT");
  ASSERT_EQ(before.size(), 20404u);
  // A change to save, so that a write which got through would alter the bytes compared at the end.
  Ledger().activities[0].points = 77;
  // A folder where nothing new can be made (as on a full disk): the file stays whole.
  ASSERT_EQ(::chmod(Folder().Path().c_str(), 0755), 0);
  ASSERT_EQ(::chmod(Folder().File("players").c_str(), 0555), 0);
  // The file itself stays writable: what stops the save is the folder, where the new file beside
  // it cannot be made.
  ASSERT_EQ(::chmod(Folder().File("players/USER1.DAT").c_str(), 0666), 0);
  AlertRecorder alerts;
  testing::internal::CaptureStderr();
  {
    // Root passes over permission bits, so the denial holds only as an ordinary user. The block
    // ends before the last chmod, which needs the owner's rights.
    AsOrdinaryUser user;
    Call(led, "saveData");
  }
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "Tamsel: USERS\\USER1.DAT not written: cannot make a file beside it: Permission denied\n");
  EXPECT_EQ(alerts.Texts(), Lines{"Cannot save USERS\\USER1.DAT: cannot make a file beside it: Permission denied"});
  EXPECT_EQ(FileBytes("players/USER1.DAT"), before);
  ASSERT_EQ(::chmod(Folder().File("players").c_str(), 0755), 0);
}

// -1 stands for no quit. It lives outside the test because the quit hook is a lambda without
// captures.
int exit_code_seen = -1;

// What may stand between a player's progress file and the disk, as rows: the
// file holds the ledger's records (activity 5 at 77 points) and a script's
// variable "placar"; the row's denial; then "loadData" over a reset, or
// "saveData" of 55 points (beside a script's RDatFile on the same file,
// which changes "placar", in the last row). The points and "placar" the file
// holds after, the points the ledger has, and the alerts. Nothing saved is
// lost, whatever cannot be read or saved is said, and play goes on.
TEST_F(ProgressRecordsTest, AProgressFileIsNeverLostAndWhatCannotBeDoneIsSaid) {
  enum class Denial { kNone, kReadError, kReadOnlyFolder, kFullDisk };
  enum class Action { kLoad, kLoadANewPlayer, kSave, kSaveBesideAScript };
  struct Row {
    const char* what;
    Denial denial;
    Action action;
    const char* file_points;
    const char* placar;
    const char* ledger_points;
    Lines alerts;
  };
  const Row rows[] = {
      {"loading a file whose reads fail", Denial::kReadError, Action::kLoad, "77", "9", "0",
       Lines{"Cannot read USERS\\USER1.DAT: cannot be read: Input/output error"}},
      {"loading from a folder this user may only read", Denial::kReadOnlyFolder, Action::kLoad, "77", "9", "77",
       Lines{}},
      {"a new player in a folder this user may only read", Denial::kReadOnlyFolder, Action::kLoadANewPlayer, "77", "9",
       "0", Lines{}},
      {"saving over a file whose reads fail", Denial::kReadError, Action::kSave, "77", "9", "55",
       Lines{"Cannot save USERS\\USER1.DAT: cannot be read: Input/output error"}},
      {"saving into a folder this user may only read", Denial::kReadOnlyFolder, Action::kSave, "77", "9", "55",
       Lines{"Cannot save USERS\\USER1.DAT: cannot be opened for reading and writing: Permission denied"}},
      {"saving onto a full disk", Denial::kFullDisk, Action::kSave, "77", "9", "55",
       Lines{"Cannot save USERS\\USER1.DAT: No space left on device"}},
      {"saving beside a script's RDatFile on the same file", Denial::kNone, Action::kSaveBesideAScript, "55", "10",
       "55", Lines{}},
  };
  DefineTestMap();
  SetScriptQuitHook([](int code) { exit_code_seen = code; });
  std::string skipped;
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    std::filesystem::remove_all(Folder().File("Users"));
    ASSERT_EQ(::mkdir(Folder().File("Users").c_str(), 0755), 0);
    // Mounted over the Users folder for the one row, and made before the player's file so that the
    // file lies on it.
    std::optional<FullDisk> disk;
    if (row.denial == Denial::kFullDisk) {
      disk.emplace(Folder().File("Users"));
      if (!disk->Mounted()) {
        // A machine that cannot mount skips just this row; the reasons are gathered and reported
        // after the other rows have run.
        skipped += std::string(row.what) + ": " + disk->WhyNot() + "\n";
        continue;
      }
    }
    // The player's file as an earlier run left it.
    ZQScriptObject& earlier = Start();
    Set(earlier, "point", {"77"});
    Call(earlier, "saveData");
    {
      std::string reason;
      std::optional<VariableFile> file = VariableFile::Open(300, "Users\\user1.dat", reason);
      ASSERT_TRUE(file) << reason;
      // placar belongs to a script, not to the ledger. A ledger save must carry it over, so it is
      // still 9 wherever no script changes it.
      file->SetText("placar", "9");
      ASSERT_EQ(file->Save(reason), VariableFile::SaveOutcome::kWritten) << reason;
    }
    const std::string before = FileBytes("Users/USER1.DAT");
    // The disk is filled after the first save and the copy of its bytes, so only the save under
    // test lacks room.
    if (disk) disk->Fill();
    ASSERT_EQ(::chmod(Folder().Path().c_str(), 0755), 0);
    // Open to the ordinary user but for what the row denies.
    const bool read_only = row.denial == Denial::kReadOnlyFolder;
    ASSERT_EQ(::chmod(Folder().File("Users/USER1.DAT").c_str(), read_only ? 0644 : 0666), 0);
    ASSERT_EQ(::chmod(Folder().File("Users").c_str(), read_only ? 0555 : 0777), 0);
    std::optional<ReadFaults> faults;
    // Put in place last, since the setup above has to read the same file.
    if (row.denial == Denial::kReadError) faults.emplace("USER1.DAT");

    exit_code_seen = -1;
    AlertRecorder alerts;
    testing::internal::CaptureStderr();
    {
      AsOrdinaryUser user;
      const bool new_player = row.action == Action::kLoadANewPlayer;
      // The new player's file does not exist, so nothing is loaded and the points stay 0 as the
      // reset set them.
      ZQScriptObject& led =
          Make(RLedger::kClassName, {new_player ? "Users\\user2.dat" : "Users\\user1.dat", "Ana", "0"});
      if (row.action == Action::kLoad || new_player) {
        Call(led, "loadData");
      } else {
        RDatFile* script = nullptr;
        // The order matters: the script opens the file before the ledger saves 55 and changes
        // placar after it. The file must end with both 55 and 10, so neither writer may put its
        // older copy over the other's work.
        if (row.action == Action::kSaveBesideAScript) script = new RDatFile(300, "Users\\user1.dat");
        Set(led, "point", {"55"});
        Call(led, "saveData");
        if (script) {
          script->File().SetText("placar", "10");
          DestroyObject(script);
        }
      }
      EXPECT_EQ(Get(led, "point"), row.ledger_points);
    }
    testing::internal::GetCapturedStderr();
    // Lifted before the test reads the file itself, or its own reads would fail too.
    faults.reset();
    ASSERT_EQ(::chmod(Folder().File("Users").c_str(), 0755), 0);
    EXPECT_EQ(alerts.Texts(), row.alerts);
    EXPECT_EQ(exit_code_seen, -1) << "play goes on";
    EXPECT_EQ(FileBytes("Users/USER2.DAT"), "(missing)") << "loading makes no file";
    if (row.denial != Denial::kNone) {
      EXPECT_EQ(FileBytes("Users/USER1.DAT"), before);
    }
    std::string reason;
    std::optional<VariableFile> after = VariableFile::Read(300, "Users\\user1.dat", reason);
    ASSERT_TRUE(after) << reason;
    // The first two numbers of the record are the level, 0 throughout, and the points.
    EXPECT_EQ(Fields(*after, "gActivity.5.1", "ii"), std::string("0 ") + row.file_points);
    EXPECT_EQ(after->GetText("placar"), row.placar);
    disk.reset();
  }
  SetScriptQuitHook(nullptr);
  if (!skipped.empty()) GTEST_SKIP() << skipped;
}

TEST_F(ProgressRecordsTest, TheLedgersFileIsTheOneTheRosterDeletes) {
  DefineTestMap();
  ZQScriptObject& port = Make(WorldPort::kClassName, {});
  Call(port, "add", {"Ana"});
  // The roster picks the name and the ledger is given the same text, so the later remove hits the
  // file that saveData made. On disk the name is in capitals.
  const std::string path = Get(port, "filename");
  ASSERT_EQ(path, "Users\\user1.dat");
  ZQScriptObject& led = Make(RLedger::kClassName, {path.c_str(), "Ana", "0"});
  EXPECT_EQ(Get(led, "filename"), "Users\\user1.dat");
  Call(led, "saveData");
  EXPECT_EQ(FileBytes("Users/USER1.DAT").size(), 20404u);
  Call(port, "remove", {"Ana"});
  EXPECT_EQ(FileBytes("Users/USER1.DAT"), "(missing)");

  // A file that cannot be made is said, and play goes on.
  ZQScriptObject& nowhere = Make(RLedger::kClassName, {"Users\\..\\..\\out.dat", "Bia", "0"});
  AlertRecorder alerts;
  testing::internal::CaptureStderr();
  Call(nowhere, "saveData");
  testing::internal::GetCapturedStderr();
  // Two steps up from Users lead out of the game's folder, so the save is refused with an alert.
  const Lines unsaved = {"Cannot save USERS\\..\\..\\OUT.DAT: the path leaves the game's folders"};
  EXPECT_EQ(alerts.Texts(), unsaved);
  // No player's file: nothing at all.
  ZQScriptObject& none = Make(RLedger::kClassName, {"", "Bia", "0"});
  Call(none, "saveData");
  Call(none, "loadData");
  EXPECT_EQ(alerts.Texts(), unsaved);
}

// FNV-1a, 64 bits.
uint64_t Hash(const std::string& bytes) {
  uint64_t hash = 14695981039346656037ull;
  // The cast matters where char is signed: a byte of 0x80 or more would widen to a negative number
  // and flip the upper bits of the hash. The product wraps at 64 bits, as FNV-1a expects.
  for (const char c : bytes) hash = (hash ^ static_cast<uint8_t>(c)) * 1099511628211ull;
  return hash;
}

// Runs a program and returns what it wrote to standard output. The first argument must be a path,
// as posix_spawn does not search PATH, and the strings must outlive the pointers taken here.
std::string Output(const std::vector<std::string>& arguments) {
  std::vector<char*> argv;
  for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);
  int pipe_ends[2];
  if (::pipe(pipe_ends) != 0) return "(no pipe)";
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // The child's standard output becomes the write end; it drops the read end, which only the
  // parent uses.
  posix_spawn_file_actions_adddup2(&actions, pipe_ends[1], 1);
  posix_spawn_file_actions_addclose(&actions, pipe_ends[0]);
  pid_t child = 0;
  const bool spawned = ::posix_spawn(&child, argv[0], &actions, nullptr, argv.data(), environ) == 0;
  posix_spawn_file_actions_destroy(&actions);
  ::close(pipe_ends[1]);
  std::string out;
  char buffer[4096];
  // The read returns 0 only when no process holds the write end, which is why the parent has
  // closed its own. Waiting comes after reading: a child blocked on a full pipe would never exit.
  for (ssize_t n; (n = ::read(pipe_ends[0], buffer, sizeof buffer)) > 0;) out.append(buffer, static_cast<size_t>(n));
  ::close(pipe_ends[0]);
  int status = 0;
  if (spawned) ::waitpid(child, &status, 0);
  return spawned ? out : "(not run)";
}

// The player's file of a fixed journey, saved on the fake wall clock, is the
// one recorded here; a fresh process reads the same journey back from it.
TEST_F(ProgressRecordsTest, AFixedJourneySavesTheRecordedFileAndLoadsBackInAFreshProcess) {
  // Set before the ledger starts, so that no real time gets into the file whose hash is pinned.
  host::UseFakeClock();
  DefineTestMap();
  ZQScriptObject& led = Start();
  Call(led, "exit", {"1"});
  Call(led, "rewardToken");
  Call(led, "exit", {"2"});
  Set(led, "level", {"2"});
  Call(led, "addAttempt", {"3", "2"});
  EXPECT_EQ(Get(led, "beenHere"), "0");
  EXPECT_EQ(Get(led, "locationVisited"), "0");
  Call(led, "practiceState", {"10"});
  Call(led, "rewardToken");
  Set(led, "level", {"5", "3"});
  EXPECT_EQ(Get(led, "level"), "3");
  Call(led, "gameFinished");
  Set(led, "music", {"0"});
  host::AdvanceFakeClock(90000);
  Call(led, "saveData");
  const Lines journey = LedgerLines(Ledger());
  const std::string saved = FileBytes("Users/USER1.DAT");
  EXPECT_EQ(saved.size(), 20404u);
  // The dump is run only when the hash differs, as the message of a passing check is not
  // evaluated.
  EXPECT_EQ(Hash(saved), 0x96082a1e07cdedfbull) << Output({DATTOOL, "dump", Folder().File("Users/USER1.DAT")});

  std::string lines;
  for (const std::string& line : journey) lines += line + "\n";
  // The reader resets its ledger from seed 99, not 32, so equal lines show that the random values
  // came from the file.
  EXPECT_EQ(Output({PROGRESS_READER, Folder().Path()}), lines);
}

}  // namespace
