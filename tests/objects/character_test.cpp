// RCharacter on a headless stage with a fake clock and a fake wave-out
// device: speech with lip sync from resource files made by our writers,
// numbers, whole-body animations, the character dropped from its own
// handlers, and fidgets with a fixed random seed.
#include "game/objects/character.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "engine/platform/cursor.h"
#include "engine/platform/input.h"
#include "engine/platform/ne_reader.h"
#include "engine/platform/resource_registry.h"
#include "engine/platform/sound.h"
#include "engine/script/variable.h"
#include "game/objects/game_animation.h"
#include "game/objects/group.h"
#include "host/clock.h"
#include "host/message.h"
#include "host/random.h"
#include "host/window_constants.h"
#include "tests/objects/objects_fixture.h"
#include "tests/support/call_function.h"
#include "tests/support/fake_wave_out.h"
#include "tests/support/lend_service.h"
#include "tests/support/temp_folder.h"
#include "tests/support/wave_files.h"
#include "tools/lip/lip_table_writer.h"
#include "tools/rsc/ne_writer.h"

namespace {

constexpr int16_t kHeadId = 10;
constexpr int16_t kArmId = 11;
constexpr int16_t kBodyId = 12;
constexpr int16_t kTwoSequenceHeadId = 13;
constexpr int16_t kWaveId = 40;        // a recording with a head table
constexpr int16_t kShortWaveId = 41;   // a recording without tables
constexpr int16_t kWholeBodyId = 20;   // two frames, played once
constexpr int16_t kLongFidgetId = 21;  // eight frames
constexpr int32_t kNumberBase = 500;
constexpr int32_t kOperatorBase = 600;
constexpr uint32_t kRate = 22050;
constexpr size_t kSlice = kRate / 10;

std::vector<uint8_t> Recording(std::initializer_list<int> levels) {
  std::vector<uint8_t> samples;
  for (int level : levels) {
    for (size_t i = 0; i < kSlice; ++i) samples.push_back(static_cast<uint8_t>(128 + (i % 2 ? level : -level)));
  }
  return samples;
}

rsc::NEResource Resource(const char* type, int32_t id, std::vector<uint8_t> bytes) {
  return {rsc::NEName::Type(type), rsc::NEName::Number(static_cast<uint16_t>(id)), std::move(bytes)};
}

// A part of `frames` frames at 10 per second: hold, each frame once, loop.
ZQAseq PartAseq(int32_t frames, int32_t sequences = 1) {
  ZQAseq::Sequence sequence{kHold};
  for (int16_t i = 0; i < frames; ++i) sequence.push_back(Show(i, 0, 0));
  sequence.push_back(kLoop);
  sequence.push_back(kEnd);
  return TestAseq(std::vector<ZQAseq::Sequence>(static_cast<size_t>(sequences), sequence), 10, {}, frames);
}

// Frames shown once after another, then a hold.
ZQAseq OnceAseq(int32_t frames) {
  ZQAseq::Sequence sequence;
  for (int16_t i = 0; i < frames; ++i) sequence.push_back(Show(i));
  sequence.push_back(kHold);
  sequence.push_back(kLoop);
  sequence.push_back(kEnd);
  return TestAseq({sequence}, 10, {}, frames);
}

class CharacterTest : public ObjectsTest {
 protected:
  void SetUp() override {
    ObjectsTest::SetUp();
    host::SeedRandom(7);
    AddResource(kHeadId, PartAseq(5));
    AddResource(kArmId, PartAseq(3));
    AddResource(kBodyId, PartAseq(3));
    AddResource(kTwoSequenceHeadId, PartAseq(5, 2));
    AddResource(kWholeBodyId, OnceAseq(2));
    AddResource(kLongFidgetId, OnceAseq(8));
    // Six slices of 1/10 s, loudest 100: the table names frames 1, 4, 3, 2, 4
    // and 1 of four mouth frames from 1.
    const std::vector<uint8_t> speech = Recording({0, 100, 50, 30, 100, 0});
    std::string error;
    const auto table = lip::WriteLipTable(speech, kRate, lip::LipOptions{}, error);
    ASSERT_TRUE(table) << error;
    std::vector<rsc::NEResource> resources{Resource("WAVE", kWaveId, RiffWave(speech, kRate)),
                                           Resource("LIPS", kWaveId, *table),
                                           Resource("WAVE", kShortWaveId, RiffWave(Recording({60, 60}), kRate))};
    // The words seven, eleven and the operator "+"; "=" has no recording.
    for (int32_t id : {kNumberBase + 7, kNumberBase + 10, kOperatorBase}) {
      resources.push_back(Resource("WAVE", id, RiffWave(Recording({40}), kRate)));
    }
    const auto file = rsc::WriteNEResourceFile(resources, {}, error);
    ASSERT_TRUE(file) << error;
    files_.Write("speech.rsc", std::string(file->begin(), file->end()));
    OpenResourceFile(files_.File("speech.rsc"), true);
  }
  void TearDown() override {
    ObjectsTest::TearDown();
    CloseResourceFile(files_.File("speech.rsc"), true);
    FreeNETableCache();
    ResetSoundDevice();
  }

