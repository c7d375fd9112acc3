#pragma once
// Writes JPEG pictures with libjpeg's compressor: sample splash pictures for
// the store tool and fixtures for the tests.
#include <cstdint>
#include <functional>
#include <vector>

namespace lumiscreen_tools {

struct JpegSpec {
  enum class Colors { kRgb, kGray, kCmyk };
  int width = 64;
  int height = 48;
  Colors colors = Colors::kRgb;
  bool progressive = false;
  int quality = 95;
  // The colour 0xRRGGBB of each pixel; a gradient when not set. Gray pictures
  // take the green channel, CMYK pictures the complement of each channel and no black.
  std::function<uint32_t(int x, int y)> pixel;
};

// The encoded file, or nothing when the compressor refused these settings.
std::vector<uint8_t> EncodeJpeg(const JpegSpec& spec);

}  // namespace lumiscreen_tools
