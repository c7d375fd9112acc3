#include "host/movie/movie_sound.h"

#include <SDL.h>

#include <algorithm>
#include <mutex>

#include "host/clock.h"

namespace host {
namespace {

// SDL's device fed through SDL's own queue: what has been played is what
// has left the queue.
class SdlMovieSound : public MovieSoundDevice {
 public:
  SdlMovieSound(uint32_t rate, int channels) : channels_(channels) {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return;
    subsystem_started_ = true;
    SDL_AudioSpec wanted{};
    wanted.freq = static_cast<int>(rate);
    wanted.format = AUDIO_S16SYS;
    wanted.channels = static_cast<Uint8>(channels);
    wanted.samples = 1024;
    device_ = SDL_OpenAudioDevice(nullptr, 0, &wanted, nullptr, 0);
    if (device_ != 0) SDL_PauseAudioDevice(device_, 0);
  }
  ~SdlMovieSound() override {
    if (device_ != 0) SDL_CloseAudioDevice(device_);
    if (subsystem_started_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
  }

  bool IsOpen() const { return device_ != 0; }

  void Queue(std::span<const int16_t> samples) override {
    if (samples.empty()) return;
    SDL_QueueAudio(device_, samples.data(), static_cast<Uint32>(samples.size_bytes()));
    queued_ += samples.size() / static_cast<size_t>(channels_);
  }
  uint64_t Played() override {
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
  void CatchUp() {
    const uint32_t now = NowMilliseconds();
    const uint64_t elapsed = static_cast<uint32_t>(now - last_time_);
    last_time_ = now;
    if (paused_ || played_ >= queued_) {
      carry_ = 0;
      return;
    }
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

std::mutex factory_mutex;
MovieSoundFactory installed_factory;

}  // namespace

std::unique_ptr<MovieSoundDevice> OpenSdlMovieSound(uint32_t rate, int channels) {
  auto device = std::make_unique<SdlMovieSound>(rate, channels);
  if (!device->IsOpen()) return nullptr;
  return device;
}

std::unique_ptr<MovieSoundDevice> OpenNullMovieSound(uint32_t rate, int channels) {
  return std::make_unique<NullMovieSound>(rate, std::max(1, channels));
}

std::unique_ptr<MovieSoundDevice> OpenMovieSound(uint32_t rate, int channels) {
  MovieSoundFactory factory;
  {
    std::lock_guard<std::mutex> lock(factory_mutex);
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
