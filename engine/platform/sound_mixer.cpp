#include "engine/platform/sound_mixer.h"

#include <algorithm>
#include <vector>

#include "host/clock.h"
#include "host/message_queue.h"

ZQSoundMixer& ZQSoundMixer::Instance() {
  static ZQSoundMixer mixer;
  return mixer;
}

ZQSoundMixer::ZQSoundMixer() {
  for (Slot& slot : slots_) {
    slot.header.data = slot.samples.data();
    slot.header.length = kBufferSize;
  }
}

void ZQSoundMixer::SoundCreated() {
  if (sound_count_++ > 0) return;
  const ZQFunctionBinder pump([](ZQValue) { PumpSound(); }, 0);
  pump_task_ = MakeOwned<ZQIdleTask>(&pump);
  pump_task_->SetDue([](uint32_t) { return MillisecondsUntilSoundPump(); });
  pump_task_listed_ = false;
  JoinIdleList();
}

void ZQSoundMixer::SoundDestroyed(ZQWaveSound& sound) {
  in_callback_.ForEach([&sound](CallbackWatch* watch) {
    if (watch->sound == &sound) watch->deleted = true;
  });
  if (refill_cursor_ == &sound) refill_cursor_ = nullptr;
  // The last sound takes the pump with it (possibly from inside the pump's own run).
  if (--sound_count_ == 0) pump_task_.reset();
}

void ZQSoundMixer::JoinIdleList() {
  if (pump_task_ && !pump_task_listed_ && GetApplication()) {
    GetApplication()->AddIdleTask(pump_task_.get());
    pump_task_listed_ = true;
  }
}

// ---- the ring

int ZQSoundMixer::Queued() const {
  if (read_ < 0 || write_ < 0) return 0;
  const int count = (write_ - read_ + kSlotCount) % kSlotCount + 1;
  // The read index one past the write index means a full ring, or an empty
  // one after the newest buffer was retired.
  if (count == kSlotCount && !InUse(read_)) return 0;
  return count;
}

bool ZQSoundMixer::IsDone(int slot) {
  const host::WaveBuffer& header = slots_[slot].header;
  return device_ && slots_[slot].prepared ? device_->IsDone(header) : header.done.load();
}

int ZQSoundMixer::Pending() {
  int pending = 0;
  for (int offset = 0, queued = Queued(); offset < queued; ++offset) {
    if (!IsDone(SlotAt(offset))) ++pending;
  }
  return pending;
}

void ZQSoundMixer::LockDevice() {
  if (device_) device_->Lock();
}

void ZQSoundMixer::UnlockDevice() {
  if (device_) device_->Unlock();
}

// ---- mixing

ZQPlayRecord& ZQSoundMixer::TakeChunk(ZQWaveSound& sound, int slot_index) {
  Slot& slot = slots_[slot_index];
  const int32_t length = std::clamp(sound.format_.data_length - sound.read_position_, 0, kBufferSize);
  if (!sound.HasRecords()) {
    sound.countdown_ = (slot_index - std::max(read_, 0) + kSlotCount) % kSlotCount;
    sound.oldest_record_ = sound.newest_record_ = 0;
  } else {
    sound.newest_record_ = (sound.newest_record_ + 1) % ZQWaveSound::kRecordCount;
  }
  ZQPlayRecord& record = sound.records_[sound.newest_record_];
  record = ZQPlayRecord{};
  record.bytes_played = sound.bytes_played_;
  record.read_position = sound.read_position_;
  record.loops_done = sound.loops_done_;
  record.sound = &sound;
  if (sound.read_position_ == 0) slot.starting.Append(&sound);
  const std::span<const uint8_t> chunk = sound.reader_.TakeChunk(sound.read_position_, length);
  sound.read_position_ += length;
  record.data = chunk.data();
  record.length = static_cast<int32_t>(chunk.size());
  slot.chunks.Append(&record);
  if (sound.read_position_ >= sound.format_.data_length) {
    slot.ending.Append(&sound);
    ++sound.loops_done_;
    // A sound without samples ends after one pass whatever its loop count:
    // looping it would mix empty chunks for ever.
    const bool again = sound.loop_count_ == -1 || sound.loops_done_ < sound.loop_count_;
    if (again && sound.format_.data_length > 0) {
      sound.read_position_ = 0;
      sound.reader_.Rewind(0);
    } else {
      playing_.Remove(&sound);
      draining_.Append(&sound);
    }
  }
  return record;
}

