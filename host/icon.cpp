/*
 * Turns icon and cursor resource bytes into 0xAARRGGBB pixels. A group directory is searched for
 * the image of the nearest size, and its id leads to the resource whose bitmap DecodeIconBitmap
 * reads; LoadProgramIcon runs that whole path for the program's icons. Cursors use the same
 * decoder once their hot spot is split off, and ScaleCursorImage resizes the result. Lengths are
 * checked before entries or pixels are read, and malformed data gives an empty result.
 */
#include "host/icon.h"

#include <cstdlib>
#include <limits>

#include "host/byte_order.h"

namespace host {
namespace {

constexpr size_t kInfoHeaderSize = 40;
constexpr int kLargestIcon = 256;

// Rows are padded to a multiple of four bytes. Five pixels of 24 bits are 120 bits; (120 + 31) /
// 32 is 4, so the row takes 16 bytes, the last one padding.
size_t RowBytes(int width, int bits) { return ((static_cast<size_t>(width) * bits + 31) / 32) * 4; }

// The colour of pixel x of a row of the colour image, as 0xFFRRGGBB or with its own alpha.
uint32_t ColorAt(const uint8_t* row, int x, int bits, std::span<const uint8_t> colors) {
  auto from_table = [&](size_t index) -> uint32_t {
    // The table may be shorter than the depth allows, so an index past its end gives opaque black.
    if (index * 4 + 3 >= colors.size()) return 0xFF000000;
    return 0xFF000000 | static_cast<uint32_t>(colors[index * 4 + 2]) << 16 |
           static_cast<uint32_t>(colors[index * 4 + 1]) << 8 | colors[index * 4];
  };
  switch (bits) {
    // The leftmost pixel sits in the highest bits: at 1 bit, pixel 10 is bit 5 of byte 1, and at 4
    // bits even pixels take the upper half of their byte.
    case 1: return from_table((row[x / 8] >> (7 - x % 8)) & 1);
    case 4: return from_table((row[x / 2] >> (x % 2 ? 0 : 4)) & 0xF);
    case 8: return from_table(row[x]);
    case 24: {
      const uint8_t* p = row + x * 3;
      return 0xFF000000 | static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[1]) << 8 | p[0];
    }
    default: return LoadLe32(row + x * 4);
  }
}

}  // namespace

std::optional<IconImage> DecodeIconBitmap(std::span<const uint8_t> data) {
  if (data.size() < kInfoHeaderSize || ReadLe32(data, 0) != kInfoHeaderSize) return std::nullopt;
  const int32_t width = static_cast<int32_t>(ReadLe32(data, 4));
  const int32_t double_height = static_cast<int32_t>(ReadLe32(data, 8));
  const int bits = ReadLe16(data, 14);
  const uint32_t compression = ReadLe32(data, 16);
  uint32_t color_count = ReadLe32(data, 32);
  // The stored height counts the colour image and the mask together, so a 32-pixel icon says 64
  // and an odd value is refused. The limit on both sides also keeps the size sums below from
  // overflowing.
  if (width <= 0 || width > kLargestIcon || double_height <= 0 || double_height > 2 * kLargestIcon ||
      double_height % 2 != 0 || compression != 0) {
    return std::nullopt;
  }
  if (bits != 1 && bits != 4 && bits != 8 && bits != 24 && bits != 32) return std::nullopt;
  const int height = double_height / 2;
  // A count of 0, or one beyond what the depth can index, means a full table. Deeper images get
  // none, so their pixels start right after the header.
  if (bits <= 8 && (color_count == 0 || color_count > (1u << bits))) color_count = 1u << bits;
  if (bits > 8) color_count = 0;

  const size_t colors_at = kInfoHeaderSize;
  const size_t image_at = colors_at + color_count * 4;
  const size_t image_row = RowBytes(width, bits);
  const size_t mask_row = RowBytes(width, 1);
  const size_t mask_at = image_at + image_row * height;
  // This one check covers every read below. At 32 by 32, 4 bits and 16 colours, the pixels start
  // at 104, the mask at 616, and 744 bytes are needed.
  if (data.size() < mask_at + mask_row * height) return std::nullopt;
  std::span<const uint8_t> colors = data.subspan(colors_at, color_count * 4);

  IconImage image{width, height, std::vector<uint32_t>(static_cast<size_t>(width) * height)};
  // Decides only at 32 bits, as ColorAt makes shallower pixels opaque. A 32-bit image whose alpha
  // bytes are all 0 would be invisible, so it is treated as having no alpha and the mask is used.
  bool any_alpha = false;
  for (int y = 0; y < height; ++y) {
    const uint8_t* row = data.data() + image_at + image_row * (height - 1 - y);  // rows are stored bottom up
    for (int x = 0; x < width; ++x) {
      uint32_t color = ColorAt(row, x, bits, colors);
      any_alpha = any_alpha || (color >> 24) != 0;
      image.pixels[static_cast<size_t>(y) * width + x] = color;
    }
  }
  // Without an alpha channel the mask says which pixels are transparent.
  if (bits < 32 || !any_alpha) {
    for (int y = 0; y < height; ++y) {
      const uint8_t* mask = data.data() + mask_at + mask_row * (height - 1 - y);
      for (int x = 0; x < width; ++x) {
        uint32_t& pixel = image.pixels[static_cast<size_t>(y) * width + x];
        bool transparent = (mask[x / 8] >> (7 - x % 8)) & 1;
        pixel = transparent ? 0 : (pixel | 0xFF000000);
      }
    }
  }
  return image;
}

