// Action queues as scripts use them, run by Tamsel headless on a copy of the
// demo's tree with a start-up script of the test's own: the queue's
// "finished" comes from the main loop once its delay is over, a queue that
// ends inside the statement that starts it reports nothing, a halted queue
// runs on through an action that cannot be interrupted, queues on the guide
// finish whatever another queue's halt or a dropped guide does, and a queue
// of endless immediate passes leaves the game answering. Scripts name the
// objects an action takes in quotes, as for every method.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "tests/support/temp_folder.h"

namespace {

class ActionScripts : public ::testing::Test {
 protected:
  // The demo's tree with `script` (lines with "\n") as its start-up script.
  void SetUp() override {
    std::filesystem::copy(TAMSEL_DEMO_TREE, output_.File("data"), std::filesystem::copy_options::recursive);
  }
  void Script(std::string script) {
    for (size_t at = 0; (at = script.find('\n', at)) != std::string::npos; at += 2) script.replace(at, 1, "\r\n");
    output_.Write("data/Scripts/startup.mps", script);
  }
  // What the game said in `ms` ms of game time; `options` go to Tamsel as they stand.
  std::string Run(uint32_t ms, const std::string& options = "") {
    const std::string command = "cd '" + output_.File("data") + "' && '" + TAMSEL_PROGRAM +
                                "' --headless --say --run-for " + std::to_string(ms) + " " + options + " > '" +
                                output_.File("said.txt") + "'";
    EXPECT_EQ(std::system(command.c_str()), 0) << command;
    return output_.Read("said.txt");
  }

  TempFolder output_;
};

TEST_F(ActionScripts, AQueueReportsItsResultsWhenItsDelayIsOver) {
  Script(
      "Scene 100\n"
      "yield go\n"
      "bird=RAnimation 200\n"
      "q=RQueue\n"
      "play q add PropertyAction \"bird\" x 123\n"
      "play q add DelayAction 500\n"
      "play q add VerbAction \"bird\" 1 hide\n"
      "set q finished onfim\n"
      "play q start\n"
      "; A queue that ends inside the statement that starts it reports nothing.\n"
      "q2=RQueue\n"
      "play q2 add PropertyAction \"bird\" y 5\n"
      "set q2 finished onq2\n"
      "play q2 start\n"
      "wait\n"
      "\n"
      "procedure onfim\n"
      "[\n"
      "  get bird x bx\n"
      "  get bird y by\n"
      "  get bird visible bv\n"
      "  say bx by bv\n"
      "]\n"
      "\n"
      "procedure onq2\n"
      "[\n"
      "  say q2\n"
      "]\n");
  EXPECT_EQ(Run(400), "") << "the delay runs";
  EXPECT_EQ(Run(1000), "123 5 0\n");
}

TEST_F(ActionScripts, AHaltedQueueRunsOnThroughADelayThatCannotBeInterrupted) {
  Script(
      "Scene 100\n"
      "yield go\n"
      "bird=RAnimation 200\n"
      "q=RQueue\n"
      "play q add DelayAction 300\n"
      "play q add PropertyAction \"bird\" x 10\n"
      "play q add DelayAction 500 0\n"
      "play q add PropertyAction \"bird\" x 20\n"
      "set q finished onfim\n"
      "play q start\n"
      "play q halt\n"
      "get bird x bx\n"
      "say halted bx\n"
      "wait\n"
      "\n"
      "procedure onfim\n"
      "[\n"
      "  get bird x bx\n"
      "  say finished bx\n"
      "]\n");
  EXPECT_EQ(Run(300), "halted 10\n");
  EXPECT_EQ(Run(1500), "halted 10\nfinished 20\n");
}

// A halt of a queue whose character action never ran leaves the guide's
// greeting in another queue alone, and a queue whose guide is dropped while
// it speaks ends.
TEST_F(ActionScripts, QueuesOnTheGuideFinishWhateverHappensToTheirGuide) {
  Script(
      "Scene 100\n"
      "yield go\n"
      "guia=RCharacter 3\n"
      "set guia setBody 2020\n"
      "set guia setArm 2021\n"
      "set guia setHead 2022\n"
      "a=RQueue\n"
      "play a add ShowCharacterAction \"guia\"\n"
      "play a add CharacterSpeechAction \"guia\" 2000 1\n"
      "set a finished fima\n"
      "b=RQueue\n"
      "play b add DelayAction 3000\n"
      "play b add CharacterAnimAction \"guia\" 3001 1 1\n"
      "play a start\n"
      "play b start\n"
      "pause 0.3\n"
      "play b halt\n"
      "; The greeting lasts four seconds.\n"
      "pause 6\n"
      "c=RQueue\n"
      "play c add CharacterSpeechAction \"guia\" 2000 1\n"
      "set c finished fimc\n"
      "play c start\n"
      "pause 0.3\n"
      "drop guia\n"
      "pause 1\n"
      "get a isActive aa\n"
      "get b isActive ba\n"
      "get c isActive ca\n"
      "say \"active\" aa ba ca\n"
      "wait\n"
      "\n"
      "procedure fima\n"
      "[\n"
      "  say \"a finished\"\n"
      "]\n"
      "\n"
      "procedure fimc\n"
      "[\n"
      "  say \"c finished\"\n"
      "]\n");
  EXPECT_EQ(Run(15000), "a finished\nc finished\nactive 0 0 0\n");
}

// Every pass of the queue ends inside its own start; each comes at a pass of
// the game's loop, which goes on drawing and takes the close request.
TEST_F(ActionScripts, AQueueOfEndlessImmediatePassesLeavesTheGameAnswering) {
  Script(
      "Scene 100\n"
      "yield go\n"
      "bird=RAnimation 200\n"
      "q=RQueue 2147483647\n"
      "play q add PropertyAction \"bird\" x 5\n"
      "play q start\n"
      "get q isActive x\n"
      "say \"active\" x\n"
      "wait\n");
  output_.Write("input.txt", "500 close\n");
  EXPECT_EQ(Run(3000, "--input '" + output_.File("input.txt") + "' --shot 1500:'" + output_.File("late.png") + "'"),
            "active 1\n");
  EXPECT_FALSE(std::filesystem::exists(output_.File("late.png"))) << "the game ran on after the close";
}

}  // namespace
