/*
 * Reads, checks and edits animation data: sequences of entries plus frames stored as rows of runs.
 * ParseAseq walks the bytes in order, decodes frames through ZQSpriteFrame::Read, and ends in
 * ComposeShared, the check that Compose also goes through. A frame number leads through slots_ to
 * a frame in the vector frames_, so several numbers can show one frame. The editing methods keep
 * at least one sequence, and an end entry in each. Copying is put off twice: ZQAseqRef::Edit
 * copies the ZQAseq when its reference is shared, and OwnFrames copies the frames only when
 * colours change.
 */
#include "engine/script/aseq.h"

#include <algorithm>
#include <array>
#include <map>

#include "host/byte_order.h"

namespace {

constexpr size_t kHeaderSize = 10;
constexpr size_t kByteOrderFlag = 5;
constexpr size_t kOffsetSize = 4;
constexpr size_t kPositionRecordSize = 4;
constexpr size_t kEntrySize = 8;
constexpr size_t kFrameHeaderSize = 6;
// The largest count that a signed 16-bit field can hold.
constexpr size_t kMaxCount = 32767;

// The 16- and 32-bit fields of one resource, in its byte order.
class FieldReader {
 public:
  FieldReader(std::span<const uint8_t> bytes, bool big_endian) : bytes_(bytes), big_endian_(big_endian) {}
  // Neither reader tests the range itself, so ParseAseq and ZQSpriteFrame::Read call Fits before
  // reading.
  int16_t Int16(size_t at) const {
    return static_cast<int16_t>(big_endian_ ? host::ReadBe16(bytes_, at) : host::ReadLe16(bytes_, at));
  }
  uint32_t Uint32(size_t at) const { return big_endian_ ? host::ReadBe32(bytes_, at) : host::ReadLe32(bytes_, at); }
  bool IsBigEndian() const { return big_endian_; }

 private:
  std::span<const uint8_t> bytes_;
  bool big_endian_;
};

// Sets the reason, when the caller wants one, and gives nothing.
std::nullopt_t Refuse(std::string* error, std::string reason) {
  if (error) *error = std::move(reason);
  // A nullopt_t converts to an empty optional of any type, so each parser can return Refuse(...)
  // directly.
  return std::nullopt;
}

// Whether `count` items of `size` bytes fit between `at` and the end.
bool Fits(std::span<const uint8_t> bytes, size_t at, size_t count, size_t size) {
  // The first test keeps the subtraction from wrapping, and dividing instead of multiplying count
  // by size cannot overflow. With 10 bytes left, three 4-byte items fail because 10 / 4 is 2.
  return at <= bytes.size() && count <= (bytes.size() - at) / size;
}

const std::string kTooLarge =
    "its frames decode to more than " + std::to_string(kMaxDecodedSize) + " pixels and run bytes";

// What a decoded frame holds: its pixels (which a deep stage or a tool makes of it) and its run bytes.
int64_t DecodedSize(const ZQSpriteFrame& frame) {
  // Widened before multiplying, so that summing many frames stays in 64 bits.
  return int64_t{frame.Width()} * frame.Height() + static_cast<int64_t>(frame.Runs().size());
}

bool HasEnd(std::span<const ZQAseqEntry> entries) {
  return std::any_of(entries.begin(), entries.end(), [](const ZQAseqEntry& e) { return e.code == kAseqEnd; });
}

// The palette map of a colour replacement: the first pair with an index wins.
std::array<uint8_t, 256> ReplacementMap(std::span<const std::pair<uint8_t, uint8_t>> old_to_new) {
  std::array<uint8_t, 256> map;
  std::array<bool, 256> taken{};
  for (size_t i = 0; i < map.size(); ++i) map[i] = static_cast<uint8_t>(i);
  for (const auto& [from, to] : old_to_new) {
    // The flag is needed because an identity pair leaves no trace in the map: 5 to 5 followed by 5
    // to 9 must keep 5.
    if (taken[from]) continue;
    taken[from] = true;
    map[from] = to;
  }
  return map;
}

}  // namespace

