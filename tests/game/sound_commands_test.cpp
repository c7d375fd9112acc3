// The background music on the fake clock and a fake wave-out device: fades
// step with the 60 ticks of a second, a new start ends any fade left from the
// music before, fades of no time set their end volume at once, and the
// commands read their arguments as scripts write them.
#include "game/stage/sound_commands.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>

#include "engine/platform/application.h"
#include "engine/platform/file_cache.h"
#include "engine/platform/input.h"
#include "engine/platform/sound.h"
#include "engine/script/command.h"
#include "game/base/resource_folders.h"
#include "game/stage/pause_everything.h"
#include "game/stage/sound_effects.h"
#include "host/clock.h"
#include "tests/game/game_fixture.h"
#include "tests/support/fake_wave_out.h"
#include "tests/support/wave_files.h"

namespace {

// The commands below name these ids as text, "40" and "21", so both places must change together.
constexpr int16_t kMusic = 40;
constexpr int16_t kEffect = 21;

// Runs the commands against resource files written into the test's folder. The lock of the file
// cache is made before those files are set up and deleted after the base tear-down, which still
// releases them.
class SoundCommandTest : public GameFolderTest {
 protected:
  void SetUp() override {
    GameFolderTest::SetUp();
    CreateFileCacheLock();
    WriteResourceFile("Data/RSC/sounds.rsc", {GameResource("WAVE", kMusic, RiffWave(SamplePattern(30000), 22050)),
                                              GameResource("WAVE", kEffect, RiffWave(SamplePattern(3000), 22050))});
    ASSERT_TRUE(SetUpResourceFolders());
    app_ = std::make_unique<ZQApplication>(kDisplayScreen, ZQRect(0, 0, 640, 480), ZQColor(0, 0, 0), 8);
    RegisterSoundCommands();
  }
  void TearDown() override {
    ShutDownGameSound();
    app_.reset();
    ReleaseScriptCommands();
    ResetSoundDevice();
    // The folder's own tear-down releases the resource files.
    GameFolderTest::TearDown();
    DeleteFileCacheLock();
  }

  // Moves the clock to `ticks` after `from` and runs one pass of the loop.
  void PassAt(uint32_t from, uint32_t ticks) {
    while (GetTicks() - from < ticks) host::AdvanceFakeClock(1);
    // The idle task calls Quit, so Run returns after one pass. The task is lent by raw pointer and
    // leads through the binder to stop, so all three must live until Run is back.
    struct Stop {
      ZQApplication* app;
      void Run() { app->Quit(); }
    } stop{app_.get()};
    const ZQMemberBinder<Stop> body(&stop, &Stop::Run);
    const ZQOwned<ZQIdleTask> task = MakeOwned<ZQIdleTask>(&body, UINT32_MAX);
    app_->AddIdleTask(task.get());
    app_->Run();
  }

