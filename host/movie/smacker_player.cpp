/*
 * Plays a Smacker movie through a chosen decoder. ReadLayout checks the header and sizes before
 * the decoder sees the data; opening then decodes the first picture and reads one frame ahead. A
 * caller loops: Wait until the frame is due, DoFrame to copy the picture and queue its sound and
 * the next frame's, NextRect for the changed rectangles, NextFrame to decode the frame read ahead.
 * The handle carries the frame number, palette and last rectangle, while SmackerDecoder keeps the
 * rest. Going backwards reopens the streams and decodes forward again.
 */
#include "host/movie/smacker_player.h"

#include <algorithm>
#include <cstring>
#include <deque>
#include <optional>

#include "host/byte_order.h"
#include "host/clock.h"
#include "host/files.h"
#include "host/module_loader.h"
#include "host/movie/changed_rects.h"
#include "host/movie/movie_sound.h"

namespace host {
namespace {

// Bounds each picture buffer to 4096 * 4096 bytes, 16 MiB.
constexpr uint32_t kMaxSide = 4096;
constexpr size_t kHeaderSize = 104;
constexpr uint32_t kRingFrameFlag = 0x01;
constexpr uint8_t kFramePalette = 0x01;
// Rates above this many milliseconds per frame (over 5 hours) are no movie.
constexpr int32_t kLongestRateField = INT32_MAX / 100;

// ---- The bytes of a movie ----

class MovieBytes {
 public:
  virtual ~MovieBytes() = default;
  virtual int64_t Size() const = 0;
  // Bytes read at the offset; 0 at the end, -1 on failure.
  virtual int64_t ReadAt(int64_t offset, uint8_t* buffer, size_t size) = 0;
};

class FileBytes : public MovieBytes {
 public:
  // size_ is read from file_ after the move, which works because file_ is declared first. The size
  // is taken once and not refreshed.
  explicit FileBytes(File file) : file_(std::move(file)), size_(file_.Size()) {}
  int64_t Size() const override { return size_; }
  int64_t ReadAt(int64_t offset, uint8_t* buffer, size_t size) override { return file_.ReadAt(offset, buffer, size); }

 private:
  File file_;
  int64_t size_;
};

class MemoryBytes : public MovieBytes {
 public:
  explicit MemoryBytes(std::vector<uint8_t> bytes) : bytes_(std::move(bytes)) {}
  int64_t Size() const override { return static_cast<int64_t>(bytes_.size()); }
  // May return less than asked: of 100 bytes, 32 wanted at offset 90 give 10. The offset is
  // checked first so that the subtraction cannot wrap.
  int64_t ReadAt(int64_t offset, uint8_t* buffer, size_t size) override {
    if (offset < 0 || offset >= Size()) return 0;
    const size_t count = std::min(size, bytes_.size() - static_cast<size_t>(offset));
    std::memcpy(buffer, bytes_.data() + offset, count);
    return static_cast<int64_t>(count);
  }

