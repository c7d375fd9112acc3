#pragma once
// Sounds and their mixer. All audio is 8-bit unsigned mono. The mixer adds
// every playing ZQWaveSound into a ring of 16 buffers of 1024 bytes that the
// wave-out device plays in turn. Everything runs on the user-interface
// thread, in PumpSound (an idle task): it takes back played buffers and fires
// the started and finished hooks, keeps up to 6 buffers queued, and reads
// streamed sounds ahead when there is time. A sound that starts while buffers
// wait joins them from the fourth one past the buffer being heard. Audio-time
// listeners (the stages) learn of pauses and of how late the mixer runs.
#include <array>
#include <cstdint>
#include <memory>

#include "engine/platform/functor.h"
#include "engine/platform/wave_data.h"

class ZQIStream;
class ZQSoundMixer;
struct ZQPlayRecord;

// A playable sound with volume, looping, pause and hooks.
class ZQSound {
 public:
  virtual ~ZQSound();
  ZQSound(const ZQSound&) = delete;
  ZQSound& operator=(const ZQSound&) = delete;

  virtual const char* ClassName() const = 0;
  // 1 when the sound is queued (or waits in the paused list), 0 when there is
  // no usable device or it cannot be loaded. Without `no_wait`, and when no
  // other sound plays, it returns only when the sound has finished.
  virtual int Play(int no_wait) = 0;
  // 1, or 0 when a finished hook deleted the sound (it must not be touched then).
  virtual int Stop() = 0;
  // Stops the sound and makes it ready to play from its start; 0 when memory
  // is short or a finished hook deleted the sound.
  virtual int Load() = 0;
  // Stops the sound and frees its read-ahead; 0 when a finished hook deleted it.
  virtual int Unload() = 0;
  // 0 to 100 (clamped); heard at once in the buffers already queued.
  virtual void SetVolume(int32_t volume) { volume_ = volume < 0 ? 0 : volume > 100 ? 100 : volume; }
  virtual int32_t Volume() const { return volume_; }
  // Milliseconds of one pass.
  virtual int32_t Duration() const = 0;
  // Takes the sound out of the mix, rewound to its first chunk not yet heard;
  // 1 when it was playing.
  virtual int Pause() = 0;
  virtual void Resume() = 0;
  virtual void OnStarted() { started_hook_.Invoke(); }
  virtual void OnFinished() { finished_hook_.Invoke(); }
  // Pausing and resuming call no hook; kinds of sound may act on them.
  virtual void OnPaused() {}
  virtual void OnResumed() {}
  // Pumps the mixer until nothing plays, when this is the only sound playing.
  virtual void WaitUntilDone() = 0;

  // Each stores a clone (null clears). Started fires when the first buffer of
  // a pass starts to play, finished when its last buffer has played: a
  // looping sound fires both once per pass.
  void SetStartedHook(const ZQFunctor* hook) { started_hook_.Set(hook); }
  void SetFinishedHook(const ZQFunctor* hook) { finished_hook_.Set(hook); }
  // -1 loops for ever; other values below 1 are ignored.
  void SetLoopCount(int32_t count) {
    if (count == -1 || count > 0) loop_count_ = count;
  }
  int32_t LoopCount() const { return loop_count_; }
  int32_t LoopsDone() const { return loops_done_; }
  bool IsPaused() const { return paused_; }
  bool IsAudible() const { return audible_; }
  bool IsLoaded() const { return loaded_; }

 protected:
  ZQSound() = default;

  int32_t volume_ = 100;
  bool loaded_ = false;
  bool audible_ = false;  // from the start of a pass being heard to its end
  int32_t loop_count_ = 1;
  int32_t loops_done_ = 0;
  bool paused_ = false;

 private:
  ZQHeldFunctor started_hook_;
  ZQHeldFunctor finished_hook_;
};

