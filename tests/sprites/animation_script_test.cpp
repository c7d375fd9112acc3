// The script class "ZQAnimation" through the interpreter: the factory with
// its loader hook, position rule and colour effects, the members, waiting
// on `play`, and handlers that drop the animation that fired them.
#include <gtest/gtest.h>

#include <map>
#include <memory>

#include "engine/platform/stream.h"
#include "engine/script/aseq_writer.h"
#include "engine/script/interpreter.h"
#include "engine/script/variable.h"
#include "host/clock.h"
#include "tests/script/script_test_support.h"
#include "tests/sprites/animation_fixture.h"
#include "tests/support/alert_recorder.h"

namespace {

using Lines = std::vector<std::string>;

// ASEQ resources by id, stored at (30, 40, z 2).
const std::map<int16_t, std::vector<uint8_t>>& Resources() {
  // Built once on first use and kept for the whole run, so the data pointers that LoadResource
  // hands to its streams stay valid from test to test.
  static const std::map<int16_t, std::vector<uint8_t>> resources = [] {
    const ZQAseqPosition at{30, 40, 2};
    std::map<int16_t, std::vector<uint8_t>> made;
    made[5] = WriteAseq(TestAseq({{Show(0), Show(1), kLoop, kEnd}}, 10, at));
    made[6] = WriteAseq(TestAseq({{Show(0), kEnd}}, 10, at));
    made[8] = WriteAseq(TestAseq({{kHold, Show(0), Show(1), Show(2), kLoop, kEnd}}, 10, at));
    made[9] = WriteAseq(TestAseq({{Show(0), kHold, Show(1), kLoop, kEnd}}, 10, at));
    made[10] = WriteAseq(TestAseq({{Show(0), kSpecial, Show(1), kLoop, kEnd}}, 10, at));
    made[11] = {1, 0, 1, 0};  // no ASEQ resource
    return made;
  }();
  return resources;
}

ZQIStream* LoadResource(int16_t id) {
  auto found = Resources().find(id);
  // An unknown id gives null, which the factory answers by making no object; the script that asks
  // for id 99 relies on it.
  if (found == Resources().end()) return nullptr;
  return new ZQIStreamMem(static_cast<int32_t>(found->second.size()), found->second.data());
}

// Global because the say hook is a plain function. SetUp empties it, but a second Start within one
// test keeps the earlier lines.
Lines said;
void RecordSay(std::string_view line) { said.emplace_back(line); }

class AnimationScriptTest : public AnimationTest {
 protected:
  void SetUp() override {
    AnimationTest::SetUp();
    ResetScriptScheduler();
    SetScriptSayHook(RecordSay);
    SetSyncEventHandlers(true);
    RegisterAnimationClass();
    ZQAnimation::SetLoaderHook(LoadResource);
    said.clear();
  }
  void TearDown() override {
    // The interpreter goes first, while the class its script uses is still registered and the say
    // hook is still set.
    interpreter_.reset();
    UnregisterAnimationClass();
    SetScriptSayHook(nullptr);
    SetSyncEventHandlers(false);
    ResetScriptScheduler();
    AnimationTest::TearDown();
  }

  void Start(const std::string& text) {
    folder_.WriteScript("main.mps", text);
    interpreter_ = MakeOwned<ZQScriptInterpreter>("main.mps");
    interpreter_->Start();
  }
  // Passes of the host's loop: a script statement, the stage's frame, 10 ms.
  void Passes(int count) {
    // The clock moves last, so the n-th pass runs at (n - 1) * 10 ms: ten passes reach 90 ms, and
    // the eleventh is the first at 100 ms.
    for (int i = 0; i < count; ++i) {
      ScriptTick();
      Stage().Update();
      host::AdvanceFakeClock(10);
    }
  }
  ZQAnimation* Named(const std::string& name) {
    // Null both when no object has the name and when the object found is of another class.
    return dynamic_cast<ZQAnimation*>(ZQScriptVariableTable::Get().FindObject(name, false));
  }

  ScriptFolderScope folder_;
  AlertRecorder alerts_;
  ZQOwned<ZQScriptInterpreter> interpreter_;
};

TEST_F(AnimationScriptTest, TheFactoryLoadsThroughTheHookAtTheStoredPosition) {
  // Id 99 has no resource and id 11 holds four bytes, fewer than an ASEQ header, so b and c stay
  // 0. One statement runs per pass, hence five passes.
  Start("a=ZQAnimation 100 200 5\nb=ZQAnimation 0 0 99\nc=ZQAnimation 0 0 11\nsay b c\nwait");
  Passes(5);
  ZQAnimation* a = Named("a");
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a->Bounds().Left(), 30) << "UseEmbeddedXYZ is on: the stored position";
  EXPECT_EQ(a->Bounds().Top(), 40);
  EXPECT_EQ(a->Z(), 2);
  EXPECT_EQ(a->ResourceId(), 5);
  std::string args;
  a->WriteArgs(args);
  EXPECT_EQ(args, "30 40 5");
  EXPECT_EQ(said, Lines{"0 0"}) << "no resource, no ASEQ data: no object";
  EXPECT_EQ(Named("b"), nullptr);

