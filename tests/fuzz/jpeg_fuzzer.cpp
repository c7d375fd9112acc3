// Fuzz target: any bytes as a JPEG file, decoded at 8, 16 and 24 bits.
#include <cstddef>
#include <cstdint>

#include "splash/jpeg_decoder.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // Smaller sizes than the library's keep each input quick; the checks are the
  // same, and the scan limit is the library's own.
  lumiscreen::JpegLimits limits;
  limits.max_width = 1024;
  limits.max_height = 1024;
  for (int depth : {8, 16, 24}) {
    lumiscreen::cVSXDecodedImage image;
    lumiscreen::DecodeJpegToDib(data, size, depth, &image, limits);
  }
  return 0;
}