// A sound in RIFF WAVE or Macintosh 'snd ' layout, read from a stream (whole
// data for short effects; chunked for music and speech, which then play
// from a read-ahead and a ring that idle passes refill).
class ZQWaveSound : public ZQSound {
 public:
  static constexpr char kClassName[] = "ZQWaveSound";

  // The stream stays the caller's; it must outlive the sound. With `preload`
  // the sound is loaded at once.
  ZQWaveSound(ZQIStream* stream, bool preload);
  ~ZQWaveSound() override;

  const char* ClassName() const override { return kClassName; }
  int Play(int no_wait) override;
  int Stop() override;
  int Load() override;
  int Unload() override;
  void SetVolume(int32_t volume) override;
  int32_t Duration() const override;
  int Pause() override;
  void Resume() override;
  void WaitUntilDone() override;

  const ZQWaveFormat& Format() const { return format_; }
  // Bytes of this pass that have finished playing (whole buffers); 0 when not playing.
  int32_t BytesPlayed() const { return bytes_played_; }

 private:
  friend class ZQSoundMixer;
  static constexpr int kRecordCount = 16;

  // Volume applied through a table of 256 entries, built at Play.
  uint8_t Scaled(uint8_t sample) const { return volume_table_ ? (*volume_table_)[sample] : sample; }
  bool HasRecords() const { return oldest_record_ >= 0; }
  // Entry i is (i - 128) scaled by the volume (truncated toward zero) + 128.
  void BuildVolumeTable();
  // Frees what a pass allocated: volume table, chunk ring, play records.
  void EndPass();

  ZQIStream* stream_;
  ZQWaveFormat format_;
  ZQWaveReader reader_;
  int32_t bytes_played_ = 0;
  int32_t read_position_ = 0;  // offset of the next sample to mix
  std::unique_ptr<std::array<uint8_t, 256>> volume_table_;
  // One record per queued buffer that holds a chunk of this sound, in mixing order.
  std::unique_ptr<ZQPlayRecord[]> records_;
  int32_t oldest_record_ = -1;
  int32_t newest_record_ = -1;
  // Buffers that must still finish before this sound's first one starts; -1 without records.
  int32_t countdown_ = -1;
};

// A chunk of a sound mixed into a buffer, and the sound's state just before it
// was taken, so that pausing can rewind to the first chunk not yet heard.
struct ZQPlayRecord {
  const uint8_t* data = nullptr;
  int32_t length = 0;
  int32_t bytes_played = 0;
  int32_t read_position = 0;
  int32_t loops_done = 0;
  ZQWaveSound* sound = nullptr;
};

// The idle-task body: retires played buffers, mixes new ones, refills streams.
void PumpSound();
// When PumpSound next has work, in milliseconds (the idle task's due time).
uint32_t MillisecondsUntilSoundPump();
// Opens the default device for 8-bit mono at `rate`; an open device at
// another rate is closed first. 0 when none can be opened.
int OpenWaveOut(uint32_t rate);
// Stops and closes the device (sound's shutdown; movies take the device with it).
void CloseWaveOut();
// Closes the device and forgets TestAudioDevice's `keep_open` and PauseAudio,
// as at the program's start (tests, between cases, when no sound is alive).
void ResetSoundDevice();
// Non-zero when a device can be opened; with `keep_open` it stays open at
// 22050 Hz after the test and when the last sound ends.
int TestAudioDevice(int keep_open);
void PauseAllSounds();
void ResumeAllSounds();
// Pauses the device (once; a second call does nothing until ResumeAudio).
void PauseAudio();
// Tells every audio-time listener how long the device was paused, then restarts it.
void ResumeAudio();
// Between PauseAudio and ResumeAudio: nothing plays, and no sound ends.
bool IsAudioPaused();
// Listeners are invoked with a signed number of milliseconds the audio fell
// behind (a device pause, or the mixer running late). The caller keeps the functor.
void AddAudioTimeListener(ZQFunctor* listener);
void RemoveAudioTimeListener(ZQFunctor* listener);