// Values up to 2048 stand for themselves and larger ones count down from -1, so 2053 gives 2048 -
// 2053 = -5 and 4095 gives -2047. This isn't two's complement: 2048 is positive.
int32_t DecodeAseqCoordinate(uint32_t twelve_bits) {
  const int32_t value = static_cast<int32_t>(twelve_bits & 0xFFF);
  return value <= 2048 ? value : 2048 - value;
}

// The inverse of DecodeAseqCoordinate: -5 becomes 2048 + 5 = 2053. Values outside -2047 to 2048
// have no 12-bit form and give nothing.
std::optional<uint16_t> EncodeAseqCoordinate(int32_t value) {
  if (value < -2047 || value > 2048) return std::nullopt;
  return static_cast<uint16_t>(value >= 0 ? value : 2048 - value);
}

std::optional<ZQSpriteFrame> ZQSpriteFrame::Read(std::span<const uint8_t> data, size_t offset, bool big_endian,
                                                 std::string* error) {
  if (!Fits(data, offset, 1, kFrameHeaderSize)) return Refuse(error, "its header lies outside the data");
  const FieldReader fields(data, big_endian);
  const int32_t width = fields.Int16(offset + 2);
  const int32_t height = fields.Int16(offset + 4);
  if (width < 0 || width > kMaxFrameSide || height < 0 || height > kMaxFrameSide) {
    return Refuse(error, "its size " + std::to_string(width) + " x " + std::to_string(height) + " is not from 0 to " +
                             std::to_string(kMaxFrameSide) + " a side");
  }
  // The rows are given everything up to the end of the data, as no length is stored; FromRuns
  // finds where they stop and keeps only that part.
  return FromRuns(width, height, data.subspan(offset + kFrameHeaderSize), error);
}

// Walks the rows once, checking every run against the data and the width, and builds an index of
// the opaque runs so that later reads need no parsing. The index holds offsets into runs_, not
// pointers, so it stays valid when a frame is copied.
std::optional<ZQSpriteFrame> ZQSpriteFrame::FromRuns(int32_t width, int32_t height, std::span<const uint8_t> rows,
                                                     std::string* error) {
  if (width < 0 || width > kMaxFrameSide || height < 0 || height > kMaxFrameSide) {
    return Refuse(error, "its sides are not from 0 to " + std::to_string(kMaxFrameSide));
  }
  ZQSpriteFrame frame;
  frame.width_ = width;
  frame.height_ = height;
  frame.row_firsts_.reserve(static_cast<size_t>(height) + 1);
  size_t at = 0;
  for (int32_t r = 0; r < height; ++r) {
    frame.row_firsts_.push_back(static_cast<uint32_t>(frame.opaque_runs_.size()));
    int32_t column = 0;
    while (column < width) {
      const size_t left = rows.size() - at;
      // With no bytes left the kind is taken as 0, and since a run needs at least one byte, the
      // length test below then refuses the row.
      const uint8_t kind = left > 0 ? rows[at] : 0;
      // A skip run is its kind and a count; a fill run is its kind, one colour and a count;
      // otherwise the kind is itself the number of colour bytes that follow. The count of a skip
      // or fill is thus the run's last byte.
      const size_t run_size = kind == kSkipRun ? 2 : kind == kFillRun ? 3 : size_t{1} + kind;
      if (left < run_size) return Refuse(error, "row " + std::to_string(r) + " runs past the end of the data");
      const int32_t count = kind == kSkipRun || kind == kFillRun ? rows[at + run_size - 1] : kind;
      if (column + count > width) {
        return Refuse(error, "row " + std::to_string(r) + " covers more than the frame's width");
      }
      // Keeps at + 1 within the offset bits of source, so that it cannot spill into the flags
      // stored beside it.
      if (at >= OpaqueRun::kOffset) return Refuse(error, "its rows are too long");
      // Skips and empty runs leave no index entry, but their bytes are still stepped over below.
      // Every run takes at least one byte, so empty runs cannot make the loop endless.
      if (kind != kSkipRun && count > 0) {
        const auto source = static_cast<uint32_t>(at + 1) | (kind == kFillRun ? OpaqueRun::kFill : 0);
        frame.opaque_runs_.push_back(OpaqueRun{static_cast<uint16_t>(column), static_cast<uint16_t>(count), source});
      }
      column += count;
      at += run_size;
    }
    // A row with nothing opaque, including any row of a frame of width 0, gets an empty run, so
    // that there is always a run of its own to carry the row-end flag.
    if (frame.opaque_runs_.size() == frame.row_firsts_.back()) frame.opaque_runs_.push_back(OpaqueRun{0, 0, 0});
    frame.opaque_runs_.back().source |= OpaqueRun::kRowEnd;
  }
  // One more entry than there are rows, giving the last row an upper bound too.
  frame.row_firsts_.push_back(static_cast<uint32_t>(frame.opaque_runs_.size()));
  frame.runs_.assign(rows.begin(), rows.begin() + static_cast<ptrdiff_t>(at));
  return frame;
}

