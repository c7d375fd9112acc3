#pragma once
// ZQBitmap: a device-independent picture from a "BITMAP" resource, kept as its
// information header, colour table and rows, ready to be drawn on a canvas.
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "host/dib.h"

class ZQIStream;
class ZQResourceModule;

class ZQBitmap {
 public:
  ZQBitmap() = default;  // empty
  // The "BITMAP" resource `id` of a resource module (null: the program's own resources).
  explicit ZQBitmap(int16_t id, ZQResourceModule* module = nullptr);

  // Loads the whole resource a stream delivers, from its start.
  bool Load(ZQIStream& stream);
  // Loads a whole resource: a bitmap file (starting with "BM", whose 14-byte
  // header is skipped) or a bare information header (starting with the 32-bit
  // value 40). Anything else, or a picture whose header, colour table or rows
  // do not fit the resource, leaves the bitmap empty; returns whether it loaded.
  bool Load(std::span<const uint8_t> resource);

  int32_t Height() const { return height_; }
  int32_t Width() const { return width_; }
  int32_t BitCount() const { return bit_count_; }
  bool IsEmpty() const { return picture_.empty(); }
  // Header, colour table and rows, as stored (8-bit pictures with their static colours patched).
  const std::vector<uint8_t>& Picture() const { return picture_; }
  // The picture as the host draws it; nothing when empty.
  std::optional<host::DibView> View() const;

 private:
  void Clear();
  // Gives an 8-bit picture a full colour table whose static entries are the default palette's.
  void PatchStaticColors(const host::DibView& view);

  int32_t height_ = 0;
  int32_t width_ = 0;
  int32_t bit_count_ = 0;
  std::vector<uint8_t> picture_;
};