void ZQSoundMixer::MixSoundBuffer() {
  if (playing_.Count() == 0) return;
  const int previous = write_;
  write_ = previous < 0 ? 0 : (previous + 1) % kSlotCount;
  if (previous < 0) skip_count_ = 0;
  Slot& slot = slots_[write_];

  int32_t length = 0;
  if (playing_.Count() == 1) {
    ZQWaveSound& sound = *playing_.First();
    const ZQPlayRecord& record = TakeChunk(sound, write_);
    for (int32_t i = 0; i < record.length; ++i) slot.samples[i] = sound.Scaled(record.data[i]);
    length = record.length;
  } else {
    mix_.fill(0);
    playing_.ForEach([&](ZQWaveSound* sound) {
      const ZQPlayRecord& record = TakeChunk(*sound, write_);
      if (sound->volume_ != 0) {
        for (int32_t i = 0; i < record.length; ++i) mix_[i] += sound->Scaled(record.data[i]) - kSilence;
      }
      length = std::max(length, record.length);
    });
    for (int32_t i = 0; i < length; ++i) slot.samples[i] = static_cast<uint8_t>(std::clamp(mix_[i] + kSilence, 0, 255));
  }

  // Lateness: the buffer before this one has already been played, so the
  // device ran dry; the stages hold their clocks back by the delay. Measured
  // again only after the buffers now pending have gone.
  const uint32_t now = host::NowMilliseconds();
  if (skip_count_ > 0) {
    --skip_count_;
  } else if (previous >= 0 && IsDone(previous) && device_) {
    skip_count_ = kPendingLimit - 1;
    const int32_t buffer_time = static_cast<int32_t>(kBufferSize * 1000 / device_->Rate());
    NotifyListeners(static_cast<int32_t>(now - last_mix_time_) - buffer_time);
  }
  last_mix_time_ = now;

  std::fill(slot.samples.begin() + length, slot.samples.end(), kSilence);
  slot.prepared = true;
  if (device_) {
    device_->Write(slot.header);
  } else {
    slot.header.done = true;  // the device was closed under playing sounds: nothing is heard
  }
}

void ZQSoundMixer::QueueSound(ZQWaveSound& sound, bool resumed) {
  playing_.Append(&sound);

  // Mix the sound into the queued buffers from the fourth after the one playing.
  const int queued = Queued();
  int playing_offset = -1;
  for (int offset = 0; offset < queued && playing_offset < 0; ++offset) {
    if (slots_[SlotAt(offset)].prepared && !IsDone(SlotAt(offset))) playing_offset = offset;
  }
  if (playing_offset >= 0 && queued - 1 >= playing_offset + kLead) {
    // The chunks are taken first, since a streamed sound may read its stream
    // for them; the device is locked only while they are added to its buffers.
    std::array<const ZQPlayRecord*, kSlotCount> taken{};
    const int first_slot = SlotAt(playing_offset + kLead);
    int count = 0;
    for (int offset = playing_offset + kLead; offset < queued; ++offset) {
      taken[count++] = &TakeChunk(sound, SlotAt(offset));
      if (!playing_.Contains(&sound)) break;
    }
    if (resumed) {
      slots_[first_slot].resumed.Append(&sound);
      resumed = false;
    }
    LockDevice();
    for (int i = 0; i < count; ++i) {
      Slot& slot = slots_[(first_slot + i) % kSlotCount];
      const ZQPlayRecord& record = *taken[i];
      for (int32_t j = 0; j < record.length; ++j) {
        slot.samples[j] =
            static_cast<uint8_t>(std::clamp(slot.samples[j] + sound.Scaled(record.data[j]) - kSilence, 0, 255));
      }
    }
    UnlockDevice();
  }

  // A starved device waits while the first buffers are written, so that they play without a gap.
  const bool hold_device = device_ && (queued == 0 || IsDone(write_));
  if (hold_device) device_->Pause();
  if (playing_.Count() == 1 && playing_.First() == &sound) {
    if (read_ < 0) read_ = 0;
    while (playing_.Contains(&sound) && Queued() < kSlotCount && !sound.reader_.MustReadAt(sound.read_position_)) {
      MixSoundBuffer();
    }
  }
  if (hold_device) {
    device_->Restart();
    if (resumed) sound.OnResumed();
  }
}

// ---- retiring played buffers