// Transparent columns stay -1, which no palette index from 0 to 255 can equal. A fill run repeats
// its single stored index; other runs have one index per column.
std::vector<int16_t> ZQSpriteFrame::DecodeRow(int32_t r) const {
  std::vector<int16_t> pixels(static_cast<size_t>(width_), -1);
  for (const OpaqueRun& run : OpaqueRuns(r)) {
    const bool fill = run.source & OpaqueRun::kFill;
    const uint8_t* indices = runs_.data() + (run.source & OpaqueRun::kOffset);
    for (size_t i = 0; i < run.count; ++i) pixels[run.column + i] = fill ? indices[0] : indices[i];
  }
  return pixels;
}

// Points outside the frame count as transparent. The empty run of a blank row has count 0 and so
// covers no column.
bool ZQSpriteFrame::IsOpaque(int32_t c, int32_t r) const {
  if (c < 0 || r < 0 || c >= width_ || r >= height_) return false;
  const std::span<const OpaqueRun> row = OpaqueRuns(r);
  return std::any_of(row.begin(), row.end(),
                     [c](const OpaqueRun& run) { return c >= run.column && c < run.column + run.count; });
}

// Rewrites only colour bytes in place, never kinds or counts, so the run index stays right. Each
// byte is mapped once from its old value: the pairs 1 to 2 and 2 to 1 swap the colours, and 1 to 2
// with 2 to 3 turns 1 into 2, not 3.
void ZQSpriteFrame::ReplaceColors(std::span<const std::pair<uint8_t, uint8_t>> old_to_new) {
  const std::array<uint8_t, 256> map = ReplacementMap(old_to_new);
  for (const OpaqueRun& run : opaque_runs_) {
    const size_t first = run.source & OpaqueRun::kOffset;
    const size_t count = run.source & OpaqueRun::kFill ? 1 : run.count;
    for (size_t i = first; i < first + count; ++i) runs_[i] = map[runs_[i]];
  }
}

std::optional<ZQAseq> ZQAseq::Compose(uint8_t frames_per_second, const ZQAseqPosition& position,
                                      std::vector<Sequence> sequences, std::vector<ZQSpriteFrame> frames,
                                      std::string* error) {
  // Gives each frame a slot of its own, so no two frame numbers share data.
  std::vector<int32_t> slots(frames.size());
  for (size_t j = 0; j < slots.size(); ++j) slots[j] = static_cast<int32_t>(j);
  return ComposeShared(frames_per_second, position, std::move(sequences), std::move(frames), std::move(slots), error);
}

