#include "tools/smk/smk_writer.h"

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <map>
#include <memory>

#include "host/byte_order.h"
#include "tools/smk/huffman_code.h"

namespace smk {
namespace {

constexpr uint32_t kMaxSide = 4096;
// The deepest leaf a reader takes in the trees of bytes, and the depth we
// allow the trees of 16-bit values (readers take far deeper ones).
constexpr int kByteTreeDepth = 27;
constexpr int kValueTreeDepth = 24;

// Block types, in the two low bits of a type value.
enum BlockType : uint16_t { kBlockFull = 1, kBlockSkip = 2, kBlockFill = 3 };
// The block counts a type value's run field (bits 2 to 7) stands for.
constexpr uint32_t kRunLengths[64] = {1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12,  13,  14,  15,   16,
                                      17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28,  29,  30,  31,   32,
                                      33, 34, 35, 36, 37, 38, 39, 40, 41, 42, 43, 44,  45,  46,  47,   48,
                                      49, 50, 51, 52, 53, 54, 55, 56, 57, 58, 59, 128, 256, 512, 1024, 2048};

// Frame flag bits: a palette chunk, and the sound chunk of track 0.
constexpr uint8_t kFramePalette = 0x01;
constexpr uint8_t kFrameSoundTrack0 = 0x02;
// Sound-track flag bits (top byte of the track's rate field).
constexpr uint32_t kTrackPresent = 0x40;
constexpr uint32_t kTrack16Bit = 0x20;
constexpr uint32_t kTrackStereo = 0x10;

// Bits written lowest first, as the format's readers take them.
class BitWriter {
 public:
  void Put(uint32_t value, int count) {
    for (int i = 0; i < count; ++i) {
      if (used_ == 0) bytes_.push_back(0);
      if ((value >> i) & 1) bytes_.back() |= static_cast<uint8_t>(1u << used_);
      used_ = (used_ + 1) & 7;
    }
  }
  void Put(const HuffmanPath& path) { Put(path.bits, path.length); }
  std::vector<uint8_t>& Bytes() { return bytes_; }

 private:
  std::vector<uint8_t> bytes_;
  int used_ = 0;
};

enum class Tree { kFull, kType };

// One frame's values in the order they are written: the block types and the pixel pairs of full blocks.
using TokenSink = std::function<void(Tree, uint16_t)>;

class FrameCoder {
 public:
  FrameCoder(const Movie& movie) : movie_(movie), columns_(movie.width / 4), rows_(movie.height / 4) {}

  void Tokens(size_t index, const TokenSink& sink) const {
    const Frame& frame = movie_.frames[index];
    const Frame* previous = index > 0 ? &movie_.frames[index - 1] : nullptr;
    const uint32_t blocks = columns_ * rows_;
    uint32_t block = 0;
    while (block < blocks) {
      const uint16_t kind = Classify(frame, previous, block);
      uint32_t run = 1;
      while (block + run < blocks && Classify(frame, previous, block + run) == kind) ++run;
      for (uint32_t done = 0; done < run;) {
        const int field = LongestRunField(run - done);
        sink(Tree::kType, static_cast<uint16_t>(kind | field << 2));
        for (uint32_t i = 0; i < kRunLengths[field]; ++i, ++done) {
          if ((kind & 3) == kBlockFull) FullBlockTokens(frame, block + done, sink);
        }
      }
      block += run;
    }
  }

 private:
  const uint8_t* BlockRow(const Frame& frame, uint32_t block, int row) const {
    const uint32_t x = (block % columns_) * 4;
    const uint32_t y = (block / columns_) * 4 + static_cast<uint32_t>(row);
    return frame.pixels.data() + static_cast<size_t>(y) * movie_.width + x;
  }

  // A type value without its run field: skip, fill (with the colour in the
  // high byte) or full.
  uint16_t Classify(const Frame& frame, const Frame* previous, uint32_t block) const {
    bool unchanged = previous != nullptr;
    bool one_colour = true;
    const uint8_t first = BlockRow(frame, block, 0)[0];
    for (int row = 0; row < 4; ++row) {
      const uint8_t* pixels = BlockRow(frame, block, row);
      if (unchanged && !std::equal(pixels, pixels + 4, BlockRow(*previous, block, row))) unchanged = false;
      if (one_colour && std::any_of(pixels, pixels + 4, [first](uint8_t p) { return p != first; })) one_colour = false;
    }
    if (unchanged) return kBlockSkip;
    if (one_colour) return static_cast<uint16_t>(kBlockFill | first << 8);
    return kBlockFull;
  }

