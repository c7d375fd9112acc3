#pragma once
// Decodes a JPEG file held in memory into bottom-up bitmap rows at the depth
// the display wants: 8 bits through libjpeg's two-pass colour quantiser with a
// 256-colour table, 16 bits as RGB555, or 24 bits in blue-green-red order.
// Rows are padded to a multiple of 4 bytes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>

namespace lumiscreen {

enum JpegDecodeResult : int {
  kJpegOk = 0,
  kJpegBadArguments = 1,  // no data, no result, or an unsupported depth
  kJpegNoMemory = 2,      // the pixels could not be allocated, or the picture is larger than the limits
  kJpegDecodeError = 4,   // libjpeg refused the data, its colour space cannot give the depth, or it has too many scans
};

struct FreeDeleter {
  void operator()(void* memory) const { std::free(memory); }
};

struct JpegLimits {
  uint32_t max_width = 8192;
  uint32_t max_height = 8192;
  // Every scan of a picture costs a pass over all of it, and a file of many
  // tiny scans would keep the host waiting as long as its maker likes. Real
  // progressive pictures have a dozen; 300 scans of the largest picture
  // decode in a few seconds.
  int max_scans = 300;
};

struct cVSXDecodedImage {
  std::unique_ptr<uint8_t[], FreeDeleter> pixels;
  uint32_t size = 0;  // bytes of pixel data
  uint32_t width = 0;
  uint32_t height = 0;
  uint32_t depth = 0;                // bits per pixel of the pixel data
  uint32_t stride = 0;               // bytes per row
  uint8_t color_table[256][4] = {};  // blue, green, red, 0
  uint32_t color_count = 0;
};

// Requested depth 0 means 8 and 32 means 24; 8, 16 and 24 are decoded as such,
// except that a grayscale picture always decodes at 8 bits.
int DecodeJpegToDib(const uint8_t* data, size_t size, int requested_depth, cVSXDecodedImage* result,
                    const JpegLimits& limits = JpegLimits());

}  // namespace lumiscreen
