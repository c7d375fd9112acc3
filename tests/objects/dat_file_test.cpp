// Variable files: records byte for byte on the fake wall clock, the script
// class RDatFile with its listing, hand-made and hostile files, and writes
// that keep the old file whole when they cannot finish.
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "engine/script/interpreter.h"
#include "game/objects/dat_file.h"
#include "game/objects/variable_file.h"
#include "host/clock.h"
#include "host/files.h"
#include "tests/objects/objects_fixture.h"
#include "tests/objects/rewrite_images.h"
#include "tests/support/alert_recorder.h"
#include "tests/support/full_disk.h"
#include "tests/support/kill_loop.h"
#include "tests/support/ordinary_user.h"
#include "tests/support/read_faults.h"
#include "tests/support/scoped_environment.h"
#include "tests/support/temp_folder.h"

namespace {

using Lines = std::vector<std::string>;

// 2000-01-01 00:00:00 UTC, little-endian: where the fake wall clock starts.
const std::string kStartTime("\x80\x43\x6d\x38", 4);

// A record as the file holds it, written out here byte by byte.
std::string Record(const std::string& name, const std::string& value, const std::string& time = kStartTime) {
  std::string bytes = name;
  bytes.resize(32, '\0');
  std::string value_bytes = value;
  value_bytes.resize(32, '\0');
  return bytes + value_bytes + time;
}

std::string FreeRecord(const std::string& time = kStartTime) { return Record("empty", " ", time); }

std::string Count(uint32_t count) {
  return std::string{static_cast<char>(count), static_cast<char>(count >> 8), static_cast<char>(count >> 16),
                     static_cast<char>(count >> 24)};
}

std::string Repeat(const std::string& piece, int times) {
  std::string all;
  for (int i = 0; i < times; ++i) all += piece;
  return all;
}

int exit_code_seen = -1;

class DatFileTest : public ObjectsTest {
 protected:
  void SetUp() override {
    ObjectsTest::SetUp();
    exit_code_seen = -1;
    SetScriptQuitHook([](int code) { exit_code_seen = code; });
  }
  void TearDown() override {
    SetScriptQuitHook(nullptr);
    ObjectsTest::TearDown();
  }
  // An RDatFile bound to its class, as a script makes one.
  RDatFile* Make(int32_t capacity, const std::string& path) {
    auto* file = new RDatFile(capacity, path);
    BindScriptClass(file, RDatFile::kClassName);
    return file;
  }
  static std::string Read(ZQScriptObject& object, const char* property, std::initializer_list<const char*> arguments) {
    ClearScriptArgs();
    for (const char* argument : arguments) PushScriptArg(argument);
    RewindScriptArgs();
    const char* text = object.GetScriptProperty(property);
    return text ? text : "(none)";
  }
  std::string File(const std::string& name) const { return folder_.Read(name); }

