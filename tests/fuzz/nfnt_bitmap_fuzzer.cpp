// Feeds arbitrary bytes to the NFNT font reader and to the "BITMAP" resource
// loader, then measures and draws every character and the picture on 8-, 16-
// and 32-bit canvases: nothing may read or write outside the input or the canvases.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#include "engine/platform/bitmap.h"
#include "engine/platform/canvas.h"
#include "engine/platform/font.h"

namespace {

struct Canvases {
  ZQMemCanvas depth8{40, 20, 8};
  ZQMemCanvas depth16{40, 20, 16};
  ZQMemCanvas depth32{40, 20, 32};
};

void Exercise(ZQMemCanvas& canvas, ZQNFNTFont& font, const ZQBitmap& bitmap, const std::string& text) {
  canvas.SetFont(&font);
  canvas.SetTextColor(ZQColor(40));
  canvas.DrawText(-5, 12, text);
  canvas.SetClipRegion(ZQRegion(3, 3, 30, 15));
  canvas.DrawText(1, 8, text.substr(0, 40));
  canvas.SetClipRegion(ZQRegion());
  canvas.SetFont(nullptr);
  canvas.DrawBitmap(-2, -3, bitmap);
  canvas.DrawBitmap(25, 10, bitmap);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static Canvases canvases;
  const std::span<const uint8_t> bytes(data, size);

  ZQNFNTFont font(bytes);
  std::string every_character;
  for (int c = 0; c < 256; ++c) every_character += static_cast<char>(c);
  ZQRect bounds;
  font.TextBounds(bounds, every_character);
  font.TextWidth(every_character);

  ZQBitmap bitmap;
  bitmap.Load(bytes);

  Exercise(canvases.depth8, font, bitmap, every_character);
  Exercise(canvases.depth16, font, bitmap, every_character);
  Exercise(canvases.depth32, font, bitmap, every_character);
  return 0;
}
