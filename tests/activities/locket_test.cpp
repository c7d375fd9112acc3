// Locket on the headless stage: arrows 10 pixels square at (100, 200) and
// (300, 200) (frames 1 up, 2 pressed, 3 disabled), so the choice area is
// (110, 200, 300, 210); choices in the block font of the fixture; clicks sent
// to the stage as the window sends them; slides on the fake clock.
#include "game/activities/locket.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/platform/application.h"
#include "engine/platform/input.h"
#include "engine/script/aseq_writer.h"
#include "engine/script/button.h"
#include "engine/script/text.h"
#include "host/clock.h"
#include "host/random.h"
#include "tests/activities/activities_fixture.h"
#include "tests/support/alert_recorder.h"

namespace {

constexpr int16_t kPreviousArrow = 501;
constexpr int16_t kNextArrow = 502;
constexpr int16_t kTextId = 3;

// An arrow: three frames 10 pixels square (indices 110 up, 111 pressed, 112
// disabled), standing at (x, y) on its first look.
ZQAseq ArrowAseq(int16_t x, int16_t y) {
  std::vector<ZQSpriteFrame> frames;
  for (uint8_t look = 0; look < 3; ++look) {
    const std::vector<uint8_t> pixels(100, static_cast<uint8_t>(110 + look));
    frames.push_back(*EncodeFrame(pixels.data(), 10, 10, 10, -1));
  }
  return *ZQAseq::Compose(10, ZQAseqPosition{x, y, 0}, {{kHold, Show(0), Show(1), Show(2), kEnd}}, std::move(frames));
}

// "Q|c1,c2|A".
std::string Shape(const LocketText& text) {
  std::string choices;
  for (const std::string& choice : text.choices) choices += (choices.empty() ? "" : ",") + choice;
  return text.question + "|" + choices + "|" + text.answer;
}

// Both arrows: "frame touchy" each, "1 on" or "3 off".
std::string Arrows(const Locket& locket) {
  std::string shown;
  for (const RPButton* arrow : {locket.PreviousButton(), locket.NextButton()}) {
    if (!shown.empty()) shown += " | ";
    shown += std::to_string(arrow->FrameNumber()) + (arrow->IsTouchy() ? " on" : " off");
  }
  return shown;
}

class LocketTest : public ActivitiesTest {
 protected:
  void SetUp() override {
    ActivitiesTest::SetUp();
    AddResource(kPreviousArrow, ArrowAseq(100, 200));
    AddResource(kNextArrow, ArrowAseq(300, 200));
  }
  void TearDown() override {
    for (const ZQWeak<Locket>& locket : made_) DestroyObject(locket.Get());
    ActivitiesTest::TearDown();
  }

  // A Locket as a script makes it, on the text given.
  Locket* Make(const std::string& text, const char* slides = "0") {
    AddText(kTextId, text);
    auto* locket = dynamic_cast<Locket*>(
        CreateScriptObject("Locket", {"3", "0", "100", "640", "180", "501", "502", "1160", slides}));
    EXPECT_NE(locket, nullptr);
    made_.emplace_back(locket);
    return locket;
  }
  void ClickArrow(const RPButton* arrow) { Click(arrow->Bounds().Left() + 5, arrow->Bounds().Top() + 5); }
  // A click handed to the stage at once, without the pause after it that
  // keeps device clicks apart: the clock stays where it is.
  void ClickArrowAtOnce(const RPButton* arrow) {
    Down(arrow->Bounds().Left() + 5, arrow->Bounds().Top() + 5);
    Up(arrow->Bounds().Left() + 5, arrow->Bounds().Top() + 5);
  }
  static std::string Read(Locket& locket, const char* member) { return Get(locket, member); }