  ScopedEnvironment utc_{"TZ", "UTC"};
};

TEST_F(DatFileTest, ANewFileIsItsCountAndFreeRecordsAndComesBackAsWritten) {
  ASSERT_EQ(::mkdir((folder_.Path() + "/Users").c_str(), 0755), 0);
  RDatFile* file = Make(300, "Users\\user3.dat");
  ASSERT_TRUE(file->IsOpen());
  const std::string fresh = Count(0) + Repeat(FreeRecord(), 300);
  EXPECT_EQ(fresh.size(), 20404u);
  EXPECT_EQ(File("Users/USER3.DAT"), fresh) << "made as the path is upper-cased";

  host::AdvanceFakeClock(90000);  // 90 s on
  Set(*file, "var", {"pontos", "120"});
  host::AdvanceFakeClock(45000);
  EXPECT_EQ(Read(*file, "var", {"pontos"}), "120");
  EXPECT_EQ(Read(*file, "varTime", {"pontos"}), "1/1");
  EXPECT_EQ(Read(*file, "deltaTime", {"pontos"}), "45");
  EXPECT_EQ(Read(*file, "varTime", {"none"}), "");
  EXPECT_EQ(Read(*file, "deltaTime", {"none"}), "0");
  EXPECT_EQ(Read(*file, "var", {"none"}), "empty");
  DestroyObject(file);
  const std::string later("\xda\x43\x6d\x38", 4);  // 90 s after the start
  EXPECT_EQ(File("Users/USER3.DAT"), Count(1) + Record("pontos", "120", later) + Repeat(FreeRecord(), 299));

  // Found again whatever the case; the records are as they were written.
  RDatFile* again = Make(300, "users\\USER3.DAT");
  EXPECT_EQ(Read(*again, "var", {"pontos"}), "120");
  EXPECT_EQ(again->File().UsedCount(), 1);
  DestroyObject(again);
  EXPECT_EQ(File("Users/USER3.DAT"), Count(1) + Record("pontos", "120", later) + Repeat(FreeRecord(), 299))
      << "an unchanged file is written back unchanged";
}

TEST_F(DatFileTest, VariablesTakeFreeRecordsAndValuesChangeInPlace) {
  RDatFile* file = Make(4, "prog.dat");
  Set(*file, "var", {"a", "1"});
  Set(*file, "var", {"b", "2"});
  Set(*file, "var", {"a", "3"});
  EXPECT_EQ(file->File().UsedCount(), 2) << "an existing name changes in place";
  // newVar does not look for the name first: a second "a", which var does not read.
  Set(*file, "newVar", {"a", "4"});
  EXPECT_EQ(Read(*file, "newVar", {"a"}), "");
  EXPECT_EQ(file->File().UsedCount(), 3);
  EXPECT_EQ(Read(*file, "var", {"a"}), "3");
  // Removing frees the record; a new name takes the first free one.
  file->File().Remove("b");
  Set(*file, "var", {"c", "5"});
  const auto names = [&] {
    std::string text;
    for (const VariableRecord& record : file->File().Records()) text += std::string(record.NameText()) + " ";
    return text;
  };
  EXPECT_EQ(names(), "a c a empty ");
  // The last variable removed leaves a count of 0, and the next search ends at once.
  for (const char* name : {"a", "c", "a"}) file->File().Remove(name);
  EXPECT_EQ(file->File().UsedCount(), 0);
  EXPECT_EQ(file->File().Find("a"), -1);
  DestroyObject(file);
  EXPECT_EQ(File("PROG.DAT").substr(0, 4), Count(0));
}

TEST_F(DatFileTest, CharactersAndArraysOfCharacters) {
  RDatFile* file = Make(10, "chars.dat");
  // A position past a short text pads it with spaces to 31 characters.
  Set(*file, "var", {"s", " "});
  Set(*file, "subVar", {"s", "10", "X"});
  EXPECT_EQ(Read(*file, "var", {"s"}), "          X" + std::string(20, ' '));
  EXPECT_EQ(Read(*file, "subVar", {"s", "10"}), "X");
  // incSubVar and decSubVar step one character.
  Set(*file, "var", {"letra", "A"});
  file->CallScriptMethod("incSubVar", {"letra", "0"});
  EXPECT_EQ(Read(*file, "var", {"letra"}), "B");
  file->CallScriptMethod("decSubVar", {"letra", "0"});
  file->CallScriptMethod("decSubVar", {"letra", "0"});
  EXPECT_EQ(Read(*file, "var", {"letra"}), "@");
  // A missing name is made in a free record, which keeps its value " ".
  Set(*file, "subVar", {"novo", "0", "Z"});
  EXPECT_EQ(Read(*file, "var", {"novo"}), "Z");
  file->CallScriptMethod("incSubVar", {"outro", "0"});
  EXPECT_EQ(Read(*file, "var", {"outro"}), "!");
  // Positions outside 0 to 31 read "empty" and change nothing, not even a missing name.
  const int32_t used = file->File().UsedCount();
  for (const char* position : {"-1", "32", "1000000", "-2147483648"}) {
    EXPECT_EQ(Read(*file, "subVar", {"s", position}), "empty") << position;
    Set(*file, "subVar", {"s", position, "Q"});
    Set(*file, "subVar", {"fresh", position, "Q"});
    file->CallScriptMethod("incSubVar", {"fresh", position});
  }
  EXPECT_EQ(Read(*file, "var", {"s"}), "          X" + std::string(20, ' '));
  EXPECT_EQ(file->File().UsedCount(), used);

  // createArray t 45 "0": two records of thirty zero digits, indices 0 to 59.
  file->CallScriptMethod("createArray", {"t", "45", "0abc"});
  EXPECT_EQ(Read(*file, "var", {"t0to29"}), std::string(30, '0'));
  EXPECT_EQ(Read(*file, "var", {"t30to59"}), std::string(30, '0'));
  EXPECT_EQ(Read(*file, "arrayVar", {"t", "31"}), "0");
  Set(*file, "arrayVar", {"t", "31", "7"});
  EXPECT_EQ(Read(*file, "arrayVar", {"t", "31"}), "7");
  EXPECT_EQ(Read(*file, "var", {"t30to59"}), "07" + std::string(28, '0'));
  EXPECT_EQ(Read(*file, "arrayVar", {"t", "60"}), "empty");
  EXPECT_EQ(Read(*file, "arrayVar", {"t", "-1"}), "empty");
  Set(*file, "arrayVar", {"t", "-1", "9"});
  Set(*file, "arrayVar", {"t", "90", "9"});
  EXPECT_EQ(Read(*file, "arrayVar", {"t", "2147483647"}), "empty");
  DestroyObject(file);
}

TEST_F(DatFileTest, ADumpListsEveryRecordWithItsDateInCrLfLines) {
  RDatFile* file = Make(2, "Lista.dat");
  host::AdvanceFakeClock(3723000);  // 01:02:03
  Set(*file, "var", {"nome", "Ana"});
  file->CallScriptMethod("dump", {});
  const auto padded = [](std::string text) {
    text.resize(32, ' ');
    return text;
  };
  EXPECT_EQ(File("LISTA.TXT"),
            "# of used variables =    1 \r\n"
            "   0) " +
                padded("nome") + " = " + padded("Ana") +
                " modified Sat Jan  1 01:02:03 2000\r\n"
                "   1) " +
                padded("empty") + " = " + padded(" ") + " modified Sat Jan  1 00:00:00 2000\r\n");
  // A path without ".DAT" gets ".TXT" added; the data file is left alone.
  RDatFile* bare = Make(1, "notas");
  bare->CallScriptMethod("dump", {});
  EXPECT_EQ(File("NOTAS.TXT").substr(0, 29), "# of used variables =    0 \r\n");
  EXPECT_EQ(File("NOTAS").size(), 4u + 68u);
  DestroyObject(bare);
  DestroyObject(file);
}

// Long texts, positions, capacities, a full file, a file whose header lies
// and records without terminators; the sanitizers watch every copy.
TEST_F(DatFileTest, HostileTextsAndFilesNeitherOverflowNorLoseVariables) {
  AlertRecorder alerts;
  const std::string forty(40, 'n'), thousand(1000, 'v');
  RDatFile* file = Make(4, "hostile.dat");
  Set(*file, "var", {forty.c_str(), "1"});
  Set(*file, "var", {thousand.c_str(), "1"});
  Set(*file, "var", {"empty", "1"});
  EXPECT_EQ(file->File().UsedCount(), 0) << "names that cannot be stored are not counted";
  Set(*file, "var", {"a", thousand.c_str()});
  EXPECT_EQ(Read(*file, "var", {"a"}), " ") << "a text of 32 characters or more is stored as a space";
  Set(*file, "var", {"b", std::string(31, 'x').c_str()});
  EXPECT_EQ(Read(*file, "var", {"b"}), std::string(31, 'x'));
  Set(*file, "hexVar", {"h", "abc"});
  EXPECT_EQ(file->File().GetRaw("h"), (VariableFile::RawValue{'a', 'b', 'c'})) << "padded with zeros";
  Set(*file, "hexVar", {"g", forty.c_str()});
  EXPECT_EQ(Read(*file, "hexVar", {"g"}), std::string(32, 'n')) << "32 raw bytes, read back without a terminator";
  // The file is full: a new name stores nothing and no variable is replaced.
  EXPECT_EQ(file->File().UsedCount(), 4);
  Set(*file, "var", {"more", "9"});
  Set(*file, "subVar", {"more", "0", "9"});
  file->CallScriptMethod("incSubVar", {"more", "0"});
  Set(*file, "newVar", {"more", "9"});
  EXPECT_EQ(Read(*file, "var", {"a"}), " ");
  EXPECT_EQ(Read(*file, "var", {"b"}), std::string(31, 'x'));
  EXPECT_EQ(Read(*file, "var", {"more"}), "empty");
  // An array past what the file holds, and one of 2 x 10^9 elements, stop when it is full.
  file->File().Remove("g");
  EXPECT_EQ(file->File().CreateArray(std::string(27, 'n'), 2000000000, '0'), 0) << "names of 32 characters or more";
  EXPECT_EQ(file->File().CreateArray("big", 2000000000, '0'), 1);
  EXPECT_EQ(file->File().CreateArray("x", 2000000000, '0'), 0);
  DestroyObject(file);

  // Capacities are 0 to 300.
  RDatFile* none = Make(-5, "zero.dat");
  EXPECT_EQ(none->File().Capacity(), 0);
  Set(*none, "var", {"a", "1"});
  EXPECT_EQ(Read(*none, "var", {"a"}), "empty");
  DestroyObject(none);
  EXPECT_EQ(File("ZERO.DAT"), Count(0));
  RDatFile* most = Make(500, "big.dat");
  EXPECT_EQ(most->File().Capacity(), 300);
  DestroyObject(most);
  EXPECT_EQ(File("BIG.DAT").size(), 20404u);

  // A header saying 0 over used records, a record without terminators and a short last record.
  const std::string unterminated = std::string(32, 'N') + std::string(32, 'V') + kStartTime;
  folder_.Write("HANDMADE.DAT", Count(0) + Record("x", "1") + unterminated + Record("y", "2").substr(0, 32));
  RDatFile* handmade = Make(4, "handmade.dat");
  EXPECT_EQ(handmade->File().UsedCount(), 2) << "counted again: x and y; a 32-byte name is not in use";
  EXPECT_EQ(Read(*handmade, "var", {"x"}), "1");
  EXPECT_EQ(Read(*handmade, "var", {"y"}), " ") << "the value lies past the file's end: as cleared";
  Set(*handmade, "var", {"z", "3"});
  EXPECT_EQ(Read(*handmade, "var", {"x"}), "1") << "a new name does not take record 0";
  EXPECT_EQ(std::string(handmade->File().Records()[1].NameText()), "z") << "it takes the first free record";
  DestroyObject(handmade);
  EXPECT_EQ(alerts.Texts(), Lines{});
}

TEST_F(DatFileTest, APathThatLeavesTheFoldersOrAFileThatWillNotOpenEndsTheGameAndIsNeverWritten) {
  folder_.Write("Users/locked.dat", "locked");
  ASSERT_EQ(::chmod(folder_.Path().c_str(), 0777), 0);
  ASSERT_EQ(::chmod((folder_.Path() + "/Users").c_str(), 0777), 0);
  ASSERT_EQ(::chmod((folder_.Path() + "/Users/locked.dat").c_str(), 0444), 0);
  const std::string outside = folder_.Path() + "/../escaped.dat";
  for (const std::string& path :
       {std::string("/tmp/escaped.dat"), std::string("..\\escaped.dat"), std::string("Users\\..\\..\\escaped.dat"),
        std::string("C:\\escaped.dat"), std::string("Users\\locked.dat"), std::string("")}) {
    AlertRecorder alerts;
    exit_code_seen = -1;
    RDatFile* file = nullptr;
    {
      AsOrdinaryUser user;
      file = Make(300, path);
      Set(*file, "var", {"a", "1"});
      DestroyObject(file);
    }
    EXPECT_EQ(alerts.Texts(), Lines{"Unable to open data file"}) << path;
    EXPECT_EQ(alerts.Alerts().front().flags, 0x3000u);
    EXPECT_EQ(exit_code_seen, 1) << path;
  }
  EXPECT_EQ(::access("/tmp/ESCAPED.DAT", F_OK), -1);
  EXPECT_EQ(::access(outside.c_str(), F_OK), -1);
  EXPECT_EQ(::access((folder_.Path() + "/../ESCAPED.DAT").c_str(), F_OK), -1);
  EXPECT_EQ(File("Users/locked.dat"), "locked");
}

TEST_F(DatFileTest, AListingThatCannotBeWrittenEndsTheGame) {
  folder_.Write("Shut/notas.dat", Count(0) + FreeRecord());
  ASSERT_EQ(::chmod(folder_.Path().c_str(), 0777), 0);
  ASSERT_EQ(::chmod((folder_.Path() + "/Shut/notas.dat").c_str(), 0666), 0);
  ASSERT_EQ(::chmod((folder_.Path() + "/Shut").c_str(), 0555), 0);
  AlertRecorder alerts;
  {
    AsOrdinaryUser user;
    RDatFile* file = Make(1, "Shut\\notas.dat");
    ASSERT_TRUE(file->IsOpen());
    testing::internal::CaptureStderr();
    file->CallScriptMethod("dump", {});
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "Tamsel: SHUT\\NOTAS.TXT: cannot make a file beside it: Permission denied\n");
    // Nor can the data file be written in that folder: it keeps its bytes, and an alert says so.
    Set(*file, "var", {"nota", "10"});
    testing::internal::CaptureStderr();
    DestroyObject(file);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "Tamsel: SHUT\\NOTAS.DAT not written: cannot make a file beside it: Permission denied\n");
  }
  EXPECT_EQ(File("Shut/notas.dat"), Count(0) + FreeRecord());
  ASSERT_EQ(alerts.Alerts().size(), 2u);
  EXPECT_EQ(alerts.Alerts()[0].text, "Unable to open dump file");
  EXPECT_EQ(alerts.Alerts()[0].caption, "KELMIR Fatal Error!");
  EXPECT_EQ(alerts.Alerts()[0].flags, 0x3000u);
  EXPECT_EQ(alerts.Alerts()[1].text, "Cannot save SHUT\\NOTAS.DAT: cannot make a file beside it: Permission denied");
  EXPECT_EQ(alerts.Alerts()[1].flags, 0x3000u);
  EXPECT_EQ(exit_code_seen, 1);
  ::chmod((folder_.Path() + "/Shut").c_str(), 0755);
}

