#pragma once
// ASEQ animations: a rate in frames per second, a built-in position, one or
// more sequences of 8-byte entries (show a frame, loop, hold, cue a sound,
// raise a script event) and a table of frames whose rows are run-length coded
// palette indices.
//
// The bytes of an ASEQ resource come from data files, so they are checked
// once, whole, when they are read: ParseAseq turns them into a ZQAseq (or
// says why it refuses them), in the program's own byte order, copied out of
// the resource so that nothing ever writes into a resource image that other
// readers share. A ZQAseq is always sound: it has at least one sequence, every
// sequence holds an end entry, and every row of every frame is a series of
// runs that covers exactly the frame's width with every byte present. Its
// editing operations keep it so, so an edited animation never needs checking
// again.
//
// Sharing between an animation and its copies (ZQAseqRef): copies share one
// ZQAseq until one of them edits it; that one then gets its own copy of the
// sequences, while the frames stay shared until colours are replaced in them.
// References into a ZQAseq (entries, frames) stay valid until the next edit
// through the ZQAseqRef that reached them; holders keep indices, not pointers,
// across edits.
//
// An animation object reads its stream or resource block whole, keeps
// ParseAseq's result in a ZQAseqRef (a refused resource makes no animation),
// steps through Entries() of its sequence up to PlayLength(), draws
// Frame(code), which is null for codes without a frame, and edits through
// Edit(); after an edit it takes the lengths afresh.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

// One entry of a sequence: code 0 and up shows that frame, with (x, y) the
// frame's offset in the animation's coordinates and param its delay in
// milliseconds when the rate is 0; negative codes are the controls below.
struct ZQAseqEntry {
  int16_t x = 0;
  int16_t y = 0;
  int16_t code = 0;
  int16_t param = 0;
  friend bool operator==(const ZQAseqEntry&, const ZQAseqEntry&) = default;
};

// Control codes. Codes at or below kAseqSpecial raise the script event
// "special"; other negative codes are stepped over.
constexpr int16_t kAseqEnd = -1;
constexpr int16_t kAseqLoop = -2;
constexpr int16_t kAseqHold = -4;
constexpr int16_t kAseqSoundCue = -101;  // param: the WAVE resource id
constexpr int16_t kAseqSpecial = -500;

// The built-in position, from the first position record.
struct ZQAseqPosition {
  int32_t x = 0;
  int32_t y = 0;
  int32_t z = 0;
  friend bool operator==(const ZQAseqPosition&, const ZQAseqPosition&) = default;
};

// Position records hold x and y in 12 bits each: 0 to 2048 stand for
// themselves, 2049 to 4095 for -1 to -2047.
int32_t DecodeAseqCoordinate(uint32_t twelve_bits);
// The 12-bit form of a coordinate; nothing outside -2047 to 2048.
std::optional<uint16_t> EncodeAseqCoordinate(int32_t value);

// Run bytes: a skip run is (0, count), a fill run (255, index, count), any
// other first byte n is a literal run of the n indices that follow.
constexpr uint8_t kSkipRun = 0;
constexpr uint8_t kFillRun = 255;
// No run of the encoder covers more pixels than this.
constexpr int32_t kMaxRunPixels = 250;

// A frame's sides are at most this: it bounds the pictures a deep stage makes for frames.
constexpr int32_t kMaxFrameSide = 8192;
// What reading one resource decodes: the pixels of its distinct frames and
// their run bytes together are at most this (64 Mi). Frame table entries that
// name the same frame data share one decoded frame and count once.
constexpr int64_t kMaxDecodedSize = int64_t{1} << 26;

// One frame: its size and its rows of runs. Besides the run bytes as stored,
// a frame keeps every row's fill and literal runs with the column where each
// starts, all rows one after the other, so that drawing walks straight from
// one run of pixels to the next, as run-length blitters do.
class ZQSpriteFrame {
 public:
  // A fill or literal run of a row. Every row has at least one: a row
  // without pixels to draw has one of count 0. A row's last run is marked kRowEnd.
  struct OpaqueRun {
    static constexpr uint32_t kFill = 0x80000000u;
    static constexpr uint32_t kRowEnd = 0x40000000u;
    static constexpr uint32_t kOffset = 0x3FFFFFFFu;
    uint16_t column;  // of its first pixel
    uint16_t count;
    // The bits of kOffset: where its indices lie in Runs(), a literal's first
    // index or, with kFill set, the one index a fill repeats.
    uint32_t source;
  };