  ZQAnimation::SetUseEmbeddedPosition(false);
  // With the stored position off, the script's own 100 counts and z is 0 instead of the stored 2.
  Start("a=ZQAnimation 100 200 5\nwait");
  Passes(3);
  ASSERT_NE(Named("a"), nullptr);
  EXPECT_EQ(Named("a")->Bounds().Left(), 100);
  EXPECT_EQ(Named("a")->Z(), 0);

  ZQAnimation::SetLoaderHook(nullptr);
  Start("a=ZQAnimation 0 0 5\nsay a\nwait");
  Passes(3);
  EXPECT_EQ(said.back(), "0") << "no loader hook, no object";
}

TEST_F(AnimationScriptTest, TheFactoryTakesOnlyTheEffectsItsArgumentsHold) {
  // After x, y, id and count, an effect takes a marker and three numbers. For a, 200 -50 0 10
  // fills one of the three asked for; c gives only 200 0, so it gets none. The count -1 of b takes
  // three numbers without a marker.
  Start("a=ZQAnimation 0 0 5 3 200 -50 0 10\nb=ZQAnimation 0 0 5 -1 0 0 -30\nc=ZQAnimation 0 0 5 2 200 0\nwait");
  Passes(5);
  ASSERT_TRUE(Named("a") && Named("b") && Named("c"));
  EXPECT_EQ(Named("a")->ColorEffects().count, 1) << "three asked for, one given";
  EXPECT_EQ(Named("a")->ColorEffects().markers, std::vector<uint8_t>{200});
  EXPECT_EQ(Named("a")->Z(), kColorEffectZ);
  EXPECT_EQ(Named("b")->ColorEffects().count, -1);
  EXPECT_EQ(Named("b")->ColorEffects().tables.size(), 1u);
  EXPECT_EQ(Named("c")->ColorEffects().count, 0) << "an effect without all its numbers";
}

TEST_F(AnimationScriptTest, MembersReadAndWriteFramesSequencesAndEntries) {
  // Resource 8 waits at its leading hold, where the frame reads 1. Frame 3 is entry 3, Show(2), so
  // param 1 gives code 2 and param 4 the 250 just written. Param 7 reads 0, direction 260 comes
  // back as 4, and frame 9 leaves frame 3 current. For b, param 1 still reads the end code -1
  // after 5 is written.
  Start(
      "a=ZQAnimation 0 0 8\nget a frame f1\nset a frame 3\nget a frame f3\nget a param 1 code\n"
      "set a param 4 250\nget a param 4 delay\nget a param 7 other\nset a drawDirection 260\n"
      "get a drawDirection d\nset a frame 9\nget a frame last\nsay f1 f3 code delay other d last\n"
      "b=ZQAnimation 0 0 6\nset b param 1 5\nget b param 1 end\nget b sequence s\nsay end s\nwait");
  Passes(30);
  EXPECT_EQ(said, (Lines{"1 3 2 250 0 4 3", "-1 1"}))
      << "frame numbers count frame entries; the end entry is never written";
  ZQAnimation* a = Named("a");
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a->State(), kAnimationPaused);
  EXPECT_EQ(a->Entry(3)->param, 250);
}

TEST_F(AnimationScriptTest, PlayWaitsUntilTheAnimationPausesOrEnds) {
  Start("a=ZQAnimation 0 0 9\nplay a }\nsay after-hold\nb=ZQAnimation 0 0 6\nplay b }\nsay after-end\nwait");
  // The last of these passes runs at 90 ms, just before the hold is due.
  Passes(10);
  EXPECT_TRUE(said.empty());
  Passes(5);
  EXPECT_EQ(said, Lines{"after-hold"}) << "at the hold, 100 ms in";
  Passes(20);
  EXPECT_EQ(said, (Lines{"after-hold", "after-end"})) << "at the end entry, which pauses nothing";
  ZQAnimation* b = Named("b");
  ASSERT_NE(b, nullptr);
  EXPECT_FALSE(b->IsVisible());
}

TEST_F(AnimationScriptTest, HandlersMayDropTheAnimationThatFiredThem) {
  Start(
      "a=ZQAnimation 0 0 9\nset a paused onpaused\nb=ZQAnimation 0 0 10\nset b special onspecial\nwait\n"
      "procedure onpaused\n[\nsay paused\ndrop a\n]\nprocedure onspecial\n[\nsay special\ndrop b\n]\n");
  // The third statement creates b 20 ms after a, so its special entry comes up after the hold of a
  // and the two lines have a fixed order.
  Passes(30);
  EXPECT_EQ(said, (Lines{"paused", "special"}));
  EXPECT_EQ(Named("a"), nullptr);
  EXPECT_EQ(Named("b"), nullptr);
  EXPECT_EQ(Stage().Trinkets().Count(), 0);
}

}  // namespace
