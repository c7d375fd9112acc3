// Editing an animation's sequences while it plays. The data are edited
// through the animation's own reference, so copies that shared them keep
// theirs; indices into the current sequence follow the entries they name.
#include "engine/script/animation.h"

int32_t ZQAnimation::AddSequence(std::span<const ZQAseqEntry> entries) {
  const int32_t count = data_.Edit().AddSequence(entries);
  if (count > 0) modified_ = true;
  return count;
}

void ZQAnimation::DeleteSequence(int32_t n) {
  if (n == -1) n = sequence_;
  if (n < 0 || n >= SequenceCount() || SequenceCount() == 1) return;
  data_.Edit().DeleteSequence(n);
  modified_ = true;
  SelectSequence(n < SequenceCount() ? n : n - 1, true);
}

int32_t ZQAnimation::SetEntryRecord(const ZQAseqEntry& entry, int32_t n) {
  if (n == -1) n = entry_index_;
  if (n < 0 || n >= entry_count_) return n;
  data_.Edit().SetEntry(sequence_, n, entry);
  modified_ = true;
  // An end entry written among the others shortens the sequence.
  RefreshSequence();
  return n;
}

void ZQAnimation::SetEntry(int32_t code, int32_t x, int32_t y, int32_t param, int32_t n) {
  SetEntryRecord(ZQAseqEntry{static_cast<int16_t>(x), static_cast<int16_t>(y), static_cast<int16_t>(code),
                             static_cast<int16_t>(param)},
                 n);
}

void ZQAnimation::DeleteEntry(int32_t n) {
  if (n == -1) n = entry_index_;
  if (n < 0 || n >= entry_count_) return;
  // Playing goes on from the next entry.
  if (n == entry_index_) {
    SetPosition(n + 1, false);
    if (IsGone()) return;
  }
  if (entry_index_ > n) --entry_index_;
  if (last_shown_entry_ > n) --last_shown_entry_;
  data_.Edit().DeleteEntry(sequence_, n);
  modified_ = true;
  RefreshSequence();
}

void ZQAnimation::InsertEntryRecord(const ZQAseqEntry& entry, int32_t n) {
  if (n == -1) n = entry_index_;
  if (n < 0 || n > entry_count_ || !data_.Edit().InsertEntry(sequence_, n, entry)) return;
  if (entry_index_ >= n) ++entry_index_;
  if (last_shown_entry_ >= n) ++last_shown_entry_;
  modified_ = true;
  RefreshSequence();
}

void ZQAnimation::InsertEntry(int32_t code, int32_t x, int32_t y, int32_t param, int32_t n) {
  InsertEntryRecord(ZQAseqEntry{static_cast<int16_t>(x), static_cast<int16_t>(y), static_cast<int16_t>(code),
                                static_cast<int16_t>(param)},
                    n);
}

void ZQAnimation::AddSoundCue(int32_t sound_id, int32_t n) {
  if (n == -1) n = FrameNumber();
  if (n <= 0) return;
  const int32_t frame_entry = NthFrameEntry(n, false);
  InsertEntry(kAseqSoundCue, 0, 0, sound_id, frame_entry >= 0 ? frame_entry : entry_count_);
}