  static int LongestRunField(uint32_t blocks) {
    int field = 63;
    while (kRunLengths[field] > blocks) --field;
    return field;
  }

  // Each row as two pairs: the right pair first, each pair's left pixel in the low byte.
  void FullBlockTokens(const Frame& frame, uint32_t block, const TokenSink& sink) const {
    for (int row = 0; row < 4; ++row) {
      const uint8_t* pixels = BlockRow(frame, block, row);
      sink(Tree::kFull, static_cast<uint16_t>(pixels[2] | pixels[3] << 8));
      sink(Tree::kFull, static_cast<uint16_t>(pixels[0] | pixels[1] << 8));
    }
  }

  const Movie& movie_;
  uint32_t columns_;
  uint32_t rows_;
};

// A tree of 16-bit values as the header stores it: trees for the low and
// the high bytes of its leaves, three escape values no leaf holds, then the
// tree itself with each leaf's value written through the byte trees.
class ValueTree {
 public:
  explicit ValueTree(const std::vector<uint64_t>& counts) : code_(ToMap(counts), kValueTreeDepth) {
    std::map<uint32_t, uint64_t> low, high;
    for (int64_t entry : code_.PreOrder()) {
      if (entry == HuffmanCode::kNode) continue;
      ++low[static_cast<uint32_t>(entry) & 0xFF];
      ++high[static_cast<uint32_t>(entry) >> 8];
    }
    low_ = std::make_unique<HuffmanCode>(low, kByteTreeDepth);
    high_ = std::make_unique<HuffmanCode>(high, kByteTreeDepth);
    for (uint32_t value = 0; value < 0x10000 && escapes_.size() < 3; ++value) {
      if (counts[value] == 0) escapes_.push_back(static_cast<uint16_t>(value));
    }
  }

  bool Empty() const { return code_.Empty(); }
  // Whether three values are left for the escapes.
  bool Fits() const { return escapes_.size() == 3; }
  // What the header's size field for the tree says: room for its entries and the three escapes.
  uint32_t SizeField() const { return Empty() ? 0 : static_cast<uint32_t>((code_.PreOrder().size() + 3) * 4); }
  const HuffmanPath& PathOf(uint16_t value) const { return code_.PathOf(value); }

  // A presence bit, then the tree when there is one.
  void Write(BitWriter& bits) const {
    bits.Put(Empty() ? 0 : 1, 1);
    if (Empty()) return;
    for (const HuffmanCode* bytes : {low_.get(), high_.get()}) {
      bits.Put(1, 1);
      for (int64_t entry : bytes->PreOrder()) {
        if (entry == HuffmanCode::kNode) {
          bits.Put(1, 1);
        } else {
          bits.Put(0, 1);
          bits.Put(static_cast<uint32_t>(entry), 8);
        }
      }
      bits.Put(0, 1);
    }
    for (uint16_t escape : escapes_) bits.Put(escape, 16);
    for (int64_t entry : code_.PreOrder()) {
      if (entry == HuffmanCode::kNode) {
        bits.Put(1, 1);
      } else {
        bits.Put(0, 1);
        bits.Put(low_->PathOf(static_cast<uint32_t>(entry) & 0xFF));
        bits.Put(high_->PathOf(static_cast<uint32_t>(entry) >> 8));
      }
    }
    bits.Put(0, 1);
  }

 private:
  static std::map<uint32_t, uint64_t> ToMap(const std::vector<uint64_t>& counts) {
    std::map<uint32_t, uint64_t> map;
    for (uint32_t value = 0; value < counts.size(); ++value) {
      if (counts[value] != 0) map[value] = counts[value];
    }
    return map;
  }

