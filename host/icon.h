#pragma once
// Icons of the program's own resources: an icon group ("ZQ_APP_ICON") lists
// images of several sizes, each an ICON resource holding a device-independent
// bitmap with its transparency mask. The same image layout serves cursors.
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "host/geometry.h"
#include "host/resource_image.h"

namespace host {

// An image of straight (not premultiplied) 0xAARRGGBB pixels, top row first.
struct IconImage {
  int width = 0;
  int height = 0;
  std::vector<uint32_t> pixels;
};

// Decodes the bitmap of an ICON resource (1, 4, 8, 24 or 32 bits per pixel,
// uncompressed, followed by its 1-bit mask); nothing when it is malformed.
std::optional<IconImage> DecodeIconBitmap(std::span<const uint8_t> data);

// The id of the image that an icon group's directory lists nearest to `size`
// pixels (more colours win among equal sizes); nothing when the directory is
// malformed or empty.
std::optional<uint16_t> ChooseIconImage(std::span<const uint8_t> group, int size);
// The same for a cursor group's directory, by width alone.
std::optional<uint16_t> ChooseCursorImage(std::span<const uint8_t> group, int size);

// A CURSOR resource: the hot spot, then an icon bitmap.
struct CursorImage {
  IntPoint hot_spot;
  IconImage image;
};
std::optional<CursorImage> DecodeCursorImage(std::span<const uint8_t> data);
// The cursor for a picture shown `to`/`from` times its size (both above 0): as
// many pixels as show the image at that scale, each the image's pixel under it
// (nearest, as the picture is scaled), and the hot spot on the first pixel that
// shows the image's hot spot.
CursorImage ScaleCursorImage(const CursorImage& cursor, int to, int from);

// The image of the program's icon group `name` whose size is nearest to
// `size` pixels (more colours win among equal sizes); null when the group or
// its image is missing or malformed.
std::shared_ptr<const IconImage> LoadProgramIcon(const ResourceName& name, int size);

// The sizes of the system's icons.
constexpr int kLargeIconSize = 32;
constexpr int kSmallIconSize = 16;

}  // namespace host