TEST_F(DatFileTest, AWriteThatCannotFinishKeepsTheOldFileAndADeletedFileStaysDeleted) {
  // The file's own spelling, its mode and its tail are kept.
  const std::string tail = "tail bytes of another program";
  folder_.Write("users/user3.dat", Count(1) + Record("keep", "k") + FreeRecord() + tail);
  ASSERT_EQ(::chmod((folder_.Path() + "/users/user3.dat").c_str(), 0640), 0);
  RDatFile* file = Make(2, "USERS\\USER3.DAT");
  Set(*file, "var", {"novo", "n"});
  DestroyObject(file);
  EXPECT_EQ(File("users/user3.dat"), Count(2) + Record("keep", "k") + Record("novo", "n") + tail);
  EXPECT_EQ(host::ListDirectory("users"), Lines{"user3.dat"});
  struct stat info {};
  ASSERT_EQ(::stat((folder_.Path() + "/users/user3.dat").c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0640u);

  // Made read-only after it was read: the write is refused and the bytes stay.
  const std::string before = File("users/user3.dat");
  ASSERT_EQ(::chmod(folder_.Path().c_str(), 0777), 0);
  ASSERT_EQ(::chmod((folder_.Path() + "/users").c_str(), 0777), 0);
  ASSERT_EQ(::chmod((folder_.Path() + "/users/user3.dat").c_str(), 0666), 0);
  RDatFile* locked = nullptr;
  {
    AsOrdinaryUser user;
    locked = Make(2, "users\\user3.dat");
    Set(*locked, "var", {"keep", "changed"});
  }
  ASSERT_EQ(::chmod((folder_.Path() + "/users/user3.dat").c_str(), 0444), 0);
  AlertRecorder alerts;
  {
    AsOrdinaryUser user;
    testing::internal::CaptureStderr();
    DestroyObject(locked);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "Tamsel: USERS\\USER3.DAT not written: Permission denied\n");
  }
  EXPECT_EQ(File("users/user3.dat"), before);
  EXPECT_EQ(alerts.Texts(), Lines{"Cannot save USERS\\USER3.DAT: Permission denied"});

  // Deleted while open (a player removed): it stays deleted, and that is no failure to alert.
  RDatFile* removed = Make(2, "gone.dat");
  Set(*removed, "var", {"a", "1"});
  ASSERT_EQ(::unlink((folder_.Path() + "/GONE.DAT").c_str()), 0);
  testing::internal::CaptureStderr();
  DestroyObject(removed);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "Tamsel: GONE.DAT not written: no such file\n");
  EXPECT_EQ(::access((folder_.Path() + "/GONE.DAT").c_str(), F_OK), -1);
  EXPECT_EQ(alerts.Texts().size(), 1u);
}

