#pragma once
// Pixel buffers that device contexts draw on and copy between: 1, 8, 16, 24 or
// 32 bits per pixel, rows top-down, each row padded to a multiple of 4 bytes
// as device-independent bitmaps are. 1- and 8-bit buffers carry a colour table.
//
// Pixel layouts: 16 bits are 5-5-5 (red in bits 10 to 14), 24 bits are blue,
// green, red bytes, 32 bits are the value 0x00RRGGBB in little-endian order.
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "host/geometry.h"

namespace host {

struct Rgb {
  uint8_t red = 0;
  uint8_t green = 0;
  uint8_t blue = 0;
  friend bool operator==(const Rgb&, const Rgb&) = default;
};

struct ChannelMasks {
  uint32_t red = 0;
  uint32_t green = 0;
  uint32_t blue = 0;
  friend bool operator==(const ChannelMasks&, const ChannelMasks&) = default;
};

// Whether a depth is one a bitmap can have.
bool IsSupportedDepth(int bits);
// Bytes per row of a bitmap: width × bits / 8 rounded up to a multiple of 4.
size_t RowPitch(int width, int bits);

// The pixel value of a colour at a depth above 8 bits, and back.
uint32_t PackRgb(int bits, Rgb color);
Rgb UnpackRgb(int bits, uint32_t pixel);
// The channel masks of a depth above 8 bits; all zero for palette depths.
ChannelMasks MasksForDepth(int bits);

// The raw value of pixel x of a packed row at 1, 4, 8, 16, 24 or 32 bits:
// an index, or a packed colour with little-endian bytes.
uint32_t PackedPixel(const uint8_t* row, int x, int bits);

class Bitmap {
 public:
  // Sides beyond this are refused; they bound what corrupt data can ask for.
  static constexpr int kMaxSide = 1 << 20;
  static constexpr size_t kMaxBytes = size_t{256} << 20;

  Bitmap() = default;

  // A new bitmap, every pixel 0 and every colour black. False (and an empty
  // bitmap) for an unsupported depth, a side below 1 or too large, or when
  // memory runs out.
  bool Create(int width, int height, int bits);
  void Reset();

  bool IsEmpty() const { return pixels_.empty(); }
  int Width() const { return width_; }
  int Height() const { return height_; }
  int Bits() const { return bits_; }
  size_t Pitch() const { return pitch_; }
  IntRect Bounds() const { return IntRect{0, 0, width_, height_}; }

  // The rows; a few bytes of slack follow the last one, so that a writer that
  // stores whole 32-bit words into 24-bit pixels stays inside the buffer.
  uint8_t* Pixels() { return pixels_.data(); }
  const uint8_t* Pixels() const { return pixels_.data(); }
  uint8_t* Row(int y) { return pixels_.data() + static_cast<size_t>(y) * pitch_; }
  const uint8_t* Row(int y) const { return pixels_.data() + static_cast<size_t>(y) * pitch_; }

  // The colour table: 2 entries at 1 bit, 256 at 8 bits, none otherwise.
  std::span<Rgb> Colors() { return colors_; }
  std::span<const Rgb> Colors() const { return colors_; }

  // Raw pixel values (an index, or a packed colour) of a point inside the bitmap.
  uint32_t PixelAt(int x, int y) const;
  void SetPixelAt(int x, int y, uint32_t value);
  // The colour a pixel shows: through the colour table at palette depths.
  Rgb ColorAt(int x, int y) const;

 private:
  int width_ = 0;
  int height_ = 0;
  int bits_ = 0;
  size_t pitch_ = 0;
  std::vector<uint8_t> pixels_;
  std::vector<Rgb> colors_;
};

}  // namespace host