  // Reads the frame at `offset` of `data` (6 header bytes, 16-bit fields in the
  // given order, then the rows). Nothing when it does not lie whole inside the
  // data, a side is not from 0 to kMaxFrameSide, or a row's runs do not add up
  // to exactly the width; `error` then says why. A frame with a side of 0 draws nothing.
  static std::optional<ZQSpriteFrame> Read(std::span<const uint8_t> data, size_t offset, bool big_endian,
                                           std::string* error = nullptr);
  // A frame of `height` rows of `width` pixels (each 0 to kMaxFrameSide) from
  // the run bytes of its rows (bytes after the last row are not taken);
  // nothing (and `error` says why) unless they are exactly that.
  static std::optional<ZQSpriteFrame> FromRuns(int32_t width, int32_t height, std::span<const uint8_t> rows,
                                               std::string* error = nullptr);

  int32_t Width() const { return width_; }
  int32_t Height() const { return height_; }
  // All rows, one after the other, as stored.
  std::span<const uint8_t> Runs() const { return runs_; }
  // The fill and literal runs of row r (0 to Height() - 1), left to right.
  std::span<const OpaqueRun> OpaqueRuns(int32_t r) const {
    const auto first = static_cast<size_t>(row_firsts_[static_cast<size_t>(r)]);
    return std::span<const OpaqueRun>(opaque_runs_).subspan(first, row_firsts_[static_cast<size_t>(r) + 1] - first);
  }
  // The same for walks over many rows: the opaque runs of all rows, row after
  // row, and where each row's runs start among them, then their count.
  std::span<const OpaqueRun> AllOpaqueRuns() const { return opaque_runs_; }
  std::span<const uint32_t> RowFirsts() const { return row_firsts_; }

  // The pixels of row r: palette indices, and -1 where the row is transparent.
  std::vector<int16_t> DecodeRow(int32_t r) const;
  // Whether pixel (c, r) is drawn (lies in a fill or literal run); false outside the frame.
  bool IsOpaque(int32_t c, int32_t r) const;
  // Fill colours and literal indices equal to a pair's old index become the
  // new index of the first such pair. The runs keep their lengths.
  void ReplaceColors(std::span<const std::pair<uint8_t, uint8_t>> old_to_new);

  friend bool operator==(const ZQSpriteFrame& a, const ZQSpriteFrame& b) {
    return a.width_ == b.width_ && a.height_ == b.height_ && a.runs_ == b.runs_;
  }

 private:
  ZQSpriteFrame() = default;

  int32_t width_ = 0;
  int32_t height_ = 0;
  std::vector<uint8_t> runs_;
  std::vector<OpaqueRun> opaque_runs_;
  std::vector<uint32_t> row_firsts_;  // each row's first opaque run, then opaque_runs_.size()
};

class ZQAseq {
 public:
  using Sequence = std::vector<ZQAseqEntry>;

  // An animation from its parts. Nothing unless there are 1 to 32767
  // sequences of at most 32767 entries, each holding an end entry, at most
  // 32767 frames, and a position whose x and y can be stored; `error` says why.
  static std::optional<ZQAseq> Compose(uint8_t frames_per_second, const ZQAseqPosition& position,
                                       std::vector<Sequence> sequences, std::vector<ZQSpriteFrame> frames,
                                       std::string* error = nullptr);
  // The same with a frame table whose entries may share frames: entry j shows
  // distinct[slots[j]], or no frame for a slot of -1. Nothing also when the
  // distinct frames are more than kMaxDecodedSize or a slot names none of them.
  static std::optional<ZQAseq> ComposeShared(uint8_t frames_per_second, const ZQAseqPosition& position,
                                             std::vector<Sequence> sequences, std::vector<ZQSpriteFrame> distinct,
                                             std::vector<int32_t> slots, std::string* error = nullptr);

  int32_t SequenceCount() const { return static_cast<int32_t>(sequences_.size()); }
  // Entries of the frame table (some may share a frame, or have none).
  int32_t FrameCount() const { return static_cast<int32_t>(slots_.size()); }
  // 0: each frame entry gives its own delay.
  int32_t FramesPerSecond() const { return frames_per_second_; }
  const ZQAseqPosition& Position() const { return position_; }