 private:
  std::vector<uint8_t> bytes_;
};

// ---- What we check before the decoder sees the file ----

struct MovieLayout {
  uint32_t width = 0;
  uint32_t height = 0;
  uint32_t frames = 0;
  // In hundredths of a millisecond.
  uint32_t hundredths_per_frame = 0;
  std::vector<uint8_t> frame_flags;  // per frame: bit 0 a palette, bits 1 to 7 the sound tracks
  uint64_t frame_bytes = 0;          // all frames' data
};

// A positive rate field is in milliseconds, a negative one in hundredths of a millisecond, and 0
// means 100 ms: 66 gives 6600, -6667 gives 6667, 0 gives 10000. The negation is done in 64 bits
// because INT32_MIN has no positive 32-bit counterpart.
uint32_t HundredthsFromRateField(int32_t rate) {
  if (rate > 0) return static_cast<uint32_t>(rate) * 100;
  if (rate < 0) return static_cast<uint32_t>(-static_cast<int64_t>(rate));
  return 10000;
}

// The header, frame table and trees must lie in the file, and so must the frames the table lists.
std::optional<MovieLayout> ReadLayout(MovieBytes& bytes) {
  uint8_t header[kHeaderSize];
  if (bytes.ReadAt(0, header, sizeof(header)) != static_cast<int64_t>(sizeof(header))) return std::nullopt;
  if (std::memcmp(header, "SMK2", 4) != 0 && std::memcmp(header, "SMK4", 4) != 0) return std::nullopt;
  MovieLayout layout;
  layout.width = LoadLe32(header + 4);
  layout.height = LoadLe32(header + 8);
  layout.frames = LoadLe32(header + 12);
  const auto rate = static_cast<int32_t>(LoadLe32(header + 16));
  const uint32_t flags = LoadLe32(header + 20);
  const uint32_t tree_size = LoadLe32(header + 52);
  if (layout.width == 0 || layout.height == 0 || layout.width > kMaxSide || layout.height > kMaxSide)
    return std::nullopt;
  // Later code relies on this: Goto computes frames - 1, Summary divides by frames, and the rate
  // limit keeps rate * 100 within 32 bits.
  if (layout.frames == 0 || rate > kLongestRateField || rate < -kLongestRateField) return std::nullopt;
  layout.hundredths_per_frame = HundredthsFromRateField(rate);

  // A ring frame has an entry in the table but is not counted in `frames`.
  const uint64_t entries = static_cast<uint64_t>(layout.frames) + ((flags & kRingFrameFlag) ? 1 : 0);
  const auto file_size = static_cast<uint64_t>(bytes.Size());
  // Each entry takes 5 bytes, 4 for the size and 1 for the flags, summed in 64 bits so that
  // nothing wraps. 100 frames and a ring frame make 505 bytes, so the data starts at 609 plus the
  // trees.
  const uint64_t data_start = kHeaderSize + entries * 5 + tree_size;
  // Checked before the table is allocated, so a huge frame count cannot ask for more memory than
  // the file has bytes.
  if (data_start > file_size) return std::nullopt;
  std::vector<uint8_t> table(static_cast<size_t>(entries * 5));
  if (bytes.ReadAt(kHeaderSize, table.data(), table.size()) != static_cast<int64_t>(table.size())) return std::nullopt;
  // The low two bits of a size entry are not part of the length: 0x1235 counts as 0x1234 bytes.
  for (uint64_t i = 0; i < entries; ++i) layout.frame_bytes += LoadLe32(table.data() + i * 4) & ~3u;
  if (layout.frame_bytes > file_size - data_start) return std::nullopt;
  // All sizes come first, then all flags. The ring frame's flags are left out, so the vector has
  // exactly `frames` entries.
  layout.frame_flags.assign(table.begin() + static_cast<ptrdiff_t>(entries * 4),
                            table.begin() + static_cast<ptrdiff_t>(entries * 4 + layout.frames));
  return layout;
}

// The decoder movies are opened with, or null until one is chosen or when
// the movie module cannot be loaded.
struct DecoderChoice {
  const TamselMovieDecoder* decoder = nullptr;
  bool from_module = false;
};

DecoderChoice& Choice() {
  static DecoderChoice choice;
  return choice;
}

// The movie module's decoder, loaded at the first movie.
const TamselMovieDecoder* ModuleDecoder() {
  // Tried once per run: a failed load is remembered as null, so later movies fail without another
  // attempt or message.
  static const TamselMovieDecoder* const decoder = LoadModuleFunctions<TamselMovieDecoder>(
      kMovieModuleFile, kMovieDecoderEntry, kMovieDecoderVersion, "movies end at once");
  return decoder;
}

// The module is loaded here, when a movie is opened, and not when UseMovieModule is called.
const TamselMovieDecoder* ChosenDecoder() {
  const DecoderChoice& choice = Choice();
  return choice.from_module ? ModuleDecoder() : choice.decoder;
}

struct StreamsCloser {
  const TamselMovieDecoder* decoder;
  void operator()(TamselMovieStreams* streams) const { decoder->close(streams); }
};
using StreamsPtr = std::unique_ptr<TamselMovieStreams, StreamsCloser>;
struct PictureFreer {
  // Null only in an empty pointer, for which unique_ptr never calls its deleter.
  const TamselMovieDecoder* decoder = nullptr;
  void operator()(TamselMoviePicture* picture) const { decoder->free_picture(picture); }
};
using PicturePtr = std::unique_ptr<TamselMoviePicture, PictureFreer>;

// One frame's data as read ahead: its picture, not yet decoded, and its sound.
struct FramePackets {
  // Null when no picture was left to read.
  PicturePtr picture;
  std::vector<int16_t> sound;
  // Set once the sound has gone to the device; it moves along when Advance swaps the two frames.
  bool sound_queued = false;
};

}  // namespace

// ---- The decoder ----

class SmackerDecoder {
 public:
  SmackerDecoder(const TamselMovieDecoder& decoder, std::unique_ptr<MovieBytes> bytes, MovieLayout layout)
      : decoder_(decoder),
        bytes_(std::move(bytes)),
        layout_(std::move(layout)),
        input_{bytes_.get(), bytes_->Size(), &SmackerDecoder::ReadInput},
        streams_(nullptr, {&decoder}) {}

