/*
 * Takes each program entry through HSV and back, adding 0.13 to the value and stopping at 1: 0.5
 * becomes 0.63 and 0.9 becomes 1. Hue and saturation are passed on as read.
 */
#include "game/base/palette_filter.h"

#include <algorithm>

#include "engine/script/color_tables.h"

namespace {
constexpr float kBrightening = 0.13f;
constexpr uint16_t kNearWhite = 0xFF00;
constexpr uint16_t kBrightest = 0xFE00;
}  // namespace

void BrightenPalette(ZQPalette& palette, int) {
  for (int i = 10; i <= 245; ++i) {
    ZQColor& color = palette[static_cast<size_t>(i)];
    double hue = 0, saturation = 0, value = 0;
    RgbToHsv(color, hue, saturation, value);
    const float brighter = std::min(static_cast<float>(value) + kBrightening, 1.0f);
    HsvToRgb(color, hue, saturation, brighter);
    // The brightest program colours stay just below full white.
    if (color.Red() >= kNearWhite && color.Green() >= kNearWhite && color.Blue() >= kNearWhite) {
      // All three channels have to be that high, so a full red is left alone.
      color = ZQColor(kBrightest, kBrightest, kBrightest);
    }
  }
}
