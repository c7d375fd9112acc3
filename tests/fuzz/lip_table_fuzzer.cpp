// Feeds arbitrary bytes to the lip-sync table reader as a "LIPS" resource,
// and builds the part sequence from what it reads: the records taken must lie
// inside the bytes, and every entry built must be a frame of the part or a
// control of the sequence's frame.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <vector>

#include "game/objects/lip_sync.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::span<const uint8_t> bytes(data, size);
  const auto frames = ParseLipTable(bytes);
  if (frames && (frames->empty() || size < 6 + 6 * frames->size())) std::abort();
  // A part of three frames whose sequence is hold, frames 0 to 2, loop.
  const std::vector<ZQAseqEntry> part{
      {0, 0, kAseqHold, 0}, {1, 2, 0, 0}, {3, 4, 1, 0}, {5, 6, 2, 0}, {0, 0, kAseqLoop, 0}};
  for (int32_t settle : {0, 2, 40}) {
    const std::vector<ZQAseqEntry> built = BuildLipSequence(frames, part, 3, settle, settle == 2);
    if (built.size() < 4 || built.front().code != kAseqHold || built.back().code != kAseqEnd) std::abort();
    for (size_t i = 1; i + 2 < built.size(); ++i) {
      if (built[i].code < 0 || built[i].code > 2 || built[i].param != 0) std::abort();
    }
  }
  return 0;
}
