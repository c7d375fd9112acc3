#include "host/sdl/sdl_wave_out.h"

#include <SDL.h>

#include <cstring>
#include <filesystem>
#include <mutex>

#include "host/user_output.h"
#include "host/wave_queue.h"

namespace host {
namespace {

// Whether the machine has a sound card of its own (ALSA's control devices).
bool HasSoundCard() {
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator("/dev/snd", error)) {
    if (entry.path().filename().string().starts_with("controlC")) return true;
  }
  return false;
}

// SDL's audio subsystem starts with the first device and stays up until the
// program ends. Stopping it waits for SDL's device-watching thread, which
// sleeps a tenth of a second at a time, and the mixer opens and closes the
// device several times (the start-up test at two rates, movies taking the
// device and giving it back): each stop would cost the game that wait.
class AudioSubsystem {
 public:
  static bool Start(std::string* error) {
    static AudioSubsystem subsystem;
    if (!subsystem.started_ && error) *error = subsystem.error_;
    return subsystem.started_;
  }

 private:
  AudioSubsystem() {
    // SDL's ALSA backend looks for new sound cards every few seconds, reading
    // ALSA's whole configuration each time. Without a card of its own the
    // machine reaches a device only through a sound server, so unless the
    // user chose the drivers, ALSA is left out.
    if (!SDL_GetHint(SDL_HINT_AUDIODRIVER) && !HasSoundCard()) {
      SDL_SetHint(SDL_HINT_AUDIODRIVER, "pulseaudio,pipewire,sndio,dsp");
    }
    // Sound libraries tell of every device they could not open on stderr;
    // the game says once what became of its sound.
    QuietLibraryOutput quiet;
    started_ = SDL_InitSubSystem(SDL_INIT_AUDIO) == 0;
    if (!started_) error_ = SDL_GetError();
  }
  ~AudioSubsystem() {
    if (!started_) return;
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    if (SDL_WasInit(SDL_INIT_EVERYTHING) == 0) SDL_Quit();
  }

  bool started_ = false;
  std::string error_;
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
  }

  bool Open(std::string* error) {
    if (!AudioSubsystem::Start(error)) return false;
    SDL_AudioSpec wanted{};
    wanted.freq = static_cast<int>(rate_);
    wanted.format = AUDIO_U8;
    wanted.channels = 1;
    wanted.samples = CallbackSamples(rate_);
    wanted.callback = &SdlWaveOut::Fill;
    wanted.userdata = this;
    // No changes allowed: SDL converts to what the hardware takes.
    {
      QuietLibraryOutput quiet;
      device_ = SDL_OpenAudioDevice(nullptr, 0, &wanted, nullptr, 0);
    }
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
    std::memset(stream + played, kWaveSilence, static_cast<size_t>(length) - played);
  }

  uint32_t rate_;
  SDL_AudioDeviceID device_ = 0;
  PlayQueue queue_;
};

}  // namespace

std::unique_ptr<WaveOut> OpenSdlWaveOut(uint32_t rate, std::string* error) {
  if (!IsPlayableWaveRate(rate)) {
    if (error) *error = "unplayable rate";
    return nullptr;
  }
  auto device = std::make_unique<SdlWaveOut>(rate);
  if (!device->Open(error)) return nullptr;
  return device;
}

void UseSdlWaveOut() {
  SetWaveOutFactory([](uint32_t rate) -> std::unique_ptr<WaveOut> {
    if (!IsPlayableWaveRate(rate)) return nullptr;
    std::string error;
    if (auto device = OpenSdlWaveOut(rate, &error)) return device;
    static std::once_flag told;
    std::call_once(
        told, [&error] { ReportProblem("no sound device could be opened (" + error + "); sound plays silently"); });
    return OpenNullWaveOut(rate);
  });
}

}  // namespace host
