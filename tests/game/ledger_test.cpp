// The progress ledger's tables as the start-up scripts describe them with
// the ten commands, the reset of a player's journey, the laboratory draw and
// the level hand-off of "LoadQMD".
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "engine/script/command.h"
#include "engine/script/interpreter.h"
#include "engine/script/variable.h"
#include "game/progress/ledger_class.h"
#include "game/progress/progress_ledger.h"
#include "host/random.h"
#include "tests/game/ledger_shape.h"
#include "tests/game/progress_fixture.h"

namespace {

using Lines = std::vector<std::string>;

// Seeds the generator before each test and offers a shortcut from script lines to the ledger's
// text.
class LedgerTest : public ProgressTest {
 protected:
  void SetUp() override {
    ProgressTest::SetUp();
    // A fixed seed gives the laboratory draw the same values on each run, so a failure can be
    // repeated.
    host::SeedRandom(32);
  }
  // Commands add to whatever the ledger already holds; a caller that wants an empty start must
  // release the tables first.
  static Lines Run(const Lines& lines) {
    for (const std::string& line : lines) RunLine(line);
    return LedgerLines(Ledger());
  }
};

// Runs each case on empty tables and compares just the line that its last command affects; earlier
// commands in a case only prepare the ground.
TEST_F(LedgerTest, CommandsDescribeActivitiesLocationsAndTokenGroups) {
  struct Case {
    Lines commands;
    std::string line;  // the entry or state line the last command leaves
  };
  // Lists are read up to the first incomplete or empty item: "1 A 2 \"\" 3 C" keeps movie A alone,
  // and the lone 3 ending the exits of location 10 is dropped. An exit resolves at once if its
  // target is already defined, as from 11 to 10, but one to the location being defined still
  // waits. There, entry 9 matches no movie of activity 5, hence "(no movie)". Button states number
  // one more than the buttons, so 2 gives three zeros.
  const Case cases[] = {
      {{"ActivityInfo 5 ponte 1 3 0 1 PonteA 2 PonteB"},
       "activity 5 ponte earns auto level 0 points 0 levels 0/0/0 0/0/0 0/0/0 movies 1:PonteA 2:PonteB"},
      {{"ActivityInfo 7 casa 2 0 3 1 CasaA"}, "activity 7 casa hides auto special 3 level 0 points 0 movies 1:CasaA"},
      {{"ActivityInfo 8 x 3 -4 0"}, "activity 8 x auto level 0 points 0"},  // a negative count is 0
      {{"ActivityInfo 9 y 0 99999999 0"}, ""},                              // cut to the largest count (below)
      {{"ActivityInfo 5 p 1 0 0 1 A 2 \"\" 3 C"}, "activity 5 p earns auto level 0 points 0 movies 1:A"},
      {{"ActivityInfo 5 p 1 0 0 1 A 2"}, "activity 5 p earns auto level 0 points 0 movies 1:A"},
      {{"ActivityInfo 5 p 1 0 0", "MapState 10 5 17 3 40 1 11 1 2 10 1 3"},
       "location 10 activity 0 group 1 bg 3 music 40 exits 1>?11:1 2>?10:1 unresolved earn"},
      {{"MapState 10 99 2 3 40"}, "location 10 activity -1 group 2 bg 3 music 40"},
      {{"ActivityInfo 5 p 1 0 0 1 A", "MapState 10 5 1 3 40", "MapState 11 4 1 3 40 1 10 1 2 10 9"},
       "location 11 activity -1 group 1 bg 3 music 40 exits 1>10:1 2>10:9(no movie)"},
      {{"SetTokenInfo 1 7 2 4"}, "group 1 rows 2 total 4 rewarded 0 tile 1"},
      {{"SetTokenInfo 2 7 2 3", "LabCDataSet 2 1 2 3 4"}, "group 2 rows 2 total 3 rewarded 0 tile 1 grid 1,2,3,4,0,0"},
      {{"SetTokenInfo 2 0 -2 3"}, "group 2 rows 0 total 3 rewarded 0 tile 1 grid -"},
      {{"SetTokenInfo 2 0 65536 65536"}, "group 2 rows 65536 total 65536 rewarded 0 tile 1"},  // too large: no grid
      {{"SetTokenInfo 2 0 2147483647 2147483647"}, "group 2 rows 65536 total 65536 rewarded 0 tile 1"},
      {{"SetTokenInfo 1 0 1 2", "LabCDataSet 1 5 6", "LabCDataSet 3 5 6"}, "group 1 rows 1 total 2 rewarded 0 tile 1"},
      {{"PreSelectTokenRange 1 9 3 -1"},
       "player - - music 0 status 0 home -1 current -1 group -1 entry - previous 0 super 0 buttons 0:- lab 1..9 "
       "values 0,0,0 slots -"},
      {{"SetPlinkbotButton 2", "MaxWalkMovie 1 2 3 4 5 6 7 8", "NewTokenGroup"},
       "player - - music 0 status 0 home -1 current -1 group -1 entry - previous 0 super 0 buttons 2:0,0,0 lab 0..0 "
       "values - slots -"},
      {{"SetPlinkbotButton -5"},
       "player - - music 0 status 0 home -1 current -1 group -1 entry - previous 0 super 0 buttons 0:0 lab 0..0 "
       "values - slots -"},
  };
  for (const Case& c : cases) {
    // Without this, entries of the previous case would stay in the tables and shift the indexes
    // that the location lines print.
    ReleaseLedgerTables();
    const Lines lines = Run(c.commands);
    const std::string& last = c.commands.back();
    // An empty expectation only asks that the commands run through; the level count of that case
    // is checked after the loop, as its line would list 65536 levels.
    if (c.line.empty()) continue;
    // The last line of the kind the last command makes.
    const char* kind = last.starts_with("Activity")                               ? "activity"
                       : last.starts_with("MapState")                             ? "location"
                       : last.starts_with("SetToken") || last.starts_with("LabC") ? "group"
                                                                                  : "player";
    // Later matches overwrite earlier ones, so with locations 10 and 11 defined the line of 11 is
    // compared. If no line matches, the text stays empty and the comparison fails.
    std::string made;
    for (const std::string& line : lines) {
      if (line.starts_with(kind)) made = line;
    }
    EXPECT_EQ(made, c.line) << last;
  }
  ReleaseLedgerTables();
  RunLine("ActivityInfo 9 y 0 99999999 0");
  EXPECT_EQ(Ledger().activities.at(0).LevelCount(), kLargestLedgerCount);
  EXPECT_EQ(Ledger().home, -1);
  // The answer changes from 0 to 1 once a ledger object has been made for a player.
  RunLine("IsFromPlinkbot");
  EXPECT_EQ(Result(), "0");
  Make(RLedger::kClassName, {"Users\\user1.dat", "Ana", "0"});
  RunLine("IsFromPlinkbot");
  EXPECT_EQ(Result(), "1");
}

// A script that defines entries in a loop fills each table up to the largest
// count and no further; the debug log says so once per table.
TEST_F(LedgerTest, EachTableHoldsAtMostTheLargestCountOfEntries) {
  Lines said;
  // The hook's lambda captures nothing, so it reaches the local list through a static pointer,
  // which is set anew on each run of the test.
  static Lines* log = nullptr;
  log = &said;
  SetScriptSayHook([](std::string_view line) { log->emplace_back(line); });
  LedgerState& ledger = Ledger();
  // Starting one short of the limit makes the three rounds differ: the first fills the last place,
  // the second is refused and logged, the third is refused silently. Resizing avoids running 65535
  // commands for each table.
  const auto almost_full = static_cast<size_t>(kLargestLedgerCount - 1);
  ledger.activities.resize(almost_full);
  ledger.locations.resize(almost_full);
  ledger.groups.resize(almost_full);
  for (int i = 0; i < 3; ++i) {
    RunLine("ActivityInfo 5 ponte 1 3 0 1 PonteA");
    RunLine("MapState 10 5 1 3 40 1 11 1");
    RunLine("SetTokenInfo 1 0 1 4");
  }
  // The hook must go before the local list does, or a later message would be written through a
  // dangling pointer.
  SetScriptSayHook(nullptr);
  EXPECT_EQ(ledger.activities.size(), 65536u);
  EXPECT_EQ(ledger.locations.size(), 65536u);
  EXPECT_EQ(ledger.groups.size(), 65536u);
  EXPECT_EQ(ledger.activities.back().script_name, "ponte") << "the last that had room";
  EXPECT_EQ(ledger.locations.back().id, 10);
  EXPECT_EQ(ledger.groups.back().total, 4);
  const std::string dropped = ": the table is full at 65536 entries; this and later definitions are dropped";
  // One message for each table, in the order of the second round's commands; the third round adds
  // none.
  EXPECT_EQ(said, (Lines{"ActivityInfo" + dropped, "MapState" + dropped, "SetTokenInfo" + dropped}));
  // Emptied at shutdown, the tables take definitions again, and say so again when full.
  ReleaseLedgerTables();
  RunLine("SetTokenInfo 1 0 1 4");
  EXPECT_EQ(Ledger().groups.size(), 1u);
  // The release also cleared the flag that holds back repeated messages, and a single new entry
  // does not set it.
  EXPECT_FALSE(Ledger().full_tables_said.groups);
}

// Dirties the progress first, then makes a ledger and compares all the lines, so a value the reset
// forgets shows up in the text.
TEST_F(LedgerTest, AResetStartsTheJourneyAtHomeAndResolvesExitsDefinedEarly) {
  DefineTestMap();
  // These values all differ from what a reset leaves, music included, which goes from 0 to 1.
  Ledger().activities[0].current_level = 4;
  Ledger().activities[0].levels[2].attempts = 9;
  Ledger().groups[0].rewarded = 3;
  Ledger().music = 0;
  // The arguments are the player's path, the name and the practice flag; giving a name is what
  // starts the reset.
  Make(RLedger::kClassName, {"Users\\user1.dat", "Ana", "0"});
  // Activity, home, current and group are indexes into the tables, not script ids: "home 0" is
  // location 10 and "activity 1" is activity 6. The button states, zero when defined, are now 1.
  // The two drawn values are taken from the ledger itself, since the draw has its own test.
  EXPECT_EQ(LedgerLines(Ledger()),
            (Lines{"activity 5 ponte earns auto level 0 points 0 levels 0/0/0 0/0/0 0/0/0 0/0/0 0/0/0 0/0/0 movies "
                   "1:PonteA 2:PonteB",
                   "activity 6 lab earns auto level 0 points 0 levels 0/0/0 0/0/0 movies 1:LabA",
                   "activity 7 casa hides auto special 3 level 0 points 0 movies 1:CasaA 2:CasaB",
                   "location 10 activity 0 group 1 bg 3 music 40 exits 1>11:1 2>12:1 earn",
                   "location 11 activity 1 group 2 bg 1 music 41 exits 1>10:1 2>13:1 earn",
                   "location 12 activity 2 group 1 bg 2 music 42 exits 1>10:2 3>11:1",
                   "location 13 activity 1 group 2 bg 2 music 43 exits 1>11:1 earn",
                   "group 1 rows 1 total 4 rewarded 0 tile 1",
                   "group 2 rows 3 total 2 rewarded 0 tile 1 grid 11,12,21,22,31,32",
                   "player Users\\user1.dat Ana music 1 status 0 home 0 current 0 group 0 entry - previous 0 super 0 "
                   "buttons 3:1,1,1,1 lab 1..3 values " +
                       std::to_string(Ledger().lab_values[0]) + "," + std::to_string(Ledger().lab_values[1]) +
                       " slots 0,0,0,0,0,0"}));
  // The exits of home, defined before their targets, lead on now.
  EXPECT_EQ(Ledger().EntryOf(Ledger().locations[0].exits[0])->base_name, "LabA");
  // The entry number is looked up among the walk movies of the target's activity: exit 2 leads to
  // location 12, whose activity 7 has CasaA as movie 1.
  EXPECT_EQ(Ledger().EntryOf(Ledger().locations[0].exits[1])->base_name, "CasaA");

  // In practice no activity chooses its own levels.
  Make(RLedger::kClassName, {"", "Bia", "1"});
  // Twenty characters reach just into the word "practice", enough to show the empty path as "-",
  // the name and the flag without repeating the rest of the line.
  EXPECT_EQ(GlobalShape(Ledger()).substr(0, 20), "player - Bia practic");
  EXPECT_FALSE(Ledger().activities[0].auto_level);

  // Without a name: only the members, nothing reset.
  Ledger().music = 0;
  // A reset would set music to 1, as seen above, so the 0 that stays proves that none ran.
  Make(RLedger::kClassName, {});
  EXPECT_EQ(Ledger().music, 0);
}

// With no location defined, home and current stay at -1 even after a reset. Members that look up
// the current place must answer 0 rather than index a table with that value.
TEST_F(LedgerTest, ALedgerWithoutMapOrButtonsAnswersZero) {
  ZQScriptObject& led = Make(RLedger::kClassName, {"Users\\user1.dat", "Ana", "0"});
  EXPECT_EQ(GlobalShape(Ledger()),
            "player Users\\user1.dat Ana music 1 status 0 home -1 current -1 group -1 entry - previous 0 super 0 "
            "buttons 0:- lab 0..0 values - slots -");
  for (const char* member : {"location",          "curActivity",     "background", "bgMusic",          "script",
                             "transMovie",        "level",           "point",      "tokenType",        "tokenStatus",
                             "totalRewardTokens", "tokenTileIndex",  "showToken",  "allTokenRewarded", "inDirection",
                             "beenHere",          "locationVisited", "dataSet",    "nextBacterialID",  "correct"}) {
    EXPECT_EQ(Get(led, member), "0") << member;
  }
  // The button states are empty here, so even index 0 is out of range.
  EXPECT_EQ(Get(led, "QKButnStatus", {"0"}), "0");
  // These methods act on the current place, the tokens or the level, none of which exists; they
  // must return without changing the position.
  for (const char* method : {"exit", "rewardToken", "newTokenSet", "playAgain", "addAttempt"}) Call(led, method, {"1"});
  EXPECT_EQ(Get(led, "location"), "0");
}

// Checks three things in each drawn list: all values lie in the range, the first ones do not
// repeat while unused values remain, and the slots start at zero.
TEST_F(LedgerTest, TheLaboratoryDrawsDistinctValuesWhileAnyAreLeft) {
  struct Case {
    const char* range;  // PreSelectTokenRange's words
    int64_t minimum, maximum;
    size_t distinct;  // how many of the first values are all different
  };
  // The words are minimum, maximum, number of values and number of slots. "1 3 5 6" draws five
  // values from three, so only the first three can differ. The widest range has a span that does
  // not fit in 32 bits, so its bounds test the arithmetic too. In the 33000 case the range has
  // 40001 values, yet no more than 32768 distinct ones can be drawn.
  const Case cases[] = {
      {"1 3 5 6", 1, 3, 3},
      {"1 10 10 0", 1, 10, 10},
      {"7 7 4 0", 7, 7, 1},
      {"5 1 3 2", 5, 5, 1},  // maximum below minimum: every value is the minimum
      {"-2147483648 2147483647 50 0", INT32_MIN, INT32_MAX, 50},
      {"0 40000 33000 0", 0, 40000, 32768},  // the generator reaches 32768 values
      {"1 0 2 0", 1, 1, 1},
  };
  for (const Case& c : cases) {
    ReleaseLedgerTables();
    RunLine(std::string("PreSelectTokenRange ") + c.range);
    // The command only sizes the lists, leaving zeros; the values are drawn when a ledger is made
    // with a name.
    Make(RLedger::kClassName, {"", "Ana", "0"});
    const std::vector<int32_t>& values = Ledger().lab_values;
    for (int32_t value : values) {
      // An assertion that stops the test keeps a bad draw from reporting up to 33000 failures.
      ASSERT_GE(value, c.minimum) << c.range;
      ASSERT_LE(value, c.maximum) << c.range;
    }
    // Keeps the end of the compared part inside the list if fewer values were drawn than the case
    // expects.
    const size_t distinct = std::min(c.distinct, values.size());
    // A set drops repeats, so its size equals the number of values put in only if they all differ.
    EXPECT_EQ(std::set<int32_t>(values.begin(), values.begin() + static_cast<long>(distinct)).size(), distinct)
        << c.range;
    // This also holds for the cases with no slots, since a check over an empty list is true.
    EXPECT_TRUE(std::all_of(Ledger().lab_slots.begin(), Ledger().lab_slots.end(), [](int32_t s) { return s == 0; }));
  }
}

TEST_F(LedgerTest, TheLevelHandOffReadsPairsUpToTheFirstThatDoesNot) {
  struct Case {
    const char* text;
    const char* pairs;
  };
  // Any mix of blanks, tabs and line ends separates numbers. A pair counts only when both halves
  // read, and the first failure ends the reading: in "5 2 6 x 7 3" the 6 is dropped and 7 3 is
  // never reached. Signs are accepted, but a sign alone is not a number. Values beyond 32 bits
  // stop at the nearest limit, so 99999999999 becomes 2147483647.
  const Case cases[] = {
      {"5 2\r\n6 1\r\n7 3\r\n", "5:2 6:1 7:3"},
      {"1 1 2 2 3 3 4 4 5 5 6 6 7 7 8 8 9 9 10 10", "1:1 2:2 3:3 4:4 5:5 6:6 7:7 8:8 9:9"},  // nine at most
      {"5 2 6 x 7 3", "5:2"},
      {"5 2 6", "5:2"},
      {"5 2 12abc 3", "5:2"},
      {"+5 -2 99999999999 -99999999999", "5:-2 2147483647:-2147483648"},
      {"", ""},
      {"\t 5\n\n 2", "5:2"},
      {"- 5", ""},
  };
  for (const Case& c : cases) {
    std::string pairs;
    for (const LevelHandOff& pair : ParseLevelHandOff(c.text)) {
      if (!pairs.empty()) pairs += ' ';
      pairs += std::to_string(pair.activity) + ":" + std::to_string(pair.level);
    }
    EXPECT_EQ(pairs, c.pairs) << c.text;
  }
}

// Follows three kinds of file through the command: a readable one, one with a fault in the middle,
// and names that must not be opened or deleted.
TEST_F(LedgerTest, LoadQMDSetsLevelsWithinTheActivitiesAndDeletesItsFile) {
  DefineTestMap();
  Make(RLedger::kClassName, {"", "Ana", "0"});
  // Three pairs: activity 5 to level 99 (it has 6), 6 to level 0 (from 1), and
  // 7, which has no levels, to level 4; activity 8 does not exist.
  Write("handoff.qmd", "5 99\r\n6 0\r\n7 4\r\n8 2\r\n");
  RunLine("LoadQMD handoff.qmd");
  // The file counts levels from 1 and the ledger from 0, so 99 would be 98 and is held at 5, the
  // last of six levels.
  EXPECT_EQ(Ledger().activities[0].current_level, 5);
  // Level 0 would become -1 and is held at 0.
  EXPECT_EQ(Ledger().activities[1].current_level, 0);
  // An activity without levels has no upper limit to apply, so 4 simply becomes 3.
  EXPECT_EQ(Ledger().activities[2].current_level, 3);
  EXPECT_EQ(FileBytes("handoff.qmd"), "(missing)");

  // A garbled file: the pairs before the fault count, and it goes all the same.
  Write("garbled.qmd", "5 2\r\nsix 1\r\n6 2\r\n");
  RunLine("LoadQMD garbled.qmd");
  // The level was 5 before, so 1 shows that the pair ahead of the fault was applied.
  EXPECT_EQ(Ledger().activities[0].current_level, 1);
  // The pair "6 2" after the fault would have made this 1.
  EXPECT_EQ(Ledger().activities[1].current_level, 0);
  EXPECT_EQ(FileBytes("garbled.qmd"), "(missing)");

  // Names that leave the start-up folder touch nothing.
  const std::filesystem::path outside = std::filesystem::path(Folder().Path()).parent_path() / "qmd_outside";
  std::filesystem::create_directories(outside);
  const std::string outside_file = (outside / "x").string();
  // If this file were read, activity 5 would go to level 3, so the unchanged 1 in the loop below
  // shows that it was not.
  Write("../qmd_outside/x", "5 4");
  // The link's own name lies inside the start-up folder while its target does not, so checking the
  // text of the path alone would let "link/x" through.
  std::filesystem::create_symlink(outside, Folder().File("link"));
  // The names cover a parent step with either slash, an absolute path, a drive letter and the
  // link. The last one stays inside the folder but has no file, which must leave the levels alone
  // as well.
  for (const std::string& name : {std::string("../qmd_outside/x"), std::string("..\\qmd_outside\\x"), outside_file,
                                  std::string("C:\\x"), std::string("link/x"), std::string("missing.qmd")}) {
    RunLine("LoadQMD " + name);
    EXPECT_EQ(Ledger().activities[0].current_level, 1) << name;
  }
  // LoadQMD deletes what it reads, so the file must still be there after all the refused names.
  EXPECT_TRUE(std::filesystem::exists(outside_file));
  // This folder lies beside the fixture's own, so the test removes it itself; the checks above do
  // not stop the test, so a failed one still gets here.
  std::filesystem::remove_all(outside);
}

}  // namespace