namespace {

constexpr size_t kGroupHeader = 6;
constexpr size_t kGroupEntry = 14;
constexpr uint16_t kIconGroupType = 1;
constexpr uint16_t kCursorGroupType = 2;
constexpr size_t kHotSpotBytes = 4;

// The entries of a group directory of the given type; nothing when it is malformed.
std::optional<std::span<const uint8_t>> GroupEntries(std::span<const uint8_t> group, uint16_t type) {
  if (group.size() < kGroupHeader || ReadLe16(group, 2) != type) return std::nullopt;
  const size_t count = ReadLe16(group, 4);
  // The count comes from the data itself. Once it fits, callers can step by whole entries and read
  // their fields without further checks; a count of 0 gives an empty span and so no id.
  if (group.size() < kGroupHeader + count * kGroupEntry) return std::nullopt;
  return group.subspan(kGroupHeader, count * kGroupEntry);
}

}  // namespace

std::optional<uint16_t> ChooseIconImage(std::span<const uint8_t> group, int size) {
  const std::optional<std::span<const uint8_t>> entries = GroupEntries(group, kIconGroupType);
  if (!entries) return std::nullopt;
  std::optional<uint16_t> best_id;
  int best_distance = std::numeric_limits<int>::max();
  int best_bits = 0;
  for (size_t at = 0; at < entries->size(); at += kGroupEntry) {
    // A byte cannot hold 256, so 0 stands for it. For a wanted size of 48 such an entry lies 208
    // away, not 48.
    const int entry_size = (*entries)[at] == 0 ? kLargestIcon : (*entries)[at];
    const int bits = ReadLe16(*entries, at + 6);
    const int distance = std::abs(entry_size - size);
    // Depth also settles ties between different sizes: for 24, a 16-pixel entry at 8 bits beats a
    // 32-pixel one at 4. On a full tie the earlier entry stays.
    if (distance < best_distance || (distance == best_distance && bits > best_bits)) {
      best_id = ReadLe16(*entries, at + 12);
      best_distance = distance;
      best_bits = bits;
    }
  }
  return best_id;
}

std::optional<uint16_t> ChooseCursorImage(std::span<const uint8_t> group, int size) {
  const std::optional<std::span<const uint8_t>> entries = GroupEntries(group, kCursorGroupType);
  if (!entries) return std::nullopt;
  std::optional<uint16_t> best_id;
  int best_distance = std::numeric_limits<int>::max();
  for (size_t at = 0; at < entries->size(); at += kGroupEntry) {
    // The width is a 16-bit field here, so 0 has no special meaning. Equal distances keep the
    // entry listed first.
    const int distance = std::abs(ReadLe16(*entries, at) - size);
    if (distance < best_distance) {
      best_distance = distance;
      best_id = ReadLe16(*entries, at + 12);
    }
  }
  return best_id;
}

std::optional<CursorImage> DecodeCursorImage(std::span<const uint8_t> data) {
  if (data.size() < kHotSpotBytes) return std::nullopt;
  std::optional<IconImage> image = DecodeIconBitmap(data.subspan(kHotSpotBytes));
  if (!image) return std::nullopt;
  return CursorImage{IntPoint{ReadLe16(data, 0), ReadLe16(data, 2)}, std::move(*image)};
}

CursorImage ScaleCursorImage(const CursorImage& cursor, int to, int from) {
  // The first scaled pixel that shows the image's pixel `index` or one after it.
  const auto first_showing = [&](int index) { return static_cast<int>((int64_t{index} * to + from - 1) / from); };
  const IconImage& image = cursor.image;
  CursorImage scaled{{first_showing(cursor.hot_spot.x), first_showing(cursor.hot_spot.y)},
                     {first_showing(image.width), first_showing(image.height), {}}};
  IconImage& target = scaled.image;
  target.pixels.resize(static_cast<size_t>(target.width) * static_cast<size_t>(target.height));
  for (int y = 0; y < target.height; ++y) {
    // Undoes first_showing: at 3/2, source row 1 first shows at (3 + 1) / 2 = 2, and 2 * 2 / 3
    // leads back to 1. The target size is rounded up from the same ratio, so the last row stays
    // inside the image: 32 rows become 48, and row 47 reads row 31.
    const int source_row = static_cast<int>(int64_t{y} * from / to);
    for (int x = 0; x < target.width; ++x) {
      const int source_column = static_cast<int>(int64_t{x} * from / to);
      target.pixels[static_cast<size_t>(y) * static_cast<size_t>(target.width) + static_cast<size_t>(x)] =
          image.pixels[static_cast<size_t>(source_row) * static_cast<size_t>(image.width) +
                       static_cast<size_t>(source_column)];
    }
  }
  return scaled;
}

std::shared_ptr<const IconImage> LoadProgramIcon(const ResourceName& name, int size) {
  const ResourceImage& resources = ProgramResources();
  const ResourceImage::Entry* group = resources.Find(ResourceName::Number(kResGroupIcon), name);
  if (!group) return nullptr;
  const std::optional<uint16_t> image_id = ChooseIconImage(group->data, size);
  if (!image_id) return nullptr;
  const ResourceImage::Entry* icon = resources.Find(ResourceName::Number(kResIcon), ResourceName::Number(*image_id));
  if (!icon) return nullptr;
  std::optional<IconImage> image = DecodeIconBitmap(icon->data);
  if (!image) return nullptr;
  return std::make_shared<const IconImage>(std::move(*image));
}

}  // namespace host