  HuffmanCode code_;
  std::unique_ptr<HuffmanCode> low_;
  std::unique_ptr<HuffmanCode> high_;
  std::vector<uint16_t> escapes_;
};

bool SamePalette(const Palette& a, const Palette& b) {
  for (size_t i = 0; i < a.size(); ++i) {
    if (StoredComponent(a[i]) != StoredComponent(b[i])) return false;
  }
  return true;
}

// The palette chunk: its length in 4-byte units, then every entry as three 6-bit components.
void AppendPaletteChunk(std::vector<uint8_t>& out, const Palette& palette) {
  const size_t start = out.size();
  out.push_back(0);
  for (uint8_t component : palette) out.push_back(StoredComponent(component));
  while ((out.size() - start) % 4 != 0) out.push_back(0);
  out[start] = static_cast<uint8_t>((out.size() - start) / 4);
}

// The sound of each frame: frame i gets the samples from i to i + 1 frame times.
std::vector<std::vector<uint8_t>> CutSound(const SoundTrack& sound, size_t frames, uint32_t hundredths) {
  const size_t frame_bytes = static_cast<size_t>(sound.bits / 8 * sound.channels);
  const uint64_t total = sound.samples.size() / frame_bytes;
  auto boundary = [&](size_t frame) {
    return std::min<uint64_t>(total, static_cast<uint64_t>(frame) * sound.rate * hundredths / 100000);
  };
  std::vector<std::vector<uint8_t>> chunks(frames);
  for (size_t i = 0; i < frames; ++i) {
    const uint64_t from = boundary(i), to = boundary(i + 1);
    chunks[i].assign(sound.samples.begin() + static_cast<ptrdiff_t>(from * frame_bytes),
                     sound.samples.begin() + static_cast<ptrdiff_t>(to * frame_bytes));
    // Readers take an 8-bit chunk only when it holds at least four bytes.
    if (sound.bits == 8 && !chunks[i].empty() && chunks[i].size() < 4) chunks[i].resize(4, 0x80);
  }
  return chunks;
}

std::string CheckMovie(const Movie& movie) {
  if (movie.width < 4 || movie.height < 4 || movie.width > kMaxSide || movie.height > kMaxSide ||
      movie.width % 4 != 0 || movie.height % 4 != 0) {
    return "width and height must be multiples of 4 from 4 to 4096";
  }
  if (movie.frames.empty()) return "a movie needs at least one frame";
  if (movie.frames.size() > 0xFFFFFF) return "too many frames";
  const size_t pixels = static_cast<size_t>(movie.width) * movie.height;
  for (const Frame& frame : movie.frames) {
    if (frame.pixels.size() != pixels) return "every frame must have width x height pixels";
  }
  if (movie.sound) {
    const SoundTrack& sound = *movie.sound;
    if (sound.rate == 0 || sound.rate > 0xFFFFFF) return "the sound rate must be from 1 to 16777215";
    if (sound.bits != 8 && sound.bits != 16) return "the sound must have 8 or 16 bits";
    if (sound.channels != 1 && sound.channels != 2) return "the sound must have 1 or 2 channels";
  }
  return {};
}

}  // namespace

int32_t RateFieldForFps(uint32_t fps) {
  const uint32_t hundredths = 100000 / std::clamp<uint32_t>(fps, 1, 1000);
  return hundredths % 100 == 0 ? static_cast<int32_t>(hundredths / 100) : -static_cast<int32_t>(hundredths);
}

uint32_t HundredthsPerFrame(int32_t rate_field) {
  if (rate_field > 0) return static_cast<uint32_t>(rate_field) * 100;
  if (rate_field < 0) return static_cast<uint32_t>(-static_cast<int64_t>(rate_field));
  return 10000;
}

uint8_t StoredComponent(uint8_t value) {
  // The nearest step is one of the three around the value's top six bits.
  const int middle = value >> 2;
  int best = middle;
  for (int step = std::max(0, middle - 1); step <= std::min(63, middle + 1); ++step) {
    if (std::abs(ShownComponent(static_cast<uint8_t>(step)) - value) <
        std::abs(ShownComponent(static_cast<uint8_t>(best)) - value)) {
      best = step;
    }
  }
  return static_cast<uint8_t>(best);
}

uint8_t ShownComponent(uint8_t stored) { return static_cast<uint8_t>((stored & 0x3F) << 2 | (stored & 0x3F) >> 4); }

Palette ShownPalette(const Palette& palette) {
  Palette shown;
  for (size_t i = 0; i < palette.size(); ++i) shown[i] = ShownComponent(StoredComponent(palette[i]));
  return shown;
}

std::optional<std::vector<uint8_t>> WriteMovie(const Movie& movie, std::string& error) {
  error = CheckMovie(movie);
  if (!error.empty()) return std::nullopt;
  const size_t frame_count = movie.frames.size();
  const uint32_t hundredths = HundredthsPerFrame(movie.rate_field);

  // First pass: how often each value occurs, for the trees.
  const FrameCoder coder(movie);
  std::vector<uint64_t> full_counts(0x10000), type_counts(0x10000);
  for (size_t i = 0; i < frame_count; ++i) {
    coder.Tokens(i, [&](Tree tree, uint16_t value) { ++(tree == Tree::kFull ? full_counts : type_counts)[value]; });
  }
  const ValueTree full_tree(full_counts), type_tree(type_counts);
  if (!full_tree.Fits()) {
    error = "too many different pixel pairs for one movie";
    return std::nullopt;
  }
  BitWriter tree_bits;
  tree_bits.Put(0, 1);  // no tree for two-colour block maps
  tree_bits.Put(0, 1);  // nor for their colours
  full_tree.Write(tree_bits);
  type_tree.Write(tree_bits);
  std::vector<uint8_t> trees = std::move(tree_bits.Bytes());
  while (trees.size() % 4 != 0) trees.push_back(0);

  // Second pass: each frame's palette, sound and block data.
  std::vector<std::vector<uint8_t>> sound_chunks;
  if (movie.sound) sound_chunks = CutSound(*movie.sound, frame_count, hundredths);
  std::vector<std::vector<uint8_t>> frames(frame_count);
  std::vector<uint8_t> frame_flags(frame_count, 0);
  uint32_t largest_chunk = 0;
  for (size_t i = 0; i < frame_count; ++i) {
    std::vector<uint8_t>& out = frames[i];
    if (i == 0 || !SamePalette(movie.frames[i].palette, movie.frames[i - 1].palette)) {
      frame_flags[i] |= kFramePalette;
      AppendPaletteChunk(out, movie.frames[i].palette);
    }
    if (!sound_chunks.empty() && !sound_chunks[i].empty()) {
      frame_flags[i] |= kFrameSoundTrack0;
      host::AppendLe32(out, static_cast<uint32_t>(sound_chunks[i].size() + 4));
      out.insert(out.end(), sound_chunks[i].begin(), sound_chunks[i].end());
      largest_chunk = std::max(largest_chunk, static_cast<uint32_t>(sound_chunks[i].size()));
    }
    BitWriter bits;
    coder.Tokens(
        i, [&](Tree tree, uint16_t value) { bits.Put((tree == Tree::kFull ? full_tree : type_tree).PathOf(value)); });
    out.insert(out.end(), bits.Bytes().begin(), bits.Bytes().end());
    // Readers want some block data in every frame, and frame sizes are multiples of 4.
    out.push_back(0);
    while (out.size() % 4 != 0) out.push_back(0);
  }

  std::vector<uint8_t> file = {'S', 'M', 'K', '2'};
  host::AppendLe32(file, movie.width);
  host::AppendLe32(file, movie.height);
  host::AppendLe32(file, static_cast<uint32_t>(frame_count));
  host::AppendLe32(file, static_cast<uint32_t>(movie.rate_field));
  host::AppendLe32(file, 0);  // no ring frame, no doubled or interlaced lines
  for (int track = 0; track < 7; ++track) host::AppendLe32(file, track == 0 ? largest_chunk : 0);
  host::AppendLe32(file, static_cast<uint32_t>(trees.size()));
  host::AppendLe32(file, 0);  // two-colour block maps
  host::AppendLe32(file, 0);  // their colours
  host::AppendLe32(file, full_tree.SizeField());
  host::AppendLe32(file, type_tree.SizeField());
  for (int track = 0; track < 7; ++track) {
    uint32_t field = 0;
    if (track == 0 && movie.sound) {
      const SoundTrack& sound = *movie.sound;
      uint32_t flags = kTrackPresent;
      if (sound.bits == 16) flags |= kTrack16Bit;
      if (sound.channels == 2) flags |= kTrackStereo;
      field = sound.rate | flags << 24;
    }
    host::AppendLe32(file, field);
  }
  host::AppendLe32(file, 0);
  for (size_t i = 0; i < frame_count; ++i) {
    const uint32_t key_frame = i == 0 ? 1 : 0;
    host::AppendLe32(file, static_cast<uint32_t>(frames[i].size()) | key_frame);
  }
  file.insert(file.end(), frame_flags.begin(), frame_flags.end());
  file.insert(file.end(), trees.begin(), trees.end());
  for (const auto& frame : frames) file.insert(file.end(), frame.begin(), frame.end());
  return file;
}

}  // namespace smk