  bool Open(SmackerHandle& handle);
  void SetTarget(int32_t left, int32_t top, int32_t pitch, int32_t width, int32_t height, uint8_t* bits,
                 bool bottom_up);
  void DoFrame(SmackerHandle& handle);
  bool NextRect(SmackerHandle& handle);
  void NextFrame(SmackerHandle& handle);
  void Goto(SmackerHandle& handle, uint32_t frame);
  bool Wait(SmackerHandle& handle);
  void PauseSound(bool paused) {
    if (sound_) sound_->SetPaused(paused);
  }
  void Summary(SmackerSummary& summary) const;

 private:
  struct Target {
    // Where DoFrame draws: the picture's position in the buffer, then the buffer's pitch and size.
    // DoFrame compares it with the last one to notice a change.
    int32_t left = 0, top = 0, pitch = 0, width = 0, height = 0;
    uint8_t* bits = nullptr;
    bool bottom_up = false;
    bool operator==(const Target&) const = default;
  };
  // Where a frame's sound lies among the samples queued since the last resync.
  struct SoundSpan {
    uint32_t frame;
    uint64_t start;
    uint64_t length;
  };

  // Opens the decoder's streams at the start of the file, and the sound device
  // the first time the movie has sound to play.
  bool OpenStreams();
  static int64_t ReadInput(void* context, int64_t offset, uint8_t* buffer, size_t size);
  // Reads up to the next frame's picture, with the frame's sound.
  bool ReadFramePackets(FramePackets& frame);
  // Decodes the picture into picture_ and the palette into the handle; false
  // (and the picture before it stays) when it does not decode.
  bool DecodePicture(const TamselMoviePicture* picture, SmackerHandle& handle);
  // Makes the read-ahead frame the one about to be shown and reads the next.
  void Advance(SmackerHandle& handle);
  void ReadAhead(uint32_t frame_index);
  // Starts the sound afresh at the frame about to be shown; the clock base goes too.
  void Resync();
  void QueueSound(uint32_t frame_index, FramePackets& frame);
  const SoundSpan* SpanOf(uint32_t frame_index) const;
  void SetBase(uint32_t now, uint32_t frame_index);
  void WriteToTarget() const;

  const TamselMovieDecoder& decoder_;
  // The order of these members matters: input_ is built from bytes_, and since destruction runs
  // backwards, the streams are closed while the bytes they read from still exist.
  std::unique_ptr<MovieBytes> bytes_;
  MovieLayout layout_;
  TamselMovieInput input_;
  StreamsPtr streams_;

  uint32_t sound_rate_ = 0;
  int sound_channels_ = 0;
  std::unique_ptr<MovieSoundDevice> sound_;
  std::deque<SoundSpan> spans_;

  // The frame about to be shown, and the one shown last.
  std::vector<uint8_t> picture_;
  std::vector<uint8_t> shown_;
  FramePackets current_;
  FramePackets ahead_;
  // False past the last frame and when the data ended early.
  bool ahead_valid_ = false;
  bool whole_frame_changed_ = true;

  Target target_;
  Target last_target_;
  std::vector<MovieRect> rects_;
  size_t next_rect_ = 0;

  // The clock's starting point: frame base_frame_ counts as due at base_time_. Unset after a
  // resync, until the next Wait.
  bool base_set_ = false;
  uint32_t base_time_ = 0;
  uint32_t base_frame_ = 0;