std::optional<ZQAseq> ZQAseq::ComposeShared(uint8_t frames_per_second, const ZQAseqPosition& position,
                                            std::vector<Sequence> sequences, std::vector<ZQSpriteFrame> distinct,
                                            std::vector<int32_t> slots, std::string* error) {
  if (sequences.empty() || sequences.size() > kMaxCount) return Refuse(error, "it needs 1 to 32767 sequences");
  for (size_t n = 0; n < sequences.size(); ++n) {
    if (sequences[n].size() > kMaxCount) return Refuse(error, "sequence " + std::to_string(n) + " is too long");
    if (!HasEnd(sequences[n])) return Refuse(error, "sequence " + std::to_string(n) + " has no end entry");
  }
  if (slots.size() > kMaxCount) return Refuse(error, "it has more than 32767 frames");
  for (int32_t slot : slots) {
    // A slot of -1 is allowed and marks a frame number that has no frame.
    if (slot < -1 || slot >= static_cast<int64_t>(distinct.size())) return Refuse(error, "a frame names no frame data");
  }
  int64_t decoded = 0;
  // Shared frames count once here, since only distinct ones are held.
  for (const ZQSpriteFrame& frame : distinct) decoded += DecodedSize(frame);
  if (decoded > kMaxDecodedSize) return Refuse(error, kTooLarge);
  if (!EncodeAseqCoordinate(position.x) || !EncodeAseqCoordinate(position.y) || position.z < 0 || position.z > 255) {
    return Refuse(error, "its position cannot be stored (x and y from -2047 to 2048, z from 0 to 255)");
  }
  ZQAseq aseq;
  aseq.frames_per_second_ = frames_per_second;
  aseq.position_ = position;
  aseq.sequences_ = std::move(sequences);
  aseq.frames_ = std::make_shared<std::vector<ZQSpriteFrame>>(std::move(distinct));
  aseq.slots_ = std::move(slots);
  return aseq;
}

// Compares frames by number and content, not by slot, so two animations that share their frames
// differently can still be equal. A missing frame equals only a missing frame.
bool operator==(const ZQAseq& a, const ZQAseq& b) {
  if (a.frames_per_second_ != b.frames_per_second_ || a.position_ != b.position_ || a.sequences_ != b.sequences_ ||
      a.FrameCount() != b.FrameCount()) {
    return false;
  }
  for (int32_t j = 0; j < a.FrameCount(); ++j) {
    const ZQSpriteFrame* fa = a.Frame(j);
    const ZQSpriteFrame* fb = b.Frame(j);
    if ((fa == nullptr) != (fb == nullptr) || (fa && !(*fa == *fb))) return false;
  }
  return true;
}

// The number of entries before the first end entry, which is also that entry's index. Entries
// stored after it are not counted, and the editing methods below cannot reach them.
int32_t ZQAseq::PlayLength(int32_t n) const {
  const Sequence& entries = Entries(n);
  const auto end =
      std::find_if(entries.begin(), entries.end(), [](const ZQAseqEntry& e) { return e.code == kAseqEnd; });
  return static_cast<int32_t>(end - entries.begin());
}

// Keeps the entries up to and including the first end entry, or adds one when there is none, so an
// empty span becomes a sequence of just an end. Returns the new count, which makes the new index
// one less, or 0 when a limit is hit; 32767 entries without an end are refused because the added
// one makes 32768.
int32_t ZQAseq::AddSequence(std::span<const ZQAseqEntry> entries) {
  if (sequences_.size() >= kMaxCount) return 0;
  const auto end =
      std::find_if(entries.begin(), entries.end(), [](const ZQAseqEntry& e) { return e.code == kAseqEnd; });
  Sequence sequence(entries.begin(), end == entries.end() ? end : end + 1);
  if (end == entries.end()) sequence.push_back(ZQAseqEntry{0, 0, kAseqEnd, 0});
  if (sequence.size() > kMaxCount) return 0;
  sequences_.push_back(std::move(sequence));
  return SequenceCount();
}

bool ZQAseq::DeleteSequence(int32_t n) {
  // The last sequence stays, because ComposeShared's rule of at least one must go on holding.
  if (n < 0 || n >= SequenceCount() || SequenceCount() == 1) return false;
  sequences_.erase(sequences_.begin() + n);
  return true;
}

bool ZQAseq::SetEntry(int32_t n, int32_t i, const ZQAseqEntry& entry) {
  // Stopping short of PlayLength protects the first end entry from being overwritten. The new
  // entry may itself be an end, which shortens the sequence.
  if (n < 0 || n >= SequenceCount() || i < 0 || i >= PlayLength(n)) return false;
  sequences_[static_cast<size_t>(n)][static_cast<size_t>(i)] = entry;
  return true;
}

