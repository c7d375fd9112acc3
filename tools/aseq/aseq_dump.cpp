/*
 * Turns a loaded animation into plain text, one fact a line, in a fixed order: header, position,
 * sequences with their entries, then frames with their decoded pixels. It reads through the
 * animation's accessors and changes nothing, so equal animations and byte orders give equal text.
 */
#include "tools/aseq/aseq_dump.h"

#include <map>

std::string DumpAseq(const ZQAseq& aseq, bool big_endian) {
  std::string text = "sequences " + std::to_string(aseq.SequenceCount()) + " frames " +
                     std::to_string(aseq.FrameCount()) + " fps " + std::to_string(aseq.FramesPerSecond()) + " order " +
                     (big_endian ? "big" : "little") + "\n";
  const ZQAseqPosition& position = aseq.Position();
  text += "position " + std::to_string(position.x) + " " + std::to_string(position.y) + " " +
          std::to_string(position.z) + "\n";
  for (int32_t n = 0; n < aseq.SequenceCount(); ++n) {
    text += "sequence " + std::to_string(n) + " entries " + std::to_string(aseq.Entries(n).size()) + "\n";
    for (const ZQAseqEntry& e : aseq.Entries(n)) {
      text += "entry " + std::to_string(e.x) + " " + std::to_string(e.y) + " " + std::to_string(e.code) + " " +
              std::to_string(e.param) + "\n";
    }
  }
  // A frame that an earlier table entry shows too is named, not repeated.
  std::map<int32_t, int32_t> first_with_slot;
  for (int32_t j = 0; j < aseq.FrameCount(); ++j) {
    // emplace leaves an existing key alone, so the map keeps the lowest frame number for each
    // slot. With slots 5, 7, 5 the third line reads "frame 2 as frame 0".
    const auto [first, added] = first_with_slot.emplace(aseq.FrameSlot(j), j);
    if (!added) {
      text += "frame " + std::to_string(j) + " as frame " + std::to_string(first->second) + "\n";
      continue;
    }
    if (!aseq.Frame(j)) {
      text += "frame " + std::to_string(j) + " none\n";
      continue;
    }
    const ZQSpriteFrame& frame = *aseq.Frame(j);
    text += "frame " + std::to_string(j) + " width " + std::to_string(frame.Width()) + " height " +
            std::to_string(frame.Height()) + "\n";
    for (int32_t r = 0; r < frame.Height(); ++r) {
      text += "row";
      // Pixels are signed 16-bit so that a negative value can mean transparent while 0 to 255 all
      // remain palette indices; index 0x3a prints as "3a".
      for (int16_t pixel : frame.DecodeRow(r)) {
        static constexpr char kHex[] = "0123456789abcdef";
        text += ' ';
        text += pixel < 0 ? '.' : kHex[pixel >> 4 & 0xF];
        text += pixel < 0 ? '.' : kHex[pixel & 0xF];
      }
      text += "\n";
    }
  }
  return text;
}