  std::vector<ZQWeak<Locket>> made_;
};

TEST(LocketText, FieldsStandBetweenPairsOfMarkers) {
  std::string forty_six;  // question, 21 choices, answer
  for (int i = 0; i < 23; ++i) forty_six += "@" + std::to_string(i) + "@";
  struct Case {
    std::string text;
    std::string shape;
  };
  const std::vector<Case> cases = {
      {"@Q@ @a@ @b@ @c@ @A@", "Q|a,b,c|A"},  // 10 markers: 3 choices
      {"lead @Q@ mid @a@@A@ tail", "Q|a|A"},
      {"@Q@ @A@", "Q||A"},
      {"@Q@ @A", "Q||"},  // 3 markers: no choice, no answer
      {"@Q", "||"},
      {"", "||"},
      {forty_six, "0|1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16,17,18,19,20|22"},  // the first 20; the last item answers
  };
  for (const Case& c : cases) EXPECT_EQ(Shape(ParseLocketText(c.text)), c.shape) << c.text;
}

TEST_F(LocketTest, CorrectReadsOneOnTheAnswerAndLocksBothArrows) {
  Locket* locket = Make("@Qual?@ @1/3@ @2/4@ @3/4@ @2/4@");
  EXPECT_EQ(locket->ChoiceCount(), 3);
  EXPECT_EQ(locket->ChoiceArea(), ZQRect(110, 200, 300, 210));
  EXPECT_EQ(Read(*locket, "question"), "Qual?");
  EXPECT_EQ(Read(*locket, "answer"), "2/4");
  EXPECT_EQ(Read(*locket, "currentSelection"), "1/3");
  // The first choice shows centred in the area; the previous arrow is disabled.
  EXPECT_EQ(locket->Label(0)->Bounds(), ZQRect(201, 203, 209, 207));
  EXPECT_TRUE(locket->Label(0)->IsVisible());
  EXPECT_FALSE(locket->Label(1)->IsVisible());
  // A wrong choice: 0, and nothing changes.
  EXPECT_EQ(Read(*locket, "correct"), "0");
  EXPECT_FALSE(locket->IsLocked());
  const std::string before = Arrows(*locket);
  EXPECT_EQ(Read(*locket, "correct"), "0");
  EXPECT_EQ(Arrows(*locket), before);

  ClickArrow(locket->NextButton());
  EXPECT_EQ(Read(*locket, "currentSelection"), "2/4");
  EXPECT_EQ(Arrows(*locket), "1 on | 1 on");
  EXPECT_FALSE(locket->Label(0)->IsVisible());
  ClickArrow(locket->PreviousButton());
  EXPECT_EQ(Read(*locket, "currentSelection"), "1/3");
  EXPECT_EQ(Arrows(*locket), "3 off | 1 on");
  ClickArrow(locket->NextButton());
  ClickArrow(locket->NextButton());
  EXPECT_EQ(Read(*locket, "currentSelection"), "3/4");
  EXPECT_EQ(Arrows(*locket), "1 on | 3 off");
  ClickArrow(locket->PreviousButton());

  // The answer: 1, both arrows disabled, and clicks change nothing.
  EXPECT_EQ(Read(*locket, "correct"), "1");
  EXPECT_TRUE(locket->IsLocked());
  EXPECT_EQ(Arrows(*locket), "3 off | 3 off");
  locket->NextButton()->SetTouchy(1);  // even an arrow made touchy again takes no step
  ClickArrow(locket->NextButton());
  EXPECT_EQ(Read(*locket, "currentSelection"), "2/4");
}

TEST_F(LocketTest, FewChoices) {
  // One choice: the next arrow stays enabled but takes no step.
  Locket* one = Make("@Q@ @s\x97@ @s\x97@");
  EXPECT_EQ(one->ChoiceCount(), 1);
  EXPECT_EQ(Arrows(*one), "3 off | 1 on");
  ClickArrow(one->NextButton());
  EXPECT_EQ(Read(*one, "currentSelection"), "s\x97");
  EXPECT_EQ(one->Position(), 0);
  DestroyObject(one);

  // No choice (three markers): nothing shows, nothing is right, both arrows are disabled.
  Locket* none = Make("@Q@ @A@");
  EXPECT_EQ(none->ChoiceCount(), 0);
  EXPECT_EQ(Read(*none, "currentSelection"), "");
  EXPECT_EQ(Read(*none, "correct"), "0");
  EXPECT_EQ(Arrows(*none), "3 off | 3 off");
  ClickArrow(none->NextButton());
  DestroyObject(none);

  Locket* bare = Make("@Q");
  EXPECT_EQ(Read(*bare, "question"), "");
  EXPECT_EQ(Read(*bare, "answer"), "");
  DestroyObject(bare);

  // 46 markers: the first 20 choices, and the last item still answers.
  std::string text;
  for (int i = 0; i < 23; ++i) text += "@" + std::to_string(i) + "@";
  Locket* many = Make(text);
  EXPECT_EQ(many->ChoiceCount(), 20);
  for (int i = 0; i < 19; ++i) ClickArrow(many->NextButton());
  EXPECT_EQ(Read(*many, "currentSelection"), "20");
  EXPECT_EQ(Read(*many, "correct"), "0");
  EXPECT_EQ(Read(*many, "answer"), "22");
}

TEST_F(LocketTest, ChoicesFollowTheTextOrWithTheSlideFlagADrawnOrder) {
  auto order = [](Locket& locket) {
    std::string texts;
    for (int32_t slot = 0; slot < locket.ChoiceCount(); ++slot) texts += locket.Label(slot)->Text() + " ";
    return texts;
  };
  const std::string text = "@Q@ @a@ @b@ @c@ @d@ @e@ @b@";
  EXPECT_EQ(order(*Make(text)), "a b c d e ");
  host::SeedRandom(11);
  const std::string drawn = order(*Make(text, "1"));
  host::SeedRandom(11);
  EXPECT_EQ(order(*Make(text, "1")), drawn) << "the same seed draws the same order";
  EXPECT_EQ(drawn, "e d b a c ");
}

TEST_F(LocketTest, AMissingSlideFlagAlertsAndBuildsASpinnerThatSteps) {
  AlertRecorder alerts;
  AddText(kTextId, "@Q@ @a@ @b@ @b@");
  auto* locket =
      dynamic_cast<Locket*>(CreateScriptObject("Locket", {"3", "0", "100", "640", "180", "501", "502", "1160"}));
  ASSERT_NE(locket, nullptr);
  made_.emplace_back(locket);
  EXPECT_EQ(alerts.Texts(), std::vector<std::string>{"Incomplete Locket parameters!"});
  EXPECT_EQ(alerts.Alerts()[0].flags, 0x3000u);
  ClickArrow(locket->NextButton());
  EXPECT_EQ(Read(*locket, "currentSelection"), "b");
  EXPECT_FALSE(locket->IsSliding());
}

TEST_F(LocketTest, ASlideSteps15PixelsAfterMoreThanFiveTicksAndEndsCentred) {
  host::SeedRandom(3);
  Locket* locket = Make("@Q@ @ab@ @cd@ @cd@", "1");
  RText* incoming = locket->Label(1);
  ClickArrowAtOnce(locket->NextButton());
  ASSERT_TRUE(locket->IsSliding());
  // It comes in from one area width left of the area, vertically centred.
  EXPECT_EQ(incoming->Bounds(), ZQRect(-80, 203, -75, 207));
  EXPECT_TRUE(incoming->IsVisible());
  std::vector<std::string> steps;
  uint32_t last_tick = GetTicks();
  int32_t last_x = incoming->X();
  for (int pass = 0; pass < 2000 && locket->IsSliding(); ++pass) {
    Passes(1, 5);
    if (incoming->X() == last_x) continue;
    steps.push_back(std::to_string(GetTicks() - last_tick) + ":" + std::to_string(incoming->X() - last_x));
    last_tick = GetTicks();
    last_x = incoming->X();
  }
  ASSERT_FALSE(locket->IsSliding());
  // 18 steps of 15 after 6 ticks each; the 19th passes the middle and the
  // label lands centred, 3 pixels back (282 is no multiple of 15).
  std::vector<std::string> expected(18, "6:15");
  expected.push_back("6:12");
  EXPECT_EQ(steps, expected);
  EXPECT_EQ(incoming->Bounds(), ZQRect(202, 203, 207, 207));
  EXPECT_FALSE(locket->Label(0)->IsVisible());
  EXPECT_EQ(locket->Position(), 1);
  EXPECT_EQ(Arrows(*locket), "1 on | 3 off");

  // Back: in from the right, moving left, ending centred too.
  ClickArrowAtOnce(locket->PreviousButton());
  EXPECT_EQ(locket->Label(0)->Bounds(), ZQRect(485, 203, 490, 207));
  Passes(800, 5);
  EXPECT_FALSE(locket->IsSliding());
  EXPECT_EQ(locket->Label(0)->Bounds(), ZQRect(202, 203, 207, 207));
  EXPECT_EQ(Arrows(*locket), "3 off | 1 on");
}

TEST_F(LocketTest, ClicksDuringASlideAreIgnored) {
  Locket* locket = Make("@Q@ @ab@ @cd@ @ef@ @cd@", "1");
  ClickArrow(locket->NextButton());
  ASSERT_TRUE(locket->IsSliding());
  ClickArrow(locket->NextButton());
  ClickArrow(locket->PreviousButton());
  ASSERT_TRUE(locket->IsSliding());
  Passes(800, 5);
  EXPECT_FALSE(locket->IsSliding());
  EXPECT_EQ(locket->Position(), 1);
  EXPECT_EQ(Arrows(*locket), "1 on | 1 on");
  for (int32_t slot = 0; slot < 3; ++slot) EXPECT_EQ(locket->Label(slot)->IsVisible(), slot == 1) << slot;
}

// While a slide runs, the choice shown is the one coming in: "correct" and
// "currentSelection" read it, and a spinner locked then ends the slide on the
// choice it judged, its arrows disabled.
TEST_F(LocketTest, WhatIsJudgedDuringASlideIsTheChoiceComingIn) {
  struct Case {
    const char* name;
    bool back;  // the slide judged: back to the answer, or forward away from it
    const char* selection;
    const char* correct;
    int32_t position;  // when the slide has ended
    const char* arrows;
  };
  const Case cases[] = {
      {"away from the answer", false, "ab", "0", 1, "1 on | 3 off"},
      {"onto the answer", true, "cd", "1", 0, "3 off | 3 off"},
  };
  for (const Case& c : cases) {
    host::SeedRandom(1);
    Locket* locket = Make("@Q@ @ab@ @cd@ @cd@", "1");
    ASSERT_EQ(Read(*locket, "currentSelection"), "cd") << "the drawn order of this seed";
    if (c.back) {
      ClickArrow(locket->NextButton());
      Passes(800, 5);
      ASSERT_EQ(locket->Position(), 1);
    }
    ClickArrow(c.back ? locket->PreviousButton() : locket->NextButton());
    Passes(20, 5);
    ASSERT_TRUE(locket->IsSliding()) << c.name;
    EXPECT_EQ(Read(*locket, "currentSelection"), c.selection) << c.name;
    EXPECT_EQ(Read(*locket, "correct"), c.correct) << c.name;
    Passes(800, 5);
    EXPECT_FALSE(locket->IsSliding()) << c.name;
    EXPECT_EQ(locket->Position(), c.position) << c.name;
    EXPECT_EQ(Read(*locket, "currentSelection"), c.selection) << c.name;
    EXPECT_TRUE(locket->Label(c.position)->IsVisible()) << c.name;
    EXPECT_EQ(Arrows(*locket), c.arrows) << c.name;
    // A locked spinner takes no step; an open one steps on.
    ClickArrow(locket->PreviousButton());
    EXPECT_EQ(locket->IsSliding(), !locket->IsLocked()) << c.name;
    DestroyObject(locket);
  }
}

// What a scene gives its keys: the methods step as the arrows do, and only when an arrow would take the click.
TEST_F(LocketTest, TheStepMethodsStepAsTheArrowsDo) {
  Locket* locket = Make("@Q@ @ab@ @cd@ @ef@ @cd@", "1");
  EXPECT_EQ(locket->CallScriptMethod("stepBack"), 1);
  EXPECT_FALSE(locket->IsSliding()) << "no step back from the first choice";
  locket->CallScriptMethod("stepForward");
  ASSERT_TRUE(locket->IsSliding());
  // While it slides, neither method takes a step, as neither arrow would.
  locket->CallScriptMethod("stepForward");
  locket->CallScriptMethod("stepBack");
  Passes(800, 5);
  EXPECT_FALSE(locket->IsSliding());
  EXPECT_EQ(locket->Position(), 1);
  EXPECT_EQ(Arrows(*locket), "1 on | 1 on");
  locket->CallScriptMethod("stepForward");
  Passes(800, 5);
  EXPECT_EQ(locket->Position(), 2);
  EXPECT_EQ(Arrows(*locket), "1 on | 3 off");
  locket->CallScriptMethod("stepForward");
  EXPECT_FALSE(locket->IsSliding()) << "no step past the last choice";
  locket->CallScriptMethod("stepBack");
  Passes(800, 5);
  EXPECT_EQ(locket->Position(), 1);

  // Locked on the answer, the spinner takes no step from its methods either.
  Locket* still = Make("@Q@ @ab@ @cd@ @ef@ @cd@");
  still->CallScriptMethod("stepForward");
  EXPECT_EQ(Read(*still, "currentSelection"), "cd");
  EXPECT_EQ(Read(*still, "correct"), "1");
  still->CallScriptMethod("stepForward");
  still->CallScriptMethod("stepBack");
  EXPECT_EQ(still->Position(), 1);
  EXPECT_EQ(Arrows(*still), "3 off | 3 off");
}

TEST_F(LocketTest, ALocketDestroyedMidSlideLeavesNoIdleTask) {
  const int tasks = app_->IdleTasks().Count();
  Locket* locket = Make("@Q@ @ab@ @cd@ @cd@", "1");
  ClickArrow(locket->NextButton());
  EXPECT_EQ(app_->IdleTasks().Count(), tasks + 1);
  DestroyObject(locket);
  EXPECT_EQ(app_->IdleTasks().Count(), tasks);
  Passes(50, 5);
}

TEST_F(LocketTest, PriorityRaisesTheArrows) {
  Locket* locket = Make("@Q@ @a@ @a@");
  EXPECT_EQ(Read(*locket, "priority"), "10");
  EXPECT_EQ(locket->NextButton()->Z(), 11);
  EXPECT_EQ(locket->QuestionLabel()->Z(), 10);
  Set(*locket, "priority", {"30"});
  EXPECT_EQ(Read(*locket, "priority"), "30");
  EXPECT_EQ(locket->PreviousButton()->Z(), 31);
  EXPECT_EQ(locket->NextButton()->Z(), 31);
}

}  // namespace