bool ZQAseq::InsertEntry(int32_t n, int32_t i, const ZQAseqEntry& entry) {
  // Here i may equal PlayLength, which puts the entry just before the end; anything further would
  // never play.
  if (n < 0 || n >= SequenceCount() || i < 0 || i > PlayLength(n)) return false;
  Sequence& entries = sequences_[static_cast<size_t>(n)];
  if (entries.size() >= kMaxCount) return false;
  entries.insert(entries.begin() + i, entry);
  return true;
}

bool ZQAseq::DeleteEntry(int32_t n, int32_t i) {
  if (n < 0 || n >= SequenceCount() || i < 0 || i >= PlayLength(n)) return false;
  Sequence& entries = sequences_[static_cast<size_t>(n)];
  entries.erase(entries.begin() + i);
  return true;
}

// Recolours the frame behind a number, so all numbers sharing its slot change with it. Returns
// false when the number has no frame.
bool ZQAseq::ReplaceColors(int32_t frame, std::span<const std::pair<uint8_t, uint8_t>> old_to_new) {
  if (frame == kAllFrames) {
    // Goes over distinct frames rather than frame numbers, so a shared frame is mapped once; a
    // second pass would undo a swap of two colours.
    for (ZQSpriteFrame& each : OwnFrames()) each.ReplaceColors(old_to_new);
    return true;
  }
  const int32_t slot = FrameSlot(frame);
  if (slot < 0) return false;
  OwnFrames()[static_cast<size_t>(slot)].ReplaceColors(old_to_new);
  return true;
}

// Call this before any change to pixels: it leaves other holders of the vector with the old
// frames. The copy keeps the order, so slots_ still fits.
std::vector<ZQSpriteFrame>& ZQAseq::OwnFrames() {
  if (frames_.use_count() > 1) frames_ = std::make_shared<std::vector<ZQSpriteFrame>>(*frames_);
  return *frames_;
}

bool IsBigEndianAseq(std::span<const uint8_t> bytes) { return bytes.size() > kByteOrderFlag && bytes[kByteOrderFlag]; }