  FakeWaveOut device_;
  std::unique_ptr<ZQApplication> app_;
};

// Start is read before the command, so the ticks count from the beginning of the fade. Two seconds
// are 120 ticks: after 60 the volume is 70 * 60 / 120 = 35.
TEST_F(SoundCommandTest, AFadeInStepsWithTheTicksAndEnds) {
  const uint32_t start = GetTicks();
  RunCommand("StartBackgroundMusic", {"40", "70", "2"});
  EXPECT_EQ(MusicVolume(), 0);
  PassAt(start, 60);
  EXPECT_EQ(MusicVolume(), 35);
  PassAt(start, 120);
  EXPECT_EQ(MusicVolume(), 70);
  EXPECT_FALSE(IsMusicFading());
}

// Zero and negative volumes count as none given; the default is 100 until DefaultVolume sets
// another, here 45.
TEST_F(SoundCommandTest, NoUsableVolumeMeansTheDefault) {
  EXPECT_TRUE(MusicFlag()) << "music sounds before the player's progress says otherwise";
  RunCommand("StartBackgroundMusic", {"40", "0", "0"});
  EXPECT_EQ(MusicVolume(), 100);
  RunCommand("DefaultVolume", {"45"});
  RunCommand("StartBackgroundMusic", {"40", "-3", "0"});
  EXPECT_EQ(MusicVolume(), 45);
}

TEST_F(SoundCommandTest, ANewStartEndsTheFadeOutOfTheMusicBefore) {
  for (const char* fade_in : {"0", "1"}) {
    SCOPED_TRACE(fade_in);
    RunCommand("StartBackgroundMusic", {"40", "80", "0"});
    uint32_t start = GetTicks();
    RunCommand("StopBackgroundMusic", {"2"});
    PassAt(start, 60);
    // Sixty of the fade's 120 ticks have passed, so 80 is down to 40 and the new start falls in
    // the middle of it.
    EXPECT_EQ(MusicVolume(), 40);
    start = GetTicks();
    RunCommand("StartBackgroundMusic", {"40", "60", fade_in});
    const bool fades = fade_in[0] == '1';
    EXPECT_EQ(IsMusicFading(), fades);
    PassAt(start, 30);
    EXPECT_EQ(MusicVolume(), fades ? 30 : 60) << "the old fade-out pulls nothing down";
    // The old fade-out had 60 ticks left at the new start, so by now it would have silenced the
    // music if it still ran.
    PassAt(start, 200);
    EXPECT_EQ(MusicVolume(), 60);
    EXPECT_FALSE(IsMusicFading());
  }
}

TEST_F(SoundCommandTest, AFadeOutDuringAFadeInStartsFromItsTarget) {
  uint32_t start = GetTicks();
  RunCommand("StartBackgroundMusic", {"40", "80", "2"});
  PassAt(start, 60);
  EXPECT_EQ(MusicVolume(), 40);
  start = GetTicks();
  RunCommand("StopBackgroundMusic", {"1"});
  PassAt(start, 30);
  // The fade-out runs from the target 80, not from the 40 reached: half of its 60 ticks leaves 40,
  // where a start from 40 would leave 20.
  EXPECT_EQ(MusicVolume(), 40);
  PassAt(start, 60);
  EXPECT_EQ(MusicVolume(), 0) << "silent, still there until the next start";
  EXPECT_FALSE(IsMusicFading());
}

// A volume of 0 means the music is there but silent, -1 that there is none. The argument's first
// character picks between the two: " 0" begins with a blank, so it silences the music and does not
// delete it.
TEST_F(SoundCommandTest, StopArgumentsThatReadAsNoTime) {
  // Not empty and not starting with 0, but no time: silent at once, no fade.
  for (const char* argument : {" 0", "x", "-2"}) {
    SCOPED_TRACE(argument);
    RunCommand("StartBackgroundMusic", {"40", "50", "0"});
    RunCommand("StopBackgroundMusic", {argument});
    EXPECT_EQ(MusicVolume(), 0);
    EXPECT_FALSE(IsMusicFading());
  }
  for (const char* argument : {"0", ""}) {
    SCOPED_TRACE(argument);
    RunCommand("StartBackgroundMusic", {"40", "50", "0"});
    RunCommand("StopBackgroundMusic", {argument});
    EXPECT_EQ(MusicVolume(), -1) << "stopped and deleted at once";
  }
}

TEST_F(SoundCommandTest, WithTheMusicFlagClearMusicWaitsForTheEndOfAPause) {
  SetMusicFlag(false);
  RunCommand("StartBackgroundMusic", {"40", "50", "0"});
  // No music is made yet, but the request is kept: the resume below starts it at its volume of 50.
  EXPECT_EQ(MusicVolume(), -1);
  SetMusicFlag(true);
  ResumeMusicAfterPause();
  EXPECT_EQ(MusicVolume(), 50);
}

TEST_F(SoundCommandTest, PausingEverythingMayKeepTheMusic) {
  RunCommand("StartBackgroundMusic", {"40", "50", "0"});
  for (const bool keep_music : {true, false}) {
    PauseEverything(keep_music);
    // Pauses nest and the outer one decides about the music: this inner call does not ask to keep
    // it, yet kept music plays on. Two resumes match the two pauses.
    PauseEverything(false);
    EXPECT_EQ(IsMusicPlaying(), keep_music);
    ResumeEverything();
    EXPECT_EQ(IsMusicPlaying(), keep_music) << "the inner resume changes nothing";
    ResumeEverything();
    EXPECT_TRUE(IsMusicPlaying());
    EXPECT_EQ(MusicVolume(), 50);
  }
}

TEST_F(SoundCommandTest, EffectsByIdAndAWaitingLoopReturns) {
  device_.PlayWhenPolled(true);
  RunCommand("PlaySFX", {"21", "1", "1"});
  RunCommand("PlaySFX", {"21", "0", "1"});
  EXPECT_EQ(SoundEffectCount(), 2) << "a looping effect is never waited for";
  // Two effects share id 21 and one call stops one of them, so the count goes from 2 to 1.
  RunCommand("StopSFX", {"21"});
  EXPECT_EQ(SoundEffectCount(), 1);
  RunCommand("StopAllSFX", {});
  EXPECT_EQ(SoundEffectCount(), 0);
}

}  // namespace
