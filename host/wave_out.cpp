#include "host/wave_out.h"

#include <SDL.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <deque>
#include <mutex>

#include "host/clock.h"

namespace host {
namespace {

constexpr uint8_t kSilence = 128;

bool PlayableRate(uint32_t rate) { return rate >= kMinWaveRate && rate <= kMaxWaveRate; }

// The queue every device keeps: buffers in write order and how much of the
// oldest has been played. The owner serialises access.
class PlayQueue {
 public:
  void Push(WaveBuffer& buffer) {
    buffer.done.store(false, std::memory_order_release);
    buffers_.push_back(&buffer);
  }
  // Plays up to `count` bytes, copying them to `out` when given; returns the bytes played.
  size_t Play(size_t count, uint8_t* out) {
    size_t played = 0;
    while (played < count && !buffers_.empty()) {
      WaveBuffer& front = *buffers_.front();
      const size_t take = std::min<size_t>(count - played, front.length - offset_);
      if (out) std::memcpy(out + played, front.data + offset_, take);
      played += take;
      offset_ += take;
      if (offset_ >= front.length) Complete();
    }
    return played;
  }
  void CompleteAll() {
    while (!buffers_.empty()) Complete();
  }
  bool Empty() const { return buffers_.empty(); }

 private:
  void Complete() {
    buffers_.front()->done.store(true, std::memory_order_release);
    buffers_.pop_front();
    offset_ = 0;
  }

  std::deque<WaveBuffer*> buffers_;
  size_t offset_ = 0;
};

// SDL's audio device, fed by SDL's audio thread from the queued buffers. The
// device lock (SDL's, which the audio callback runs under) guards the queue
// and the buffers' bytes.
class SdlWaveOut : public WaveOut {
 public:
  explicit SdlWaveOut(uint32_t rate) : rate_(rate) {}
  ~SdlWaveOut() override {
    if (device_ != 0) SDL_CloseAudioDevice(device_);  // waits for a running callback
    queue_.CompleteAll();
    if (subsystem_started_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
  }

  bool Open(std::string* error) {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
      if (error) *error = SDL_GetError();
      return false;
    }
    subsystem_started_ = true;
    SDL_AudioSpec wanted{};
    wanted.freq = static_cast<int>(rate_);
    wanted.format = AUDIO_U8;
    wanted.channels = 1;
    wanted.samples = CallbackSamples(rate_);
    wanted.callback = &SdlWaveOut::Fill;
    wanted.userdata = this;
    // No changes allowed: SDL converts to what the hardware takes.
    device_ = SDL_OpenAudioDevice(nullptr, 0, &wanted, nullptr, 0);
    if (device_ == 0) {
      if (error) *error = SDL_GetError();
      return false;
    }
    SDL_PauseAudioDevice(device_, 0);  // a wave-out device plays as soon as it is open
    return true;
  }

  uint32_t Rate() const override { return rate_; }
  void Write(WaveBuffer& buffer) override {
    SDL_LockAudioDevice(device_);
    queue_.Push(buffer);
    SDL_UnlockAudioDevice(device_);
  }
  void Reset() override {
    SDL_LockAudioDevice(device_);
    queue_.CompleteAll();
    SDL_UnlockAudioDevice(device_);
  }
  void Pause() override { SDL_PauseAudioDevice(device_, 1); }
  void Restart() override { SDL_PauseAudioDevice(device_, 0); }
  void Lock() override { SDL_LockAudioDevice(device_); }
  void Unlock() override { SDL_UnlockAudioDevice(device_); }

 private:
  // About 20 ms of SDL's own buffering (a power of two, as SDL prefers), so
  // that what the mixer writes is heard soon and speech stays in step with lips.
  static Uint16 CallbackSamples(uint32_t rate) {
    Uint16 samples = 64;
    while (samples * 2u <= rate / 50) samples = static_cast<Uint16>(samples * 2);
    return samples;
  }

  static void SDLCALL Fill(void* self, Uint8* stream, int length) {
    auto& device = *static_cast<SdlWaveOut*>(self);
    const size_t played = device.queue_.Play(static_cast<size_t>(length), stream);
    std::memset(stream + played, kSilence, static_cast<size_t>(length) - played);
  }

  uint32_t rate_;
  SDL_AudioDeviceID device_ = 0;
  bool subsystem_started_ = false;
  PlayQueue queue_;
};

// Plays nothing: the queued buffers complete at the rate's pace as the
// millisecond clock advances, so the game keeps its timing without a sound card.
class NullWaveOut : public WaveOut {
 public:
  explicit NullWaveOut(uint32_t rate) : rate_(rate), last_time_(NowMilliseconds()) {}
  ~NullWaveOut() override { queue_.CompleteAll(); }

  uint32_t Rate() const override { return rate_; }
  void Write(WaveBuffer& buffer) override {
    CatchUp();
    queue_.Push(buffer);
  }
  void Reset() override {
    CatchUp();
    queue_.CompleteAll();
  }
  void Pause() override {
    CatchUp();
    paused_ = true;
  }
  void Restart() override {
    CatchUp();
    paused_ = false;
  }
  bool IsDone(const WaveBuffer& buffer) override {
    CatchUp();
    return WaveOut::IsDone(buffer);
  }

 private:
  // Plays the bytes the time since the last look is worth; time spent paused
  // or with nothing queued is not made up later.
  void CatchUp() {
    const uint32_t now = NowMilliseconds();
    const uint64_t elapsed = static_cast<uint32_t>(now - last_time_);
    last_time_ = now;
    if (paused_ || queue_.Empty()) {
      carry_ = 0;
      return;
    }
    const uint64_t thousandths = elapsed * rate_ + carry_;
    carry_ = thousandths % 1000;
    queue_.Play(static_cast<size_t>(thousandths / 1000), nullptr);
    if (queue_.Empty()) carry_ = 0;
  }

  uint32_t rate_;
  uint32_t last_time_;
  uint64_t carry_ = 0;  // thousandths of a byte not yet played
  bool paused_ = false;
  PlayQueue queue_;
};

std::mutex factory_mutex;
WaveOutFactory installed_factory;

}  // namespace

std::unique_ptr<WaveOut> OpenSdlWaveOut(uint32_t rate, std::string* error) {
  if (!PlayableRate(rate)) {
    if (error) *error = "unplayable rate";
    return nullptr;
  }
  auto device = std::make_unique<SdlWaveOut>(rate);
  if (!device->Open(error)) return nullptr;
  return device;
}

std::unique_ptr<WaveOut> OpenNullWaveOut(uint32_t rate) {
  if (!PlayableRate(rate)) return nullptr;
  return std::make_unique<NullWaveOut>(rate);
}

std::unique_ptr<WaveOut> OpenWaveOut(uint32_t rate) {
  {
    std::lock_guard<std::mutex> lock(factory_mutex);
    if (installed_factory) return installed_factory(rate);
  }
  if (!PlayableRate(rate)) return nullptr;
  std::string error;
  if (auto device = OpenSdlWaveOut(rate, &error)) return device;
  static std::once_flag told;
  std::call_once(told, [&error] {
    std::fprintf(stderr, "Tamsel: no sound device could be opened (%s); sound plays silently\n", error.c_str());
  });
  return OpenNullWaveOut(rate);
}

void SetWaveOutFactory(WaveOutFactory factory) {
  std::lock_guard<std::mutex> lock(factory_mutex);
  installed_factory = std::move(factory);
}

}  // namespace host
