/*
 * Turns a bitmap resource into a checked copy of its header, colour table and rows. The stream
 * overload hands its bytes to the span overload, which empties the bitmap, strips a file header
 * and stores the block only once host::ParseDib accepts it. For 8-bit pictures the static colours
 * are then overwritten in the stored copy, which View parses anew on each call.
 */
#include "engine/platform/bitmap.h"

#include "engine/platform/canvas.h"
#include "engine/platform/stream.h"
#include "host/palette.h"

namespace {

constexpr size_t kFileHeaderSize = 14;

// Lowest byte first: 256 is stored as 0, 1, 0, 0. The four bytes must already exist in the vector.
void WriteLe32(std::vector<uint8_t>& bytes, size_t at, uint32_t value) {
  for (size_t i = 0; i < 4; ++i) bytes[at + i] = static_cast<uint8_t>(value >> (8 * i));
}

}  // namespace

ZQBitmap::ZQBitmap(int16_t id, ZQResourceModule* module) {
  ZQIStreamRes stream(id, "BITMAP", module);
  Load(stream);
}

bool ZQBitmap::Load(ZQIStream& stream) {
  stream.Seek(0);
  const int32_t size = stream.ReadChunk();
  if (size <= 0) {
    Clear();
    return false;
  }
  return Load(std::span<const uint8_t>(stream.Data(), static_cast<size_t>(size)));
}

bool ZQBitmap::Load(std::span<const uint8_t> resource) {
  Clear();
  std::span<const uint8_t> block;
  if (resource.size() >= 2 && resource[0] == 'B' && resource[1] == 'M') {
    if (resource.size() < kFileHeaderSize) return false;
    block = resource.subspan(kFileHeaderSize);
  } else if (resource.size() >= 4 && host::ReadLe32(resource, 0) == host::kDibInfoHeaderSize) {
    block = resource;
  } else {
    return false;
  }
  const std::optional<host::DibView> view = host::ParseDib(block);
  if (!view) return false;
  picture_.assign(block.begin(), block.end());
  // The cast keeps the sign: a DIB marks rows stored from the top down by a negative height.
  width_ = static_cast<int32_t>(host::ReadLe32(block, host::kDibWidthOffset));
  height_ = static_cast<int32_t>(host::ReadLe32(block, host::kDibHeightOffset));
  bit_count_ = host::ReadLe16(block, host::kDibBitCountOffset);
  if (bit_count_ == 8) PatchStaticColors(*view);
  return true;
}

void ZQBitmap::PatchStaticColors(const host::DibView& view) {
  // A count of 0 means the full table, which ParseDib has already found in the resource.
  if (host::ReadLe32(picture_, host::kDibColorsUsedOffset) == 0) {
    WriteLe32(picture_, host::kDibColorsUsedOffset, host::kPaletteSize);
  }
  if (view.color_count != host::kPaletteSize) return;
  ZQPalette defaults;
  GetDefaultPalette(defaults);
  for (int i = 0; i < host::kPaletteSize; ++i) {
    if (!host::IsStaticIndex(i)) continue;
    // An entry is four bytes, blue first, so entry 255 lies 1020 bytes into the table. The view
    // was parsed from the block that picture_ copies, so its offset holds here too.
    uint8_t* entry = picture_.data() + view.colors_offset + 4 * static_cast<size_t>(i);
    const ZQColor& color = defaults[static_cast<size_t>(i)];
    entry[0] = static_cast<uint8_t>(color.Blue() >> 8);
    entry[1] = static_cast<uint8_t>(color.Green() >> 8);
    entry[2] = static_cast<uint8_t>(color.Red() >> 8);
    entry[3] = 0;
  }
}

std::optional<host::DibView> ZQBitmap::View() const {
  if (picture_.empty()) return std::nullopt;
  return host::ParseDib(picture_);
}

void ZQBitmap::Clear() {
  height_ = width_ = bit_count_ = 0;
  picture_.clear();
}
