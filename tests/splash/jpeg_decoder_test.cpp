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
using lumiscreen::DecodeJpegToDib;
using lumiscreen_tools::JpegSpec;

// Red in the top half, blue in the bottom half.
uint32_t RedOverBlue(int, int y, int height) { return y < height / 2 ? 0xFF0000 : 0x0000FF; }

// The lambda copies height because it outlives this call inside the returned spec, while the pixel
// callback is given only x and y.
JpegSpec TwoBands(int width, int height) {
  JpegSpec spec;
  spec.width = width;
  spec.height = height;
  spec.pixel = [height](int x, int y) { return RedOverBlue(x, y, height); };
  return spec;
}

// Uses EXPECT because the ASSERT macros return without a value and so do not work in a function
// that returns one. A failed encoding gives an empty vector.
std::vector<uint8_t> Encode(const JpegSpec& spec) {
  std::vector<uint8_t> jpeg = lumiscreen_tools::EncodeJpeg(spec);
  EXPECT_FALSE(jpeg.empty());
  return jpeg;
}

// Decodes with the default limits. Tests of null arguments or of their own limits call
// DecodeJpegToDib directly.
int Decode(const std::vector<uint8_t>& jpeg, int depth, cVSXDecodedImage& image) {
  return DecodeJpegToDib(jpeg.data(), jpeg.size(), depth, &image);
}

// The colour 0xRRGGBB of a pixel counted from the top, through the picture's format.
uint32_t ColorAt(const cVSXDecodedImage& image, uint32_t x, uint32_t y_from_top) {
  // Rows are stored bottom-up, so the count from the top is turned round: in a picture of 50 rows
  // with a stride of 300, the top row starts at 49 * 300 = 14700.
  const uint8_t* row = image.pixels.get() + static_cast<size_t>(image.height - 1 - y_from_top) * image.stride;
  switch (image.depth) {
    case 8: {
      // Table entries hold blue, green, red in that order, so red is entry[2].
      const uint8_t* entry = image.color_table[row[x]];
      return static_cast<uint32_t>(entry[2]) << 16 | entry[1] << 8 | entry[0];
    }
    case 16: {
      // Low byte first, five bits for each colour and the top bit clear. Full red is 0x7C00 and
      // widens to 0xF80000, not 0xFF0000, because the low three bits are left at zero.
      uint32_t v = row[2 * x] | row[2 * x + 1] << 8;
      EXPECT_EQ(v & 0x8000, 0u);
      return (v >> 10 & 31) << 19 | (v >> 5 & 31) << 11 | (v & 31) << 3;
    }
    default: return static_cast<uint32_t>(row[3 * x + 2]) << 16 | row[3 * x + 1] << 8 | row[3 * x];
  }
}

// Compares each colour channel by itself, since JPEG is lossy and 16-bit pixels drop low bits as
// well: 0xF80000 against 0xFF0000 differs by 7 and passes at the default of 24.
bool Near(uint32_t actual, uint32_t expected, int tolerance = 24) {
  for (int shift = 0; shift <= 16; shift += 8) {
    int a = static_cast<int>(actual >> shift & 0xFF), e = static_cast<int>(expected >> shift & 0xFF);
    if (std::abs(a - e) > tolerance) return false;
  }
  return true;
}

// A color_count of 0 means that the number depends on the picture; the test then accepts 2 to 256.
struct DepthCase {
  int requested;
  uint32_t depth;
  uint32_t stride;
  uint32_t color_count;
};

