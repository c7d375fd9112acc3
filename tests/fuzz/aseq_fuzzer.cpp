// Feeds arbitrary bytes to the ASEQ reader; whatever it accepts is drawn in
// every direction on 8- and 32-bit canvases, hit-tested, edited and written
// back: nothing may read or write outside the input or the canvases, and an
// accepted animation must read back as itself.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>

#include "engine/platform/canvas.h"
#include "engine/script/aseq.h"
#include "engine/script/aseq_writer.h"
#include "engine/script/sprite_renderer.h"

namespace {

struct Canvases {
  ZQMemCanvas depth8{48, 32, 8};
  ZQMemCanvas depth32{48, 32, 32};
  ZQRemapTableRef colors = ZQColorRemapTable::Create(1, ZQPalette{});
  ZQColorEffects effects{2, {ZQTintTable{}, ZQTintTable{}}, {0, 255}};
};

void Exercise(Canvases& canvases, const ZQSpriteFrame& frame) {
  for (int32_t direction = 0; direction < 8; ++direction) {
    BlitSprite(-4, -3, frame, canvases.depth8, direction);
    BlitSpriteClipped(20, 9, frame, canvases.depth8, ZQRect(2, 2, 40, 30), direction, {&canvases.effects, nullptr});
    BlitSpriteClipped(-7, 5, frame, canvases.depth32, ZQRect(0, 0, 30, 20), direction,
                      {nullptr, canvases.colors.Get()});
    for (int32_t point = 0; point < 6; ++point) SpriteHitTest(frame, 0, 0, direction, point * 3, point * 2);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static Canvases canvases;
  const std::span<const uint8_t> bytes(data, size);
  if (const std::optional<ZQSpriteFrame> first = FindFirstFrame(bytes)) Exercise(canvases, *first);
  std::optional<ZQAseq> aseq = ParseAseq(bytes);
  if (!aseq) return 0;
  for (int32_t j = 0; j < aseq->FrameCount(); ++j) {
    if (const ZQSpriteFrame* frame = aseq->Frame(j)) Exercise(canvases, *frame);
  }
  if (ParseAseq(WriteAseq(*aseq, IsBigEndianAseq(bytes))) != aseq) std::abort();

  const std::pair<uint8_t, uint8_t> pairs[] = {{0, 1}, {1, 0}};
  aseq->ReplaceColors(ZQAseq::kAllFrames, pairs);
  aseq->InsertEntry(0, aseq->PlayLength(0), ZQAseqEntry{0, 0, kAseqSoundCue, 1});
  aseq->DeleteEntry(0, 0);
  aseq->AddSequence(aseq->Entries(aseq->SequenceCount() - 1));
  aseq->DeleteSequence(0);
  if (ParseAseq(WriteAseq(*aseq)) != aseq) std::abort();
  return 0;
}