void ZQSoundMixer::RetireWaveBuffer() {
  Slot& slot = slots_[read_];
  reset_guard_ = false;
  // Started and resumed hooks fire as soon as the buffer is the oldest, that is while it plays.
  while (ZQWaveSound* sound = slot.starting.First()) {
    slot.starting.Remove(sound);
    sound->audible_ = true;
    sound->OnStarted();
    if (reset_guard_) return;
  }
  while (ZQWaveSound* sound = slot.resumed.First()) {
    slot.resumed.Remove(sound);
    sound->OnResumed();
    if (reset_guard_) return;
  }
  if (!IsDone(read_)) return;

  slot.prepared = false;
  slot.header.done = false;
  slot.chunks.RemoveAll();
  playing_.ForEach([this](ZQWaveSound* sound) { AdvanceRecords(*sound, false); });
  draining_.ForEach([this](ZQWaveSound* sound) { AdvanceRecords(*sound, true); });
  while (ZQWaveSound* sound = slot.ending.First()) {
    slot.ending.Remove(sound);
    FinishSound(*sound);
    if (reset_guard_) return;
  }
  read_ = (read_ + 1) % kSlotCount;
}

void ZQSoundMixer::AdvanceRecords(ZQWaveSound& sound, bool draining) {
  if (sound.countdown_ < 0) return;
  if (sound.countdown_ > 0) {
    --sound.countdown_;
    return;
  }
  if (!draining || sound.oldest_record_ != sound.newest_record_) {
    sound.oldest_record_ = (sound.oldest_record_ + 1) % ZQWaveSound::kRecordCount;
  }
  sound.bytes_played_ = std::min(sound.bytes_played_ + kBufferSize, sound.format_.data_length);
}

int ZQSoundMixer::FinishSound(ZQWaveSound& sound) {
  const bool ends_later =
      std::any_of(slots_.begin(), slots_.end(), [&sound](Slot& slot) { return slot.ending.Contains(&sound); });
  if (!playing_.Contains(&sound) && !ends_later) {
    draining_.Remove(&sound);
    for (Slot& slot : slots_) UnlinkRecords(slot, sound);
    sound.EndPass();
  }
  if (!AnyActive()) {
    ResetWaveOut();
    if (paused_.Count() == 0 && !keep_open_) CloseDevice();
  }
  sound.bytes_played_ = 0;
  if (!sound.audible_) return 1;
  sound.audible_ = false;
  CallbackWatch watch{&sound};
  in_callback_.Append(&watch);
  sound.OnFinished();
  in_callback_.Remove(&watch);
  return watch.deleted ? 0 : 1;
}

void ZQSoundMixer::ResetWaveOut() {
  if (device_) device_->Reset();
  // Nothing is queued any more, so nothing the buffers recorded is still to come.
  for (Slot& slot : slots_) {
    slot.prepared = false;
    slot.header.done = false;
    slot.chunks.RemoveAll();
    slot.starting.RemoveAll();
    slot.ending.RemoveAll();
    slot.resumed.RemoveAll();
  }
  reset_guard_ = true;
  read_ = write_ = -1;
}

// ---- the pump

void ZQSoundMixer::Pump() {
  while (read_ >= 0) {
    const int retired = read_;
    const bool newest = read_ == write_;
    RetireWaveBuffer();
    if (newest || read_ == retired || read_ < 0) break;
  }

  bool mixed = false;
  for (int round = 0; round < kSlotCount && playing_.Count() > 0; ++round) {
    if (read_ < 0) {
      read_ = 0;
      MixSoundBuffer();
      mixed = true;
    } else if (!InUse(write_ < 0 ? 0 : (write_ + 1) % kSlotCount)) {
      MixSoundBuffer();
      mixed = true;
    }
    if (playing_.Count() == 0 || Pending() >= kPendingLimit) break;
  }
  if (!mixed && playing_.Count() > 0) RefillChunkRings();
}

uint32_t ZQSoundMixer::MillisecondsUntilPump() {
  if (!AnyActive() && Queued() == 0) return kIdleNotDue;
  // Sounds that end are told so when their last buffer has played.
  if (!device_ || draining_.Count() > 0 || Pending() < kPendingLimit) return kIdleDueNextFrame;
  if (audio_paused_) return kIdleNotDue;
  // The buffers still pending keep the device busy while the pump waits.
  return static_cast<uint32_t>(kBufferSize * 1000 / device_->Rate());
}