TEST(JpegDecoder, ColourPictureAtEachDepthIsBottomUpWithPaddedRows) {
  // A request for 32 bits gives 24, and 0 gives 8. With a width of 100, none of the strides needs
  // padding, which has its own test below.
  const DepthCase cases[] = {
      {24, 24, 300, 16777216}, {32, 24, 300, 16777216}, {16, 16, 200, 65536}, {8, 8, 100, 0}, {0, 8, 100, 0},
  };
  std::vector<uint8_t> jpeg = Encode(TwoBands(100, 50));
  for (const DepthCase& c : cases) {
    SCOPED_TRACE(c.requested);
    cVSXDecodedImage image;
    ASSERT_EQ(Decode(jpeg, c.requested, image), lumiscreen::kJpegOk);
    EXPECT_EQ(image.width, 100u);
    EXPECT_EQ(image.height, 50u);
    EXPECT_EQ(image.depth, c.depth);
    EXPECT_EQ(image.stride, c.stride);
    EXPECT_EQ(image.size, c.stride * 50);
    if (c.color_count) {
      EXPECT_EQ(image.color_count, c.color_count);
    } else {
      EXPECT_GT(image.color_count, 1u);
      EXPECT_LE(image.color_count, 256u);
    }
    // The first row in memory is the picture's bottom row.
    EXPECT_TRUE(Near(ColorAt(image, 50, 0), 0xFF0000)) << std::hex << ColorAt(image, 50, 0);
    EXPECT_TRUE(Near(ColorAt(image, 50, 49), 0x0000FF)) << std::hex << ColorAt(image, 50, 49);
    if (c.depth == 24) {
      // Blue, green, red: the first bytes in memory are a blue pixel of the bottom row.
      const uint8_t* bottom_left = image.pixels.get();
      // The bounds are loose because of JPEG loss: byte 0 is blue and must be high, byte 2 is red
      // and must be low.
      EXPECT_GT(bottom_left[0], 200);
      EXPECT_LT(bottom_left[2], 60);
    }
  }
}

// A width of 101 makes padding necessary at each depth: 303 bytes become 304, 202 become 204 and
// 101 become 104. The one image object is reused, so each decode must replace the earlier result.
TEST(JpegDecoder, RowsArePaddedToFourBytes) {
  cVSXDecodedImage image;
  ASSERT_EQ(Decode(Encode(TwoBands(101, 3)), 24, image), lumiscreen::kJpegOk);
  EXPECT_EQ(image.stride, 304u);
  ASSERT_EQ(Decode(Encode(TwoBands(101, 3)), 16, image), lumiscreen::kJpegOk);
  EXPECT_EQ(image.stride, 204u);
  ASSERT_EQ(Decode(Encode(TwoBands(101, 3)), 8, image), lumiscreen::kJpegOk);
  EXPECT_EQ(image.stride, 104u);
}

TEST(JpegDecoder, GrayPictureDecodesAtEightBitsWithAGrayTable) {
  JpegSpec spec;
  spec.colors = JpegSpec::Colors::kGray;
  spec.width = 40;
  spec.height = 20;
  // The gray level sits in the green byte and reaches 39 * 6 = 234, so it never overflows. Column
  // 30 gives 180, expected back below in all three channels.
  spec.pixel = [](int x, int) { return static_cast<uint32_t>(x * 6) << 8; };
  for (int depth : {24, 16, 8}) {
    cVSXDecodedImage image;
    ASSERT_EQ(Decode(Encode(spec), depth, image), lumiscreen::kJpegOk);
    // A gray picture stays at 8 bits whatever depth was asked for, with a table in which entry i
    // is the gray level i.
    EXPECT_EQ(image.depth, 8u);
    EXPECT_EQ(image.color_count, 256u);
    for (int i = 0; i < 256; ++i) {
      EXPECT_EQ(image.color_table[i][0], i);
      EXPECT_EQ(image.color_table[i][2], i);
    }
    EXPECT_TRUE(Near(ColorAt(image, 30, 10), 180 * 0x010101u, 12));
  }
}

TEST(JpegDecoder, ProgressivePictureDecodesLikeABaselineOne) {
  JpegSpec spec = TwoBands(64, 64);
  spec.progressive = true;
  for (int depth : {8, 16, 24}) {
    cVSXDecodedImage image;
    ASSERT_EQ(Decode(Encode(spec), depth, image), lumiscreen::kJpegOk);
    // Both points lie well away from the border between the bands at row 32, where compression
    // blurs the colours.
    EXPECT_TRUE(Near(ColorAt(image, 10, 5), 0xFF0000));
    EXPECT_TRUE(Near(ColorAt(image, 10, 60), 0x0000FF));
  }
}