// What may stand between a variable file and its disk, and two objects on
// one file, each as a row: the file's bytes before, what denies it, the
// objects' steps ("a=" makes object a on the file, "a nivel=1" sets the
// variable nivel, "a -nivel" removes it, "a~" destroys a, which saves), then the file's bytes
// and the alerts after. Nothing the file held is lost, a save that cannot
// finish is said, and objects keep each other's changes.
TEST_F(DatFileTest, AFileIsNeverLostToWhatDeniesItAndObjectsKeepEachOthersChanges) {
  enum class Denial { kNone, kReadError, kReadErrorAtSave, kReadOnlyFolder, kFullDisk };
  struct Row {
    const char* what;
    Denial denial;
    std::string before;
    Lines steps;
    std::string after;
    Lines alerts;
  };
  const std::string ponto1 = Record("ponto", "1"), nivel2 = Record("nivel", "2"), free = FreeRecord();
  const Row rows[] = {
      {"a read error when the file is read: nothing is written over it", Denial::kReadError,
       Count(1) + ponto1 + Repeat(free, 3), Lines{"a=", "a nivel=2", "a~"}, Count(1) + ponto1 + Repeat(free, 3),
       Lines{"Unable to open data file"}},
      {"a read error when the file is read again to save", Denial::kReadErrorAtSave,
       Count(1) + ponto1 + Repeat(free, 3), Lines{"a=", "a nivel=2", "a~"}, Count(1) + ponto1 + Repeat(free, 3),
       Lines{"Cannot save DADOS\\PROG.DAT: cannot be read: Input/output error"}},
      {"a folder this user may not write", Denial::kReadOnlyFolder, Count(1) + ponto1 + Repeat(free, 3),
       Lines{"a=", "a nivel=2", "a~"}, Count(1) + ponto1 + Repeat(free, 3),
       Lines{"Cannot save DADOS\\PROG.DAT: cannot make a file beside it: Permission denied"}},
      {"a full disk", Denial::kFullDisk, Count(1) + ponto1 + Repeat(free, 3), Lines{"a=", "a nivel=2", "a~"},
       Count(1) + ponto1 + Repeat(free, 3), Lines{"Cannot save DADOS\\PROG.DAT: No space left on device"}},
      {"two objects each set a variable", Denial::kNone, Count(0) + Repeat(free, 4),
       Lines{"a=", "b=", "a ponto=1", "b nivel=2", "a~", "b~"}, Count(2) + ponto1 + nivel2 + Repeat(free, 2), Lines{}},
      {"the same, dropped in the other order", Denial::kNone, Count(0) + Repeat(free, 4),
       Lines{"a=", "b=", "a ponto=1", "b nivel=2", "b~", "a~"}, Count(2) + nivel2 + ponto1 + Repeat(free, 2), Lines{}},
      {"one removes a variable, the other changes another", Denial::kNone, Count(2) + ponto1 + nivel2 + Repeat(free, 2),
       Lines{"a=", "b=", "a -ponto", "b nivel=3", "b~", "a~"}, Count(1) + free + Record("nivel", "3") + Repeat(free, 2),
       Lines{}},
      {"both change one variable: the last save wins", Denial::kNone, Count(1) + ponto1 + Repeat(free, 3),
       Lines{"a=", "b=", "a ponto=5", "b ponto=6", "a~", "b~"}, Count(1) + Record("ponto", "6") + Repeat(free, 3),
       Lines{}},
      {"an object that changed nothing writes nothing", Denial::kNone, Count(0) + Repeat(free, 4),
       Lines{"a=", "b=", "b ponto=1", "b~", "a~"}, Count(1) + ponto1 + Repeat(free, 3), Lines{}},
  };
  std::string skipped;
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    const std::string folder = folder_.Path() + "/Dados", file = folder + "/PROG.DAT";
    ASSERT_EQ(::mkdir(folder.c_str(), 0777), 0);
    std::optional<FullDisk> disk;
    if (row.denial == Denial::kFullDisk) {
      disk.emplace(folder);
      if (!disk->Mounted()) {
        skipped += std::string(row.what) + ": " + disk->WhyNot() + "\n";
        disk.reset();
        ASSERT_EQ(::rmdir(folder.c_str()), 0);
        continue;
      }
    }
    folder_.Write("Dados/PROG.DAT", row.before);
    if (disk) disk->Fill();
    std::optional<ReadFaults> faults;
    if (row.denial == Denial::kReadError) faults.emplace("PROG.DAT");
    if (row.denial == Denial::kReadErrorAtSave) faults.emplace("PROG.DAT", 2);
    std::optional<AsOrdinaryUser> user;
    if (row.denial == Denial::kReadOnlyFolder) {
      ASSERT_EQ(::chmod(folder_.Path().c_str(), 0755), 0);
      ASSERT_EQ(::chmod(file.c_str(), 0666), 0);
      ASSERT_EQ(::chmod(folder.c_str(), 0555), 0);
      user.emplace();
    }
    AlertRecorder alerts;
    exit_code_seen = -1;
    testing::internal::CaptureStderr();
    std::map<std::string, RDatFile*> objects;
    for (const std::string& step : row.steps) {
      const std::string name = step.substr(0, 1);
      if (step.ends_with("=")) {
        objects[name] = Make(4, "dados\\prog.dat");
      } else if (step.ends_with("~")) {
        DestroyObject(objects[name]);
      } else if (step[2] == '-') {
        objects[name]->File().Remove(step.substr(3));
      } else {
        const size_t equals = step.find('=');
        Set(*objects[name], "var", {step.substr(2, equals - 2).c_str(), step.substr(equals + 1).c_str()});
      }
    }
    testing::internal::GetCapturedStderr();
    user.reset();
    faults.reset();
    EXPECT_EQ(File("Dados/PROG.DAT"), row.after);
    EXPECT_EQ(alerts.Texts(), row.alerts);
    EXPECT_EQ(exit_code_seen, row.denial == Denial::kReadError ? 1 : -1) << "only what cannot be read ends the game";
    EXPECT_EQ(TemporariesBeside(file), Lines{});
    ASSERT_EQ(::chmod(folder.c_str(), 0755), 0);
    disk.reset();
    std::filesystem::remove_all(folder);
  }
  if (!skipped.empty()) GTEST_SKIP() << skipped;
}

