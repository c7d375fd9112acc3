// The members of "RLedger" played as a script plays them, as tables of
// steps on the test map (ledger_shape.h): "? member args = answer" reads a
// member, "set member values" writes one, "do method args" calls one.
#include <gtest/gtest.h>

#include <climits>
#include <sstream>
#include <string>
#include <vector>

#include "engine/script/command.h"
#include "game/progress/ledger_class.h"
#include "game/progress/progress_ledger.h"
#include "host/random.h"
#include "tests/game/ledger_shape.h"
#include "tests/game/progress_fixture.h"

namespace {

using Steps = std::vector<std::string>;

class LedgerMembersTest : public ProgressTest {
 protected:
  void SetUp() override {
    ProgressTest::SetUp();
    // A fixed seed makes whatever is drawn at random come out alike in each run, so the answers
    // can be written down.
    host::SeedRandom(32);
    DefineTestMap();
  }
  // Makes a ledger for one player's file; "1" as the last argument starts it in practice, where
  // several members answer by other rules.
  ZQScriptObject& Start(const char* practice = "0") {
    return Make(RLedger::kClassName, {"Users\\user1.dat", "Ana", practice});
  }
  // Plays the steps in order; each that answers otherwise fails the test, naming it.
  static void Play(ZQScriptObject& led, const Steps& steps) {
    for (const std::string& step : steps) {
      // Words are split at blanks, so no argument or answer can contain one. The first word picks
      // the kind of step, and whatever is neither "?" nor "set" is called as a method.
      std::istringstream words(step);
      std::string kind, member, word;
      words >> kind >> member;
      std::vector<std::string> arguments;
      std::string expected;
      bool answer = false;
      while (words >> word) {
        // Words before the equals sign are arguments and the one after it is the answer: "? level
        // 5 = 3" passes 5 and expects 3.
        if (word == "=") {
          answer = true;
          expected.clear();
        } else if (answer) {
          expected = word;
        } else {
          arguments.push_back(word);
        }
      }
      // These pointers lead into the strings of arguments, so they are taken only once that vector
      // has stopped growing; adding to it later could move the strings.
      std::vector<const char*> texts;
      for (const std::string& argument : arguments) texts.push_back(argument.c_str());
      // Arguments travel through a list outside the object, so those of the step before must go
      // first. Each branch then pushes its own and rewinds the list before the member reads it.
      ClearScriptArgs();
      if (kind == "?") {
        for (const char* text : texts) PushScriptArg(text);
        RewindScriptArgs();
        const char* text = led.GetScriptProperty(member);
        // A null answer is compared as "(none)", since a string cannot be built from null.
        EXPECT_EQ(text ? text : "(none)", expected) << step;
      } else if (kind == "set") {
        // The last word is the value to write and those before it are arguments: "set level 5 3"
        // pushes 5 and writes 3. Comparing i + 1 with the size keeps an empty list from wrapping
        // below zero.
        for (size_t i = 0; i + 1 < texts.size(); ++i) PushScriptArg(texts[i]);
        RewindScriptArgs();
        led.SetScriptProperty(member, texts.empty() ? "" : texts.back());
      } else {
        for (const char* text : texts) PushScriptArg(text);
        RewindScriptArgs();
        EXPECT_NE(led.CallScriptMethod(member), 0) << step;
      }
    }
  }
};

TEST_F(LedgerMembersTest, TheLevelsOfActivities) {
  ZQScriptObject& led = Start();
  // The answers of levelButn add up from parts: 4 * (button - 1) + 1, plus 2 for the level in use,
  // plus 16 times the mark. Button 3 in use gives 9 + 2 = 11, button 2 left upwards 5 + 16 = 21,
  // and button 4 left downwards 13 + 32 = 45. Buttons outside the levels follow the same sum, and
  // the largest one needs more than 32 bits. With autoLevel off, writes to the points and to the
  // level without an id are ignored, which is why 9 and 5 stay.
  Play(led, {
                // By its id, the current activity's level waits for the next commit.
                "set level 5 3",
                "? level 5 = 3",
                "? curActivity = 5",
                "? levelButn 5 3 = 11",  // the pending level is the one in use
                "? correct 5 = 0",
                // Read without an id, the level is committed.
                "? level = 3",
                // Without an id: the level left is marked (up 1, down 2).
                "set level 2",
                "set level 4",
                "? levelButn 5 2 = 21",
                "? levelButn 5 4 = 15",
                "? levelButn 5 1 = 1",
                "set level 1",
                "? levelButn 5 4 = 45",
                "? levelButn 5 1 = 3",
                // Buttons outside the levels have no mark.
                "? levelButn 5 0 = -3",
                "? levelButn 5 99 = 393",
                "? levelButn 5 2147483647 = 8589934585",
                "? levelButn 99 1 = 0",
                // Kept within the levels; another activity's level changes at once, unmarked.
                "set level 99",
                "? level = 6",
                "set level 6 99",
                "? level 6 = 2",
                "set level 6 -5",
                "? level 6 = 1",
                "? levelButn 6 2 = 5",
                // An activity without levels takes any level, and its level records read 0.
                "set level 7 4",
                "? level 7 = 4",
                "? correct 7 = 0",
                "set level 99 2",
                "? level 99 = 0",
                // Points: set only while the activity chooses its levels; a new level starts them afresh.
                "set point 7",
                "? point = 7",
                "set level 6",
                "? point = 7",
                "set level 5",
                "? point = 0",
                "set point 9",
                "do addAttempt 3 2",
                "do addAttempt 1 1",
                "? correct = 3",
                "? correct 5 = 3",
                "set autoLevel 5 0",
                "? autoLevel 5 = 0",
                "set point 4",
                "? point = 9",
                "set level 1",
                "? level = 5",
                "set autoLevel 5 1",
                "? autoLevel 5 = 1",
                "? autoLevel 99 = 0",
            });
  // The level is kept from 0 here, so 4 stands for level 5. Each group of three is attempts,
  // correct answers and mark: level 5 has 3 + 1 = 4 attempts and 2 + 1 = 3 correct. Level 1 ends
  // with mark 1 because it was last left for level 6, and level 6 with mark 2 because it was left
  // for level 5.
  EXPECT_EQ(ActivityShape(Ledger().activities[0]),
            "5 ponte earns auto level 4 points 9 levels 0/0/1 0/0/1 0/0/2 0/0/2 4/3/0 0/0/2 movies 1:PonteA 2:PonteB");
}

TEST_F(LedgerMembersTest, PracticeKeepsPointsAndLeavesNoLocationAfterAnExit) {
  ZQScriptObject& led = Start("1");
  // In practice autoLevel reads 0, so a level written without an id is ignored, while one written
  // with an id is taken. Points stay at 0. An exit leaves the player nowhere, and location and
  // level then read 0 until practiceState names a place; an undefined place such as 99 changes
  // nothing.
  Play(led, {
                "? practice = 1",
                "? autoLevel 5 = 0",
                "set level 3",
                "? level = 1",
                "set level 5 3",
                "? level 5 = 3",
                "? tokenStatus = 0",
                "set point 5",
                "? point = 0",
                "do exit 1",
                "? location = 0",
                "? level = 0",
                "do practiceState 11",
                "? location = 11",
                "? tokenType = 2",
                "? transMovie = 0",
                "do practiceState 99",
                "? location = 11",
            });
}

TEST_F(LedgerMembersTest, VisitsAndStatusesChangeAsTheyAreRead) {
  ZQScriptObject& led = Start();
  // Several reads change what the next read answers, so repeated steps are deliberate and their
  // order matters. The first beenHere answers 0 and later ones 1. After gameFinished, gameStatus
  // answers 1 once and then 2, and finishing again does not bring the 1 back. Buttons 0 and 3 of
  // QKButnStatus answer 1 once, while 4 and -1 are out of range and answer 0. A name that
  // isSuperUser accepts also turns superUser on.
  Play(led, {
                "? filename = Users\\user1.dat",
                "? playerName = Ana",
                "? practice = 0",
                "? music = 1",
                "set music 5",
                "? music = 1",
                "set music 0",
                "? music = 0",
                "? beenHere = 0",
                "? beenHere = 1",
                "? locationVisited = 0",
                "? locationVisited = 1",
                "? locationVisited 10 = 1",
                "? locationVisited 11 = 0",
                "? locationVisited 99 = 0",
                "? gameStatus = 0",
                "do gameFinished",
                "? gameStatus = 1",
                "? gameStatus = 2",
                "do gameFinished",
                "? gameStatus = 2",
                "? QKButnStatus 0 = 1",
                "? QKButnStatus 0 = 0",
                "? QKButnStatus 3 = 1",
                "? QKButnStatus 3 = 0",
                "? QKButnStatus 4 = 0",
                "? QKButnStatus -1 = 0",
                "? superUser = 0",
                "? isSuperUser Fulano = 0",
                "? superUser = 0",
                "? isSuperUser QUILLFERN = 1",
                "? superUser = 1",
                "? background = 3",
                "? bgMusic = 40",
                "? script = ponte.mps",
                "? showToken = 1",
            });
}

TEST_F(LedgerMembersTest, ExitsLeadOnAndBack) {
  ZQScriptObject& led = Start();
  // After a move, inDirection is the number of the new place's exit that leads back, and
  // transMovie is chosen by that way back. A visit is recorded by reading locationVisited without
  // an id and not by arriving: location 12 was passed through without such a read, so it still
  // answers 0 later.
  Play(led, {
                "? exitStatus 1 = 1", "? exitStatus 2 = 1", "? exitStatus 3 = 0", "? transMovie = 0",
                "? locationVisited = 0", "do exit 9", "? location = 10",  // no such exit
                "do exit 2", "? location = 12", "? tokenType = 1", "? inDirection = 1",
                "? transMovie = CasaAa.smk",  // the way back leads to another activity of group 1
                "? script = casa.mps", "? showToken = 0",
                // Activity 7's special exit 3 turns its exits round: 3 leads back home, 1 along the other way.
                "? directionIcon 3 = 5", "? directionIcon 1 = 0", "do exit 3", "? location = 10", "do exit 1",
                "? location = 11", "? tokenType = 2", "? transMovie = LabAa.smk", "? locationVisited 12 = 0",
                "do exit 2", "? location = 13", "? inDirection = 1",
                "? transMovie = BrdgWalkBG2.smk",  // the way back leads to the same activity
            });
}

// An exit leads wherever its target is: one to a location never defined
// leads nowhere and is not taken, one whose target's activity has no such
// walk movie (or no activity at all) takes the player there without a movie,
// and every member counts it.
TEST_F(LedgerMembersTest, AnExitLeadsToItsTargetWithOrWithoutAWalkMovie) {
  struct Map {
    const char* what;
    std::vector<const char*> lines;
    Steps steps;
  };
  // After its first five numbers a MapState line lists its exits in threes: number, target and
  // walk movie. In "MapState 1 1 1 0 0 1 99 1 2 2 7 3 2 1", exit 1 leads to 99 with movie 1, exit
  // 2 to location 2 with movie 7, and exit 3 to location 2 with movie 1. The second number is the
  // activity and the third the group that tokenType answers.
  const Map maps[] = {
      {"locations without activities: no walk movies at all",
       {"MapState 1 0 1 0 0 1 2 1", "MapState 2 1 2 0 0 1 1 1", "SetTokenInfo 1 0 1 4", "SetTokenInfo 2 0 1 4"},
       {"? exitStatus 1 = 1", "do exit 1", "? location = 2", "? transMovie = 0", "? inDirection = 1", "? tokenType = 2",
        "? exitStatus 1 = 1", "do exit 1", "? location = 1", "? transMovie = 0", "? inDirection = 1"}},
      {"an activity without the walk movie named",
       {"ActivityInfo 1 a 1 0 0 1 WalkA", "MapState 1 1 1 0 0 1 99 1 2 2 7 3 2 1", "MapState 2 1 1 0 0 1 1 1 4 1 5",
        "SetTokenInfo 1 0 1 4"},
       {
           "? exitStatus 1 = 0",  // to 99, never defined
           "? exitStatus 2 = 1",  // to 2, whose activity has no walk movie 7
           "? exitStatus 3 = 1",
           "do exit 1",
           "? location = 1",
           "do exit 2",
           "? location = 2",
           "? transMovie = 0",
           "? inDirection = 1",
           "do exit 4",  // back to 1, whose activity has no walk movie 5
           "? location = 1",
           "? transMovie = 0",
           "? inDirection = 2",  // the first way back to 2
           "do exit 3",
           "? location = 2",
           "? transMovie = BrdgWalkBG2.smk",
           "? exitStatus 4 = 1",
       }},
  };
  for (const Map& map : maps) {
    SCOPED_TRACE(map.what);
    // The test map from SetUp must go first, or its locations would mix with those of the map
    // under test. The ledger is made only after the new lines have run.
    ReleaseLedgerTables();
    for (const char* line : map.lines) RunLine(line);
    Play(Start(), map.steps);
  }
}

TEST_F(LedgerMembersTest, WalkMoviesFollowTheWayThePlayerCame) {
  ReleaseLedgerTables();
  // Locations 21, 311 and 51 have no exits, so none of them offers a way back. Locations 40, 35,
  // 41 and 50 share activity 1, and the lines of 35 and 41 differ only in their id and group, yet
  // walking to them from 40 plays different movies.
  for (const char* line :
       {"ActivityInfo 1 a 1 0 0 1 WalkA", "ActivityInfo 2 b 1 0 0 1 WalkB", "MapState 1 1 1 0 0 1 21 1",
        "MapState 21 2 1 0 0", "MapState 37 1 1 0 0 1 311 1", "MapState 311 2 2 0 0",
        "MapState 40 1 1 0 0 1 35 1 2 41 1 3 50 1", "MapState 35 1 2 0 0 1 40 1", "MapState 41 1 1 0 0 1 40 1",
        "MapState 50 1 2 0 0 1 51 1", "MapState 51 2 2 0 0", "SetTokenInfo 1 0 1 4"}) {
    RunLine(line);
  }
  ZQScriptObject& led = Start();
  // The practiceState steps jump straight to the start of the next walk, which works outside
  // practice too. Reaching 51 from 50 plays a movie of activity 2 although nothing leads back,
  // while reaching 21 from 1 or 311 from 37 plays none.
  Play(led, {
                "do exit 1",
                "? location = 21",
                "? transMovie = 0",  // at 21 from 1
                "do practiceState 37",
                "do exit 1",
                "? location = 311",
                "? transMovie = 0",  // at 311 from 37
                "do practiceState 40",
                "do exit 1",
                "? location = 35",
                "? transMovie = BrdgWalkBG1.smk",
                "do exit 1",
                "? location = 40",
                "? transMovie = BrdgWalkBG1.smk",  // from 35
                "do exit 2",
                "? location = 41",
                "? transMovie = BrdgWalkBG2.smk",
                "do practiceState 50",
                "do exit 1",
                "? location = 51",
                "? transMovie = WalkBb.smk",
            });
}

TEST_F(LedgerMembersTest, TokensOfAGroupAndTheirTiles) {
  ZQScriptObject& led = Start();
  // The steps run left to right, then down. A place's token counts once: the second rewardToken
  // finds tokenStatus at 0 and adds nothing. A new set empties the count, moves the tile from 1 to
  // 2 and makes the token available again. Without a group number rewardAllTokens changes nothing,
  // and type 9 is ignored. Switching to group 2 and back also leaves group 1 with an empty count
  // and its tile at 1.
  Play(led, {
                "? tokenType = 1",         "? tokenStatus = 1",       "? totalRewardTokens = 0", "? tokenTileIndex = 1",
                "do rewardToken",          "? totalRewardTokens = 1", "? tokenStatus = 0",       "do rewardToken",
                "? totalRewardTokens = 1", "do newTokenSet",          "? totalRewardTokens = 0", "? tokenTileIndex = 2",
                "? tokenStatus = 1",       "do rewardAllTokens",      "? tokenStatus = 1",       "do rewardAllTokens 1",
                "? tokenStatus = 0",       "? totalRewardTokens = 1", "? allTokenRewarded = 0",  "set tokenType 9",
                "? tokenType = 1",         "set tokenType 2",         "? tokenType = 2",         "set tokenType 1",
                "? tokenType = 1",         "? totalRewardTokens = 0", "? tokenTileIndex = 1",
            });
  // The count is written straight into the ledger instead of being earned place by place. At 4 the
  // group is complete; a new set then empties it, so the next token makes 1 and not 5.
  Ledger().groups[0].rewarded = 4;
  Play(led, {"? allTokenRewarded = 1", "do newTokenSet", "do rewardToken", "? totalRewardTokens = 1"});
}

TEST_F(LedgerMembersTest, TheLaboratoryFillsItsSlotsFromTheGrid) {
  ZQScriptObject& led = Start();
  Ledger().lab_values = {2, 3};  // row 1 shows the grid's row 2, row 2 its row 3
  // The grid's values read as row and column, so 21 is row 2, column 1. Each rewardToken puts the
  // next value of the current row into its next free slot: 21, then 22. The row is then full, so
  // tokenStatus and nextBacterialID fall to 0 and further rewards add nothing. With two arguments
  // bacterialID takes row and slot, and the huge pair checks that working out an index cannot
  // overflow into a valid one. Outside practice a write to dataSet is ignored.
  Play(led, {
                "do practiceState 11",
                "? tokenType = 2",
                "? tokenStatus = 1",
                "? nextBacterialID = 21",
                "do rewardToken",
                "? bacterialID 1 = 21",
                "? bacterialID 2 = 0",
                "? totalRewardTokens = 1",
                "? tokenStatus = 1",
                "? nextBacterialID = 22",
                "do rewardToken",
                "? bacterialID 2 = 22",
                "? tokenStatus = 0",
                "? nextBacterialID = 0",
                "? totalRewardTokens = 2",
                // Reads outside the grid and the slots.
                "? bacterialID 1 2 = 22",
                "? bacterialID 2 1 = 0",
                "? bacterialID 3 = 0",
                "? bacterialID 0 = 0",
                "? bacterialID -5 = 0",
                "? bacterialID 9 1 = 0",
                "? bacterialID 1 9 = 0",
                "? bacterialID 0 1 = 0",
                "? bacterialID 2147483647 2147483647 = 0",
                // A full row whose token is to be earned again counts nothing.
                "do rewardToken",
                "? totalRewardTokens = 2",
                "do newTokenSet",
                "? totalRewardTokens = 0",
                "? bacterialID 1 = 0",
                "? nextBacterialID = 21",
                "do rewardAllTokens 2",
                "? totalRewardTokens = 4",
                "? bacterialID 2 2 = 32",
                "? tokenStatus = 0",
                "? locationVisited 13 = 0",
                "? dataSet = 2",
                "set dataSet 3",
                "? dataSet = 2",
            });
  // Marks the token as still to be earned although the row is full, a state the steps above do not
  // reach by themselves; the count must stay at 4.
  Ledger().locations[1].token_to_earn = true;
  Play(led, {"do rewardToken", "? totalRewardTokens = 4", "? allTokenRewarded = 0"});
  // Only the end of the text is compared, from "values" on. Slots stand in twos per row: 21,22 for
  // row 1, 31,32 for row 2 and an empty third row.
  EXPECT_EQ(GlobalShape(Ledger()).substr(GlobalShape(Ledger()).find("values")), "values 2,3 slots 21,22,31,32,0,0");
}

TEST_F(LedgerMembersTest, InPracticeTheLaboratoryShowsTheGridAndTakesItsValues) {
  ZQScriptObject& led = Start("1");
  Ledger().lab_values = {2, 3};
  // Nothing has to be earned here: the slots answer from the grid at once, through the row numbers
  // in lab_values. Row 3 reads 0 because only two numbers are set. Writing dataSet swaps the grid
  // row of the current place, so slot 1 goes from 21 to 11, and the number is held within 1 to 3:
  // 9 becomes 3 and -4 becomes 1.
  Play(led, {
                "do practiceState 11",
                "? bacterialID 1 = 21",
                "? bacterialID 2 = 22",
                "? bacterialID 3 = 0",
                "? bacterialID 2 1 = 31",
                "? bacterialID 3 1 = 0",
                "set dataSet 1",
                "? bacterialID 1 = 11",
                "set dataSet 9",
                "? dataSet = 3",
                "set dataSet -4",
                "? dataSet = 1",
                "do rewardToken",
                "? totalRewardTokens = 0",
            });
  // With no row numbers at all, dataSet reads 0 and a write to it does not add one, so the slots
  // stay empty.
  Ledger().lab_values.clear();
  Play(led, {"? dataSet = 0", "set dataSet 2", "? bacterialID 1 = 0"});
}

TEST_F(LedgerMembersTest, PlayingAgainStartsOverAndDeletesThePlayersFile) {
  ZQScriptObject& led = Start();
  Write("Users/USER1.DAT", "saved");
  // Location, tokens, game status and walk movie go back to their start, but the level chosen for
  // activity 5 is kept.
  Play(led, {"do exit 2", "set level 5 3", "do rewardAllTokens 1", "do gameFinished", "do playAgain", "? location = 10",
             "? tokenType = 1", "? level 5 = 3", "? gameStatus = 0", "? transMovie = 0", "? tokenStatus = 1"});
  EXPECT_EQ(FileBytes("Users/USER1.DAT"), "(missing)");
}

}  // namespace
