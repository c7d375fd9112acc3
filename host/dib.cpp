/*
 * Checks a packed bitmap once and then reads pixels straight from its block without copying.
 * ParseDib works out where the colour table and the rows lie and proves that both fit the block.
 * The DibView accessors rely on those offsets and do not check x or y again, so callers must stay
 * within width and height.
 */
#include "host/dib.h"

#include <bit>
#include <climits>

namespace host {
namespace {

constexpr uint32_t kCompressionNone = 0;
constexpr uint32_t kCompressionBitfields = 3;
constexpr size_t kV4HeaderMasksOffset = 40;

bool IsDibDepth(int bits) { return bits == 1 || bits == 4 || bits == 8 || bits == 16 || bits == 24 || bits == 32; }

// Scales a masked channel to 0..255, rounded to nearest. With mask 0x7C00 the shift is 10 and the
// maximum 31, so a value of 16 gives (4080 + 15) / 31 = 132. An empty mask must return early, as
// it would mean a shift by 32 and a division by zero.
uint8_t Channel(uint32_t pixel, uint32_t mask) {
  if (mask == 0) return 0;
  const int shift = std::countr_zero(mask);
  const uint32_t max = mask >> shift;
  const uint64_t value = (pixel & mask) >> shift;
  return static_cast<uint8_t>((value * 255 + max / 2) / max);
}

}  // namespace

Rgb DibView::TableColor(size_t index) const {
  if (index >= color_count) return Rgb{};
  const uint8_t* entry = block.data() + colors_offset + 4 * index;
  return Rgb{entry[2], entry[1], entry[0]};
}

const uint8_t* DibView::Row(int y) const {
  // Bottom-up pictures store the last row first: with 10 rows, row 0 is stored row 9.
  const int stored = bottom_up ? height - 1 - y : y;
  return block.data() + pixels_offset + static_cast<size_t>(stored) * pitch;
}

uint32_t DibView::PixelAt(int x, int y) const { return PackedPixel(Row(y), x, bits); }

Rgb DibView::ColorAt(int x, int y) const {
  const uint32_t pixel = PixelAt(x, y);
  if (bits <= 8) return TableColor(pixel);
  return Rgb{Channel(pixel, masks.red), Channel(pixel, masks.green), Channel(pixel, masks.blue)};
}

std::optional<DibView> ParseDib(std::span<const uint8_t> block) {
  if (block.size() < kDibInfoHeaderSize) return std::nullopt;
  const uint32_t header_size = ReadLe32(block, 0);
  if (header_size < kDibInfoHeaderSize || header_size > block.size()) return std::nullopt;

  DibView view;
  view.block = block;
  const int32_t width = static_cast<int32_t>(ReadLe32(block, kDibWidthOffset));
  const int32_t height = static_cast<int32_t>(ReadLe32(block, kDibHeightOffset));
  view.bits = ReadLe16(block, kDibBitCountOffset);
  const uint32_t compression = ReadLe32(block, 16);
  const uint32_t colors_used = ReadLe32(block, kDibColorsUsedOffset);
  // A negative height marks a top-down picture, so -480 means 480 rows from the top. The limits
  // here also keep the negation below from overflowing.
  if (width < 1 || width > Bitmap::kMaxSide || height == 0 || height == INT32_MIN) return std::nullopt;
  if (height < -Bitmap::kMaxSide || height > Bitmap::kMaxSide || !IsDibDepth(view.bits)) return std::nullopt;
  view.width = width;
  view.height = height < 0 ? -height : height;
  view.bottom_up = height > 0;

  size_t after_header = header_size;
  if (compression == kCompressionBitfields && (view.bits == 16 || view.bits == 32)) {
    // The three masks follow a plain information header, and lie inside the larger ones.
    const size_t masks_at = header_size == kDibInfoHeaderSize ? kDibInfoHeaderSize : kV4HeaderMasksOffset;
    if (block.size() < masks_at + 12) return std::nullopt;
    view.masks = ChannelMasks{ReadLe32(block, masks_at), ReadLe32(block, masks_at + 4), ReadLe32(block, masks_at + 8)};
    // Masks behind a plain header push the colour table back by their 12 bytes; in larger headers
    // they are already counted in header_size.
    if (header_size == kDibInfoHeaderSize) after_header += 12;
  } else if (compression == kCompressionNone) {
    view.masks = MasksForDepth(view.bits);
  } else {
    return std::nullopt;
  }

  // At up to 8 bits the table has the header's count of entries (all of them for 0);
  // deeper pictures may carry an optional table that drawing does not use.
  const size_t full_table = view.bits <= 8 ? size_t{1} << view.bits : 0;
  if (view.bits <= 8 && colors_used > full_table) return std::nullopt;
  view.color_count = colors_used != 0 ? colors_used : full_table;
  if (view.color_count > 256) return std::nullopt;
  view.colors_offset = after_header;
  // The offset is tested first, so the unsigned subtraction cannot wrap round.
  if (view.colors_offset > block.size() || 4 * view.color_count > block.size() - view.colors_offset)
    return std::nullopt;
  view.pixels_offset = view.colors_offset + 4 * view.color_count;

  view.pitch = RowPitch(view.width, view.bits);
  const size_t available = block.size() - view.pixels_offset;
  // Dividing avoids a product that could overflow, and the height is at least 1 here. With a pitch
  // of 12 and 5 rows, 59 bytes give 59 / 5 = 11 and are refused, while 60 pass.
  if (view.pitch > available / static_cast<size_t>(view.height)) return std::nullopt;
  return view;
}

}  // namespace host