// A name holding a zero byte is the name up to it: found, made and counted as
// the record holds it. The fuzzer's input "\x00\xee" "empty" and zeros made
// the count one too many: "empty\0\0" was counted as used and read as free.
TEST(VariableFileTest, ANameIsCutAtItsFirstZeroByte) {
  const std::string file = "empty" + std::string(19, '\0');
  VariableFile image(225, std::span(reinterpret_cast<const uint8_t*>(file.data()), file.size()));
  const auto recount = [&] {
    return std::count_if(image.Records().begin(), image.Records().end(),
                         [](const VariableRecord& record) { return record.IsUsed(); });
  };
  const int32_t before = image.UsedCount();  // record 0 holds "y", the bytes after the count
  image.SetText(std::string("empty\0\0", 7), "v");
  EXPECT_EQ(image.UsedCount(), recount());
  EXPECT_EQ(image.UsedCount(), before) << "its record stays free";
  image.SetText(std::string("nome\0resto", 10), "Ana");
  image.SetText("nome", "Bia");
  EXPECT_EQ(image.UsedCount(), before + 1) << "one variable, nome";
  EXPECT_EQ(image.GetText(std::string("nome\0outro", 10)), "Bia");
  image.AddVariable(std::string("\0x", 2), "v");
  EXPECT_EQ(image.UsedCount(), recount());
}

// A writer killed at any moment leaves the file whole: its old bytes or its
// new ones, never a mixture, a cut or nothing.
TEST(VariableFileKillTest, AWriterKilledAtRandomMomentsLeavesTheOldOrTheNewBytes) {
  host::UseFakeClock();
  const std::vector<uint8_t> short_image = RewriteImage(40), long_image = RewriteImage(5000);
  const std::vector<std::vector<uint8_t>> whole = {short_image, long_image, SavedOver(short_image),
                                                   SavedOver(long_image)};
  ASSERT_NE(short_image.size(), long_image.size());
  TempFolder folder;
  folder.Write(kRewrittenFile, std::string(short_image.begin(), short_image.end()));
  const KillLoop loop{VARIABLE_FILE_REWRITER, kRewrittenFile, whole, 31, 40000};
  std::set<size_t> seen;
  ASSERT_NO_FATAL_FAILURE(RunKillLoop(loop, folder, seen));
  EXPECT_GE(seen.size(), 2u) << "the writer finished files between the kills";
}

}  // namespace