  // Statistics.
  uint32_t open_time_ = 0;
  uint32_t first_shown_time_ = 0;
  uint32_t last_shown_time_ = 0;
  uint32_t frames_shown_ = 0;
  uint32_t blit_time_ = 0;
  uint32_t decode_time_ = 0;
  uint32_t read_time_ = 0;
  // The two longest DoFrame times, the longest first, with their frame numbers below.
  uint32_t slowest_[2] = {};
  uint32_t slowest_frame_[2] = {};
};

// The buffers are sized before the first decode writes into them. A movie whose first picture does
// not decode fails to open, whereas a later bad picture only leaves the previous one standing.
bool SmackerDecoder::Open(SmackerHandle& handle) {
  const uint32_t started = NowMilliseconds();
  if (!OpenStreams()) return false;
  picture_.assign(static_cast<size_t>(layout_.width) * layout_.height, 0);
  shown_ = picture_;
  if (!ReadFramePackets(current_) || !DecodePicture(current_.picture.get(), handle)) return false;
  handle.width = layout_.width;
  handle.height = layout_.height;
  handle.frames = layout_.frames;
  handle.milliseconds100_per_frame = layout_.hundredths_per_frame;
  handle.frame = 0;
  handle.new_palette = 1;
  ReadAhead(1);
  open_time_ = NowMilliseconds() - started;
  return true;
}

bool SmackerDecoder::OpenStreams() {
  // Closes the old streams first; passing the new ones straight to reset would open them while the
  // old ones were still open.
  streams_.reset();
  streams_.reset(decoder_.open(&input_));
  if (!streams_) return false;
  decoder_.sound_format(streams_.get(), &sound_rate_, &sound_channels_);
  // Goto reopens the streams but keeps the device opened the first time.
  if (sound_rate_ > 0 && !sound_) sound_ = OpenMovieSound(sound_rate_, sound_channels_);
  return true;
}

int64_t SmackerDecoder::ReadInput(void* context, int64_t offset, uint8_t* buffer, size_t size) {
  return static_cast<MovieBytes*>(context)->ReadAt(offset, buffer, size);
}

bool SmackerDecoder::ReadFramePackets(FramePackets& frame) {
  const uint32_t started = NowMilliseconds();
  // Emptied before anything can fail, so that a false return leaves no picture or sound of an
  // earlier frame behind.
  frame.picture.reset();
  frame.sound.clear();
  frame.sound_queued = false;
  if (!streams_) return false;
  const int16_t* sound = nullptr;
  size_t samples = 0;
  // Assigning a whole PicturePtr brings the deleter along; the default one has no decoder to free
  // with.
  frame.picture = PicturePtr(decoder_.read_frame(streams_.get(), &sound, &samples), PictureFreer{&decoder_});
  // Copied because the decoder's samples last only until the next read_frame, and the frame after
  // this one is read before these are queued.
  if (samples > 0) frame.sound.assign(sound, sound + samples);
  read_time_ += NowMilliseconds() - started;
  return frame.picture != nullptr;
}

bool SmackerDecoder::DecodePicture(const TamselMoviePicture* picture, SmackerHandle& handle) {
  const uint32_t started = NowMilliseconds();
  // The decoder fills whole 4x4 blocks only; a ragged edge stays black.
  const bool decoded = picture && streams_ &&
                       decoder_.decode_picture(streams_.get(), picture, picture_.data(), layout_.width, layout_.height,
                                               handle.palette) != 0;
  decode_time_ += NowMilliseconds() - started;
  return decoded;
}

void SmackerDecoder::ReadAhead(uint32_t frame_index) {
  ahead_valid_ = frame_index < layout_.frames && ReadFramePackets(ahead_);
}

// Needs handle.frame + 1 < frames, as frame_flags is indexed with it; NextFrame and Goto see to
// that. The picture is decoded before the next one is read, which keeps decoding in reading order.
void SmackerDecoder::Advance(SmackerHandle& handle) {
  ++handle.frame;
  if (ahead_valid_) {
    // The old current frame becomes the slot that ReadAhead refills below.
    std::swap(current_, ahead_);
    DecodePicture(current_.picture.get(), handle);
  } else {
    // The data ended early: the last picture stays, without sound.
    current_.sound.clear();
  }
  const bool palette = (layout_.frame_flags[handle.frame] & kFramePalette) != 0;
  if (palette) {
    handle.new_palette = 1;
    // With a new palette even unchanged indices show other colours, so comparing pixels would miss
    // what has to be redrawn.
    whole_frame_changed_ = true;
  }
  ReadAhead(handle.frame + 1);
}

void SmackerDecoder::SetTarget(int32_t left, int32_t top, int32_t pitch, int32_t width, int32_t height, uint8_t* bits,
                               bool bottom_up) {
  // Only stored; nothing is drawn until DoFrame, so `bits` must stay valid for as long as frames
  // are drawn to it.
  target_ = Target{left, top, pitch, width, height, bits, bottom_up};
}

void SmackerDecoder::WriteToTarget() const {
  const Target& t = target_;
  // A pitch smaller than the width would make rows overlap, so nothing is drawn then.
  if (!t.bits || t.width <= 0 || t.height <= 0 || t.pitch < t.width) return;
  // Cuts the picture to the buffer, in 64 bits so that the sums cannot overflow. A 320 wide
  // picture at left -10 in a 200 wide buffer covers columns 0 to 199 and is read from its column
  // 10.
  const int64_t x0 = std::max<int64_t>(0, t.left), x1 = std::min<int64_t>(t.width, int64_t{t.left} + layout_.width);
  const int64_t y0 = std::max<int64_t>(0, t.top), y1 = std::min<int64_t>(t.height, int64_t{t.top} + layout_.height);
  if (x0 >= x1 || y0 >= y1) return;
  for (int64_t y = y0; y < y1; ++y) {
    const uint8_t* from = picture_.data() + (y - t.top) * layout_.width + (x0 - t.left);
    // In a bottom-up buffer the top row is stored last: at height 200, y = 0 goes to row 199.
    const int64_t row = t.bottom_up ? t.height - 1 - y : y;
    std::memcpy(t.bits + row * t.pitch + x0, from, static_cast<size_t>(x1 - x0));
  }
}

// Shows the current picture, lists what changed since the last one shown and queues sound. It does
// not move on to another frame; NextFrame does that.
void SmackerDecoder::DoFrame(SmackerHandle& handle) {
  const uint32_t started = NowMilliseconds();
  std::vector<MovieRect> changed;
  // On a new target the buffer does not hold the last picture shown, so the differences alone
  // would not be enough.
  if (whole_frame_changed_ || !(target_ == last_target_)) {
    changed.push_back({0, 0, static_cast<int32_t>(layout_.width), static_cast<int32_t>(layout_.height)});
  } else {
    changed = ChangedBlockRects(shown_.data(), picture_.data(), static_cast<int32_t>(layout_.width),
                                static_cast<int32_t>(layout_.height));
  }
  whole_frame_changed_ = false;
  last_target_ = target_;
  // Copies the whole visible picture whatever changed; the rectangles only tell the caller what to
  // refresh.
  WriteToTarget();
  shown_ = picture_;

  // In buffer coordinates, cut to the buffer.
  rects_.clear();
  next_rect_ = 0;
  for (const MovieRect& rect : changed) {
    // A rectangle at 4 with width 8, in a picture placed at -8, would span -4 to 4 and is cut to 0
    // to 4.
    const int64_t left = std::max<int64_t>(0, int64_t{rect.left} + target_.left);
    const int64_t top = std::max<int64_t>(0, int64_t{rect.top} + target_.top);
    const int64_t right = std::min<int64_t>(target_.width, int64_t{rect.left} + rect.width + target_.left);
    const int64_t bottom = std::min<int64_t>(target_.height, int64_t{rect.top} + rect.height + target_.top);
    if (left < right && top < bottom) {
      rects_.push_back({static_cast<int32_t>(left), static_cast<int32_t>(top), static_cast<int32_t>(right - left),
                        static_cast<int32_t>(bottom - top)});
    }
  }

  // The frame's sound, and the next frame's so that the device never runs dry between them.
  QueueSound(handle.frame, current_);
  // Wait also needs this: it takes the start of the next frame's sound as the moment that frame is
  // due.
  if (ahead_valid_) QueueSound(handle.frame + 1, ahead_);

  const uint32_t now = NowMilliseconds();
  if (frames_shown_ == 0) first_shown_time_ = now;
  last_shown_time_ = now;
  ++frames_shown_;
  blit_time_ += now - started;
  const uint32_t spent = now - started;
  // On a tie the later frame takes the first place and the earlier one moves to second.
  if (spent >= slowest_[0]) {
    slowest_[1] = slowest_[0];
    slowest_frame_[1] = slowest_frame_[0];
    slowest_[0] = spent;
    slowest_frame_[0] = handle.frame;
  } else if (spent >= slowest_[1]) {
    slowest_[1] = spent;
    slowest_frame_[1] = handle.frame;
  }
}

// Hands out the rectangles of the last DoFrame one per call, through the handle, and returns false
// when none are left.
bool SmackerDecoder::NextRect(SmackerHandle& handle) {
  if (next_rect_ >= rects_.size()) return false;
  const MovieRect& rect = rects_[next_rect_++];
  handle.last_rect_left = static_cast<uint32_t>(rect.left);
  handle.last_rect_top = static_cast<uint32_t>(rect.top);
  handle.last_rect_width = static_cast<uint32_t>(rect.width);
  handle.last_rect_height = static_cast<uint32_t>(rect.height);
  return true;
}

// A frame usually comes here twice, first as the one read ahead and then as the current one;
// sound_queued keeps its samples from being queued again.
void SmackerDecoder::QueueSound(uint32_t frame_index, FramePackets& frame) {
  if (!sound_ || frame.sound_queued) return;
  frame.sound_queued = true;
  const uint64_t start = sound_->Queued();
  sound_->Queue(frame.sound);
  // A frame without sound gets a span of length 0 too, so that Wait can find where it starts. Wait
  // looks up just the frame shown and the one after it, so a few spans are enough.
  spans_.push_back({frame_index, start, frame.sound.size() / static_cast<size_t>(sound_channels_)});
  while (spans_.size() > 4) spans_.pop_front();
}

const SmackerDecoder::SoundSpan* SmackerDecoder::SpanOf(uint32_t frame_index) const {
  for (const SoundSpan& span : spans_) {
    if (span.frame == frame_index) return &span;
  }
  return nullptr;
}

// After the last frame the movie starts again at frame 0.
void SmackerDecoder::NextFrame(SmackerHandle& handle) {
  if (handle.frame + 1 >= layout_.frames) return Goto(handle, 0);
  Advance(handle);
}

// Goes to a frame, the last one if the number is too high. Even when it is already the current
// frame, the sound and pace start afresh and the next DoFrame reports the whole picture.
void SmackerDecoder::Goto(SmackerHandle& handle, uint32_t frame) {
  frame = std::min(frame, layout_.frames - 1);
  if (frame < handle.frame) {
    // The demuxer cannot seek within the file: start over and decode forward.
    ahead_valid_ = false;
    handle.frame = 0;
    // If reopening or reading fails, the old picture stays under frame number 0 and the movie goes
    // on without new pictures.
    if (OpenStreams() && ReadFramePackets(current_)) DecodePicture(current_.picture.get(), handle);
    ReadAhead(1);
  }
  while (handle.frame < frame) Advance(handle);
  handle.new_palette = 1;
  whole_frame_changed_ = true;
  Resync();
}

// The sound flags are reset because Clear drops samples that were queued but not yet heard; the
// next DoFrame queues them again.
void SmackerDecoder::Resync() {
  if (sound_) sound_->Clear();
  spans_.clear();
  current_.sound_queued = false;
  ahead_.sound_queued = false;
  base_set_ = false;
}

void SmackerDecoder::SetBase(uint32_t now, uint32_t frame_index) {
  base_set_ = true;
  base_time_ = now;
  base_frame_ = frame_index;
}

// Returns true while the caller should keep waiting. The sound device sets the pace when the frame
// shown has sound, the clock otherwise.
bool SmackerDecoder::Wait(SmackerHandle& handle) {
  const uint32_t now = NowMilliseconds();
  const uint32_t frame = handle.frame;
  // The first call after opening or a resync sets the starting point, and the frame is due at
  // once.
  if (!base_set_ || frame < base_frame_) {
    SetBase(now, frame);
    return false;
  }
  // Taken as a signed 32-bit difference, which stays right when the millisecond clock wraps.
  const int64_t since_base = static_cast<int32_t>(now - base_time_);
  // At 6667 hundredths per frame, the third frame after the base is due at 20001: 200 ms after the
  // base it is 1 hundredth early and has to wait, at 201 ms it is 99 late.
  const int64_t due = static_cast<int64_t>(frame - base_frame_) * layout_.hundredths_per_frame;  // hundredths
  const int64_t late = since_base * 100 - due;
  // While the frame shown has sound, the next frame is due when that sound has been played.
  const SoundSpan* shown = frame > 0 ? SpanOf(frame - 1) : nullptr;
  const SoundSpan* next = SpanOf(frame);
  if (sound_ && shown && shown->length > 0 && next) {
    // A device that stalls for several frame times gives the pace back to the clock.
    const bool stalled = late > 4 * int64_t{layout_.hundredths_per_frame};
    // If the frame shown has 1470 sample frames starting at 0, the next starts at 1470 and is due
    // once 1470 have been played. The clock base moves along, so the pace holds if the sound stops
    // here.
    if (sound_->Played() >= next->start || stalled) {
      SetBase(now, frame);
      return false;
    }
    return true;
  }
  if (late < 0) return true;
  // After a gap of a frame time or more the pace starts afresh; no frame is skipped.
  if (late >= layout_.hundredths_per_frame) SetBase(now, frame);
  // A delay shorter than a frame time leaves the base alone, so the next frame keeps its original
  // time and small delays do not add up.
  return false;
}

void SmackerDecoder::Summary(SmackerSummary& summary) const {
  uint32_t* v = summary.values;
  // Values not set below stay 0.
  std::fill(v, v + 19, 0u);
  v[0] = frames_shown_ > 0 ? last_shown_time_ - first_shown_time_ : 0;
  v[1] = layout_.hundredths_per_frame;
  v[2] = open_time_;
  v[3] = frames_shown_;
  v[6] = blit_time_;
  v[7] = read_time_;
  v[8] = decode_time_;
  v[11] = slowest_[0];
  v[12] = slowest_[1];
  v[13] = slowest_frame_[0];
  v[14] = slowest_frame_[1];
  // Average size of a frame; ReadLayout has ruled out 0 frames.
  v[15] = static_cast<uint32_t>(layout_.frame_bytes / layout_.frames);
  // Summed in 64 bits and capped at what the 32-bit value can hold.
  v[16] = static_cast<uint32_t>(std::min<uint64_t>(UINT32_MAX, picture_.size() * 3 + layout_.frame_bytes));
}

// ---- The calls ----

SmackerHandle::SmackerHandle() = default;
// Defined here, where SmackerDecoder is a complete type and can be destroyed with the handle.
SmackerHandle::~SmackerHandle() = default;

namespace {

// The layout is checked before a decoder is asked for, so a file that is no movie does not cause
// the module to load. Any failure returns null, and what was opened by then is released with the
// handle.
std::unique_ptr<SmackerHandle> OpenBytes(std::unique_ptr<MovieBytes> bytes) {
  std::optional<MovieLayout> layout = ReadLayout(*bytes);
  if (!layout) return nullptr;
  const TamselMovieDecoder* decoder = ChosenDecoder();
  if (!decoder) return nullptr;
  auto handle = std::make_unique<SmackerHandle>();
  handle->decoder = std::make_unique<SmackerDecoder>(*decoder, std::move(bytes), std::move(*layout));
  if (!handle->decoder->Open(*handle)) return nullptr;
  return handle;
}

}  // namespace

std::unique_ptr<SmackerHandle> SmackerOpen(std::string_view engine_path) {
  File file;
  if (!file.Open(engine_path, OpenMode::kRead)) return nullptr;
  return OpenBytes(std::make_unique<FileBytes>(std::move(file)));
}

std::unique_ptr<SmackerHandle> SmackerOpenMemory(std::vector<uint8_t> bytes) {
  return OpenBytes(std::make_unique<MemoryBytes>(std::move(bytes)));
}

void SmackerToBuffer(SmackerHandle& movie, int32_t left, int32_t top, int32_t pitch, int32_t width, int32_t height,
                     uint8_t* bits, bool bottom_up) {
  movie.decoder->SetTarget(left, top, pitch, width, height, bits, bottom_up);
}

void SmackerDoFrame(SmackerHandle& movie) { movie.decoder->DoFrame(movie); }
bool SmackerToBufferRect(SmackerHandle& movie) { return movie.decoder->NextRect(movie); }
void SmackerNextFrame(SmackerHandle& movie) { movie.decoder->NextFrame(movie); }
void SmackerGoto(SmackerHandle& movie, uint32_t frame) { movie.decoder->Goto(movie, frame); }
bool SmackerWait(SmackerHandle& movie) { return movie.decoder->Wait(movie); }
void SmackerPauseSound(SmackerHandle& movie, bool paused) { movie.decoder->PauseSound(paused); }
void SmackerGetSummary(const SmackerHandle& movie, SmackerSummary& summary) { movie.decoder->Summary(summary); }

// Affects only movies opened afterwards, since an open one keeps a reference to its own decoder,
// which must therefore outlive it. With null, later opens fail.
void UseMovieDecoder(const TamselMovieDecoder* decoder) { Choice() = {decoder, false}; }
void UseMovieModule() { Choice() = {nullptr, true}; }

}  // namespace host
