/*
 * Provides three sound devices behind one interface and chooses among them. They count in sample
 * frames, and a caller paces itself by comparing what it queued with what has been played. The SDL
 * device works out the played count from the bytes left in its queue, the silent one from the host
 * clock, and the wave-out one from finished buffers. OpenMovieSound asks an installed factory
 * first, then tries SDL, then falls back to the silent device.
 */
#include "host/movie/movie_sound.h"

#include <SDL.h>

#include <algorithm>
#include <deque>
#include <mutex>
#include <vector>

#include "host/clock.h"
#include "host/sdl/sdl_start.h"
#include "host/user_output.h"
#include "host/wave_out.h"
#include "host/wave_queue.h"

namespace host {
namespace {

// SDL's device fed through SDL's own queue: what has been played is what
// has left the queue.
class SdlMovieSound : public MovieSoundDevice {
 public:
  SdlMovieSound(uint32_t rate, int channels) : channels_(channels) {
    std::lock_guard lock(SdlStartLock());
    // A missing device is the game's to tell (once), not the sound libraries'.
    QuietLibraryOutput quiet;
    // A constructor cannot return failure: device_ stays 0, and OpenSdlMovieSound checks IsOpen
    // and drops the object.
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return;
    // SDL counts subsystem starts, so the destructor may quit only if this one succeeded.
    subsystem_started_ = true;
    SDL_AudioSpec wanted{};
    wanted.freq = static_cast<int>(rate);
    wanted.format = AUDIO_S16SYS;
    wanted.channels = static_cast<Uint8>(channels);
    wanted.samples = 1024;
    // No format changes are allowed, so SDL converts to the hardware itself and the queue keeps
    // the rate and channels asked for, which the count in Played relies on.
    device_ = SDL_OpenAudioDevice(nullptr, 0, &wanted, nullptr, 0);
    // SDL opens devices paused.
    if (device_ != 0) SDL_PauseAudioDevice(device_, 0);
  }
  ~SdlMovieSound() override {
    if (device_ != 0) SDL_CloseAudioDevice(device_);
    std::lock_guard lock(SdlStartLock());
    if (subsystem_started_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
  }

  bool IsOpen() const { return device_ != 0; }

  void Queue(std::span<const int16_t> samples) override {
    if (samples.empty()) return;
    SDL_QueueAudio(device_, samples.data(), static_cast<Uint32>(samples.size_bytes()));
    queued_ += samples.size() / static_cast<size_t>(channels_);
  }
  uint64_t Played() override {
    // The queue size is in bytes: with stereo, 4096 bytes are 1024 sample frames, so of 3000
    // queued 1976 have been played. The min keeps the unsigned difference from going below 0.
    const uint64_t waiting = SDL_GetQueuedAudioSize(device_) / (sizeof(int16_t) * static_cast<size_t>(channels_));
    return queued_ - std::min(queued_, waiting);
  }
  uint64_t Queued() const override { return queued_; }
  void Clear() override {
    SDL_ClearQueuedAudio(device_);
    queued_ = 0;
  }
  void SetPaused(bool paused) override { SDL_PauseAudioDevice(device_, paused ? 1 : 0); }

 private:
  int channels_;
  SDL_AudioDeviceID device_ = 0;
  bool subsystem_started_ = false;
  uint64_t queued_ = 0;
};

// Plays the queued samples at the rate as the host clock advances; time
// spent paused or with nothing queued is not made up later.
class NullMovieSound : public MovieSoundDevice {
 public:
  NullMovieSound(uint32_t rate, int channels) : rate_(rate), channels_(channels), last_time_(NowMilliseconds()) {}

  void Queue(std::span<const int16_t> samples) override {
    CatchUp();
    queued_ += samples.size() / static_cast<size_t>(channels_);
  }
  uint64_t Played() override {
    CatchUp();
    return played_;
  }
  uint64_t Queued() const override { return queued_; }
  void Clear() override {
    CatchUp();
    queued_ = played_ = 0;
  }
  void SetPaused(bool paused) override {
    CatchUp();
    paused_ = paused;
  }

 private:
  // Brings played_ up to the present. The other calls run it before they change anything, so time
  // that has passed counts under the state it passed in.
  void CatchUp() {
    const uint32_t now = NowMilliseconds();
    // The unsigned 32-bit difference stays right when the clock wraps: from 0xFFFFFFF0 to 0x10 is
    // 32 ms.
    const uint64_t elapsed = static_cast<uint32_t>(now - last_time_);
    last_time_ = now;
    if (paused_ || played_ >= queued_) {
      carry_ = 0;
      return;
    }
    // The remainder is carried so that short steps lose nothing. At 22050 Hz, 15 ms give 330750
    // thousandths: 330 frames and 750 carried; the next 15 ms give 331 and carry 500.
    const uint64_t thousandths = elapsed * rate_ + carry_;
    carry_ = thousandths % 1000;
    played_ = std::min(queued_, played_ + thousandths / 1000);
  }