std::optional<ZQAseq> ParseAseq(std::span<const uint8_t> bytes, std::string* error) {
  if (bytes.size() < kHeaderSize) return Refuse(error, "it is shorter than its 10-byte header");
  const FieldReader fields(bytes, IsBigEndianAseq(bytes));
  const int32_t sequence_count = fields.Int16(0);
  const int32_t frame_count = fields.Int16(2);
  // Both signs are checked before the counts are cast to size_t, where a negative one would turn
  // huge.
  if (sequence_count < 1) return Refuse(error, "its sequence count is " + std::to_string(sequence_count));
  if (frame_count < 0) return Refuse(error, "its frame count is " + std::to_string(frame_count));

  size_t at = kHeaderSize;
  if (!Fits(bytes, at, static_cast<size_t>(frame_count), kOffsetSize)) {
    return Refuse(error, "its frame offset table runs past the end");
  }
  std::vector<uint32_t> offsets;
  for (int32_t j = 0; j < frame_count; ++j, at += kOffsetSize) offsets.push_back(fields.Uint32(at));

  if (!Fits(bytes, at, static_cast<size_t>(sequence_count), kPositionRecordSize)) {
    return Refuse(error, "its position records run past the end");
  }
  // The third byte holds the top four bits of x in its low half and those of y in its high half.
  // Bytes 0x2C, 0x05, 0x81 give x = 0x12C = 300 and y = 0x805 = 2053, decoded to -5. Only the
  // first sequence's record is read; the others are stepped over.
  const ZQAseqPosition position{DecodeAseqCoordinate(bytes[at] | (bytes[at + 2] & 0x0Fu) << 8),
                                DecodeAseqCoordinate(bytes[at + 1] | (bytes[at + 2] & 0xF0u) << 4), bytes[at + 3]};
  at += kPositionRecordSize * static_cast<size_t>(sequence_count);

  std::vector<ZQAseq::Sequence> sequences(static_cast<size_t>(sequence_count));
  for (size_t n = 0; n < sequences.size(); ++n) {
    const std::string name = "sequence " + std::to_string(n);
    if (!Fits(bytes, at, 1, 2)) return Refuse(error, name + " lies past the end");
    const int32_t count = fields.Int16(at);
    at += 2;
    if (count < 1) return Refuse(error, name + " has " + std::to_string(count) + " entries");
    if (!Fits(bytes, at, static_cast<size_t>(count), kEntrySize)) return Refuse(error, name + " runs past the end");
    for (int32_t i = 0; i < count; ++i, at += kEntrySize) {
      sequences[n].push_back(
          ZQAseqEntry{fields.Int16(at), fields.Int16(at + 2), fields.Int16(at + 4), fields.Int16(at + 6)});
    }
    if (!HasEnd(sequences[n])) return Refuse(error, name + " has no end entry");
  }

  // Only the frames that entries show must be sound; others are left out.
  std::vector<bool> shown(offsets.size());
  for (const ZQAseq::Sequence& entries : sequences) {
    for (const ZQAseqEntry& e : entries) {
      // Negative codes are not frames, and codes past the table are passed over without refusing
      // the data.
      if (e.code >= 0 && static_cast<size_t>(e.code) < shown.size()) shown[static_cast<size_t>(e.code)] = true;
    }
  }
  // Table entries with the same offset share one frame, decoded once.
  const size_t frame_data = at;
  std::map<uint32_t, int32_t> slot_at;
  std::vector<ZQSpriteFrame> distinct;
  std::vector<int32_t> slots(offsets.size(), -1);
  int64_t decoded = 0;
  for (size_t j = 0; j < offsets.size(); ++j) {
    // Offsets 0, 120, 0 give slots 0, 1, 0 when both frames are sound. A failed offset stays in
    // the map as -1, so it isn't decoded again.
    const auto [known, added] = slot_at.emplace(offsets[j], -1);
    if (added) {
      const std::string name = "frame " + std::to_string(j);
      std::string why = name + " lies outside the data";
      std::optional<ZQSpriteFrame> frame;
      // Offsets count from the end of the sequences, which is why frames are decoded last. The
      // Fits checks keep frame_data within the data, so the subtraction cannot wrap.
      if (offsets[j] < bytes.size() - frame_data) {
        frame = ZQSpriteFrame::Read(bytes, frame_data + offsets[j], fields.IsBigEndian(), &why);
        if (!frame) why = name + ": " + why;
      }
      if (frame) {
        decoded += DecodedSize(*frame);
        // Checked after each frame, so decoding stops soon after the limit is passed.
        if (decoded > kMaxDecodedSize) return Refuse(error, kTooLarge);
        known->second = static_cast<int32_t>(distinct.size());
        distinct.push_back(std::move(*frame));
      } else if (shown[j]) {
        return Refuse(error, why);
      }
    } else if (known->second < 0 && shown[j]) {
      return Refuse(error, "frame " + std::to_string(j) + " is unsound");
    }
    slots[j] = known->second;
  }
  return ZQAseq::ComposeShared(bytes[4], position, std::move(sequences), std::move(distinct), std::move(slots), error);
}

std::optional<ZQSpriteFrame> FindFirstFrame(std::span<const uint8_t> bytes, std::string* error) {
  const std::optional<ZQAseq> aseq = ParseAseq(bytes, error);
  if (!aseq) return std::nullopt;
  if (aseq->FrameCount() == 0) return Refuse(error, "it has no frames");
  // Parsing can succeed with frame 0 missing, when it is unsound but no entry shows it.
  if (!aseq->Frame(0)) return Refuse(error, "its first frame is unsound");
  return *aseq->Frame(0);
}

// Call it anew for each change: a reference kept from before this ZQAseqRef was copied would write
// into data the copy also sees.
ZQAseq& ZQAseqRef::Edit() {
  if (aseq_.use_count() > 1) aseq_ = std::make_shared<ZQAseq>(*aseq_);
  return *aseq_;
}
