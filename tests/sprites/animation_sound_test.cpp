// Sound cues: waiting for the sound to be heard, the latency measured, cues
// stepped over when nothing can be heard, pauses that wait for cue sounds,
// and copies that share the loaded sounds.
#include <gtest/gtest.h>

#include "engine/platform/sound.h"
#include "engine/platform/stream.h"
#include "tests/sprites/animation_fixture.h"
#include "tests/support/fake_wave_out.h"
#include "tests/support/wave_files.h"

namespace {

constexpr int16_t kCueId = 7;

// Three buffers of sound.
const std::vector<uint8_t>& CueWave() {
  static const std::vector<uint8_t> wave = RiffWave(SamplePattern(3000), 22050);
  return wave;
}

ZQIStream* LoadCueWave(int16_t id) {
  if (id != kCueId) return nullptr;
  return new ZQIStreamMem(static_cast<int32_t>(CueWave().size()), CueWave().data());
}

class AnimationSoundTest : public AnimationTest {
 protected:
  void SetUp() override {
    AnimationTest::SetUp();
    ZQAnimation::SetSoundLoaderHook(LoadCueWave);
  }
  void TearDown() override {
    AnimationTest::TearDown();
    CloseWaveOut();
  }
  // The device plays every queued buffer, and the mixer retires them.
  void PlayOut() {
    for (int round = 0; round < 20 && device_.Queued() > 0; ++round) {
      device_.PlayAll();
      PumpSound();
    }
  }

  FakeWaveOut device_;
};

TEST_F(AnimationSoundTest, TheFrameAfterACueWaitsUntilItsSoundIsHeard) {
  ZQAnimation* animation = Make(TestAseq({{Show(0), Cue(kCueId), Show(1), Show(2), kLoop, kEnd}}));
  EXPECT_EQ(ShownFrames(animation, 1), "0");
  // The cue's step comes early by the sound latency, 5 ms until one is measured.
  EXPECT_EQ(ShownFrames(animation, 1, 94), "0");
  EXPECT_EQ(device_.Queued(), 0);
  EXPECT_EQ(ShownFrames(animation, 1, 1), "0");
  EXPECT_EQ(device_.Queued(), 3) << "the cue's sound is queued";
  EXPECT_EQ(ShownFrames(animation, 2, 10), "0 0") << "waiting for the sound to be heard";
  EXPECT_EQ(animation->State(), kAnimationPaused);

  PumpSound();  // its first buffer plays: the sound is heard
  EXPECT_EQ(animation->State(), kAnimationCueStarted);
  EXPECT_EQ(ShownFrames(animation, 1, 10), "1") << "shown at the next tick, 30 ms after the cue";
  EXPECT_EQ(ShownFrames(animation, 2), "2 0");
  PlayOut();
  // The next cue is due 30 ms early: 70 ms after the frame before it.
  EXPECT_EQ(ShownFrames(animation, 1, 60), "0");
  EXPECT_EQ(device_.Queued(), 0);
  EXPECT_EQ(ShownFrames(animation, 1, 10), "0");
  EXPECT_EQ(device_.Queued(), 3) << "the cue starts its sound again";
}

TEST_F(AnimationSoundTest, CuesAreSteppedOverWhenNoSoundCanBeHeard) {
  struct Case {
    const char* name;
    std::function<void(ZQAnimation&)> prepare;
    const char* shown;
  };
  const Case cases[] = {
      {"a device that plays waits for the sound", [](ZQAnimation&) {}, "0 0 0 0"},
      {"a device that cannot open", [this](ZQAnimation&) { device_.FailOpens(true); }, "0 1 0 1"},
      {"sound cues off", [](ZQAnimation& animation) { animation.SetSoundOn(0); }, "0 1 0 1"},
      {"no sound loader", [](ZQAnimation&) { ZQAnimation::SetSoundLoaderHook(nullptr); }, "0 1 0 1"},
      {"no such sound", [](ZQAnimation& animation) { animation.SetEntry(kAseqSoundCue, 0, 0, 99, 1); }, "0 1 0 1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ZQAnimation* animation = Make(TestAseq({{Show(0), Cue(kCueId), Show(1), kLoop, kEnd}}));
    c.prepare(*animation);
    EXPECT_EQ(ShownFrames(animation, 4), c.shown);
    DestroyObject(animation);
    device_.FailOpens(false);
    ZQAnimation::SetSoundLoaderHook(LoadCueWave);
  }
}

// A paused callback that waits holds the pause back until the cue sounds
// have finished; the "paused" handler may then destroy the animation from
// inside the sound's finished hook.
TEST_F(AnimationSoundTest, APauseWaitsForCueSoundsWhenAskedTo) {
  ZQAnimation* animation = Make(TestAseq({{Cue(kCueId), Show(0), kHold, Show(1), kLoop, kEnd}}));
  int callbacks = 0;
  const CallFunction callback([&callbacks] { ++callbacks; });
  animation->SetPausedCallback(&callback, true);
  on_event_ = [](const std::string& event, ZQAnimation& fired) {
    if (event == "paused") DestroyObject(&fired);
  };
  const ZQWeak<ZQAnimation> held(animation);

  EXPECT_EQ(ShownFrames(animation, 1), "0");
  PumpSound();
  EXPECT_EQ(ShownFrames(animation, 3), "0 1 1") << "paused at the hold";
  EXPECT_EQ(callbacks, 0) << "the sound still plays";
  EXPECT_TRUE(events_.empty());

  PlayOut();
  EXPECT_EQ(callbacks, 1);
  EXPECT_EQ(events_, std::vector<std::string>{"a paused"});
  EXPECT_FALSE(held.Get()) << "destroyed by its handler";
  EXPECT_EQ(Stage().Trinkets().Count(), 0);
}

// Copies share the loaded sounds. A copy destroyed while the cue it started
// plays is never called back, and the source plays the sound on.
TEST_F(AnimationSoundTest, ACopyDestroyedWhileItsCueSoundPlaysIsNotCalledBack) {
  ZQAnimation* source = Make(TestAseq({{Cue(kCueId), Show(0), Show(1), kLoop, kEnd}}));
  source->LoadSounds(-1);
  source->Stop();
  auto* copy = static_cast<ZQAnimation*>(source->Clone());
  copy->Play();
  EXPECT_EQ(ShownFrames(copy, 1), "0");
  EXPECT_EQ(device_.Queued(), 3) << "the copy started the shared sound";
  PumpSound();
  EXPECT_EQ(copy->State(), kAnimationCueStarted);
  DestroyObject(copy);

  PlayOut();
  EXPECT_EQ(device_.Played().size(), 3u) << "the sound played to its end";
  EXPECT_EQ(source->State(), kAnimationPaused) << "nothing of the copy's reached the source";

  source->Resume();
  EXPECT_EQ(ShownFrames(source, 1), "0");
  EXPECT_EQ(source->State(), kAnimationPaused) << "the source waits for the sound it started";
  PumpSound();
  EXPECT_EQ(source->State(), kAnimationCueStarted);
}

}  // namespace