  uint32_t rate_;
  int channels_;
  uint32_t last_time_;
  uint64_t carry_ = 0;
  uint64_t queued_ = 0;
  uint64_t played_ = 0;
  bool paused_ = false;
};

// One wave-out buffer per queued run of samples, so that what has been
// played is counted in whole runs: the player queues a frame's sound at a time.
class WaveOutMovieSound : public MovieSoundDevice {
 public:
  WaveOutMovieSound(std::unique_ptr<WaveOut> device, int channels) : channels_(channels), device_(std::move(device)) {}
  // Resets the device while the buffers it was given still exist, as Clear does before dropping
  // the runs.
  ~WaveOutMovieSound() override { device_->Reset(); }

  void Queue(std::span<const int16_t> samples) override {
    const size_t frames = samples.size() / static_cast<size_t>(channels_);
    if (frames == 0) return;
    // The device is handed a buffer inside this element. A deque leaves its other elements in
    // place when one is added at the back or removed from the front, so that buffer does not move.
    Run& run = runs_.emplace_back();
    run.bytes.resize(frames);
    for (size_t frame = 0; frame < frames; ++frame) {
      int32_t sum = 0;
      for (size_t channel = 0; channel < static_cast<size_t>(channels_); ++channel) {
        sum += samples[frame * static_cast<size_t>(channels_) + channel];
      }
      // Averages the channels and keeps the high byte: 1000 and 3000 average 2000, which shifts
      // down to 7 above silence.
      run.bytes[frame] = static_cast<uint8_t>(((sum / channels_) >> 8) + kWaveSilence);
    }
    run.buffer.data = run.bytes.data();
    run.buffer.length = static_cast<uint32_t>(frames);
    device_->Write(run.buffer);
    queued_ += frames;
  }
  uint64_t Played() override {
    // Runs are counted oldest first, stopping at the first unfinished one, so a run that is partly
    // played adds nothing yet.
    while (!runs_.empty() && device_->IsDone(runs_.front().buffer)) {
      played_ += runs_.front().buffer.length;
      runs_.pop_front();
    }
    return played_;
  }
  uint64_t Queued() const override { return queued_; }
  void Clear() override {
    device_->Reset();
    runs_.clear();
    queued_ = played_ = 0;
  }
  void SetPaused(bool paused) override {
    if (paused) {
      device_->Pause();
    } else {
      device_->Restart();
    }
  }

 private:
  struct Run {
    std::vector<uint8_t> bytes;
    WaveBuffer buffer;
  };

  int channels_;
  std::deque<Run> runs_;  // oldest first; declared before the device so that they outlive it
  std::unique_ptr<WaveOut> device_;
  uint64_t queued_ = 0;
  uint64_t played_ = 0;
};

// Guards installed_factory.
std::mutex factory_mutex;
MovieSoundFactory installed_factory;

}  // namespace

std::unique_ptr<MovieSoundDevice> OpenSdlMovieSound(uint32_t rate, int channels) {
  auto device = std::make_unique<SdlMovieSound>(rate, channels);
  if (!device->IsOpen()) return nullptr;
  return device;
}

std::unique_ptr<MovieSoundDevice> OpenNullMovieSound(uint32_t rate, int channels) {
  // At least 1 channel, because Queue divides by the count.
  return std::make_unique<NullMovieSound>(rate, std::max(1, channels));
}

std::unique_ptr<MovieSoundDevice> OpenWaveOutMovieSound(uint32_t rate, int channels) {
  channels = std::max(1, channels);
  if (std::unique_ptr<WaveOut> device = OpenWaveOut(rate)) {
    return std::make_unique<WaveOutMovieSound>(std::move(device), channels);
  }
  return OpenNullMovieSound(rate, channels);
}

std::unique_ptr<MovieSoundDevice> OpenMovieSound(uint32_t rate, int channels) {
  MovieSoundFactory factory;
  {
    std::lock_guard<std::mutex> lock(factory_mutex);
    // Copied under the lock but called outside it, so a factory may itself call
    // SetMovieSoundFactory without deadlocking.
    factory = installed_factory;
  }
  if (factory) return factory(rate, channels);
  if (auto device = OpenSdlMovieSound(rate, channels)) return device;
  return OpenNullMovieSound(rate, channels);
}

void SetMovieSoundFactory(MovieSoundFactory factory) {
  std::lock_guard<std::mutex> lock(factory_mutex);
  installed_factory = std::move(factory);
}

}  // namespace host