TEST(JpegDecoder, PictureWithMoreScansThanTheLimitIsRefused) {
  // Read from the default limits so that the test follows a change there. The limit is inclusive:
  // exactly that many scans decode, one more is refused.
  const int limit = lumiscreen::JpegLimits().max_scans;
  JpegSpec spec = TwoBands(48, 32);
  for (int scans : {limit, limit + 1}) {
    spec.scans = scans;
    std::vector<uint8_t> jpeg = Encode(spec);
    for (int depth : {8, 16, 24}) {
      cVSXDecodedImage image;
      EXPECT_EQ(Decode(jpeg, depth, image), scans > limit ? lumiscreen::kJpegDecodeError : lumiscreen::kJpegOk)
          << scans << " scans at " << depth << " bits";
    }
  }
}

// The offset just past the first start-of-scan segment's header.
size_t AfterStartOfScan(const std::vector<uint8_t>& jpeg) {
  for (size_t i = 0; i + 3 < jpeg.size(); ++i) {
    // The segment's length is big-endian and counts its own two bytes but not the two of the
    // marker, hence i + 2 plus the length. A length of 12 ends the header at i + 14.
    if (jpeg[i] == 0xFF && jpeg[i + 1] == 0xDA) return i + 2 + (jpeg[i + 2] << 8 | jpeg[i + 3]);
  }
  // Stands for "not found"; the caller asserts that the offset is above 0 before cutting there.
  return 0;
}

TEST(JpegDecoder, PictureCutShortAfterItsStartOfScanStillDecodes) {
  for (bool progressive : {false, true}) {
    JpegSpec spec = TwoBands(64, 64);
    spec.progressive = progressive;
    std::vector<uint8_t> jpeg = Encode(spec);
    size_t cut = AfterStartOfScan(jpeg);
    ASSERT_GT(cut, 0u);
    // Keeps the headers and 40 bytes of picture data. What follows is missing, yet the decode must
    // succeed with the full height of 64 rows.
    jpeg.resize(cut + 40);
    for (int depth : {8, 16, 24}) {
      cVSXDecodedImage image;
      EXPECT_EQ(Decode(jpeg, depth, image), lumiscreen::kJpegOk) << depth;
      EXPECT_EQ(image.height, 64u);
    }
  }
}

TEST(JpegDecoder, BadInputIsRefusedWithItsCode) {
  cVSXDecodedImage image;
  std::vector<uint8_t> garbage(500);
  // The first bytes are 3 and 10, not the FF D8 that opens every JPEG.
  for (size_t i = 0; i < garbage.size(); ++i) garbage[i] = static_cast<uint8_t>(i * 7 + 3);
  EXPECT_EQ(Decode(garbage, 24, image), lumiscreen::kJpegDecodeError);
  EXPECT_FALSE(image.pixels);

  std::vector<uint8_t> good = Encode(TwoBands(16, 16));
  // Depths other than those in the table above are refused as bad arguments although the picture
  // is good, as are null pointers and a length of 0. Broken data gives a decode error instead.
  EXPECT_EQ(Decode(good, 12, image), lumiscreen::kJpegBadArguments);
  EXPECT_EQ(Decode(good, 1, image), lumiscreen::kJpegBadArguments);
  EXPECT_EQ(DecodeJpegToDib(nullptr, 10, 24, &image), lumiscreen::kJpegBadArguments);
  EXPECT_EQ(DecodeJpegToDib(good.data(), good.size(), 24, nullptr), lumiscreen::kJpegBadArguments);
  EXPECT_EQ(DecodeJpegToDib(good.data(), 0, 24, &image), lumiscreen::kJpegBadArguments);
  // Twenty bytes end before the frame header, so no picture size is known.
  std::vector<uint8_t> header_only(good.begin(), good.begin() + 20);
  EXPECT_EQ(Decode(header_only, 24, image), lumiscreen::kJpegDecodeError);
}

TEST(JpegDecoder, CmykPictureCannotBeShown) {
  JpegSpec spec = TwoBands(16, 16);
  // The file is a valid JPEG, but libjpeg has no conversion from CMYK to RGB, so it must fail at
  // every depth tried.
  spec.colors = JpegSpec::Colors::kCmyk;
  std::vector<uint8_t> jpeg = Encode(spec);
  for (int depth : {8, 16, 24}) {
    cVSXDecodedImage image;
    EXPECT_EQ(Decode(jpeg, depth, image), lumiscreen::kJpegDecodeError) << depth;
  }
}