  // Every entry of sequence n as stored: up to its end entry, and whatever
  // followed it within the stored count.
  const Sequence& Entries(int32_t n) const { return sequences_[static_cast<size_t>(n)]; }
  // The entries of sequence n before its first end entry: the ones that play.
  int32_t PlayLength(int32_t n) const;
  // Frame `code`, or null when there is no such frame.
  const ZQSpriteFrame* Frame(int32_t code) const {
    const int32_t slot = FrameSlot(code);
    return slot >= 0 ? &(*frames_)[static_cast<size_t>(slot)] : nullptr;
  }
  // The distinct frame that table entry `code` shows: entries with the same
  // slot share it (a colour replacement in one shows in all). -1 for none.
  int32_t FrameSlot(int32_t code) const {
    return code >= 0 && code < FrameCount() ? slots_[static_cast<size_t>(code)] : -1;
  }

  // Editing. Every operation keeps the animation sound; false (or 0) when it refuses.
  //
  // Appends a copy of `entries` up to and including the first end entry (an
  // end entry is added when there is none; an empty span gives a sequence of
  // only the end entry). Returns the new sequence count, or 0 when 32767 sequences exist.
  int32_t AddSequence(std::span<const ZQAseqEntry> entries);
  // Sequences after n move down by one. The only sequence is never deleted.
  bool DeleteSequence(int32_t n);
  // Entry i of sequence n, for 0 <= i < PlayLength(n): the end entry cannot be overwritten.
  bool SetEntry(int32_t n, int32_t i, const ZQAseqEntry& entry);
  // Before entry i, for 0 <= i <= PlayLength(n) (i = PlayLength(n): before the end entry).
  bool InsertEntry(int32_t n, int32_t i, const ZQAseqEntry& entry);
  // Entry i, for 0 <= i < PlayLength(n).
  bool DeleteEntry(int32_t n, int32_t i);
  // In frame `frame` (and the entries that share it), or once in every
  // distinct frame for kAllFrames (see ZQSpriteFrame::ReplaceColors).
  static constexpr int32_t kAllFrames = -2;
  bool ReplaceColors(int32_t frame, std::span<const std::pair<uint8_t, uint8_t>> old_to_new);

  // Equal when the entries and every table entry's frame are (however shared).
  friend bool operator==(const ZQAseq& a, const ZQAseq& b);

 private:
  ZQAseq() = default;
  // The frames, made this animation's own first when another shares them.
  std::vector<ZQSpriteFrame>& OwnFrames();

  uint8_t frames_per_second_ = 0;
  ZQAseqPosition position_;
  std::vector<Sequence> sequences_;
  std::shared_ptr<std::vector<ZQSpriteFrame>> frames_;  // distinct frames
  std::vector<int32_t> slots_;                          // per frame table entry: its frame, or -1
};

// Reads a whole ASEQ resource in either byte order. Nothing when any part of
// it is unsound; `error` then says which and why.
std::optional<ZQAseq> ParseAseq(std::span<const uint8_t> bytes, std::string* error = nullptr);
// Whether the resource's byte-order flag says big-endian (false for data too short to say).
bool IsBigEndianAseq(std::span<const uint8_t> bytes);
// The first frame (table entry 0) of a picture resource, read without
// changing the bytes. Nothing for an unsound resource or one without a sound first frame.
std::optional<ZQSpriteFrame> FindFirstFrame(std::span<const uint8_t> bytes, std::string* error = nullptr);

// One animation shared by an animation object and its copies. Copying the
// reference shares the animation; Edit() first gives this holder a copy of
// its own when another holder shares it.
class ZQAseqRef {
 public:
  explicit ZQAseqRef(ZQAseq aseq) : aseq_(std::make_shared<ZQAseq>(std::move(aseq))) {}

  const ZQAseq& operator*() const { return *aseq_; }
  const ZQAseq* operator->() const { return aseq_.get(); }
  ZQAseq& Edit();
  bool IsShared() const { return aseq_.use_count() > 1; }

 private:
  std::shared_ptr<ZQAseq> aseq_;
};