void ZQSoundMixer::RefillChunkRings() {
  // The playing sounds once round, from the cursor on.
  std::vector<ZQWaveSound*> order;
  bool from_cursor = !playing_.Contains(refill_cursor_);
  std::vector<ZQWaveSound*> before_cursor;
  playing_.ForEach([&](ZQWaveSound* sound) {
    if (sound == refill_cursor_) from_cursor = true;
    (from_cursor ? order : before_cursor).push_back(sound);
  });
  order.insert(order.end(), before_cursor.begin(), before_cursor.end());

  // A sound about to run dry first; else one that can take more.
  auto served =
      std::find_if(order.begin(), order.end(), [](ZQWaveSound* s) { return s->reader_.RingEmptyAndDataLeft(); });
  if (served == order.end()) {
    served = std::find_if(order.begin(), order.end(), [](ZQWaveSound* s) { return s->reader_.CanTakeMore(); });
  }
  if (served == order.end()) return;
  (*served)->reader_.ReadOneChunk();
  refill_cursor_ = std::next(served) == order.end() ? order.front() : *std::next(served);
}

// ---- remixing

void ZQSoundMixer::Rebuild(Slot& slot) {
  int32_t length = 0;
  if (slot.chunks.Count() == 1) {
    const ZQPlayRecord& record = *slot.chunks.First();
    for (int32_t i = 0; i < record.length; ++i) slot.samples[i] = record.sound->Scaled(record.data[i]);
    length = record.length;
  } else {
    mix_.fill(0);
    slot.chunks.ForEach([&](ZQPlayRecord* record) {
      if (record->sound->volume_ != 0) {
        for (int32_t i = 0; i < record->length; ++i) mix_[i] += record->sound->Scaled(record->data[i]) - kSilence;
      }
      length = std::max(length, record->length);
    });
    for (int32_t i = 0; i < length; ++i) slot.samples[i] = static_cast<uint8_t>(std::clamp(mix_[i] + kSilence, 0, 255));
  }
  std::fill(slot.samples.begin() + length, slot.samples.end(), kSilence);
}

void ZQSoundMixer::RebuildQueued() {
  LockDevice();
  for (int offset = 0, queued = Queued(); offset < queued; ++offset) {
    if (!IsDone(SlotAt(offset))) Rebuild(slots_[SlotAt(offset)]);
  }
  UnlockDevice();
}

void ZQSoundMixer::RemixWithout(ZQWaveSound& sound) {
  LockDevice();
  for (int offset = 0, queued = Queued(); offset < queued; ++offset) {
    Slot& slot = slots_[SlotAt(offset)];
    UnlinkRecords(slot, sound);
    if (!IsDone(SlotAt(offset))) Rebuild(slot);
  }
  UnlockDevice();
}

void ZQSoundMixer::UnlinkRecords(Slot& slot, ZQWaveSound& sound) {
  slot.chunks.ForEach([&](ZQPlayRecord* record) {
    if (record->sound == &sound) slot.chunks.Remove(record);
  });
}

void ZQSoundMixer::RemoveFromSlotLists(ZQWaveSound& sound) {
  for (Slot& slot : slots_) {
    slot.starting.Remove(&sound);
    slot.ending.Remove(&sound);
    slot.resumed.Remove(&sound);
  }
}

// ---- sound operations

int ZQSoundMixer::Play(ZQWaveSound& sound, int no_wait) {
  if (!TestDevice(keep_open_ ? 1 : 0) || !sound.Load()) return 0;
  if (!AnyActive() && paused_.Count() == 0) OpenDevice(sound.format_.rate);
  // Nothing is mixed for a device that is not there.
  if (!device_) return 0;
  JoinIdleList();  // sounds made before the application existed

  sound.loops_done_ = 0;
  sound.records_.reset(new (std::nothrow) ZQPlayRecord[ZQWaveSound::kRecordCount]);
  sound.volume_table_.reset(new (std::nothrow) std::array<uint8_t, 256>);
  if (!sound.records_ || !sound.volume_table_ || !sound.reader_.BeginPass()) {
    sound.EndPass();
    return 0;
  }
  sound.oldest_record_ = sound.newest_record_ = sound.countdown_ = -1;
  sound.bytes_played_ = 0;
  sound.read_position_ = 0;
  sound.BuildVolumeTable();

  if (sound.paused_) {
    paused_.Append(&sound);
  } else {
    QueueSound(sound, false);
  }
  if (!no_wait) sound.WaitUntilDone();
  return 1;
}

