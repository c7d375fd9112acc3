#pragma once
// Making ASEQ data: coding rows of palette indices into runs, writing a whole
// animation in either byte order, and turning a rectangle of an 8-bit canvas
// into a one-frame still picture (rendered text becomes a sprite this way).
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "engine/script/aseq.h"

class ZQMemCanvas;
class ZQRect;

// Appends the runs of one row to `out` and returns how many bytes it wrote.
// Pixels equal to `transparent` (which may be no index at all, such as -1)
// become skip runs; four or more equal pixels with at least three of them
// left in the row become a fill run; the rest go into literal runs. Runs
// cover at most kMaxRunPixels pixels; a full run is followed by another only
// when more pixels of its kind follow.
size_t EncodeSpriteRow(std::vector<uint8_t>& out, std::span<const uint8_t> pixels, int32_t transparent);

// A frame of `height` rows of `width` indices, `pitch` bytes apart (negative
// for rows stored bottom-up). Nothing for sides outside 1 to kMaxFrameSide.
std::optional<ZQSpriteFrame> EncodeFrame(const uint8_t* pixels, ptrdiff_t pitch, int32_t width, int32_t height,
                                         int32_t transparent);

// The resource bytes of an animation: frames in table order, each right
// after the one before; position records after the first are zero.
std::vector<uint8_t> WriteAseq(const ZQAseq& aseq, bool big_endian = false);

// A still picture of one frame: 8 frames per second, position (0, 0, 0), one
// sequence (hold, frame 0, loop, end), so that an animation made from it
// stands on its frame. Empty for sides outside 1 to kMaxFrameSide.
std::vector<uint8_t> EncodeSpritePicture(const uint8_t* pixels, ptrdiff_t pitch, int32_t width, int32_t height,
                                         int32_t transparent);
// The still picture of a rectangle of an 8-bit canvas (the empty rectangle:
// the whole canvas), cut to the canvas. Empty for a deeper canvas or when
// nothing of the rectangle lies on the canvas.
std::vector<uint8_t> EncodeSpriteFrame(ZQMemCanvas& canvas, const ZQRect& rect, int32_t transparent);
