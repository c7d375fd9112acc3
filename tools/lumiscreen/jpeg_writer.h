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
  // When not 0, a progressive picture of exactly this many scans (at most
  // kMaxWriterScans for a colour picture): the DC coefficients in one scan,
  // then each AC coefficient of each component in up to 11 scans of
  // successive approximation.
  int scans = 0;
  int quality = 95;
  // The colour 0xRRGGBB of each pixel; a gradient when not set. Gray pictures
  // take the green channel, CMYK pictures the complement of each channel and no black.
  std::function<uint32_t(int x, int y)> pixel;
};

inline constexpr int kMaxWriterScans = 1 + 3 * 63 * 11;

// The encoded file, or nothing when the compressor refused these settings.
std::vector<uint8_t> EncodeJpeg(const JpegSpec& spec);

}  // namespace lumiscreen_tools
