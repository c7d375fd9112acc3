/*
 * Reads a whole JPEG file into memory, decodes it to a bottom-up bitmap and copies that top-down
 * into a frame of 0xRRGGBB pixels. LoadJpegPicture has to succeed before there is anything to
 * draw; while the picture is empty, lookups give 0 and drawing leaves the frame alone. Drawing
 * goes through PixelRgb, which hides the three pixel layouts from it.
 */
#include "splash/picture.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace lumiscreen {
namespace {

// An open file descriptor, closed when it goes away.
class cVSXFile {
 public:
  bool OpenForReading(const std::string& path) {
    // Non-blocking, so that a FIFO named as a picture cannot stall the display thread.
    fd_ = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    return fd_ >= 0;
  }
  ~cVSXFile() {
    if (fd_ >= 0) ::close(fd_);
  }
  // The size of a regular file, or -1.
  int64_t Size() const {
    struct stat info;
    // A FIFO or directory can be opened for reading, so it is turned away here.
    if (::fstat(fd_, &info) != 0 || !S_ISREG(info.st_mode)) return -1;
    return info.st_size;
  }
  bool ReadAll(uint8_t* buffer, size_t size) {
    size_t done = 0;
    while (done < size) {
      ssize_t count = ::read(fd_, buffer + done, size - done);
      if (count < 0 && errno == EINTR) continue;
      // A count of 0 means the file ended before the size measured earlier, which fails the read.
      if (count <= 0) return false;
      done += static_cast<size_t>(count);
    }
    return true;
  }

 private:
  int fd_ = -1;
};

}  // namespace

bool ReadPictureFile(const std::string& path, std::vector<uint8_t>& contents) {
  cVSXFile file;
  if (!file.OpenForReading(path)) return false;
  int64_t size = file.Size();
  // Checked before the resize, so the file's size cannot force an allocation above the limit.
  if (size <= 0 || static_cast<uint64_t>(size) > kMaxPictureFileSize) return false;
  contents.resize(static_cast<size_t>(size));
  return file.ReadAll(contents.data(), contents.size());
}

bool cVSXPicture::LoadJpegPicture(const std::string& path, int display_depth) {
  // Dropped first, so that an unreadable file leaves no earlier picture behind.
  image_ = cVSXDecodedImage();
  std::vector<uint8_t> data;
  if (!ReadPictureFile(path, data)) return false;
  return DecodeJpegToDib(data.data(), data.size(), display_depth, &image_) == kJpegOk;
}

uint32_t cVSXPicture::PixelRgb(uint32_t x, uint32_t y) const {
  if (Empty() || x >= image_.width || y >= image_.height) return 0;
  // With a height of 100, y = 0 reads stored row 99.
  const uint8_t* row = image_.pixels.get() + static_cast<size_t>(image_.height - 1 - y) * image_.stride;
  switch (image_.depth) {
    case 8: {
      const uint8_t* entry = image_.color_table[row[x]];
      return static_cast<uint32_t>(entry[2]) << 16 | entry[1] << 8 | entry[0];
    }
    case 16: {
      // Low byte first, as the decoder stores it. A channel of 16 widens to 128 | 4 = 132, and 31
      // to 248 | 7 = 255.
      uint32_t value = row[2 * x] | row[2 * x + 1] << 8;
      // Widen each 5-bit channel to 8 bits, repeating its top bits below.
      auto widen = [](uint32_t five) { return five << 3 | five >> 2; };
      return widen(value >> 10 & 31) << 16 | widen(value >> 5 & 31) << 8 | widen(value & 31);
    }
    default: {
      const uint8_t* pixel = row + 3 * x;
      return static_cast<uint32_t>(pixel[2]) << 16 | pixel[1] << 8 | pixel[0];
    }
  }
}

void cVSXPicture::DrawPicture(std::vector<uint32_t>& frame, uint32_t frame_width) const {
  if (Empty() || frame_width == 0) return;
  // Counts whole rows only: 10 pixels at width 4 give 2 rows.
  uint32_t rows = static_cast<uint32_t>(frame.size() / frame_width);
  for (uint32_t y = 0; y < image_.height && y < rows; ++y) {
    for (uint32_t x = 0; x < image_.width && x < frame_width; ++x) {
      frame[static_cast<size_t>(y) * frame_width + x] = PixelRgb(x, y);
    }
  }
}

}  // namespace lumiscreen