int ZQSoundMixer::Stop(ZQWaveSound& sound) {
  RemoveFromSlotLists(sound);
  const bool was_active = IsActive(sound);
  playing_.Remove(&sound);
  draining_.Remove(&sound);
  paused_.Remove(&sound);
  if (was_active && AnyActive()) RemixWithout(sound);
  return FinishSound(sound);
}

int ZQSoundMixer::Pause(ZQWaveSound& sound) {
  if (sound.paused_) return 0;
  sound.paused_ = true;
  if (!IsActive(sound)) return 0;
  RemoveFromSlotLists(sound);
  playing_.Remove(&sound);
  draining_.Remove(&sound);
  paused_.Append(&sound);
  if (sound.HasRecords()) {
    const ZQPlayRecord& first_unheard = sound.records_[sound.oldest_record_];
    sound.read_position_ = first_unheard.read_position;
    sound.loops_done_ = first_unheard.loops_done;
    sound.bytes_played_ = first_unheard.bytes_played;
    sound.reader_.Rewind(sound.read_position_);
  }
  if (AnyActive()) {
    RemixWithout(sound);
  } else {
    ResetWaveOut();
  }
  sound.oldest_record_ = sound.newest_record_ = sound.countdown_ = -1;
  sound.OnPaused();
  return 1;
}

void ZQSoundMixer::Resume(ZQWaveSound& sound) {
  if (!sound.paused_) return;
  sound.paused_ = false;
  // A sound paused before it was played has nothing queued to go back to.
  if (!paused_.Contains(&sound)) return;
  paused_.Remove(&sound);
  QueueSound(sound, true);
}

void ZQSoundMixer::WaitUntilDone() {
  if (playing_.Count() + draining_.Count() != 1) return;
  // A sound that loops for ever never ends the wait.
  const ZQWaveSound* sound = playing_.Count() > 0 ? playing_.First() : draining_.First();
  if (sound->loop_count_ == -1) return;
  while (AnyActive()) {
    Pump();
    // The wait handles no messages, yet a close of the window ends it; the
    // close request stays queued for the message loop.
    if (!AnyActive() || host::IsCloseRequestQueued()) return;
    host::WaitMilliseconds(1);
  }
}

// ---- the device

bool ZQSoundMixer::OpenDevice(uint32_t rate) {
  if (device_ && device_->Rate() == rate) return true;
  CloseDevice();
  device_ = host::OpenWaveOut(rate);
  return device_ != nullptr;
}

void ZQSoundMixer::CloseDevice() {
  if (!device_) return;
  // The queued buffers are marked done, so that the pump retires them.
  device_->Reset();
  for (Slot& slot : slots_) slot.prepared = false;
  device_.reset();
}

void ZQSoundMixer::ResetDevice() {
  CloseDevice();
  keep_open_ = false;
  audio_paused_ = false;
  audio_paused_at_ = 0;
}

int ZQSoundMixer::TestDevice(int keep_open) {
  keep_open_ = keep_open != 0;
  if (device_) return 1;
  if (!OpenDevice(11025)) return 0;
  CloseDevice();
  if (!OpenDevice(22050)) return 0;
  if (!keep_open_) CloseDevice();
  return 1;
}

void ZQSoundMixer::PauseAll() {
  playing_.ForEach([](ZQWaveSound* sound) { sound->Pause(); });
  draining_.ForEach([](ZQWaveSound* sound) { sound->Pause(); });
}

void ZQSoundMixer::ResumeAll() {
  paused_.ForEach([](ZQWaveSound* sound) { sound->Resume(); });
}

void ZQSoundMixer::PauseAudio() {
  if (audio_paused_) return;
  audio_paused_ = true;
  audio_paused_at_ = host::NowMilliseconds();
  if (device_) device_->Pause();
}

void ZQSoundMixer::ResumeAudio() {
  if (!audio_paused_) return;
  audio_paused_ = false;
  NotifyListeners(static_cast<int32_t>(host::NowMilliseconds() - audio_paused_at_));
  if (device_) device_->Restart();
}

void ZQSoundMixer::NotifyListeners(int32_t milliseconds) {
  listeners_.ForEach([milliseconds](ZQFunctor* listener) { listener->InvokeWith(milliseconds); });
}
