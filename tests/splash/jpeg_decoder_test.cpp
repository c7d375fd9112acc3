// JPEG decoding into bottom-up bitmaps at 8, 16 and 24 bits, of pictures made
// here with libjpeg's compressor.
#include <gtest/gtest.h>

#include <cstdlib>

#include "splash/jpeg_decoder.h"
#include "splash/picture.h"
#include "tests/support/temp_folder.h"
#include "tools/lumiscreen/jpeg_writer.h"

namespace {

using lumiscreen::cVSXDecodedImage;
using lumiscreen::decodeJpegToDib;
using lumiscreen_tools::JpegSpec;

// Red in the top half, blue in the bottom half.
uint32_t redOverBlue(int, int y, int height) { return y < height / 2 ? 0xFF0000 : 0x0000FF; }

JpegSpec twoBands(int width, int height) {
  JpegSpec spec;
  spec.width = width;
  spec.height = height;
  spec.pixel = [height](int x, int y) { return redOverBlue(x, y, height); };
  return spec;
}

std::vector<uint8_t> encode(const JpegSpec& spec) {
  std::vector<uint8_t> jpeg = lumiscreen_tools::encodeJpeg(spec);
  EXPECT_FALSE(jpeg.empty());
  return jpeg;
}

int decode(const std::vector<uint8_t>& jpeg, int depth, cVSXDecodedImage& image) {
  return decodeJpegToDib(jpeg.data(), jpeg.size(), depth, &image);
}

// The colour 0xRRGGBB of a pixel counted from the top, through the picture's format.
uint32_t colorAt(const cVSXDecodedImage& image, uint32_t x, uint32_t yFromTop) {
  const uint8_t* row = image.pixels.get() + static_cast<size_t>(image.height - 1 - yFromTop) * image.stride;
  switch (image.depth) {
    case 8: {
      const uint8_t* entry = image.colorTable[row[x]];
      return static_cast<uint32_t>(entry[2]) << 16 | entry[1] << 8 | entry[0];
    }
    case 16: {
      uint32_t v = row[2 * x] | row[2 * x + 1] << 8;
      EXPECT_EQ(v & 0x8000, 0u);
      return (v >> 10 & 31) << 19 | (v >> 5 & 31) << 11 | (v & 31) << 3;
    }
    default:
      return static_cast<uint32_t>(row[3 * x + 2]) << 16 | row[3 * x + 1] << 8 | row[3 * x];
  }
}

bool near(uint32_t actual, uint32_t expected, int tolerance = 24) {
  for (int shift = 0; shift <= 16; shift += 8) {
    int a = static_cast<int>(actual >> shift & 0xFF), e = static_cast<int>(expected >> shift & 0xFF);
    if (std::abs(a - e) > tolerance) return false;
  }
  return true;
}

struct DepthCase {
  int requested;
  uint32_t depth;
  uint32_t stride;
  uint32_t colorCount;
};

TEST(JpegDecoder, ColourPictureAtEachDepthIsBottomUpWithPaddedRows) {
  const DepthCase cases[] = {
      {24, 24, 300, 16777216}, {32, 24, 300, 16777216}, {16, 16, 200, 65536}, {8, 8, 100, 0}, {0, 8, 100, 0},
  };
  std::vector<uint8_t> jpeg = encode(twoBands(100, 50));
  for (const DepthCase& c : cases) {
    SCOPED_TRACE(c.requested);
    cVSXDecodedImage image;
    ASSERT_EQ(decode(jpeg, c.requested, image), lumiscreen::kJpegOk);
    EXPECT_EQ(image.width, 100u);
    EXPECT_EQ(image.height, 50u);
    EXPECT_EQ(image.depth, c.depth);
    EXPECT_EQ(image.stride, c.stride);
    EXPECT_EQ(image.size, c.stride * 50);
    if (c.colorCount) {
      EXPECT_EQ(image.colorCount, c.colorCount);
    } else {
      EXPECT_GT(image.colorCount, 1u);
      EXPECT_LE(image.colorCount, 256u);
    }
    // The first row in memory is the picture's bottom row.
    EXPECT_TRUE(near(colorAt(image, 50, 0), 0xFF0000)) << std::hex << colorAt(image, 50, 0);
    EXPECT_TRUE(near(colorAt(image, 50, 49), 0x0000FF)) << std::hex << colorAt(image, 50, 49);
    if (c.depth == 24) {
      // Blue, green, red: the first bytes in memory are a blue pixel of the bottom row.
      const uint8_t* bottomLeft = image.pixels.get();
      EXPECT_GT(bottomLeft[0], 200);
      EXPECT_LT(bottomLeft[2], 60);
    }
  }
}

TEST(JpegDecoder, RowsArePaddedToFourBytes) {
  cVSXDecodedImage image;
  ASSERT_EQ(decode(encode(twoBands(101, 3)), 24, image), lumiscreen::kJpegOk);
  EXPECT_EQ(image.stride, 304u);
  ASSERT_EQ(decode(encode(twoBands(101, 3)), 16, image), lumiscreen::kJpegOk);
  EXPECT_EQ(image.stride, 204u);
  ASSERT_EQ(decode(encode(twoBands(101, 3)), 8, image), lumiscreen::kJpegOk);
  EXPECT_EQ(image.stride, 104u);
}

TEST(JpegDecoder, GrayPictureDecodesAtEightBitsWithAGrayTable) {
  JpegSpec spec;
  spec.colors = JpegSpec::Colors::kGray;
  spec.width = 40;
  spec.height = 20;
  spec.pixel = [](int x, int) { return static_cast<uint32_t>(x * 6) << 8; };
  for (int depth : {24, 16, 8}) {
    cVSXDecodedImage image;
    ASSERT_EQ(decode(encode(spec), depth, image), lumiscreen::kJpegOk);
    EXPECT_EQ(image.depth, 8u);
    EXPECT_EQ(image.colorCount, 256u);
    for (int i = 0; i < 256; ++i) {
      EXPECT_EQ(image.colorTable[i][0], i);
      EXPECT_EQ(image.colorTable[i][2], i);
    }
    EXPECT_TRUE(near(colorAt(image, 30, 10), 180 * 0x010101u, 12));
  }
}

TEST(JpegDecoder, ProgressivePictureDecodesLikeABaselineOne) {
  JpegSpec spec = twoBands(64, 64);
  spec.progressive = true;
  for (int depth : {8, 16, 24}) {
    cVSXDecodedImage image;
    ASSERT_EQ(decode(encode(spec), depth, image), lumiscreen::kJpegOk);
    EXPECT_TRUE(near(colorAt(image, 10, 5), 0xFF0000));
    EXPECT_TRUE(near(colorAt(image, 10, 60), 0x0000FF));
  }
}

// The offset just past the first start-of-scan segment's header.
size_t afterStartOfScan(const std::vector<uint8_t>& jpeg) {
  for (size_t i = 0; i + 3 < jpeg.size(); ++i) {
    if (jpeg[i] == 0xFF && jpeg[i + 1] == 0xDA) return i + 2 + (jpeg[i + 2] << 8 | jpeg[i + 3]);
  }
  return 0;
}

TEST(JpegDecoder, PictureCutShortAfterItsStartOfScanStillDecodes) {
  for (bool progressive : {false, true}) {
    JpegSpec spec = twoBands(64, 64);
    spec.progressive = progressive;
    std::vector<uint8_t> jpeg = encode(spec);
    size_t cut = afterStartOfScan(jpeg);
    ASSERT_GT(cut, 0u);
    jpeg.resize(cut + 40);
    for (int depth : {8, 16, 24}) {
      cVSXDecodedImage image;
      EXPECT_EQ(decode(jpeg, depth, image), lumiscreen::kJpegOk) << depth;
      EXPECT_EQ(image.height, 64u);
    }
  }
}

TEST(JpegDecoder, BadInputIsRefusedWithItsCode) {
  cVSXDecodedImage image;
  std::vector<uint8_t> garbage(500);
  for (size_t i = 0; i < garbage.size(); ++i) garbage[i] = static_cast<uint8_t>(i * 7 + 3);
  EXPECT_EQ(decode(garbage, 24, image), lumiscreen::kJpegDecodeError);
  EXPECT_FALSE(image.pixels);

  std::vector<uint8_t> good = encode(twoBands(16, 16));
  EXPECT_EQ(decode(good, 12, image), lumiscreen::kJpegBadArguments);
  EXPECT_EQ(decode(good, 1, image), lumiscreen::kJpegBadArguments);
  EXPECT_EQ(decodeJpegToDib(nullptr, 10, 24, &image), lumiscreen::kJpegBadArguments);
  EXPECT_EQ(decodeJpegToDib(good.data(), good.size(), 24, nullptr), lumiscreen::kJpegBadArguments);
  EXPECT_EQ(decodeJpegToDib(good.data(), 0, 24, &image), lumiscreen::kJpegBadArguments);
  std::vector<uint8_t> headerOnly(good.begin(), good.begin() + 20);
  EXPECT_EQ(decode(headerOnly, 24, image), lumiscreen::kJpegDecodeError);
}

TEST(JpegDecoder, CmykPictureCannotBeShown) {
  JpegSpec spec = twoBands(16, 16);
  spec.colors = JpegSpec::Colors::kCmyk;
  std::vector<uint8_t> jpeg = encode(spec);
  for (int depth : {8, 16, 24}) {
    cVSXDecodedImage image;
    EXPECT_EQ(decode(jpeg, depth, image), lumiscreen::kJpegDecodeError) << depth;
  }
}

// Rewrites the frame header's height and width.
void setFrameSize(std::vector<uint8_t>& jpeg, uint16_t width, uint16_t height) {
  for (size_t i = 0; i + 8 < jpeg.size(); ++i) {
    if (jpeg[i] == 0xFF && (jpeg[i + 1] == 0xC0 || jpeg[i + 1] == 0xC2)) {
      jpeg[i + 5] = static_cast<uint8_t>(height >> 8), jpeg[i + 6] = static_cast<uint8_t>(height);
      jpeg[i + 7] = static_cast<uint8_t>(width >> 8), jpeg[i + 8] = static_cast<uint8_t>(width);
      return;
    }
  }
  ADD_FAILURE() << "no frame header";
}

TEST(JpegDecoder, OversizedFrameHeaderIsRefusedBeforeAnyAllocation) {
  for (bool progressive : {false, true}) {
    JpegSpec spec = twoBands(16, 16);
    spec.progressive = progressive;
    std::vector<uint8_t> jpeg = encode(spec);
    cVSXDecodedImage image;
    setFrameSize(jpeg, 65000, 65000);
    EXPECT_EQ(decode(jpeg, 24, image), lumiscreen::kJpegNoMemory);
    setFrameSize(jpeg, 65535, 65535);  // beyond what libjpeg itself reads
    EXPECT_EQ(decode(jpeg, 16, image), lumiscreen::kJpegDecodeError);
    setFrameSize(jpeg, 8193, 16);
    EXPECT_EQ(decode(jpeg, 8, image), lumiscreen::kJpegNoMemory);
    EXPECT_FALSE(image.pixels);
  }
  cVSXDecodedImage image;
  std::vector<uint8_t> jpeg = encode(twoBands(300, 40));
  EXPECT_EQ(decodeJpegToDib(jpeg.data(), jpeg.size(), 24, &image, {256, 256}), lumiscreen::kJpegNoMemory);
}

TEST(Picture, LoadsAFileAtTheDisplayDepth) {
  TempFolder folder;
  std::vector<uint8_t> jpeg = encode(twoBands(100, 50));
  folder.Write("p.jpg", std::string(jpeg.begin(), jpeg.end()));
  folder.Write("empty.jpg", "");
  lumiscreen::cVSXPicture picture;
  ASSERT_TRUE(picture.loadJpegPicture(folder.File("p.jpg"), 8));
  EXPECT_EQ(picture.depth(), 8u);
  EXPECT_EQ(picture.colorsUsed(), 256u);
  EXPECT_NE(picture.colorTable(), nullptr);
  EXPECT_TRUE(near(picture.pixelRgb(0, 0), 0xFF0000));
  ASSERT_TRUE(picture.loadJpegPicture(folder.File("p.jpg"), 16));
  EXPECT_EQ(picture.depth(), 16u);
  EXPECT_EQ(picture.colorTable(), nullptr);
  EXPECT_TRUE(near(picture.pixelRgb(99, 49), 0x0000FF));

  std::vector<uint32_t> frame(120 * 60, 0x123456);
  picture.drawPicture(frame, 120);
  EXPECT_TRUE(near(frame[0], 0xFF0000));
  EXPECT_TRUE(near(frame[49 * 120 + 99], 0x0000FF));
  EXPECT_EQ(frame[49 * 120 + 100], 0x123456u);  // right of the picture
  EXPECT_EQ(frame[50 * 120], 0x123456u);        // below it

  EXPECT_FALSE(picture.loadJpegPicture(folder.File("missing.jpg"), 24));
  EXPECT_TRUE(picture.empty());
  EXPECT_FALSE(picture.loadJpegPicture(folder.File("empty.jpg"), 24));
  EXPECT_FALSE(picture.loadJpegPicture(folder.Path(), 24));  // a folder
}

}  // namespace
