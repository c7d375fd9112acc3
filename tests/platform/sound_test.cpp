/*
 * Drives the sound mixer against a fake wave device, so that a test decides when a buffer has
 * played. Play mixes a sound into the device's queue of 1024-byte buffers; the test then lets some
 * of them play and calls PumpSound, which fires the started and finished hooks and queues more.
 * Results are read back from the bytes the device played and from the hook logs. The sounds of a
 * test share one device, so the order of Play, Pause, Stop and pump calls decides which buffer
 * each is heard in. Later fixtures repeat this with resource streams and inside the application
 * loop.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/platform/application.h"
#include "engine/platform/resource_registry.h"
#include "engine/platform/sound.h"
#include "engine/platform/stream.h"
#include "host/clock.h"
#include "host/display.h"
#include "host/message_queue.h"
#include "host/window_constants.h"
#include "tests/platform/rsc_fixture.h"
#include "tests/support/call_function.h"
#include "tests/support/fake_wave_out.h"
#include "tests/support/headless_fixture.h"
#include "tests/support/wave_files.h"

namespace {

// Bytes in one mixer buffer. A sample is one unsigned byte with 128 as silence, so at 22050 Hz a
// buffer lasts about 46 ms.
constexpr size_t kBuffer = 1024;

// A sound over a RIFF file in memory, with its started and finished hooks logged.
struct TestSound {
  // Takes bare samples and wraps them in a RIFF file; the other constructor takes a complete
  // resource, so a test can also pass a different format or bytes that are no sound at all.
  TestSound(std::vector<uint8_t> samples, uint32_t rate = 22050, std::string name = "sound", bool preload = true)
      : TestSound(RiffWave(samples, rate), std::move(name), preload) {}
  TestSound(std::vector<uint8_t> resource, std::string name, bool preload)
      : bytes(std::move(resource)),
        stream(static_cast<int32_t>(bytes.size()), bytes.data()),
        sound(std::make_unique<ZQWaveSound>(&stream, preload)) {
    LogTo(nullptr, std::move(name));
  }
  // Sends both hooks to a shared log, which keeps the order of events across several sounds, or to
  // the sound's own log when shared_log is null. The hooks hold the address of the log, so that
  // log must stay in place for as long as the sound can fire them.
  void LogTo(std::vector<std::string>* shared_log, std::string name) {
    std::vector<std::string>* target = shared_log ? shared_log : &log;
    const CallFunction started([target, name](ZQValue) { target->push_back(name + " started"); });
    const CallFunction finished([target, name](ZQValue) { target->push_back(name + " finished"); });
    // Both callbacks are locals that are gone before the sound plays, so the tests rely on the
    // setters not holding on to these addresses.
    sound->SetStartedHook(&started);
    sound->SetFinishedHook(&finished);
  }

  // The order of these members matters: the stream points into bytes and the sound reads from the
  // stream, so they are built in this order and the sound is destroyed before what it reads from.
  std::vector<uint8_t> bytes;
  ZQIStreamMem stream;
  std::unique_ptr<ZQWaveSound> sound;
  std::vector<std::string> log;
};

// A chunked stream over bytes in memory that counts its reads, and those made
// while the mixer holds the device locked.
class WatchedStream : public ZQIStream {
 public:
  WatchedStream(std::vector<uint8_t> bytes, const FakeWaveOut& device) : bytes_(std::move(bytes)), device_(device) {
    Configure(0, nullptr);
    SetTotalSize(static_cast<int32_t>(bytes_.size()));
  }
  const char* ClassName() const override { return "WatchedStream"; }
  ZQIStream* Clone() const override { return nullptr; }
  int reads = 0;
  int reads_while_locked = 0;

 protected:
  bool OpenSource() override { return true; }
  // Copies straight from the given offset without a range check, so offset + length must stay
  // within the total size set in the constructor. The lock is looked at during the read itself,
  // which is the moment that counts.
  int32_t ReadSource(int32_t offset, uint8_t* destination, int32_t length) override {
    ++reads;
    if (device_.IsLocked()) ++reads_while_locked;
    std::copy_n(bytes_.begin() + offset, length, destination);
    return length;
  }

 private:
  std::vector<uint8_t> bytes_;
  const FakeWaveOut& device_;
};

std::vector<uint8_t> Constant(size_t count, uint8_t value) { return std::vector<uint8_t>(count, value); }

// The range is not checked: from + count must not exceed bytes.size(), which is why many tests
// first assert how many buffers were played.
std::vector<uint8_t> Slice(const std::vector<uint8_t>& bytes, size_t from, size_t count) {
  return std::vector<uint8_t>(bytes.begin() + static_cast<std::ptrdiff_t>(from),
                              bytes.begin() + static_cast<std::ptrdiff_t>(from + count));
}

// `data` followed by silence up to a whole buffer.
std::vector<uint8_t> Padded(std::vector<uint8_t> data) {
  data.resize(kBuffer, 128);
  return data;
}

// Fixture with one fake device and a clock that moves when a test advances it. The device is a
// member, so it still exists when TearDown resets the mixer, and sounds local to a test body are
// already gone by then.
class SoundTest : public ::testing::Test {
 protected:
  void SetUp() override { host::UseFakeClock(); }
  void TearDown() override {
    ResetSoundDevice();
    host::UseRealClock();
  }

  // Plays every queued buffer and pumps until the device has nothing queued.
  void PlayToEnd() {
    // Playing comes before pumping, because the pump can only retire what has played. The limit
    // turns a sound that keeps refilling the queue, such as an endless loop, into a failure
    // instead of a hang.
    for (int round = 0; round < 1000; ++round) {
      device_.PlayAll();
      PumpSound();
      if (device_.Queued() == 0) return;
    }
    FAIL() << "the mixer never ran dry";
  }
  // Plays `count` buffers and pumps once.
  void PlayAndPump(int count) {
    device_.Play(count);
    PumpSound();
  }

  FakeWaveOut device_;
};

}  // namespace

// 3000 samples make two full buffers and 952 bytes of a third, which is filled up with 72 bytes of
// silence. The duration is in milliseconds and truncated: 3000 * 1000 / 22050 = 136.
TEST_F(SoundTest, ASoundFillsWholeBuffersAndThePadding) {
  const std::vector<uint8_t> samples = SamplePattern(3000);
  TestSound test(samples);
  EXPECT_EQ(test.sound->Duration(), 3000 * 1000 / 22050);
  ASSERT_EQ(test.sound->Play(1), 1);
  EXPECT_EQ(device_.Rate(), 22050u);
  EXPECT_EQ(device_.Queued(), 3);

  PlayToEnd();
  ASSERT_EQ(device_.Played().size(), 3u);
  EXPECT_EQ(device_.Played()[0], Slice(samples, 0, 1024));
  EXPECT_EQ(device_.Played()[1], Slice(samples, 1024, 1024));
  EXPECT_EQ(device_.Played()[2], Padded(Slice(samples, 2048, 952)));
  EXPECT_EQ(test.log, (std::vector<std::string>{"sound started", "sound finished"}));
  EXPECT_FALSE(test.sound->IsAudible());
  EXPECT_FALSE(device_.IsOpen()) << "the device closes with the last sound unless kept open";
}

// Hooks fire from the pump and follow what is heard, not what is queued: all three buffers are
// queued by Play, but after two have played the sound is still audible at byte 2048. Once the
// third has played it is finished, and its position goes back to 0.
TEST_F(SoundTest, StartedFiresWhenTheFirstBufferPlaysAndFinishedAfterTheLast) {
  TestSound test(SamplePattern(3000));
  test.sound->Play(1);
  PumpSound();
  EXPECT_EQ(test.log, (std::vector<std::string>{"sound started"})) << "the first buffer is the oldest: it plays";
  EXPECT_TRUE(test.sound->IsAudible());
  PlayAndPump(2);
  EXPECT_EQ(test.sound->BytesPlayed(), 2048);
  EXPECT_EQ(test.log.size(), 1u);
  PlayAndPump(1);
  EXPECT_EQ(test.log, (std::vector<std::string>{"sound started", "sound finished"}));
  EXPECT_EQ(test.sound->BytesPlayed(), 0);
}

// Samples are summed around the silence value: first + second - 128, held within 0 to 255. So 200
// + 200 gives 272, clipped to 255; 10 + 10 gives -108, clipped to 0; and 150 + 140 gives 162.
TEST_F(SoundTest, SoundsAreSummedAndClipped) {
  struct Case {
    uint8_t first, second, mixed;
  };
  for (const Case& c : {Case{200, 200, 255}, Case{10, 10, 0}, Case{200, 56, 128}, Case{150, 140, 162}}) {
    SCOPED_TRACE(testing::Message() << int{c.first} << " + " << int{c.second});
    device_.ClearPlayed();
    TestSound first(Constant(30 * kBuffer, c.first), 22050, "first");
    TestSound second(Constant(30 * kBuffer, c.second), 22050, "second");
    first.sound->Play(1);
    second.sound->Play(1);  // mixed into the queued buffers from the fifth on
    PlayToEnd();
    const auto& played = device_.Played();
    // The second sound enters at buffer 4 and is 30 buffers long, so it ends with buffer 33.
    // Buffers 0 to 3 hold the first sound alone, 4 to 29 both, and 30 to 33 the second alone.
    ASSERT_EQ(played.size(), 34u);
    for (size_t i = 0; i < played.size(); ++i) {
      const uint8_t expected = i < 4 ? c.first : i < 30 ? c.mixed : c.second;
      ASSERT_EQ(played[i], Constant(kBuffer, expected)) << "buffer " << i;
    }
  }
}

TEST_F(SoundTest, VolumeScalesThroughTheTableAndReachesQueuedBuffers) {
  std::vector<uint8_t> samples(2 * kBuffer);
  // Each sample equals its index modulo 256, so first[n] below shows what the volume table makes
  // of sample value n.
  for (size_t i = 0; i < samples.size(); ++i) samples[i] = static_cast<uint8_t>(i);
  TestSound test(samples);
  test.sound->SetVolume(50);
  test.sound->Play(1);
  PlayAndPump(1);
  test.sound->SetVolume(130);  // clamped to 100, and the queued second buffer is mixed again
  EXPECT_EQ(test.sound->Volume(), 100);
  PlayToEnd();
  const auto& first = device_.Played()[0];
  // A sample is scaled by its distance from 128: at volume 50, sample 0 gives -128 * 50 / 100 =
  // -64 and so 64, and sample 255 gives 127 * 50 / 100 = 63 and so 191.
  EXPECT_EQ(first[0], 64);
  EXPECT_EQ(first[255], 191);
  EXPECT_EQ(first[128], 128);
  EXPECT_EQ(first[129], 128);  // (1 * 50 / 100) truncates to 0
  EXPECT_EQ(first[127], 128);
  EXPECT_EQ(first[1], 65);  // -127 * 50 / 100 = -63
  EXPECT_EQ(device_.Played()[1], Slice(samples, kBuffer, kBuffer));

  test.sound->SetVolume(-5);
  EXPECT_EQ(test.sound->Volume(), 0);
  device_.ClearPlayed();
  test.sound->Play(1);
  PlayToEnd();
  // At volume 0 the sound still takes its two buffers, filled with silence, rather than being
  // skipped.
  EXPECT_EQ(device_.PlayedBytes(), Constant(2 * kBuffer, 128));
}

// Each pass starts on a new buffer. 1500 samples fill one buffer and 476 bytes of the next, whose
// rest is silence, so three passes take six buffers and the passes are not joined without a gap.
TEST_F(SoundTest, LoopsPlayTheDataAgainWithHooksEachPass) {
  const std::vector<uint8_t> samples = SamplePattern(1500);
  TestSound test(samples);
  test.sound->SetLoopCount(3);
  test.sound->SetLoopCount(0);   // ignored
  test.sound->SetLoopCount(-2);  // ignored
  EXPECT_EQ(test.sound->LoopCount(), 3);
  test.sound->Play(1);
  PlayToEnd();
  ASSERT_EQ(device_.Played().size(), 6u);
  for (size_t pass = 0; pass < 3; ++pass) {
    EXPECT_EQ(device_.Played()[2 * pass], Slice(samples, 0, 1024));
    EXPECT_EQ(device_.Played()[2 * pass + 1], Padded(Slice(samples, 1024, 476)));
  }
  EXPECT_EQ(test.log, (std::vector<std::string>{"sound started", "sound finished", "sound started", "sound finished",
                                                "sound started", "sound finished"}));
}

TEST_F(SoundTest, EndlessLoopPlaysUntilStopped) {
  // The data is exactly one buffer long, so each buffer played is one whole pass and the log must
  // hold two entries for each.
  const std::vector<uint8_t> samples = SamplePattern(kBuffer);
  TestSound test(samples);
  test.sound->SetLoopCount(-1);
  test.sound->Play(1);
  EXPECT_EQ(device_.Queued(), 16) << "a sound alone fills the ring at once";
  for (int round = 0; round < 10; ++round) PlayAndPump(8);
  // Ten rounds ask for 80 buffers; the lower bound leaves open how far each pump refills the ring.
  ASSERT_GE(device_.Played().size(), 60u);
  for (const auto& buffer : device_.Played()) ASSERT_EQ(buffer, samples);
  // Every pass heard has started and finished; the next one has not been heard yet.
  ASSERT_EQ(test.log.size(), 2 * device_.Played().size());
  for (size_t i = 0; i < test.log.size(); ++i) EXPECT_EQ(test.log[i], i % 2 ? "sound finished" : "sound started");
  EXPECT_EQ(test.sound->Stop(), 1);
  // Stop adds no entry here, because each pass that was logged as started has also been logged as
  // finished.
  EXPECT_EQ(test.log.size(), 2 * device_.Played().size());
  EXPECT_EQ(device_.Queued(), 0);
}

// The pump reports how long it can be left alone. With an endless sound and a full ring that is
// one buffer, 1024 * 1000 / 22050 = 46 ms; with no sound, a paused device or a stopped sound there
// is nothing to wait for. A sound with an end leaves the ring partly filled, and the pump is then
// due at the next frame.
TEST_F(SoundTest, ThePumpSaysWhenItNextHasWork) {
  EXPECT_EQ(MillisecondsUntilSoundPump(), kIdleNotDue) << "no sound";
  TestSound music(SamplePattern(kBuffer));
  music.sound->SetLoopCount(-1);
  music.sound->Play(1);
  EXPECT_EQ(MillisecondsUntilSoundPump(), 1024u * 1000 / 22050) << "a full ring: once a buffer can have played";
  PauseAudio();
  EXPECT_EQ(MillisecondsUntilSoundPump(), kIdleNotDue) << "a paused device plays nothing";
  ResumeAudio();
  PlayAndPump(8);
  EXPECT_EQ(MillisecondsUntilSoundPump(), 1024u * 1000 / 22050) << "filled again";
  music.sound->Stop();
  EXPECT_EQ(MillisecondsUntilSoundPump(), kIdleNotDue) << "stopped";

  TestSound click(SamplePattern(3000));
  click.sound->Play(1);
  EXPECT_EQ(MillisecondsUntilSoundPump(), kIdleDueNextFrame) << "a sound that ends is told so in time";
  PlayToEnd();
  EXPECT_EQ(MillisecondsUntilSoundPump(), kIdleNotDue);
}

// Without data the loop count has no effect: even an endless loop ends after one buffer of
// silence, since a pass over nothing could otherwise repeat without getting anywhere. Both hooks
// still fire, once each.
TEST_F(SoundTest, EmptySoundsFinishAfterOneSilentBuffer) {
  for (int32_t loops : {1, 3, -1}) {
    SCOPED_TRACE(loops);
    device_.ClearPlayed();
    TestSound test(std::vector<uint8_t>{});
    test.sound->SetLoopCount(loops);
    ASSERT_EQ(test.sound->Play(1), 1);
    PlayToEnd();
    EXPECT_EQ(device_.PlayedBytes(), Constant(kBuffer, 128));
    EXPECT_EQ(test.log, (std::vector<std::string>{"sound started", "sound finished"}));
  }
}

TEST_F(SoundTest, PlayFailsWithoutADevice) {
  device_.FailOpens(true);
  TestSound test(SamplePattern(3000));
  EXPECT_EQ(test.sound->Play(1), 0);
  EXPECT_EQ(TestAudioDevice(1), 0);
  PumpSound();
  // The fake counts no open for attempts it refuses, so neither Play nor TestAudioDevice has
  // raised the number.
  EXPECT_EQ(device_.Opens(), 0);
  EXPECT_TRUE(test.log.empty());

  // A sound whose header is not understood has rate 0, which no device plays.
  device_.FailOpens(false);
  // Given as a complete resource, so these bytes get no RIFF header around them.
  TestSound unknown(std::vector<uint8_t>(5000, 'x'), "unknown", true);
  EXPECT_EQ(unknown.sound->Duration(), 0);
  EXPECT_EQ(unknown.sound->Play(1), 0);
  EXPECT_EQ(device_.Queued(), 0);
}

// One test opens the device twice, once for each rate, so the count goes from 0 to 2 and then to
// 4. The argument says whether the device stays open afterwards; when it does, it is left at 22050
// Hz, and a further test opens nothing.
TEST_F(SoundTest, TestAudioDeviceOpensAtBothRatesAndCanKeepTheDevice) {
  EXPECT_EQ(TestAudioDevice(0), 1);
  EXPECT_EQ(device_.Opens(), 2);
  EXPECT_FALSE(device_.IsOpen());
  EXPECT_EQ(TestAudioDevice(1), 1);
  EXPECT_EQ(device_.Opens(), 4);
  EXPECT_TRUE(device_.IsOpen());
  EXPECT_EQ(device_.Rate(), 22050u);
  EXPECT_EQ(TestAudioDevice(1), 1);
  EXPECT_EQ(device_.Opens(), 4) << "an open device answers at once";

  // Kept open, it stays open after a sound at its rate ends; another rate reopens it.
  TestSound same(SamplePattern(100), 22050);
  same.sound->Play(1);
  PlayToEnd();
  EXPECT_EQ(device_.Opens(), 4);
  EXPECT_TRUE(device_.IsOpen());
  TestSound other(SamplePattern(100), 11025);
  other.sound->Play(1);
  EXPECT_EQ(device_.Rate(), 11025u);
  EXPECT_EQ(device_.Opens(), 5);
}

// A new sound is mixed into buffers that are already queued, four after the oldest, or right
// behind the last one if fewer are queued. With 3 of 16 buffers played, the oldest is buffer 3 and
// the sound enters at 7; with only 2 queued it enters at 2.
TEST_F(SoundTest, ALateSoundEntersFourBuffersAfterThePlayingOne) {
  struct Case {
    size_t first_buffers;  // how long the first sound is, in buffers
    int played_before;     // buffers played (and retired) before the second starts
    size_t entry;          // buffer in which the second sound starts
  };
  for (const Case& c : {Case{16, 0, 4}, Case{16, 3, 7}, Case{10, 0, 4}, Case{4, 0, 4}, Case{2, 0, 2}}) {
    SCOPED_TRACE(testing::Message() << c.first_buffers << " buffers, " << c.played_before << " played");
    device_.ClearPlayed();
    // Constant silence adds nothing to the sum, so the late sound's samples come out of the mixer
    // unchanged and can be compared directly.
    TestSound first(Constant(c.first_buffers * kBuffer, 128), 22050, "first");
    const std::vector<uint8_t> late_samples = SamplePattern(2 * kBuffer);
    TestSound late(late_samples, 22050, "late");
    first.sound->Play(1);
    if (c.played_before > 0) PlayAndPump(c.played_before);
    late.sound->Play(1);
    // Stops one buffer short of the entry: for entry 4 with none played before, i runs from 0 to
    // 2, so buffers 0 to 2 play and buffer 3 is still ahead of the late sound.
    for (size_t i = c.played_before; i + 1 < c.entry; ++i) {
      PlayAndPump(1);
      EXPECT_TRUE(late.log.empty()) << "started before its first buffer, after buffer " << i;
    }
    PlayAndPump(1);  // its first buffer is the oldest now: it plays
    EXPECT_EQ(late.log, (std::vector<std::string>{"late started"}));
    PlayToEnd();
    const auto& played = device_.Played();
    ASSERT_GE(played.size(), c.entry + 2);
    EXPECT_EQ(played[c.entry - 1], Constant(kBuffer, 128));
    EXPECT_EQ(played[c.entry], Slice(late_samples, 0, kBuffer));
    EXPECT_EQ(played[c.entry + 1], Slice(late_samples, kBuffer, kBuffer));
  }
}

// All ten buffers are queued when the pause comes but three have been heard, so the sound has to
// go back to byte 3072. Carrying on from what was already mixed would lose the seven buffers the
// reset threw away.
TEST_F(SoundTest, PauseAndResumeGoOnFromTheFirstChunkNotHeard) {
  const std::vector<uint8_t> samples = SamplePattern(10 * kBuffer);
  TestSound test(samples);
  test.sound->Play(1);
  EXPECT_EQ(device_.Queued(), 10);
  PlayAndPump(3);
  EXPECT_EQ(test.sound->Pause(), 1);
  EXPECT_TRUE(test.sound->IsPaused());
  EXPECT_EQ(device_.Queued(), 0) << "the device is reset when nothing else plays";
  // A second Pause changes nothing and says so by returning 0.
  EXPECT_EQ(test.sound->Pause(), 0);
  PumpSound();
  EXPECT_EQ(device_.Played().size(), 3u);
  test.sound->Resume();
  EXPECT_FALSE(test.sound->IsPaused());
  PlayToEnd();
  EXPECT_EQ(device_.PlayedBytes(), samples);
  EXPECT_EQ(test.log, (std::vector<std::string>{"sound started", "sound finished"})) << "a pause is no new pass";
}

TEST_F(SoundTest, PausingOneOfTwoSoundsRemixesTheOther) {
  // The steady sound adds 10 to the other's samples, which are never 128
  // and never clip, so every byte the other adds can be told apart.
  TestSound steady(Constant(40 * kBuffer, 138), 22050, "steady");
  std::vector<uint8_t> samples(8 * kBuffer);
  // The values lie between 20 and 119, so with 10 added they reach at most 129 and cannot be
  // mistaken for the steady 138. The 60 at every 97th place breaks the pattern's period of 100, so
  // a chunk that is lost or repeated shows up in the comparison.
  for (size_t i = 0; i < samples.size(); ++i) samples[i] = static_cast<uint8_t>(i % 97 == 0 ? 60 : 20 + i * 7 % 100);
  TestSound paused(samples, 22050, "paused");
  steady.sound->Play(1);
  paused.sound->Play(1);  // enters at buffer 4
  PlayAndPump(5);         // its first chunk has been heard
  EXPECT_EQ(paused.sound->Pause(), 1);
  PlayAndPump(8);
  paused.sound->Resume();  // enters four buffers after the one playing
  PlayToEnd();

  const auto& played = device_.Played();
  // The paused sound was heard in buffer 4 alone. Buffers 5 to 12 had it mixed in before the pause
  // and must now hold the steady sound only; it comes back four buffers after the oldest, at 17.
  for (size_t i = 5; i < 13; ++i) EXPECT_EQ(played[i], Constant(kBuffer, 138)) << "buffer " << i;
  std::vector<uint8_t> heard;
  for (uint8_t sample : device_.PlayedBytes()) {
    // Leaves out the bytes of the steady sound alone and takes its 10 off the rest, which gives
    // back the other sound's own samples in the order they were heard.
    if (sample != 138) heard.push_back(static_cast<uint8_t>(sample - 10));
  }
  EXPECT_EQ(heard, samples) << "nothing lost, nothing twice";
  EXPECT_EQ(paused.log, (std::vector<std::string>{"paused started", "paused finished"}));
}

// The sounds add 10, 20 and 40 to silence, so each combination has its own value. The second and
// third both enter at buffer 4; stopping the second while its buffers are still queued must turn
// 198 into 128 + 10 + 40 = 178 there.
TEST_F(SoundTest, StoppingOneOfThreeRemixesTheOthers) {
  TestSound a(Constant(30 * kBuffer, 138), 22050, "a");
  TestSound b(Constant(30 * kBuffer, 148), 22050, "b");
  TestSound c(Constant(30 * kBuffer, 168), 22050, "c");
  a.sound->Play(1);
  b.sound->Play(1);
  c.sound->Play(1);
  PlayAndPump(2);
  EXPECT_EQ(b.sound->Stop(), 1);
  PlayToEnd();
  const auto& played = device_.Played();
  for (size_t i = 0; i < 4; ++i) EXPECT_EQ(played[i], Constant(kBuffer, 138)) << "buffer " << i;
  for (size_t i = 4; i < 30; ++i) EXPECT_EQ(played[i], Constant(kBuffer, 178)) << "buffer " << i;
  EXPECT_TRUE(b.log.empty()) << "stopped before it was heard: no hooks";
}

// Covers format 1 with an extended header and format 2 with a standard one. 1500 samples take two
// buffers, so only the first 1500 bytes played are compared and the padding is left out.
TEST_F(SoundTest, SndResourcesPlayTheirSamples) {
  const std::vector<uint8_t> samples = SamplePattern(1500);
  for (auto [format, header] : {std::pair{1, SndHeader::kExtended}, std::pair{2, SndHeader::kStandard}}) {
    SCOPED_TRACE(format);
    device_.ClearPlayed();
    TestSound test(SndResource(format, header, samples, 44100), "snd", true);
    EXPECT_EQ(test.sound->Duration(), 1500 * 1000 / 44100);
    ASSERT_EQ(test.sound->Play(1), 1);
    EXPECT_EQ(device_.Rate(), 44100u);
    PlayToEnd();
    EXPECT_EQ(device_.Played().size(), 2u);
    EXPECT_EQ(Slice(device_.PlayedBytes(), 0, 1500), samples);
  }
}

// The time shift runs from the first pause to the first resume, 500 + 300 = 800 ms. Pausing or
// resuming a second time neither restarts the count nor reports again.
TEST_F(SoundTest, DevicePauseIsReportedOnceToTheListeners) {
  std::vector<int32_t> shifts;
  CallFunction listener([&shifts](ZQValue milliseconds) { shifts.push_back(static_cast<int32_t>(milliseconds)); });
  AddAudioTimeListener(&listener);
  TestAudioDevice(1);
  PauseAudio();
  EXPECT_TRUE(device_.IsPaused());
  host::AdvanceFakeClock(500);
  PauseAudio();
  host::AdvanceFakeClock(300);
  ResumeAudio();
  EXPECT_FALSE(device_.IsPaused());
  ResumeAudio();
  EXPECT_EQ(shifts, (std::vector<int32_t>{800}));
  // The listener writes into a local vector, so it has to leave the list before both go out of
  // scope.
  RemoveAudioTimeListener(&listener);
}

// The first sound's single buffer would have ended 128 ms after it was queued, but the next is
// mixed at 1000 ms. The listeners are told the difference, 872 ms, by which the device was silent.
TEST_F(SoundTest, ListenersHearHowLateTheMixerIs) {
  std::vector<int32_t> shifts;
  CallFunction listener([&shifts](ZQValue milliseconds) { shifts.push_back(static_cast<int32_t>(milliseconds)); });
  AddAudioTimeListener(&listener);
  TestSound first(SamplePattern(kBuffer), 8000, "first");
  TestSound second(SamplePattern(kBuffer), 8000, "second");
  TestAudioDevice(1);
  first.sound->Play(1);
  host::AdvanceFakeClock(1000);
  device_.PlayAll();  // the device runs dry before anything more is mixed
  second.sound->Play(1);
  EXPECT_EQ(shifts, (std::vector<int32_t>{1000 - 128})) << "a buffer lasts 128 ms at 8000 Hz";
  RemoveAudioTimeListener(&listener);
}

// The hook runs inside the pump, or inside Stop, and destroys the sound that called it, so neither
// may use the sound once the hook returns. The other sound has to play on undisturbed: the doomed
// one shares its buffers 4 and 5, so six buffers are played in total.
TEST_F(SoundTest, FinishedHookMayDeleteItsOwnSound) {
  TestSound other(SamplePattern(6 * kBuffer), 22050, "other");
  TestSound doomed(SamplePattern(2 * kBuffer), 22050, "doomed");
  const CallFunction destroy([&doomed](ZQValue) { doomed.sound.reset(); });
  doomed.sound->SetFinishedHook(&destroy);
  other.sound->Play(1);
  doomed.sound->Play(1);
  PlayToEnd();
  EXPECT_EQ(doomed.sound, nullptr);
  EXPECT_EQ(other.log, (std::vector<std::string>{"other started", "other finished"}));
  EXPECT_EQ(device_.Played().size(), 6u);

  // Alone, and deleted by the hook of a Stop: Stop reports it.
  TestSound alone(SamplePattern(3 * kBuffer), 22050, "alone");
  // The owning pointer is emptied by the hook while Stop is still running, so the calls go through
  // a plain one. It must not be used after Stop, whose result 0 instead of 1 says that the sound
  // is gone.
  ZQWaveSound* raw = alone.sound.get();
  const CallFunction destroy_alone([&alone](ZQValue) { alone.sound.reset(); });
  raw->SetFinishedHook(&destroy_alone);
  raw->Play(1);
  PumpSound();  // started: audible
  EXPECT_EQ(raw->Stop(), 0);
  EXPECT_EQ(alone.sound, nullptr);
}

// The first sound ends with buffer 7, when the two others have been audible since buffer 4. Its
// hook stops both, and each Stop fires that sound's finished hook at once, nested in the first.
// The pump then has to cope with a list of sounds emptied under it. "first started" is missing
// from the expected list because it goes to the first sound's own log.
TEST_F(SoundTest, FinishedHookMayStopAllSound) {
  std::vector<std::string> log;
  TestSound first(SamplePattern(8 * kBuffer), 22050, "first");
  TestSound second(SamplePattern(16 * kBuffer), 22050, "second");
  TestSound third(SamplePattern(16 * kBuffer), 22050, "third");
  second.LogTo(&log, "second");
  third.LogTo(&log, "third");
  const CallFunction stop_all([&](ZQValue) {
    log.push_back("first finished");
    second.sound->Stop();
    third.sound->Stop();
  });
  first.sound->SetFinishedHook(&stop_all);
  first.sound->Play(1);
  second.sound->Play(1);  // both enter at buffer 4
  third.sound->Play(1);
  for (int round = 0; round < 8; ++round) PlayAndPump(1);
  EXPECT_EQ(log, (std::vector<std::string>{"second started", "third started", "first finished", "second finished",
                                           "third finished"}));
  EXPECT_EQ(device_.Queued(), 0);
  EXPECT_FALSE(device_.IsOpen());
  const size_t played = device_.Played().size();
  PlayAndPump(1);
  EXPECT_EQ(device_.Played().size(), played);
  EXPECT_EQ(log.size(), 5u);
}

// Play(0) returns after the sound has ended. The device has to play by itself whenever it is
// polled, as the test cannot let buffers play while it is inside the call.
TEST_F(SoundTest, WaitingPlayReturnsWhenTheSoundHasEnded) {
  device_.PlayWhenPolled(true);
  TestSound test(SamplePattern(5 * kBuffer));
  ASSERT_EQ(test.sound->Play(0), 1);
  EXPECT_EQ(test.log, (std::vector<std::string>{"sound started", "sound finished"}));
  EXPECT_EQ(device_.PlayedBytes(), SamplePattern(5 * kBuffer));
}

// Waiting for a loop without an end would block for good, so Play(0) acts like Play(1) here and
// leaves the sound running.
TEST_F(SoundTest, WaitingPlayOfAnEndlessLoopReturnsAtOnce) {
  device_.PlayWhenPolled(true);
  TestSound test(SamplePattern(2 * kBuffer));
  test.sound->SetLoopCount(-1);
  ASSERT_EQ(test.sound->Play(0), 1);
  EXPECT_GT(device_.Queued(), 0) << "still playing";
  EXPECT_EQ(test.sound->Stop(), 1);
}

// Reading a stream can be slow, so the mixer must have the data at hand before it locks the
// device. Resuming into queued buffers is the hard case, since the sound needs data at once for
// buffers that are mixed again.
TEST_F(SoundTest, StreamsAreNotReadWhileTheDeviceIsLocked) {
  TestSound steady(Constant(60 * kBuffer, 140), 22050, "steady");
  WatchedStream stream(RiffWave(SamplePattern(60 * kBuffer), 22050), device_);
  ZQWaveSound streamed(&stream, true);
  steady.sound->Play(1);
  streamed.Play(1);
  for (int round = 0; round < 24; ++round) PlayAndPump(1);  // well past its read-ahead
  ASSERT_EQ(streamed.Pause(), 1);
  PumpSound();
  // The resumed sound enters four buffers after the oldest, so at least five must be queued for it
  // to be mixed into an existing one; otherwise the test would not reach the case it is about.
  ASSERT_GE(device_.Queued(), 5);
  const int reads_before = stream.reads;
  streamed.Resume();  // mixed into the queued buffers: its ring is read for them
  EXPECT_GT(stream.reads, reads_before);
  EXPECT_EQ(stream.reads_while_locked, 0);
  PlayToEnd();
  EXPECT_EQ(stream.reads_while_locked, 0);
}

// With both sounds paused nothing is left to play and the queue is emptied. As neither had been
// heard, both start from their first sample on resume and log a single pass.
TEST_F(SoundTest, PauseAllAndResumeAll) {
  const std::vector<uint8_t> samples = SamplePattern(3 * kBuffer);
  TestSound a(samples, 22050, "a");
  TestSound b(samples, 22050, "b");
  a.sound->Play(1);
  b.sound->Play(1);
  PauseAllSounds();
  EXPECT_TRUE(a.sound->IsPaused());
  EXPECT_TRUE(b.sound->IsPaused());
  EXPECT_EQ(device_.Queued(), 0);
  ResumeAllSounds();
  PlayToEnd();
  EXPECT_EQ(a.log, (std::vector<std::string>{"a started", "a finished"}));
  EXPECT_EQ(b.log, (std::vector<std::string>{"b started", "b finished"}));

  // A sound paused before it was ever played has nothing to resume.
  TestSound idle(samples, 22050, "idle");
  idle.sound->Pause();
  idle.sound->Resume();
  PumpSound();
  EXPECT_TRUE(idle.log.empty());
  // Played while paused, it waits for Resume.
  idle.sound->Pause();
  // Play succeeds although nothing is queued: the sound is accepted and stays paused.
  ASSERT_EQ(idle.sound->Play(1), 1);
  PumpSound();
  EXPECT_EQ(device_.Queued(), 0);
  idle.sound->Resume();
  PlayToEnd();
  EXPECT_EQ(idle.log, (std::vector<std::string>{"idle started", "idle finished"}));
}

// Fixture for sounds read from resource files on the fixture's drive. The base class is set up
// first and torn down last, so the files outlast the device and the clock.
class StreamedSoundTest : public DataFolderTest {
 protected:
  void SetUp() override {
    DataFolderTest::SetUp();
    host::UseFakeClock();
  }
  void TearDown() override {
    CloseWaveOut();
    host::UseRealClock();
    DataFolderTest::TearDown();
  }

  // What the device plays for the resource: whole data or streamed in chunks.
  std::vector<uint8_t> PlayedFrom(int32_t chunk_size, int32_t loops) {
    // Chunk size kWholeData loads the resource at once, and 0 streams it in chunks of the default
    // size.
    std::unique_ptr<ZQIStream> stream(OpenResourceStream(1, "WAVE", chunk_size));
    EXPECT_NE(stream, nullptr);
    if (!stream) return {};
    EXPECT_EQ(stream->IsWholeData(), chunk_size == ZQIStream::kWholeData);
    device_.ClearPlayed();
    {
      // The inner block ends the sound before the stream it reads from. It is built without
      // preloading, so Load is called explicitly before Play.
      ZQWaveSound sound(stream.get(), false);
      sound.SetLoopCount(loops);
      EXPECT_EQ(sound.Load(), 1);
      EXPECT_EQ(sound.Play(1), 1);
      for (int round = 0; round < 2000 && device_.Queued() > 0; ++round) {
        device_.Play(1);
        PumpSound();
        PumpSound();  // a pass with nothing to mix refills a chunk
      }
      EXPECT_EQ(device_.Queued(), 0);
    }
    return device_.PlayedBytes();
  }

  FakeWaveOut device_;
};

TEST_F(StreamedSoundTest, StreamedAndWholeCopiesSoundAlike) {
  const std::vector<uint8_t> samples = SamplePattern(50000);
  const std::vector<uint8_t> wave = RiffWave(samples, 22050);
  WriteResourceFile("sounds.rsc", {Resource("WAVE", 1, std::string(wave.begin(), wave.end()))});
  OpenResourceFile("D:\\sounds.rsc", true);
  for (int32_t loops : {1, 2}) {
    SCOPED_TRACE(loops);
    const std::vector<uint8_t> whole = PlayedFrom(ZQIStream::kWholeData, loops);
    const std::vector<uint8_t> streamed = PlayedFrom(0, loops);
    // 50000 samples need 49 buffers, 49 * 1024 = 50176 bytes with 176 of silence at the end, and a
    // second pass takes another 49.
    ASSERT_EQ(whole.size(), loops * 49 * kBuffer);
    EXPECT_EQ(Slice(whole, 0, samples.size()), samples);
    EXPECT_TRUE(whole == streamed);
  }
  CloseResourceFile("D:\\sounds.rsc", true);
}

// A sound lends the stream buffers of its own to read into. Here the sound is destroyed while the
// stream lives on, and a read into one of those buffers would write to freed memory.
TEST_F(StreamedSoundTest, StreamsKeepNoBufferOfAGoneSound) {
  const std::vector<uint8_t> wave = RiffWave(SamplePattern(30000), 22050);
  WriteResourceFile("sounds.rsc", {Resource("WAVE", 1, std::string(wave.begin(), wave.end()))});
  OpenResourceFile("D:\\sounds.rsc", true);
  std::unique_ptr<ZQIStream> stream(OpenResourceStream(1, "WAVE", 0));
  ASSERT_NE(stream, nullptr);
  {
    ZQWaveSound sound(stream.get(), true);  // reads its format and its read-ahead
    ASSERT_EQ(sound.Play(1), 1);
    // 30000 samples fill 30 buffers, so the whole sound passes through the read-ahead and the
    // ring.
    for (int round = 0; round < 30; ++round) {
      device_.Play(1);
      PumpSound();
      PumpSound();  // ring chunks too
    }
  }
  // The sound took its read-ahead and ring with it; the stream reads into a buffer of its own.
  stream->Seek(0);
  // More than the 12 bytes that open a RIFF file, so the four compared below are surely there.
  ASSERT_GT(stream->ReadChunk(), 12);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(stream->Data()), 4), "RIFF");
  CloseResourceFile("D:\\sounds.rsc", true);
}

class SoundPumpTest : public HeadlessTest {
 protected:
  FakeWaveOut device_;
};

// Nobody calls PumpSound here: the application loop has to do it. One idle task plays a buffer on
// each pass and another counts the passes, quitting at 100 so that a sound that does not finish
// fails the test instead of hanging it.
TEST_F(SoundPumpTest, ThePumpRunsInTheApplicationLoopWhileSoundsExist) {
  ZQApplication app(kDisplayScreen, ZQRect(0, 0, 640, 480), ZQColor(0, 0, 0), 8);
  auto test = std::make_unique<TestSound>(SamplePattern(5 * kBuffer));
  // The finished hook deletes the last sound, and with it the pump, while the pump runs.
  const CallFunction finished([&](ZQValue) {
    app.Quit();
    test.reset();  // last: it deletes this hook too
  });
  test->sound->SetFinishedHook(&finished);
  ASSERT_EQ(test->sound->Play(1), 1);
  const CallFunction play_one([this](ZQValue) { device_.Play(1); });
  const ZQOwned<ZQIdleTask> device_task = MakeOwned<ZQIdleTask>(&play_one);
  app.AddIdleTask(device_task.get());
  int passes = 0;
  const CallFunction count([&](ZQValue) {
    if (++passes == 100) app.Quit();
  });
  const ZQOwned<ZQIdleTask> limit = MakeOwned<ZQIdleTask>(&count);
  app.AddIdleTask(limit.get());
  app.Run();
  EXPECT_EQ(test, nullptr) << "the sound never finished";
  EXPECT_EQ(device_.Played().size(), 5u);
  // Fewer than 100 passes shows that the loop was ended by the finished hook and not by the limit.
  EXPECT_LT(passes, 100);
}

// The started hook asks for the window to close while Play(0) is waiting. The wait must end
// without taking the close message away, so that the application's own loop still gets it; the
// sound itself is left playing.
TEST_F(SoundPumpTest, WaitingPlayEndsOnACloseRequest) {
  ZQApplication app(kDisplayScreen, ZQRect(0, 0, 640, 480), ZQColor(0, 0, 0), 8);
  TestSound test(SamplePattern(8 * kBuffer));
  // The device never plays: only the close of the window can end the wait.
  const CallFunction close([](ZQValue) { host::RequestClose(); });
  test.sound->SetStartedHook(&close);
  ASSERT_EQ(test.sound->Play(0), 1);
  EXPECT_TRUE(test.sound->IsAudible());
  bool close_queued = false;
  host::Message message;
  // The flag is tested before TakeMessage, so nothing more is taken once the close request is
  // found. Other messages are dispatched as the loop would do, and 100 is the limit.
  for (int taken = 0; taken < 100 && !close_queued && host::TakeMessage(message); ++taken) {
    close_queued = message.message == host::kWmClose && message.window == app.Window();
    if (!close_queued) host::DispatchMessage(message);
  }
  EXPECT_TRUE(close_queued) << "the close request waits for the loop";
  EXPECT_EQ(test.sound->Stop(), 1);
}
