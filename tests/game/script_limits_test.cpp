// Numbers at the limits of what scripts can write, given to every script
// class on a stage that holds one object of each: the factories' arguments,
// every property and method argument, and readings of what some of them
// place. Sums of positions and sizes must neither overflow (the sanitizer
// tree stops on it) nor wrap round (the placed object would jump).
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "tests/game/script_stage.h"

void PrintTo(const StageObject& object, std::ostream* out) { *out << object.class_name; }

namespace {

const std::vector<std::string> kLimits = {"-2147483648", "-1", "0", "2147483647"};

std::string Joined(const std::vector<std::string>& lines) {
  std::string all;
  for (const std::string& line : lines) all += (all.empty() ? "" : " | ") + line;
  return all;
}

class ScriptLimitsTest : public ::testing::TestWithParam<StageObject> {
 protected:
  static ScriptStage& Stage() {
    static ScriptStage stage(TAMSEL_DEMO_TREE);
    return stage;
  }
};

// Each argument of the factory in turn at each limit, the others sound; the
// objects then live on the stage for a while.
TEST_P(ScriptLimitsTest, FactoryArgumentsAtTheLimits) {
  const StageObject& object = GetParam();
  std::string statements;
  for (size_t position = 0; position < object.arguments.size(); ++position) {
    for (const std::string& limit : kLimits) {
      std::vector<std::string> arguments = object.arguments;
      arguments[position] = limit;
      statements += ScriptStage::Making(object, arguments) + "\n";
    }
  }
  statements += "pause 1\n";
  EXPECT_EQ(Joined(Stage().Run(statements)), "ready | done") << statements;
}

// Every property written and every method called with each limit.
TEST_P(ScriptLimitsTest, MembersAtTheLimits) {
  const StageObject& object = GetParam();
  for (const std::string& limit : kLimits) {
    const std::string statements = "DriveMembers \"" + std::string(object.variable) + "\" " + limit + "\npause 1\n";
    EXPECT_EQ(Joined(Stage().Run(statements)), object.may_hold_script ? "ready" : "ready | done") << statements;
  }
}

std::string ClassOf(const ::testing::TestParamInfo<StageObject>& object) { return object.param.class_name; }

INSTANTIATE_TEST_SUITE_P(EveryClass, ScriptLimitsTest, ::testing::ValuesIn(StageObjects()), ClassOf);

// What scripts read back after writing numbers at the limits: positions stay
// as near as the object fits, indices name the nearest entry or none.
struct LimitCase {
  const char* statements;
  const char* said;
};

class ScriptLimitReadingsTest : public ::testing::TestWithParam<LimitCase> {};

TEST_P(ScriptLimitReadingsTest, SaysWhatTheObjectHolds) {
  static ScriptStage stage(TAMSEL_DEMO_TREE);
  std::vector<std::string> said = stage.Run(GetParam().statements);
  ASSERT_GE(said.size(), 2u) << GetParam().statements;
  EXPECT_EQ(said.front(), "ready");
  EXPECT_EQ(said.back(), "done");
  said.erase(said.begin());
  said.pop_back();
  EXPECT_EQ(Joined(said), GetParam().said) << GetParam().statements;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ScriptLimitReadingsTest,
    ::testing::Values(
        // The bird is 48 by 36 pixels.
        LimitCase{
            "set bird x 2147483647\nget bird x v\nsay v\nget bird width v\nsay v\nset bird x 10\nget bird width v\n"
            "say v",
            "2147483599 | 48 | 48"},
        LimitCase{"set bird y -2147483648\nget bird y v\nsay v\nget bird height v\nsay v", "-2147483648 | 36"},
        // A move by an offset is held inside the stage by the move limits.
        LimitCase{"set bird x 2147483647\nset bird y 2147483647\nplay bird offset 2147483647 0\nget bird x v\nsay v\n"
                  "get bird y v\nsay v",
                  "592 | 444"},
        LimitCase{"set bird sequence -2147483648\nget bird sequence v\nsay v\nset bird sequence 2147483647\n"
                  "get bird sequence v\nsay v",
                  "1 | 1"},
        LimitCase{"text2=RText abc 85 2147483647 0 100 20 1\nget text2 x v\nsay v\nget text2 width v\nsay v",
                  "2147483547 | 100"},
        // A negative index names no entry; the index after it is 0.
        LimitCase{"get movie summary -5 v\nsay v\nget movie summaryText -1 v\nsay v\nget movie summaryText v\n"
                  "say v",
                  "0 |  | Total playback time in milliseconds (not including open time)"},
        LimitCase{"get movie summary 2147483647 v\nsay v\nget movie summary v\nsay v", "0 | 0"},
        LimitCase{"movie2=RSmackerMovie sunrise.smk 2147483647 -2147483648\nget movie2 x v\nsay v\nget movie2 y v\n"
                  "say v\nget movie2 width v\nsay v",
                  "2147483487 | -2147483648 | 160"},
        LimitCase{"answer2=RTextID 3430 60 2147483647 418 520 26 0\nget answer2 x v\nsay v\nget answer2 width v\n"
                  "say v",
                  "2147483127 | 520"},
        LimitCase{"set guide setNumberID 2147483647\nplay guide sayNumber 987\nsay spoke", "spoke"},
        LimitCase{"Stamp 200 2147483647 2147483647\nStamp 200 -2147483648 -2147483648\nsay stamped", "stamped"},
        LimitCase{"Random 2147483647 -2147483648\nRandom -2147483648 2147483647\nsay drawn", "drawn"},
        // The ledger's activity has 3 levels; button numbers are counted wide.
        LimitCase{"get ledger location v\nsay v\nset ledger level 1 2147483647\nget ledger level 1 v\nsay v\n"
                  "get ledger levelButn 1 2147483647 v\nsay v\nget ledger QKButnStatus -2147483648 v\nsay v",
                  "1 | 3 | 8589934585 | 0"},
        LimitCase{"PreSelectTokenRange -2147483648 2147483647 3 6\nledger2=RLedger x Bia 0\n"
                  "get ledger2 bacterialID 2147483647 -2147483648 v\nsay v",
                  "0"},
        LimitCase{"play players add Ana\nplay players forward 2147483647\nplay players backward -2147483648\n"
                  "get players count v\nsay v\nget players filename v\nsay v",
                  "1 | Users\\user1.dat"}));

}  // namespace
