/*
 * Implements the sound that plays wave data from a stream, and the free functions through which
 * the program reaches the mixer. A sound parses its format at construction and reads samples
 * through its reader, while playing, stopping and pausing are passed to the single mixer instance.
 * Loading and unloading stop the sound first. Stopping can run a finished hook that deletes the
 * sound, so a 0 from Stop means that no member may be touched any more.
 */
#include "engine/platform/sound.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "engine/platform/sound_mixer.h"
#include "engine/platform/stream.h"

namespace {

// The format from the stream's first 1024 bytes.
ZQWaveFormat ReadFormat(ZQIStream* stream) {
  if (!stream) return {};
  std::array<uint8_t, ZQSoundMixer::kBufferSize> head;
  int32_t got = 0;
  if (stream->IsWholeData()) {
    stream->Seek(0);
    got = std::min(stream->ReadChunk(), ZQSoundMixer::kBufferSize);
    if (got > 0 && stream->Data()) std::memcpy(head.data(), stream->Data(), static_cast<size_t>(got));
  } else {
    stream->SetBuffer(ZQSoundMixer::kBufferSize, head.data());
    stream->Seek(0);
    got = std::min(stream->ReadChunk(), ZQSoundMixer::kBufferSize);
    // The stream may return its own memory instead of the buffer it was given; only then is a copy
    // needed.
    if (got > 0 && stream->Data() && stream->Data() != head.data()) {
      std::memcpy(head.data(), stream->Data(), static_cast<size_t>(got));
    }
  }
  // A negative count from the stream would become a huge size, so it is treated as no data. The
  // total size goes along because the head may hold only the start of the sound.
  return ParseWaveFormat(std::span<const uint8_t>(head.data(), static_cast<size_t>(std::max(got, 0))),
                         stream->TotalSize());
}

}  // namespace

ZQSound::~ZQSound() = default;

// format_ is declared before reader_, so it is already parsed when the reader receives it.
ZQWaveSound::ZQWaveSound(ZQIStream* stream, bool preload)
    : stream_(stream), format_(ReadFormat(stream)), reader_(stream, format_) {
  ZQSoundMixer::Instance().SoundCreated();
  if (preload) {
    Load();
  } else {
    Unload();
  }
}

ZQWaveSound::~ZQWaveSound() {
  audible_ = false;  // no finished hook fires for a sound being destroyed
  // Must come before SoundDestroyed, so that the sound is stopped and its reader unloaded when the
  // mixer drops it.
  Unload();
  ZQSoundMixer::Instance().SoundDestroyed(*this);
}

int ZQWaveSound::Play(int no_wait) { return ZQSoundMixer::Instance().Play(*this, no_wait); }

int ZQWaveSound::Stop() { return ZQSoundMixer::Instance().Stop(*this); }

int ZQWaveSound::Load() {
  if (!Stop()) return 0;
  if (!reader_.Load()) return 0;
  loaded_ = true;
  return 1;
}

int ZQWaveSound::Unload() {
  if (!Stop()) return 0;
  loaded_ = false;
  reader_.Unload();
  return 1;
}

void ZQWaveSound::SetVolume(int32_t volume) {
  ZQSound::SetVolume(volume);
  // Without a table no pass is using one, and the stored volume is enough. Otherwise queued
  // buffers were mixed with the old table and must be mixed again.
  if (!volume_table_) return;
  BuildVolumeTable();
  ZQSoundMixer::Instance().RebuildQueued();
}

void ZQWaveSound::BuildVolumeTable() {
  if (!volume_table_) return;
  // Samples are unsigned with silence at 128, so scaling works on the distance from 128. At volume
  // 50, sample 0 becomes 64 and 255 becomes 191, while 128 stays as it is.
  for (int i = 0; i < 256; ++i) (*volume_table_)[i] = static_cast<uint8_t>((i - 128) * volume_ / 100 + 128);
}

int32_t ZQWaveSound::Duration() const {
  if (format_.rate == 0) return 0;
  // One byte is one sample, so 11025 bytes at 22050 Hz last 500 ms. The 64-bit product is needed
  // because lengths above 2147483 would overflow 32 bits when multiplied by 1000.
  return static_cast<int32_t>(static_cast<int64_t>(format_.data_length) * 1000 / format_.rate);
}

int ZQWaveSound::Pause() { return ZQSoundMixer::Instance().Pause(*this); }

void ZQWaveSound::Resume() { ZQSoundMixer::Instance().Resume(*this); }

void ZQWaveSound::WaitUntilDone() { ZQSoundMixer::Instance().WaitUntilDone(); }

void ZQWaveSound::EndPass() {
  volume_table_.reset();
  reader_.EndPass();
  records_.reset();
  // With -1 in oldest_record_, HasRecords reports false, which must hold once the records are
  // freed.
  oldest_record_ = newest_record_ = countdown_ = -1;
}

// ---- module operations

void PumpSound() { ZQSoundMixer::Instance().Pump(); }
uint32_t MillisecondsUntilSoundPump() { return ZQSoundMixer::Instance().MillisecondsUntilPump(); }
int OpenWaveOut(uint32_t rate) { return ZQSoundMixer::Instance().OpenDevice(rate) ? 1 : 0; }
void CloseWaveOut() { ZQSoundMixer::Instance().CloseDevice(); }
void ResetSoundDevice() { ZQSoundMixer::Instance().ResetDevice(); }
int TestAudioDevice(int keep_open) { return ZQSoundMixer::Instance().TestDevice(keep_open); }
void PauseAllSounds() { ZQSoundMixer::Instance().PauseAll(); }
void ResumeAllSounds() { ZQSoundMixer::Instance().ResumeAll(); }
void PauseAudio() { ZQSoundMixer::Instance().PauseAudio(); }
void ResumeAudio() { ZQSoundMixer::Instance().ResumeAudio(); }
bool IsAudioPaused() { return ZQSoundMixer::Instance().IsAudioPaused(); }
void AddAudioTimeListener(ZQFunctor* listener) { ZQSoundMixer::Instance().AddListener(listener); }
void RemoveAudioTimeListener(ZQFunctor* listener) { ZQSoundMixer::Instance().RemoveListener(listener); }
