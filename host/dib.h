#pragma once
// Packed device-independent bitmaps: an information header, a colour table and
// the pixel rows in one block, as "BITMAP" resources and bitmap files (after
// their 14-byte file header) hold them. Uncompressed pictures of 1, 4, 8, 16,
// 24 and 32 bits, bottom-up or top-down, with or without channel masks.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

#include "host/bitmap.h"
#include "host/byte_order.h"

namespace host {

constexpr size_t kDibInfoHeaderSize = 40;
// Offsets of the information header's fields.
constexpr size_t kDibWidthOffset = 4;
constexpr size_t kDibHeightOffset = 8;
constexpr size_t kDibBitCountOffset = 14;
constexpr size_t kDibColorsUsedOffset = 32;

// A checked view of a packed bitmap. The block must outlive the view.
struct DibView {
  std::span<const uint8_t> block;
  int width = 0;
  int height = 0;  // rows, always positive
  bool bottom_up = true;
  int bits = 0;
  size_t color_count = 0;  // entries of the colour table (4 bytes each: blue, green, red, unused)
  size_t colors_offset = 0;
  size_t pixels_offset = 0;
  size_t pitch = 0;
  ChannelMasks masks;  // of 16- and 32-bit pictures

  // A colour-table entry; black beyond the table.
  Rgb TableColor(size_t index) const;
  // Row y counted from the top of the picture.
  const uint8_t* Row(int y) const;
  uint32_t PixelAt(int x, int y) const;
  // The colour of a pixel: through the colour table at up to 8 bits.
  Rgb ColorAt(int x, int y) const;
};

// Checks the header, the colour table and the rows against the block's size;
// nothing for a short, corrupt or compressed picture.
std::optional<DibView> ParseDib(std::span<const uint8_t> block);

}  // namespace host
