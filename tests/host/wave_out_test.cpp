#include "host/wave_out.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "engine/platform/sound.h"
#include "engine/platform/stream.h"
#include "host/clock.h"
#include "host/sdl/sdl_wave_out.h"
#include "tests/support/scoped_environment.h"
#include "tests/support/temp_folder.h"
#include "tests/support/wave_files.h"

namespace {

struct Buffers {
  explicit Buffers(size_t count) : bytes(count, std::vector<uint8_t>(1024, 128)), headers(count) {
    for (size_t i = 0; i < count; ++i) {
      headers[i].data = bytes[i].data();
      headers[i].length = 1024;
    }
  }
  std::vector<std::vector<uint8_t>> bytes;
  std::vector<host::WaveBuffer> headers;
};

// The program's choice: SDL's device, or the null one when SDL has none.
class WaveOutTest : public ::testing::Test {
 protected:
  // Each test starts SDL's audio afresh with the driver it names.
  void SetUp() override {
    host::ResetSdlAudio();
    host::UseSdlWaveOut();
  }
  void TearDown() override {
    host::SetWaveOutFactory(nullptr);
    host::UseRealClock();
  }
};

}  // namespace

TEST_F(WaveOutTest, NullDeviceCompletesBuffersAsTheClockAdvances) {
  host::UseFakeClock();
  auto device = host::OpenNullWaveOut(8000);  // 1024 bytes last 128 ms
  ASSERT_NE(device, nullptr);
  Buffers buffers(3);
  host::AdvanceFakeClock(5000);  // time before anything is written is not played
  device->Write(buffers.headers[0]);
  device->Write(buffers.headers[1]);
  host::AdvanceFakeClock(127);
  EXPECT_FALSE(device->IsDone(buffers.headers[0]));
  host::AdvanceFakeClock(1);
  EXPECT_TRUE(device->IsDone(buffers.headers[0]));
  EXPECT_FALSE(device->IsDone(buffers.headers[1]));

  device->Pause();
  host::AdvanceFakeClock(1000);
  EXPECT_FALSE(device->IsDone(buffers.headers[1])) << "a paused device keeps its place";
  device->Restart();
  host::AdvanceFakeClock(127);
  EXPECT_FALSE(device->IsDone(buffers.headers[1]));
  host::AdvanceFakeClock(1);
  EXPECT_TRUE(device->IsDone(buffers.headers[1]));

  device->Write(buffers.headers[2]);
  EXPECT_FALSE(device->IsDone(buffers.headers[2]));
  device->Reset();
  EXPECT_TRUE(device->IsDone(buffers.headers[2]));
}

TEST_F(WaveOutTest, RatesOutsideTheRangeAreRefused) {
  EXPECT_EQ(host::OpenNullWaveOut(0), nullptr);
  EXPECT_EQ(host::OpenNullWaveOut(host::kMaxWaveRate + 1), nullptr);
  EXPECT_EQ(host::OpenWaveOut(host::kMinWaveRate - 1), nullptr);
  EXPECT_NE(host::OpenNullWaveOut(host::kMinWaveRate), nullptr);
}

TEST_F(WaveOutTest, WithoutASoundCardTheNullDeviceStandsIn) {
  ScopedEnvironment driver("SDL_AUDIODRIVER", "no-such-driver");
  host::UseFakeClock();
  testing::internal::CaptureStderr();
  auto device = host::OpenWaveOut(22050);
  ASSERT_NE(device, nullptr);
  EXPECT_EQ(device->Rate(), 22050u);
  // SDL is asked for a device once the first buffer comes; the buffer waits
  // for the answer, then plays on the null device by the clock (1024 bytes
  // last 46.4 ms).
  Buffers buffers(2);
  device->Write(buffers.headers[0]);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (!device->IsDone(buffers.headers[0]) && std::chrono::steady_clock::now() < deadline) {
    host::AdvanceFakeClock(1);
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  EXPECT_TRUE(device->IsDone(buffers.headers[0]));
  device->Write(buffers.headers[1]);
  host::AdvanceFakeClock(46);
  EXPECT_FALSE(device->IsDone(buffers.headers[1]));
  host::AdvanceFakeClock(1);
  EXPECT_TRUE(device->IsDone(buffers.headers[1]));
  device.reset();
  // Said once, in the game's own words: the name of SDL's backend is no news to a player.
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "Tamsel: no sound device could be opened; the game plays silently\n");

  // The game's device test succeeds on it.
  EXPECT_EQ(TestAudioDevice(0), 1);
}

// A generated sound played by the mixer through SDL's disk driver, which
// writes what the device plays to a file.
TEST_F(WaveOutTest, SoundReachesTheSdlDiskDriver) {
  TempFolder folder;
  const std::string output = folder.File("played.raw");
  ScopedEnvironment driver("SDL_AUDIODRIVER", "disk");
  ScopedEnvironment file("SDL_DISKAUDIOFILE", output);
  ScopedEnvironment delay("SDL_DISKAUDIODELAY", "1");

  const std::vector<uint8_t> samples = SamplePattern(5000, 3);
  const std::vector<uint8_t> wave = RiffWave(samples, 22050);
  ZQIStreamMem stream(static_cast<int32_t>(wave.size()), wave.data());
  {
    ZQWaveSound sound(&stream, true);
    ASSERT_EQ(sound.Play(0), 1) << "SDL's disk driver could not be opened";
    EXPECT_FALSE(sound.IsAudible());
  }
  CloseWaveOut();

  const std::string played = folder.Read("played.raw");
  const std::string wanted(samples.begin(), samples.end());
  EXPECT_NE(played.find(wanted), std::string::npos) << played.size() << " bytes written";
}
