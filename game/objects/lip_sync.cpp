/*
 * Turns the bytes of a lip-sync table into frame numbers, and those into an animation sequence.
 * ParseLipTable settles the byte order from the marker, then takes the first word of each used
 * record; BuildLipSequence maps each frame to a copied entry between a hold and a loop. An absent
 * table passes between them as an empty optional, which still gives a complete sequence.
 */
#include "game/objects/lip_sync.h"

#include <algorithm>

namespace {

constexpr size_t kHeaderSize = 6;
constexpr size_t kRecordSize = 6;
// A marker this large read little-endian means the table was written big-endian.
constexpr uint16_t kBigEndianMarker = 512;

// The caller must make sure that at + 1 lies inside the bytes; nothing is checked here.
uint16_t Word(std::span<const uint8_t> bytes, size_t at, bool big_endian) {
  const auto first = static_cast<uint16_t>(bytes[at]);
  const auto second = static_cast<uint16_t>(bytes[at + 1]);
  return big_endian ? static_cast<uint16_t>(first << 8 | second) : static_cast<uint16_t>(second << 8 | first);
}

// Entry `index` of the sequence, or entry 1 (then 0) when it lies outside;
// control codes become frame 1.
ZQAseqEntry CopyOfEntry(std::span<const ZQAseqEntry> entries, int32_t index) {
  const auto count = static_cast<int32_t>(entries.size());
  if (index < 0 || index >= count) index = count > 1 ? 1 : 0;
  ZQAseqEntry copy = count > 0 ? entries[static_cast<size_t>(index)] : ZQAseqEntry{};
  copy.param = 0;
  if (copy.code < 0) copy.code = 1;
  return copy;
}

}  // namespace

std::optional<std::vector<int16_t>> ParseLipTable(std::span<const uint8_t> bytes) {
  if (bytes.size() < kHeaderSize) return std::nullopt;
  // Bytes 2, 0 read as 2, so the table is little-endian; bytes 0, 2 read as 512, so the later
  // words are read big-endian.
  const bool big_endian = Word(bytes, 0, false) >= kBigEndianMarker;
  const auto declared = static_cast<int16_t>(Word(bytes, 4, big_endian));
  const size_t present = (bytes.size() - kHeaderSize) / kRecordSize;
  // A negative count becomes 0 before the cast, which would otherwise make it huge.
  const size_t count = std::min(static_cast<size_t>(std::max<int16_t>(declared, 0)), present);
  // Five records give four frames, while a lone record is kept.
  const size_t used = count > 1 ? count - 1 : count;
  if (used == 0) return std::nullopt;
  std::vector<int16_t> frames;
  frames.reserve(used);
  for (size_t i = 0; i < used; ++i) {
    frames.push_back(static_cast<int16_t>(Word(bytes, kHeaderSize + i * kRecordSize, big_endian)));
  }
  return frames;
}

std::vector<ZQAseqEntry> BuildLipSequence(const std::optional<std::vector<int16_t>>& frames,
                                          std::span<const ZQAseqEntry> entries, int32_t frame_count, int32_t settle,
                                          bool settle_entry) {
  std::vector<ZQAseqEntry> sequence{ZQAseqEntry{0, 0, kAseqHold, 0}};
  if (frames) {
    for (size_t i = 0; i < frames->size(); ++i) {
      int32_t frame = (*frames)[i];
      if (i == 0 || frame < 0 || frame >= frame_count) frame = 0;
      sequence.push_back(CopyOfEntry(entries, frame + 1));
    }
  }
  if (!frames || settle_entry) sequence.push_back(CopyOfEntry(entries, settle));
  sequence.push_back(ZQAseqEntry{0, 0, kAseqLoop, 0});
  sequence.push_back(ZQAseqEntry{0, 0, kAseqEnd, 0});
  return sequence;
}
