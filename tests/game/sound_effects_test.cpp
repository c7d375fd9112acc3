// Sound effects from the game's resource files on a fake wave-out device:
// an effect played once frees itself when it has been heard, a waiting play
// returns when the sound has ended, a looping one is never waited for, and
// an effect that cannot play is dropped at once.
#include "game/stage/sound_effects.h"

#include <gtest/gtest.h>

#include "engine/platform/file_cache.h"
#include "engine/platform/ne_reader.h"
#include "engine/platform/search_path.h"
#include "engine/platform/sound.h"
#include "game/app/module_state.h"
#include "game/base/resource_folders.h"
#include "tests/game/game_fixture.h"
#include "tests/support/fake_wave_out.h"
#include "tests/support/wave_files.h"

namespace {

class SoundEffectTest : public GameFolderTest {
 protected:
  void SetUp() override {
    GameFolderTest::SetUp();
    CreateFileCacheLock();
    WriteResourceFile("Data/RSC/sounds.rsc", {GameResource("WAVE", 21, RiffWave(SamplePattern(3000), 22050))});
    ASSERT_TRUE(SetUpResourceFolders());
  }
  void TearDown() override {
    StopAllSoundEffects();
    ResetSoundDevice();
    ReleaseResourceFiles();
    ClearSearchPath();
    FreeNETableCache();
    GameFolderTest::TearDown();
    DeleteFileCacheLock();
  }
  void PlayToEnd() {
    for (int round = 0; round < 100 && device_.Queued() > 0; ++round) {
      device_.PlayAll();
      PumpSound();
    }
  }

  FakeWaveOut device_;
};

TEST_F(SoundEffectTest, AnEffectPlayedOnceFreesItselfWhenHeard) {
  PlaySoundEffect(21, true, 1);
  PlaySoundEffect(99, true, 1);
  PlaySoundEffect(-1, true, 1);
  EXPECT_EQ(SoundEffectCount(), 1) << "missing resources play nothing";
  PlayToEnd();
  EXPECT_EQ(SoundEffectCount(), 0);
  EXPECT_EQ(device_.PlayedBytes().size(), 3u * 1024);
}

TEST_F(SoundEffectTest, WaitingEndsWithTheSoundAndNeverOnALoop) {
  device_.PlayWhenPolled(true);
  PlaySoundEffect(21, false, 1);
  EXPECT_EQ(SoundEffectCount(), 0) << "heard to its end, and freed by its own finished hook";
  PlaySoundEffect(21, false, -1);
  EXPECT_EQ(SoundEffectCount(), 1) << "a loop returns at once and plays on";
  StopAllSoundEffects();
  EXPECT_EQ(SoundEffectCount(), 0);
}

TEST_F(SoundEffectTest, TheGamesResetStopsEveryEffectAndClosesTheDevice) {
  TestAudioDevice(1);
  PlaySoundEffect(21, true, -1);
  ASSERT_EQ(SoundEffectCount(), 1);
  ResetGameState();
  EXPECT_EQ(SoundEffectCount(), 0);
  EXPECT_FALSE(device_.IsOpen()) << "not kept open any more";
}

TEST_F(SoundEffectTest, AnEffectThatCannotPlayIsDropped) {
  device_.FailOpens(true);
  PlaySoundEffect(21, true, 3);
  EXPECT_EQ(SoundEffectCount(), 0);
}

}  // namespace
