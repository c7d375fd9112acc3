#pragma once
// The mixer behind ZQWaveSound (internal to the sound module): the ring of 16
// wave-out buffers, the lists of playing, draining and paused sounds, and the
// device. One process-wide instance; it holds no memory of note while no
// sound exists.
#include <array>
#include <cstdint>
#include <memory>

#include "engine/platform/application.h"
#include "engine/platform/functor.h"
#include "engine/platform/list.h"
#include "engine/platform/pause.h"
#include "engine/platform/sound.h"
#include "host/wave_out.h"

class ZQSoundMixer {
 public:
  static constexpr int kSlotCount = 16;
  static constexpr int32_t kBufferSize = 1024;
  static constexpr int kLead = 4;          // a late sound enters this many buffers after the playing one
  static constexpr int kPendingLimit = 6;  // the pump mixes while fewer buffers wait to be played
  static constexpr uint8_t kSilence = 128;

  static ZQSoundMixer& Instance();

  void SoundCreated();
  void SoundDestroyed(ZQWaveSound& sound);

  int Play(ZQWaveSound& sound, int no_wait);
  int Stop(ZQWaveSound& sound);
  int Pause(ZQWaveSound& sound);
  void Resume(ZQWaveSound& sound);
  // Mixes the queued buffers again from their chunks (a volume changed).
  void RebuildQueued();
  void WaitUntilDone();
  void Pump();
  // When the pump next has work, in milliseconds: every frame while sounds
  // end or the ring is short of buffers; with the ring full, once the oldest
  // buffer can have played; never while nothing sounds.
  uint32_t MillisecondsUntilPump();

  bool OpenDevice(uint32_t rate);
  void CloseDevice();
  // Closes the device and forgets the choice to keep it open and a pause of
  // it, as at the program's start; the sounds' lists are theirs.
  void ResetDevice();
  int TestDevice(int keep_open);
  void PauseAll();
  void ResumeAll();
  void PauseAudio();
  void ResumeAudio();
  bool IsAudioPaused() const { return audio_paused_; }
  void AddListener(ZQFunctor* listener) { listeners_.Append(listener); }
  void RemoveListener(ZQFunctor* listener) { listeners_.Remove(listener); }

 private:
  struct Slot {
    std::array<uint8_t, kBufferSize> samples{};
    host::WaveBuffer header;
    bool prepared = false;         // written to the device and not yet retired
    ZQList<ZQPlayRecord> chunks;   // the chunks mixed into this buffer
    ZQList<ZQWaveSound> starting;  // sounds whose pass starts in this buffer
    ZQList<ZQWaveSound> ending;    // sounds whose pass ends in this buffer
    ZQList<ZQWaveSound> resumed;   // sounds resumed in this buffer
  };
  // Marks a sound whose finished hook runs, to notice when the hook deletes it.
  struct CallbackWatch {
    ZQWaveSound* sound;
    bool deleted = false;
  };

  ZQSoundMixer();

  bool IsActive(ZQWaveSound& sound) { return playing_.Contains(&sound) || draining_.Contains(&sound); }
  bool AnyActive() const { return playing_.Count() > 0 || draining_.Count() > 0; }
  // Buffers from the read index to the write index (0 to 16).
  int Queued() const;
  int SlotAt(int offset) const { return (read_ + offset) % kSlotCount; }
  bool InUse(int slot) const { return slots_[slot].prepared || slots_[slot].header.done; }
  bool IsDone(int slot);
  int Pending();

  void QueueSound(ZQWaveSound& sound, bool resumed);
  void MixSoundBuffer();
  ZQPlayRecord& TakeChunk(ZQWaveSound& sound, int slot);
  void RetireWaveBuffer();
  void AdvanceRecords(ZQWaveSound& sound, bool draining);
  int FinishSound(ZQWaveSound& sound);
  void ResetWaveOut();
  void RefillChunkRings();
  // Rebuilds a buffer from its chunks: one copied through its sound's volume
  // table, several summed and clamped; silence after the longest.
  void Rebuild(Slot& slot);
  void RemixWithout(ZQWaveSound& sound);
  void UnlinkRecords(Slot& slot, ZQWaveSound& sound);
  void RemoveFromSlotLists(ZQWaveSound& sound);
  void NotifyListeners(int32_t milliseconds);
  // The pump's idle task joins the application's idle list once there is one.
  void JoinIdleList();
  void LockDevice();
  void UnlockDevice();

  std::array<Slot, kSlotCount> slots_;
  int read_ = -1;   // oldest queued buffer
  int write_ = -1;  // newest queued buffer
  std::array<int32_t, kBufferSize> mix_{};

  ZQList<ZQWaveSound> playing_;   // still being mixed
  ZQList<ZQWaveSound> draining_;  // fully mixed, buffers still queued
  ZQList<ZQWaveSound> paused_;
  ZQList<CallbackWatch> in_callback_;
  ZQList<ZQFunctor> listeners_;

  std::unique_ptr<host::WaveOut> device_;
  bool keep_open_ = false;
  bool reset_guard_ = false;  // set by every reset, so that a callback's stop is noticed
  uint32_t last_mix_time_ = 0;
  int skip_count_ = 0;  // mixes before lateness is measured again
  ZQWaveSound* refill_cursor_ = nullptr;
  int sound_count_ = 0;
  ZQOwned<ZQIdleTask> pump_task_;  // exists while sounds exist
  bool pump_task_listed_ = false;
  bool audio_paused_ = false;
  uint32_t audio_paused_at_ = 0;
  // The device follows the game's pause.
  ZQPauseMember device_pause_{kPauseSoundDevice, [this] { PauseAudio(); }, [this](uint32_t) { ResumeAudio(); }};
};
