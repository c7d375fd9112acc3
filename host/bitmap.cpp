/*
 * Keeps a picture in one byte vector and translates between raw pixel values and colours at each
 * depth. Create works out the pitch and allocates both vectors before it sets the size fields, so
 * a refused call leaves the empty state that Reset makes. After that PixelAt and SetPixelAt find a
 * pixel from the row start and the depth, and ColorAt turns the raw value into a colour through
 * the table or UnpackRgb.
 */
#include "host/bitmap.h"

#include <new>

#include "host/byte_order.h"

namespace host {
namespace {

// A row of four 24-bit pixels fills 12 bytes with no padding; a 32-bit store at the last pixel
// covers bytes 9 to 12, one past the row.
constexpr size_t kSlackBytes = 4;

// The top bits are repeated at the bottom so that the full range is reached: 31 gives 255, 16
// gives 132, 0 stays 0.
uint8_t Expand5(uint32_t v) { return static_cast<uint8_t>((v << 3) | (v >> 2)); }

}  // namespace

bool IsSupportedDepth(int bits) { return bits == 1 || bits == 8 || bits == 16 || bits == 24 || bits == 32; }

// Five pixels at 24 bits are 120 bits; (120 + 31) / 32 is 4 words, so 16 bytes.
size_t RowPitch(int width, int bits) { return (static_cast<size_t>(width) * static_cast<size_t>(bits) + 31) / 32 * 4; }

uint32_t PackRgb(int bits, Rgb color) {
  if (bits == 16) {
    return static_cast<uint32_t>(color.red >> 3) << 10 | static_cast<uint32_t>(color.green >> 3) << 5 |
           static_cast<uint32_t>(color.blue >> 3);
  }
  return static_cast<uint32_t>(color.red) << 16 | static_cast<uint32_t>(color.green) << 8 | color.blue;
}

Rgb UnpackRgb(int bits, uint32_t pixel) {
  if (bits == 16) return Rgb{Expand5(pixel >> 10 & 31), Expand5(pixel >> 5 & 31), Expand5(pixel & 31)};
  return Rgb{static_cast<uint8_t>(pixel >> 16), static_cast<uint8_t>(pixel >> 8), static_cast<uint8_t>(pixel)};
}

ChannelMasks MasksForDepth(int bits) {
  if (bits == 16) return ChannelMasks{0x7C00, 0x03E0, 0x001F};
  if (bits == 24 || bits == 32) return ChannelMasks{0xFF0000, 0x00FF00, 0x0000FF};
  return ChannelMasks{};
}

bool Bitmap::Create(int width, int height, int bits) {
  Reset();
  if (!IsSupportedDepth(bits) || width < 1 || height < 1 || width > kMaxSide || height > kMaxSide) return false;
  const size_t pitch = RowPitch(width, bits);
  // Dividing avoids a product that could overflow. At 32 bits the widest row takes 4 MiB, which
  // leaves room for 64 rows.
  if (pitch > kMaxBytes / static_cast<size_t>(height)) return false;
  try {
    pixels_.assign(pitch * static_cast<size_t>(height) + kSlackBytes, 0);
    colors_.assign(bits == 1 ? 2 : bits == 8 ? 256 : 0, Rgb{});
  } catch (const std::bad_alloc&) {
    Reset();
    return false;
  }
  width_ = width;
  height_ = height;
  bits_ = bits;
  pitch_ = pitch;
  return true;
}

void Bitmap::Reset() {
  width_ = height_ = bits_ = 0;
  pitch_ = 0;
  pixels_ = {};
  colors_ = {};
}

uint32_t PackedPixel(const uint8_t* row, int x, int bits) {
  switch (bits) {
    case 1: return row[x >> 3] >> (7 - (x & 7)) & 1u;
    // The even pixel sits in the high half of the byte. Create refuses this depth, so it serves
    // only callers with rows of their own.
    case 4: return x & 1 ? row[x >> 1] & 15u : row[x >> 1] >> 4;
    case 8: return row[x];
    case 16: return LoadLe16(row + 2 * x);
    case 24: return static_cast<uint32_t>(row[3 * x] | row[3 * x + 1] << 8 | row[3 * x + 2] << 16);
    default: return LoadLe32(row + 4 * x);
  }
}

uint32_t Bitmap::PixelAt(int x, int y) const { return PackedPixel(Row(y), x, bits_); }

void Bitmap::SetPixelAt(int x, int y, uint32_t value) {
  uint8_t* row = Row(y);
  switch (bits_) {
    case 1: {
      const uint8_t bit = static_cast<uint8_t>(0x80 >> (x & 7));
      row[x >> 3] = static_cast<uint8_t>(value & 1 ? row[x >> 3] | bit : row[x >> 3] & ~bit);
      break;
    }
    case 8: row[x] = static_cast<uint8_t>(value); break;
    case 16:
      row[2 * x] = static_cast<uint8_t>(value);
      row[2 * x + 1] = static_cast<uint8_t>(value >> 8);
      break;
    case 24:
      row[3 * x] = static_cast<uint8_t>(value);
      row[3 * x + 1] = static_cast<uint8_t>(value >> 8);
      row[3 * x + 2] = static_cast<uint8_t>(value >> 16);
      break;
    default:
      for (int i = 0; i < 4; ++i) row[4 * x + i] = static_cast<uint8_t>(value >> (8 * i));
      break;
  }
}

Rgb Bitmap::ColorAt(int x, int y) const {
  const uint32_t pixel = PixelAt(x, y);
  // The index needs no range check: one bit reaches 2 entries and eight bits reach 256, just what
  // Create allocates.
  return bits_ <= 8 ? colors_[pixel] : UnpackRgb(bits_, pixel);
}

}  // namespace host
