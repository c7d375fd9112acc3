#include "host/sdl/sdl_wave_out.h"

#include <SDL.h>

#include <atomic>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <thread>
#include <utility>

#include "host/sdl/sdl_start.h"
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
// program ends (or a test resets it). Stopping it waits for SDL's
// device-watching thread, which sleeps a tenth of a second at a time, and the
// mixer opens and closes the device several times (the start-up test at two
// rates, movies taking the device and giving it back): each stop would cost
// the game that wait.
class AudioSubsystem {
 public:
  static AudioSubsystem& Get() {
    static AudioSubsystem subsystem;
    return subsystem;
  }

  // Called holding SdlStartLock.
  bool Start() {
    if (!tried_) {
      tried_ = true;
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
    }
    return started_;
  }

  // True the first time after each start of the program that no device could be opened.
  bool FirstFailure() { return !told_.exchange(true); }

  // Called holding SdlStartLock: back to the program's start.
  void Stop() {
    if (started_) {
      SDL_QuitSubSystem(SDL_INIT_AUDIO);
      if (SDL_WasInit(SDL_INIT_EVERYTHING) == 0) SDL_Quit();
    }
    tried_ = false;
    started_ = false;
    told_ = false;
  }

 private:
  AudioSubsystem() = default;
  ~AudioSubsystem() {
    std::lock_guard lock(SdlStartLock());
    Stop();
  }

  bool tried_ = false;
  bool started_ = false;
  std::atomic<bool> told_ = false;
};

// SDL's audio device, fed by SDL's audio thread from the queued buffers. The
// device lock (SDL's, which the audio callback runs under) guards the queue
// and the buffers' bytes.
//
// The device is opened on a thread of its own once the first buffer is
// written: SDL's audio drivers first look for sound servers (sockets, D-Bus),
// which would otherwise hold back the program's window and first frame. The
// first sound waits for the device instead. The opening thread only opens;
// the calls of the user-interface thread take the device over (or, when none
// could be opened, the null device) and until then keep the buffers queued,
// which nothing plays yet.
class SdlWaveOut : public WaveOut {
 public:
  explicit SdlWaveOut(uint32_t rate) : rate_(rate) {}
  ~SdlWaveOut() override {
    if (opener_.joinable()) opener_.join();
    // Waits for a running callback.
    if (device_ != 0) SDL_CloseAudioDevice(device_);
    if (opened_ != 0) SDL_CloseAudioDevice(opened_);
    queue_.CompleteAll();
  }

  uint32_t Rate() const override { return rate_; }
  void Write(WaveBuffer& buffer) override {
    TakeOver();
    if (fallback_) return fallback_->Write(buffer);
    Lock();
    queue_.Push(buffer);
    Unlock();
    if (!opener_.joinable() && !taken_over_) opener_ = std::thread(&SdlWaveOut::Open, this);
  }
  void Reset() override {
    TakeOver();
    if (fallback_) return fallback_->Reset();
    Lock();
    queue_.CompleteAll();
    Unlock();
  }
  void Pause() override { SetPaused(true); }
  void Restart() override { SetPaused(false); }
  bool IsDone(const WaveBuffer& buffer) override {
    TakeOver();
    return fallback_ ? fallback_->IsDone(buffer) : WaveOut::IsDone(buffer);
  }
  void Lock() override {
    ++locks_;
    if (device_ != 0) SDL_LockAudioDevice(device_);
  }
  void Unlock() override {
    if (device_ != 0) SDL_UnlockAudioDevice(device_);
    --locks_;
  }

 private:
  enum class Opening { kOpening, kOpened, kFailed };

  // On the opening thread: the device, opened paused.
  void Open() {
    SDL_AudioDeviceID device = 0;
    {
      std::lock_guard lock(SdlStartLock());
      if (AudioSubsystem::Get().Start()) {
        SDL_AudioSpec wanted{};
        wanted.freq = static_cast<int>(rate_);
        wanted.format = AUDIO_U8;
        wanted.channels = 1;
        wanted.samples = CallbackSamples(rate_);
        wanted.callback = &SdlWaveOut::Fill;
        wanted.userdata = this;
        // No changes allowed: SDL converts to what the hardware takes.
        QuietLibraryOutput quiet;
        device = SDL_OpenAudioDevice(nullptr, 0, &wanted, nullptr, 0);
      }
    }
    // SDL keeps data of its own (its error text) for each thread that calls it.
    SDL_TLSCleanup();
    opened_ = device;
    opening_.store(device != 0 ? Opening::kOpened : Opening::kFailed, std::memory_order_release);
  }

  // Takes the device over once the opening thread is done with it: SDL's,
  // playing unless paused, or the null device with the buffers queued so far.
  void TakeOver() {
    if (taken_over_ || locks_ > 0 || !opener_.joinable() ||
        opening_.load(std::memory_order_acquire) == Opening::kOpening) {
      return;
    }
    opener_.join();
    taken_over_ = true;
    if (opened_ != 0) {
      device_ = std::exchange(opened_, 0);
      SDL_PauseAudioDevice(device_, paused_ ? 1 : 0);  // a wave-out device plays as soon as it is open
      return;
    }
    // SDL's reason names its backends' calls, which tell the player nothing.
    if (AudioSubsystem::Get().FirstFailure()) ReportProblem("no sound device could be opened; the game plays silently");
    fallback_ = OpenNullWaveOut(rate_);
    if (paused_) fallback_->Pause();
    queue_.HandTo(*fallback_);
  }

  void SetPaused(bool paused) {
    paused_ = paused;
    TakeOver();
    if (fallback_) {
      paused ? fallback_->Pause() : fallback_->Restart();
    } else if (device_ != 0) {
      SDL_PauseAudioDevice(device_, paused ? 1 : 0);
    }
  }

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
  PlayQueue queue_;
  bool paused_ = false;
  int locks_ = 0;  // Lock calls not yet undone: the device is not taken over in between
  // Written by the opening thread before it says how the opening went.
  std::thread opener_;
  std::atomic<Opening> opening_{Opening::kOpening};
  SDL_AudioDeviceID opened_ = 0;
  // The user-interface thread's: the device in use once taken over.
  bool taken_over_ = false;
  SDL_AudioDeviceID device_ = 0;
  std::unique_ptr<WaveOut> fallback_;
};

}  // namespace

void UseSdlWaveOut() {
  SetWaveOutFactory([](uint32_t rate) -> std::unique_ptr<WaveOut> {
    if (!IsPlayableWaveRate(rate)) return nullptr;
    return std::make_unique<SdlWaveOut>(rate);
  });
}

void ResetSdlAudio() {
  std::lock_guard lock(SdlStartLock());
  AudioSubsystem::Get().Stop();
}

}  // namespace host
