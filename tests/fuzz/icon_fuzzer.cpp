// Feeds arbitrary bytes to the decoders of icons and cursors, as an icon or
// cursor group's directory and as an ICON or CURSOR resource: a decoded
// picture has exactly the pixels its size says.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <span>

#include "host/icon.h"

namespace {

void CheckPixels(const host::IconImage& image) {
  if (image.width <= 0 || image.height <= 0 ||
      image.pixels.size() != static_cast<size_t>(image.width) * static_cast<size_t>(image.height)) {
    std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::span<const uint8_t> bytes(data, size);
  for (int wanted : {16, 32, 48}) {
    host::ChooseIconImage(bytes, wanted);
    host::ChooseCursorImage(bytes, wanted);
  }
  if (std::optional<host::IconImage> icon = host::DecodeIconBitmap(bytes)) CheckPixels(*icon);
  if (std::optional<host::CursorImage> cursor = host::DecodeCursorImage(bytes)) CheckPixels(cursor->image);
  return 0;
}