// Rewrites the frame header's height and width.
void SetFrameSize(std::vector<uint8_t>& jpeg, uint16_t width, uint16_t height) {
  for (size_t i = 0; i + 8 < jpeg.size(); ++i) {
    // C0 marks a baseline frame and C2 a progressive one. After the marker come two bytes of
    // length and one of precision, so height starts at i + 5 and width at i + 7, both high byte
    // first.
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
    JpegSpec spec = TwoBands(16, 16);
    spec.progressive = progressive;
    std::vector<uint8_t> jpeg = Encode(spec);
    cVSXDecodedImage image;
    // Within libjpeg's own maximum of 65500 but over the decoder's limits. At 24 bits it would
    // need about 12.7 GB, so the header alone must decide.
    SetFrameSize(jpeg, 65000, 65000);
    EXPECT_EQ(Decode(jpeg, 24, image), lumiscreen::kJpegNoMemory);
    SetFrameSize(jpeg, 65535, 65535);  // beyond what libjpeg itself reads
    EXPECT_EQ(Decode(jpeg, 16, image), lumiscreen::kJpegDecodeError);
    // One side over the limit is enough, even with only 16 rows.
    SetFrameSize(jpeg, 8193, 16);
    EXPECT_EQ(Decode(jpeg, 8, image), lumiscreen::kJpegNoMemory);
    EXPECT_FALSE(image.pixels);
  }
  cVSXDecodedImage image;
  std::vector<uint8_t> jpeg = Encode(TwoBands(300, 40));
  // The caller's own limits apply here: 300 is over 256 although the height of 40 is well under.
  EXPECT_EQ(DecodeJpegToDib(jpeg.data(), jpeg.size(), 24, &image, {256, 256}), lumiscreen::kJpegNoMemory);
}

TEST(Picture, LoadsAFileAtTheDisplayDepth) {
  TempFolder folder;
  std::vector<uint8_t> jpeg = Encode(TwoBands(100, 50));
  folder.Write("p.jpg", std::string(jpeg.begin(), jpeg.end()));
  folder.Write("empty.jpg", "");
  lumiscreen::cVSXPicture picture;
  ASSERT_TRUE(picture.LoadJpegPicture(folder.File("p.jpg"), 8));
  EXPECT_EQ(picture.Depth(), 8u);
  // Always the full table size at 8 bits, even though the decoder may report fewer colours for the
  // same picture.
  EXPECT_EQ(picture.ColorsUsed(), 256u);
  EXPECT_NE(picture.ColorTable(), nullptr);
  EXPECT_TRUE(Near(picture.PixelRgb(0, 0), 0xFF0000));
  // Loading again replaces the earlier picture, and at 16 bits no colour table may remain from the
  // 8-bit one.
  ASSERT_TRUE(picture.LoadJpegPicture(folder.File("p.jpg"), 16));
  EXPECT_EQ(picture.Depth(), 16u);
  EXPECT_EQ(picture.ColorTable(), nullptr);
  EXPECT_TRUE(Near(picture.PixelRgb(99, 49), 0x0000FF));

  // The frame is larger than the picture and filled with a marker colour, so any pixel drawn
  // outside 100 x 50 shows. A pixel's index is y * 120 + x.
  std::vector<uint32_t> frame(120 * 60, 0x123456);
  picture.DrawPicture(frame, 120);
  EXPECT_TRUE(Near(frame[0], 0xFF0000));
  EXPECT_TRUE(Near(frame[49 * 120 + 99], 0x0000FF));
  EXPECT_EQ(frame[49 * 120 + 100], 0x123456u);  // right of the picture
  EXPECT_EQ(frame[50 * 120], 0x123456u);        // below it

  EXPECT_FALSE(picture.LoadJpegPicture(folder.File("missing.jpg"), 24));
  // A failed load also drops the picture held before, so no old image can be drawn in its place.
  EXPECT_TRUE(picture.Empty());
  EXPECT_FALSE(picture.LoadJpegPicture(folder.File("empty.jpg"), 24));
  EXPECT_FALSE(picture.LoadJpegPicture(folder.Path(), 24));  // a folder
}

}  // namespace
