#pragma once
// A splash picture: a JPEG file decoded into a bottom-up bitmap at the
// display's depth, drawn unscaled into the splash window's frame.
#include <cstdint>
#include <string>
#include <vector>

#include "splash/jpeg_decoder.h"

namespace lumiscreen {

// The file whole, or false. Only regular files up to kMaxPictureFileSize are read.
inline constexpr uint64_t kMaxPictureFileSize = 256u << 20;
bool ReadPictureFile(const std::string& path, std::vector<uint8_t>& contents);

class cVSXPicture {
 public:
  // Nonzero on success; a failure leaves the picture empty.
  bool LoadJpegPicture(const std::string& path, int display_depth);

  bool Empty() const { return !image_.pixels; }
  uint32_t Width() const { return image_.width; }
  uint32_t Height() const { return image_.height; }
  uint32_t Depth() const { return image_.depth; }
  // Colours used: 256 for an 8-bit picture, else 0.
  uint32_t ColorsUsed() const { return image_.depth == 8 ? 256 : 0; }
  // Blue, green, red, 0 for each of the 256 entries of an 8-bit picture; null otherwise.
  const uint8_t (*ColorTable() const)[4] { return image_.depth == 8 ? image_.color_table : nullptr; }

  // The colour of a pixel as 0xRRGGBB, (0, 0) being the top-left corner.
  uint32_t PixelRgb(uint32_t x, uint32_t y) const;
  // Copies the picture 1:1 to the top-left corner of a 0xRRGGBB frame `frame_width` pixels wide.
  void DrawPicture(std::vector<uint32_t>& frame, uint32_t frame_width) const;

 private:
  cVSXDecodedImage image_;
};

}  // namespace lumiscreen