  // A shown character with a head, an arm and a body, held by a script
  // variable of that name, its "finished" events logged.
  RCharacter* MakeCharacter(const std::string& name, int16_t head = kHeadId) {
    auto* character = new RCharacter(0, 0, 10);
    BindScriptClass(character, RCharacter::kClassName);
    Hold(name, character);
    character->SetHeadBodyArm(RCharacter::kHead, head);
    character->SetHeadBodyArm(RCharacter::kArm, kArmId);
    character->SetHeadBodyArm(RCharacter::kBody, kBodyId);
    character->SetNumberBase(kNumberBase);
    character->SetOperatorBase(kOperatorBase);
    character->Show();
    Log(character, name, {"finished"});
    return character;
  }

  // Lets the device play a buffer and the stage run a frame, `count` times,
  // noting each new frame the animation shows.
  std::string Hear(int count, RAnimation* watched = nullptr) {
    std::string shown;
    const ZQWeak<RAnimation> held(watched);
    int32_t last = -2;
    for (int i = 0; i < count; ++i) {
      device_.Play(1);
      PumpSound();
      Tick(46);  // a buffer's length
      if (RAnimation* animation = held.Get(); animation && animation->ShownFrame() != last) {
        last = animation->ShownFrame();
        shown += (shown.empty() ? "" : " ") + std::to_string(last);
      }
    }
    return shown;
  }

  // The mouse stands at (x, y) by the current message, which the stage has not tracked.
  void PointAt(int x, int y) {
    host::Message message;
    message.window = Stage().Window();
    message.message = host::kWmMouseMove;
    message.lparam = host::PackPoint(x, y);
    SetCurrentEvent(message);
  }

  // A done handler that logs "done NAME".
  CallFunction Done(const std::string& name) {
    return CallFunction([this, name] { events_.push_back("done " + name); });
  }

  // "x,y" of each shown animation of resource `id` on the stage, in stage order.
  std::string PlacesOf(int16_t id) {
    std::string places;
    Stage().Trinkets().ForEach([&](ZQTrinket* trinket) {
      auto* animation = dynamic_cast<RAnimation*>(trinket);
      if (!animation || animation->IsGone() || animation->ResourceId() != id || !animation->IsVisible()) return;
      places += (places.empty() ? "" : " ") + std::to_string(animation->X()) + "," + std::to_string(animation->Y());
    });
    return places;
  }

