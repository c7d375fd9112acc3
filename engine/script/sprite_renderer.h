#pragma once
// The sprite renderer: draws one run-length coded frame into a memory canvas
// in one of eight directions, working on the runs themselves (a skip run moves
// on, a fill run is one fill, a literal run one copy where the direction keeps
// pixels in row order).
//
// Directions: bit 0x1 mirrors x, 0x2 mirrors y, 0x4 turns the frame a quarter
// (its rows become columns, right to left, before the mirrors apply). With W
// and H the frame's sides, pixel (c, r) of a frame drawn at (x, y) lands on:
//   0 (x + c, y + r)                 4 (x + H - 1 - r, y + c)
//   1 (x + W - 1 - c, y + r)         5 (x + r, y + c)
//   2 (x + c, y + H - 1 - r)         6 (x + H - 1 - r, y + W - 1 - c)
//   3 (x + W - 1 - c, y + H - 1 - r) 7 (x + r, y + W - 1 - c)
// Only the low byte of a direction counts; above 7 nothing is drawn or hit.
//
// On 8-bit canvases the frame's palette indices are written, or, with colour
// effects, what lies beneath its pixels is recoloured. On deeper canvases
// each index becomes the colour a remap table gives it (colour effects do
// not apply there); without a remap table nothing is drawn.
#include <cstdint>
#include <memory>
#include <span>

#include "engine/script/aseq.h"
#include "engine/script/color_tables.h"

class ZQIStream;
class ZQMemCanvas;
class ZQRect;
class ZQResourceBlock;

// What colours one draw.
struct ZQSpritePaint {
  const ZQColorEffects* effects = nullptr;   // 8-bit canvases; null or count 0: none
  const ZQColorRemapTable* remap = nullptr;  // deeper canvases
};

// The frame at (x, y), cut to the canvas.
void BlitSprite(int32_t x, int32_t y, const ZQSpriteFrame& frame, ZQMemCanvas& canvas, int32_t direction,
                const ZQSpritePaint& paint = {});
// The same, drawing only inside `clip` (which the canvas cuts too): the drawn
// pixels equal those of BlitSprite there.
void BlitSpriteClipped(int32_t x, int32_t y, const ZQSpriteFrame& frame, ZQMemCanvas& canvas, const ZQRect& clip,
                       int32_t direction, const ZQSpritePaint& paint = {});

// Whether the frame drawn with its corner at (left, top) in the direction
// covers point (x, y) with a pixel of its own (not a transparent one).
bool SpriteHitTest(const ZQSpriteFrame& frame, int32_t left, int32_t top, int32_t direction, int32_t x, int32_t y);

// Pictures for scene backgrounds: the first frame of a picture resource drawn
// at (0, 0), cut to the canvas; on a deep canvas through the current remap
// table. False (and nothing drawn) when the picture is unsound.
bool DrawSpriteData(ZQMemCanvas& canvas, std::span<const uint8_t> resource, int32_t direction);
// The picture a stream holds, read whole; the stream is deleted.
bool DrawSpriteFromStream(ZQMemCanvas& canvas, std::unique_ptr<ZQIStream> stream, int32_t direction);
// The picture of a resource block, locked while it is drawn; the block is deleted.
bool DrawSpriteFromResource(ZQMemCanvas& canvas, std::unique_ptr<ZQResourceBlock> block, int32_t direction);