  FakeWaveOut device_;
  TempFolder files_;
};

// Moved, a character plays its whole-body animations and fidgets at its new
// place: moved by its offset with the move limits off, a fidget with a place
// of its own at that place plus the offset.
TEST_F(CharacterTest, AMovedCharacterPlaysAtItsPlace) {
  RCharacter* guide = MakeCharacter("guia");
  guide->MoveTo(100, 50);
  EXPECT_EQ(PlacesOf(kHeadId), "100,50");
  guide->PlayAnim(kWholeBodyId, nullptr, 1, 1, 0, 0);
  EXPECT_EQ(PlacesOf(kWholeBodyId), "100,50");
  EXPECT_EQ(guide->SpecialAnimation()->Z(), 10);
  for (int i = 0; i < 10 && guide->CurrentState() != RCharacter::kIdle; ++i) Tick(100);
  guide->MoveXTo(130);
  EXPECT_EQ(PlacesOf(kHeadId), "130,50");
  guide->AddFidgetGroup(7, 1, 1, true);
  guide->AddFidget(7, std::to_string(kLongFidgetId), "0", 30, 40);
  guide->AddFidget(7, "3", std::to_string(kWholeBodyId), 0, 0);
  Passes(101, 10);
  ASSERT_EQ(guide->CurrentState(), RCharacter::kFidgeting);
  EXPECT_EQ(PlacesOf(kLongFidgetId), "160,90");
  EXPECT_EQ(PlacesOf(kWholeBodyId), "130,50");
}

// A hover handler reached while a speech shows its frames stops the
// character: the speech ends once, and nothing of it is touched afterwards.
TEST_F(CharacterTest, AHoverHandlerStopsTheSpeechWhileItShowsItsFrames) {
  RCharacter* guide = MakeCharacter("guia");
  RAnimation* spot = MakeSprite(OnceAseq(2));
  spot->SetZ(5);
  Hold("ponto", spot);
  Log(spot, "ponto", {"flyOn", "flyOff"});
  // The head's top left pixel is transparent in every frame: the spot under it has the mouse.
  PointAt(0, 0);
  TakeEvents();
  int stops = 0;
  after_event_ = [&](const std::string&) {
    if (stops++ == 0) guide->Stop();
  };
  const CallFunction done = Done("fala");
  guide->PlaySpeech(kWaveId, &done, 0);
  Hear(30);
  after_event_ = nullptr;
  const std::vector<std::string> events = TakeEvents();
  EXPECT_EQ(std::count(events.begin(), events.end(), "done fala"), 1);
  EXPECT_EQ(guide->CurrentState(), RCharacter::kIdle);
  EXPECT_EQ(guide->PartAt(RCharacter::kHead)->SequenceCount(), 1) << "the speech's lip sequences are gone";
  EXPECT_EQ(RCharacter::Speaker(), nullptr);
}

// The end of a turn that plays together ends its speech fidget's recording,
// and the next speech plays only its own.
TEST_F(CharacterTest, TheEndOfATurnEndsItsSpeech) {
  RCharacter* guide = MakeCharacter("guia");
  guide->AddFidgetGroup(7, 1, 1, true);
  guide->AddFidget(7, "1", std::to_string(kWholeBodyId), 0, 0);
  guide->AddFidgetSpeech(7, kWaveId);
  Passes(101, 10);
  ASSERT_EQ(guide->CurrentState(), RCharacter::kFidgeting);
  EXPECT_EQ(RCharacter::Speaker(), guide);
  for (int i = 0; i < 12 && guide->CurrentState() == RCharacter::kFidgeting; ++i) Hear(1);
  ASSERT_EQ(guide->CurrentState(), RCharacter::kIdle) << "the two-frame fidget ended the turn";
  EXPECT_EQ(RCharacter::Speaker(), nullptr) << "and its speech";
  const CallFunction done = Done("curta");
  guide->PlaySpeech(kShortWaveId, &done, 0);
  Hear(8);
  EXPECT_EQ(TakeEvents(), (std::vector<std::string>{"done curta", "guia finished"})) << "the short recording alone";
}

// An object made for its owner while the owner dies goes with it.
TEST_F(CharacterTest, WhatAnOwnerMakesWhileItDiesGoesWithIt) {
  static ZQCursor hover;
  LendService(&ZQServices::cursor_by_id, [](int16_t) { return &hover; });
  RCharacter* guide = MakeCharacter("guia");
  Set(*guide, "cursor", {"1"});
  RAnimation* sign = MakeSprite(OnceAseq(2));
  sign->SetZ(100);
  Hold("sinal", sign);
  Log(sign, "sinal", {"flyOn", "flyOff"});
  PointAt(1, 1);
  after_event_ = [this](const std::string&) { DestroyObject(Named("guia")); };
  guide->PlayAnim(kWholeBodyId, nullptr, 1, 1, 0, 0);
  after_event_ = nullptr;
  EXPECT_EQ(Named("guia"), nullptr);
  EXPECT_EQ(PlacesOf(kWholeBodyId), "") << "the whole-body animation went with its character";

  // A group dropped by the init handler of the class of what it makes.
  auto* group = static_cast<RMultiTrinket*>(CreateScriptObject(RMultiTrinket::kClassName, {}));
  Hold("grupo", group);
  const CallFunction drop([this] { DestroyObject(Named("grupo")); });
  SetClassInitHandler(RAnimation::kClassName, &drop);
  EXPECT_EQ(group->AddAnimation(kLongFidgetId, false, 5, 5, 0), nullptr);
  SetClassInitHandler(RAnimation::kClassName, nullptr);
  EXPECT_EQ(PlacesOf(kLongFidgetId), "");
}

TEST_F(CharacterTest, TheHeadFollowsTheTableWhileTheRecordingPlays) {
  RCharacter* guide = MakeCharacter("guia");
  guide->SetSettlePose(3, 2, 1);
  RAnimation* head = guide->PartAt(RCharacter::kHead);
  RAnimation* arm = guide->PartAt(RCharacter::kArm);
  const CallFunction done = Done("guia");
  guide->PlaySpeech(kWaveId, &done, 0);
  EXPECT_EQ(guide->CurrentState(), RCharacter::kSpeaking);
  EXPECT_EQ(RCharacter::Speaker(), guide);
  EXPECT_EQ(head->SequenceCount(), 2);
  // The first record shows entry 1; the arm has no table and holds its settle frame.
  EXPECT_EQ(Hear(30, head), "0 4 3 2 4 1 2");
  EXPECT_EQ(arm->ShownFrame(), 0);
  EXPECT_EQ(TakeEvents(), (std::vector<std::string>{"done guia", "guia finished"}));
  EXPECT_EQ(guide->CurrentState(), RCharacter::kIdle);
  EXPECT_EQ(RCharacter::Speaker(), nullptr);
  for (RAnimation* part : {head, arm, guide->PartAt(RCharacter::kBody)}) {
    EXPECT_EQ(part->SequenceCount(), 1);
    EXPECT_EQ(part->SequenceIndex(), 0);
  }
  EXPECT_EQ(guide->PartAt(RCharacter::kBody)->ShownFrame(), 1) << "the body's settle frame";
}

TEST_F(CharacterTest, ATwoSequencePartKeepsItsOwnSequences) {
  RCharacter* guide = MakeCharacter("guia", kTwoSequenceHeadId);
  RAnimation* head = guide->PartAt(RCharacter::kHead);
  guide->PlaySpeech(kWaveId, nullptr, 1);
  Hear(3);
  EXPECT_EQ(head->SequenceIndex(), 2) << "the lip sync plays its own sequence";
  Hear(30);
  EXPECT_EQ(head->SequenceCount(), 2);
  EXPECT_EQ(TakeEvents(), std::vector<std::string>{"guia finished"});
}

TEST_F(CharacterTest, AnotherSpeakerInterruptsButNumbersDoNot) {
  RCharacter* first = MakeCharacter("primeiro");
  RCharacter* second = MakeCharacter("segundo");
  const CallFunction first_done = Done("primeiro");
  first->PlaySpeech(kWaveId, &first_done, 0);
  Hear(2);
  second->PlaySpeech(kShortWaveId, nullptr, 0);
  EXPECT_EQ(TakeEvents(), std::vector<std::string>{"done primeiro"}) << "ended by the new speaker, without finished";
  EXPECT_EQ(first->CurrentState(), RCharacter::kIdle);
  EXPECT_EQ(first->PartAt(RCharacter::kHead)->SequenceCount(), 1);
  EXPECT_EQ(RCharacter::Speaker(), second);
  Hear(20);
  EXPECT_EQ(TakeEvents(), std::vector<std::string>{"segundo finished"});

  first->PlaySpeech(kWaveId, nullptr, 0);
  second->SayNumber("7", nullptr, 0);
  EXPECT_EQ(first->CurrentState(), RCharacter::kSpeaking);
  EXPECT_EQ(RCharacter::Speaker(), first);
  Hear(40);
  const std::vector<std::string> events = TakeEvents();
  EXPECT_EQ(std::count(events.begin(), events.end(), "primeiro finished"), 1);
  EXPECT_EQ(std::count(events.begin(), events.end(), "segundo finished"), 1);
}

TEST_F(CharacterTest, NumbersChainTheirWordsAndSkipTheMissingOnes) {
  RCharacter* guide = MakeCharacter("guia");
  RAnimation* head = guide->PartAt(RCharacter::kHead);
  const CallFunction done = Done("guia");
  // Eleven, plus, seven, equals (no recording).
  guide->SayNumber("11+7=", &done, 0);
  EXPECT_EQ(head->SequenceCount(), 5) << "one lip-sync sequence per word";
  const size_t before = device_.PlayedBytes().size();
  Hear(40);
  EXPECT_EQ(TakeEvents(), (std::vector<std::string>{"done guia", "guia finished"}));
  EXPECT_GE(device_.PlayedBytes().size() - before, 3 * kSlice) << "three recordings of 1/10 s";
  EXPECT_EQ(head->SequenceCount(), 1);

  guide->SayNumber("", &done, 0);
  guide->SayNumber("00", nullptr, 0);
  EXPECT_EQ(TakeEvents(), (std::vector<std::string>{"done guia", "guia finished", "guia finished"}))
      << "a text without words ends at once";
}

TEST_F(CharacterTest, HiddenAndPausedCharacters) {
  RCharacter* guide = MakeCharacter("guia");
  const CallFunction done = Done("guia");
  guide->Hide();
  guide->PlaySpeech(kWaveId, nullptr, 0);
  EXPECT_TRUE(TakeEvents().empty()) << "without a handler a hidden character does nothing";
  guide->PlaySpeech(kWaveId, &done, 0);
  guide->SayNumber("7", &done, 0);
  guide->PlayAnim(kWholeBodyId, &done, 1, 1, 0, 2);
  EXPECT_EQ(TakeEvents(), (std::vector<std::string>{"done guia", "guia finished", "done guia", "guia finished",
                                                    "done guia", "guia finished"}));
  EXPECT_FALSE(guide->PartAt(RCharacter::kHead)->IsVisible());

  guide->Show();
  guide->Pause();
  guide->PlaySpeech(kWaveId, &done, 0);
  guide->SayNumber("7", &done, 0);
  EXPECT_TRUE(TakeEvents().empty());
  EXPECT_EQ(guide->CurrentState(), RCharacter::kIdle);

  guide->Resume();
  guide->PlaySpeech(kWaveId, nullptr, 0);
  Hear(2);
  guide->Pause();
  Hear(20);
  EXPECT_EQ(guide->CurrentState(), RCharacter::kSpeaking) << "a paused speech waits past its length";
  guide->Resume();
  Hear(30);
  EXPECT_EQ(TakeEvents(), std::vector<std::string>{"guia finished"});
}

// A paused character holds what it does: a new request plays nothing and
// stops nothing, a whole-body animation stands with its parts, and after the
// resume what it held ends with its own handler and "finished".
TEST_F(CharacterTest, APausedCharacterHoldsWhatItDoes) {
  const CallFunction held_done = Done("held");
  const CallFunction request_done = Done("request");
  struct Row {
    const char* what;
    std::function<void(RCharacter&)> start;
    std::function<void(RCharacter&)> request;
  };
  const auto speak = [&](RCharacter& guide) { guide.PlaySpeech(kWaveId, &held_done, 0); };
  const auto point = [&](RCharacter& guide) { guide.PlayAnim(kLongFidgetId, &held_done, 1, 1, 0, 2); };
  const Row rows[] = {
      {"a speech, asked for a number", speak, [](RCharacter& guide) { guide.SayNumber("7", nullptr, 0); }},
      {"a speech, asked for an animation", speak,
       [&](RCharacter& guide) { guide.PlayAnim(kWholeBodyId, &request_done, 1, 1, 0, 2); }},
      {"a speech, asked for another speech", speak,
       [&](RCharacter& guide) { guide.PlaySpeech(kShortWaveId, &request_done, 0); }},
      {"a whole-body animation, asked for a number", point,
       [&](RCharacter& guide) { guide.SayNumber("7", &request_done, 0); }},
  };
  for (const Row& row : rows) {
    RCharacter* guide = MakeCharacter("guia");
    row.start(*guide);
    Hear(2);
    const RCharacter::State state = guide->CurrentState();
    RAnimation* special = guide->SpecialAnimation();
    const int32_t frame = special ? special->ShownFrame() : -1;
    guide->Pause();
    row.request(*guide);
    Hear(40);
    EXPECT_TRUE(TakeEvents().empty()) << row.what << ": nothing ends while paused";
    EXPECT_EQ(guide->CurrentState(), state) << row.what;
    if (special) {
      EXPECT_EQ(special->ShownFrame(), frame) << row.what << ": the animation stands";
    }
    guide->Resume();
    Hear(40);
    EXPECT_EQ(TakeEvents(), (std::vector<std::string>{"done held", "guia finished"})) << row.what;
    EXPECT_EQ(guide->CurrentState(), RCharacter::kIdle) << row.what;
    DestroyObject(guide);
  }
}

// Depths at the ends of the range stay there, from the layer offsets and
// from the character's z alike.
TEST_F(CharacterTest, DepthsStopAtTheEndsOfTheRange) {
  RCharacter::SetPartZOffsets(INT32_MAX, INT32_MIN, 5);
  RCharacter* guide = MakeCharacter("guia");
  const auto depths = [guide] {
    std::string text;
    for (const RCharacter::Part part : {RCharacter::kHead, RCharacter::kBody, RCharacter::kArm}) {
      text += (text.empty() ? "" : " ") + std::to_string(guide->PartAt(part)->Z());
    }
    return text;
  };
  EXPECT_EQ(depths(), "32764 -2147483638 15") << "head, body, arm over the base 10";
  guide->SetBaseZ(INT32_MIN);
  EXPECT_EQ(depths(), "-2147450894 -2147483648 -2147483643");
  guide->SetBaseZ(INT32_MAX);
  EXPECT_EQ(depths(), "32764 32764 32764");
  guide->AddFidgetGroup(1, 1, 1, false);
  guide->AddFidget(1, "1", std::to_string(kLongFidgetId), 0, 0);
  Passes(101, 10);
  ASSERT_EQ(guide->CurrentState(), RCharacter::kFidgeting);
}

TEST_F(CharacterTest, ANewActionEndsTheOldOneWithItsOwnHandler) {
  RCharacter* guide = MakeCharacter("guia");
  const CallFunction speech_done = Done("speech");
  const CallFunction number_done = Done("number");
  const CallFunction animation_done = Done("animation");
  guide->PlaySpeech(kWaveId, &speech_done, 0);
  Hear(2);
  guide->SayNumber("7", &number_done, 0);
  EXPECT_EQ(TakeEvents(), std::vector<std::string>{"done speech"});
  guide->PlayAnim(kWholeBodyId, &animation_done, 1, 1, 0, 2);
  EXPECT_EQ(TakeEvents(), std::vector<std::string>{"done number"});
  EXPECT_EQ(guide->CurrentState(), RCharacter::kAnimating);
  EXPECT_FALSE(guide->PartAt(RCharacter::kHead)->IsVisible()) << "the parts hide under the animation";
  Hear(10);
  EXPECT_EQ(TakeEvents(), (std::vector<std::string>{"done animation", "guia finished"}));
  EXPECT_EQ(guide->SpecialAnimation(), nullptr);
  EXPECT_TRUE(guide->PartAt(RCharacter::kHead)->IsVisible());

  guide->PlayAnim(kWholeBodyId, nullptr, 1, 0, 0, 2);
  EXPECT_TRUE(guide->PartAt(RCharacter::kHead)->IsVisible()) << "hide flag 0 leaves the parts";
  guide->Stop();
  EXPECT_TRUE(TakeEvents().empty()) << "Stop fires no finished";
}

TEST_F(CharacterTest, WhatCannotPlayEndsAtOnce) {
  RCharacter* guide = MakeCharacter("guia");
  const CallFunction done = Done("guia");
  guide->PlaySpeech(999, &done, 0);
  guide->PlayAnim(999, &done, 1, 1, 0, 2);
  EXPECT_EQ(TakeEvents(), (std::vector<std::string>{"done guia", "guia finished", "done guia", "guia finished"}));
  EXPECT_TRUE(guide->PartAt(RCharacter::kHead)->IsVisible());
  device_.FailOpens(true);
  guide->PlaySpeech(kWaveId, &done, 0);
  EXPECT_EQ(TakeEvents(), (std::vector<std::string>{"done guia", "guia finished"})) << "no device";
  EXPECT_EQ(guide->CurrentState(), RCharacter::kIdle);
  EXPECT_EQ(RCharacter::Speaker(), nullptr);
}

TEST_F(CharacterTest, DroppedFromItsOwnHandlers) {
  const auto drop = [this](const std::string& name) {
    return CallFunction([this, name] { DestroyObject(Named(name)); });
  };
  int watched = 0;
  const CallFunction watcher([&watched] { ++watched; });

  // By its done handler when its recording ends, and when another speaker ends it.
  RCharacter* first = MakeCharacter("primeiro");
  first->AddDestroyWatcher(this, &watcher);
  const CallFunction drop_first = drop("primeiro");
  first->PlaySpeech(kShortWaveId, &drop_first, 0);
  Hear(20);
  EXPECT_EQ(watched, 1);
  EXPECT_EQ(Named("primeiro"), nullptr);

  RCharacter* second = MakeCharacter("segundo");
  RCharacter* third = MakeCharacter("terceiro");
  const CallFunction drop_third = drop("terceiro");
  second->PlaySpeech(kWaveId, &drop_third, 0);
  third->PlaySpeech(kShortWaveId, nullptr, 0);
  EXPECT_EQ(Named("terceiro"), nullptr) << "the new speaker dropped by the old one's handler";
  Hear(30);

  // By its "finished" event, from the sound's hook and from an animation's end.
  after_event_ = [this](const std::string& entry) {
    if (entry == "segundo finished") DestroyObject(Named("segundo"));
  };
  second->PlaySpeech(kShortWaveId, nullptr, 0);
  Hear(20);
  EXPECT_EQ(Named("segundo"), nullptr);
  RCharacter* fourth = MakeCharacter("quarto");
  const CallFunction drop_fourth = drop("quarto");
  fourth->PlayAnim(kWholeBodyId, &drop_fourth, 1, 1, 0, 2);
  Hear(10);
  EXPECT_EQ(Named("quarto"), nullptr);
  Hear(10);
}

// ---- Fidgets ----

TEST_F(CharacterTest, GroupBoundsAndTheirTimes) {
  RCharacter* guide = MakeCharacter("guia");
  const uint32_t now = GetTicks();
  guide->AddFidgetGroup(1, 0, 0, false);
  guide->AddFidgetGroup(2, 40, 10, false);
  guide->AddFidgetGroup(3, 0, 86400 * 3, false);
  ASSERT_EQ(guide->FidgetGroupsWithId(1).size(), 1u);
  EXPECT_EQ(guide->FidgetGroupsWithId(1)[0].next_time, now + 1800);
  const auto group = guide->FidgetGroupsWithId(2)[0];
  EXPECT_EQ(group.minimum, 10);
  EXPECT_EQ(group.maximum, 40);
  EXPECT_GE(group.next_time, now + 600);
  EXPECT_LT(group.next_time, now + 2400);
  EXPECT_LE(guide->FidgetGroupsWithId(3)[0].next_time - now, 86400u * 60) << "long bounds are clamped, not wrapped";
}

TEST_F(CharacterTest, GroupsWaitWhileTheCharacterSpeaksOrTheGamePauses) {
  RCharacter* guide = MakeCharacter("guia");
  guide->AddFidgetGroup(1, 1, 1, false);
  guide->AddFidget(1, "4", "1", 0, 0);  // the whole-body id 4 has no animation: the turn ends at once
  guide->AddFidget(1, "1", std::to_string(kLongFidgetId), 0, 0);
  guide->PlaySpeech(kWaveId, nullptr, 0);
  Passes(150, 10);
  EXPECT_EQ(guide->CurrentState(), RCharacter::kSpeaking);
  EXPECT_GT(guide->FidgetGroupsWithId(1)[0].next_time, GetTicks()) << "postponed, not played";
  guide->Stop();
  PauseFidgets();
  Passes(150, 10);
  EXPECT_EQ(guide->CurrentState(), RCharacter::kIdle);
  ResumeFidgets();
  for (int i = 0; i < 40 && guide->CurrentState() != RCharacter::kFidgeting; ++i) Passes(10, 10);
  EXPECT_EQ(guide->CurrentState(), RCharacter::kFidgeting) << "the head fidget plays in the end";
  EXPECT_FALSE(guide->PartAt(RCharacter::kHead)->IsVisible());
}

// Through every pause of the game no turn starts, and a group's next turn
// comes with the time it had left: counted in passes outside the pause, when
// it comes for a character never paused (within a pass: turns are timed in
// ticks of 1/60 s read from the millisecond clock). The pause is no whole
// number of the group's turns, so that a turn put off by a whole turn at a
// time could not pass for one moved on.
TEST_F(CharacterTest, AFidgetTurnComesAfterEveryPauseWithTheTimeItHadLeft) {
  // The pass, not counting the pause's, after which the first turn began.
  const auto turn = [&](const GamePause* pause) {
    RCharacter* guide = MakeCharacter("guia");
    guide->AddFidgetGroup(1, 1, 1, false);
    guide->AddFidget(1, "1", std::to_string(kLongFidgetId), 0, 0);
    int began = 0;
    for (int pass = 1; pass <= 150 && !began; ++pass) {
      if (pause && pass == 37) {
        pause->hold();
        Passes(250);
        EXPECT_EQ(guide->CurrentState(), RCharacter::kIdle) << "no turn starts";
        pause->release();
      }
      Passes(1);
      if (guide->CurrentState() == RCharacter::kFidgeting) began = pass;
    }
    DestroyObject(guide);
    return began;
  };
  const int unpaused = turn(nullptr);
  EXPECT_GT(unpaused, 37);
  for (const GamePause& pause : GamePauses()) EXPECT_NEAR(turn(&pause), unpaused, 1) << pause.name;
}

TEST_F(CharacterTest, TogetherTheFirstToEndEndsBoth) {
  RCharacter* guide = MakeCharacter("guia");
  guide->AddFidgetGroup(7, 1, 1, true);
  guide->AddFidget(7, "1", std::to_string(kWholeBodyId), 0, 0);
  guide->AddFidget(7, "3", std::to_string(kLongFidgetId), 0, 0);
  Passes(101, 10);
  ASSERT_EQ(guide->CurrentState(), RCharacter::kFidgeting);
  EXPECT_FALSE(guide->PartAt(RCharacter::kHead)->IsVisible());
  EXPECT_FALSE(guide->PartAt(RCharacter::kArm)->IsVisible());
  for (int i = 0; i < 10 && guide->CurrentState() == RCharacter::kFidgeting; ++i) Tick(100);
  EXPECT_EQ(guide->CurrentState(), RCharacter::kIdle) << "the two-frame head fidget ended the arm's too";
  EXPECT_TRUE(guide->PartAt(RCharacter::kHead)->IsVisible());
  EXPECT_TRUE(guide->PartAt(RCharacter::kArm)->IsVisible());
  EXPECT_EQ(guide->FidgetGroupsWithId(7)[0].next_time, GetTicks() + 60);
}

TEST_F(CharacterTest, ALostObjectEndsTheTurnAndAnEmptyGroupDoesNotStarveTheOthers) {
  RCharacter* guide = MakeCharacter("guia");
  Hold("sinal", MakeSprite(OnceAseq(2)));
  Hold("grupo", new RMultiTrinket());
  guide->AddFidgetGroup(1, 1, 1, false);  // empty, first in the list
  guide->AddFidgetGroup(2, 2, 2, false);
  guide->AddFidget(2, "grupo", std::to_string(kLongFidgetId), 0, 0);
  EXPECT_EQ(guide->FidgetGroupsWithId(2)[0].fidget_count, 0u) << "only a trinket can stand for a fidget";
  guide->AddFidget(2, "sinal", std::to_string(kLongFidgetId), 0, 0);
  Passes(210, 10);
  ASSERT_EQ(guide->CurrentState(), RCharacter::kFidgeting);
  EXPECT_FALSE(Named<ZQTrinket>("sinal")->IsVisible()) << "the object hides while its fidget plays";
  guide->Stop();
  EXPECT_TRUE(Named<ZQTrinket>("sinal")->IsVisible());

  ZQScriptVariableTable::Get().At(ZQScriptVariableTable::Get().Find("sinal"))->Unset();
  for (int turn = 0; turn < 2; ++turn) {
    Passes(210, 10);
    EXPECT_EQ(guide->CurrentState(), RCharacter::kIdle) << "turn " << turn << " ends at once";
  }
}

TEST_F(CharacterTest, ASpeechFidgetWaitsForTheSpeaker) {
  RCharacter* guide = MakeCharacter("guia");
  RCharacter* other = MakeCharacter("outro");
  guide->AddFidgetGroup(1, 1, 1, true);
  guide->AddFidgetSpeech(1, kShortWaveId);
  guide->AddFidget(1, "1", std::to_string(kLongFidgetId), 0, 0);
  other->PlaySpeech(kWaveId, nullptr, 0);
  Passes(101, 10);
  ASSERT_EQ(guide->CurrentState(), RCharacter::kFidgeting) << "the head fidget plays";
  EXPECT_EQ(RCharacter::Speaker(), other) << "the speech fidget is skipped while another speaks";
  guide->Stop();
  other->Stop();
  for (int i = 0; i < 40 && RCharacter::Speaker() != guide; ++i) Passes(10, 10);
  EXPECT_EQ(RCharacter::Speaker(), guide) << "with nobody speaking, the speech plays";
  EXPECT_EQ(guide->CurrentState(), RCharacter::kFidgeting);
  guide->Hide();
  EXPECT_EQ(guide->CurrentState(), RCharacter::kIdle) << "hiding ends the speech and the turn";
  EXPECT_EQ(RCharacter::Speaker(), nullptr);
  EXPECT_FALSE(guide->PartAt(RCharacter::kHead)->IsVisible());
  Hear(20);
  EXPECT_FALSE(guide->PartAt(RCharacter::kHead)->IsVisible()) << "the turn's end shows nothing of a hidden character";
  int visible = 0;
  Stage().Trinkets().ForEach([&visible](ZQTrinket* trinket) { visible += trinket->IsVisible() ? 1 : 0; });
  EXPECT_EQ(visible, 3) << "the other character's parts; no fidget animation is left";
}

TEST_F(CharacterTest, HoverHandlersChangeTheGroupWhileATurnStarts) {
  static ZQCursor hover;
  LendService(&ZQServices::cursor_by_id, [](int16_t) { return &hover; });
  const std::string fidget = std::to_string(kLongFidgetId);
  struct Row {
    const char* entry;
    bool remove;  // removes the group; otherwise adds a fidget to it
  };
  for (const Row& row :
       {Row{"sinal flyOn", true}, Row{"sinal flyOn", false}, Row{"sinal flyOff", true}, Row{"sinal flyOff", false}}) {
    const bool fly_on = std::string(row.entry) == "sinal flyOn";
    SCOPED_TRACE(std::string(row.entry) + (row.remove ? ", removeFidgetGroup" : ", addFidget"));
    PointAt(300, 300);  // away from everything while the scene is set up
    RCharacter* guide = MakeCharacter("guia");
    Set(*guide, "cursor", {"1"});
    guide->AddFidgetGroup(1, 1, 1, true);
    guide->AddFidget(1, "1", fidget, 0, 0);
    guide->AddFidget(1, "3", fidget, 0, 0);
    // Over everything, the sign is entered by the first hover check of the
    // turn; between the parts and the fidgets, it is left when they cover it.
    RAnimation* sign = MakeSprite(OnceAseq(2));
    sign->SetZ(fly_on ? 100 : 11);
    Hold("sinal", sign);
    Log(sign, "sinal", {"flyOn", "flyOff"});
    if (fly_on) {
      PointAt(1, 1);
    } else {
      Move(1, 1);
    }
    TakeEvents();
    bool acted = false;
    after_event_ = [&](const std::string& entry) {
      if (entry != row.entry || std::exchange(acted, true)) return;
      if (row.remove) {
        guide->RemoveFidgetGroup(1);
      } else {
        guide->AddFidget(1, "1", fidget, 0, 0);
      }
    };
    // Started here rather than by a pass of the loop, so that the current message still puts the mouse at (1, 1).
    host::AdvanceFakeClock(1100);
    guide->RunFidgets();
    after_event_ = nullptr;
    const std::vector<std::string> events = TakeEvents();
    EXPECT_TRUE(acted);
    EXPECT_EQ(events.empty() ? "" : events.front(), row.entry) << "the turn's start ran the handler first";
    if (row.remove) {
      EXPECT_TRUE(guide->FidgetGroupsWithId(1).empty());
      EXPECT_EQ(guide->CurrentState(), RCharacter::kIdle) << "the turn ended with its group";
    } else {
      ASSERT_EQ(guide->FidgetGroupsWithId(1).size(), 1u);
      EXPECT_EQ(guide->FidgetGroupsWithId(1)[0].fidget_count, 3u);
      EXPECT_EQ(guide->CurrentState(), RCharacter::kFidgeting) << "the turn plays on";
      EXPECT_FALSE(guide->PartAt(RCharacter::kArm)->IsVisible()) << "the second fidget started too";
      for (int i = 0; i < 20 && guide->CurrentState() == RCharacter::kFidgeting; ++i) Tick(100);
      EXPECT_EQ(guide->CurrentState(), RCharacter::kIdle);
    }
    EXPECT_TRUE(guide->PartAt(RCharacter::kHead)->IsVisible());
    EXPECT_TRUE(guide->PartAt(RCharacter::kArm)->IsVisible());
    int visible = 0;
    Stage().Trinkets().ForEach([&visible](ZQTrinket* trinket) { visible += trinket->IsVisible() ? 1 : 0; });
    EXPECT_EQ(visible, 4) << "the parts and the sign; no fidget animation is left";
    DestroyObject(guide);
    DestroyObject(sign);
  }
}

}  // namespace
