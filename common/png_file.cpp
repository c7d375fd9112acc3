/*
 * Converts between PNG data and bitmaps through libpng, going through memory in both directions.
 * Reading loads the whole file, takes the header, checks the colour type, then has libpng fill the
 * new bitmap's rows directly. Writing first builds the rows and the palette, then collects the
 * encoded bytes, which go to disk only once encoding has succeeded. libpng's errors come back as a
 * long jump into the step that set the jump point last, and that step turns it into false.
 */
#include "common/png_file.h"

#include <png.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>
#include <vector>

#include "common/tool_files.h"

namespace {

// The pictures read here are the tools' and the tests' sources, far smaller;
// a larger file is not one of them.
constexpr uint64_t kLargestPngFile = 256 << 20;

struct FileCloser {
  void operator()(std::FILE* file) const { std::fclose(file); }
};

// libpng reports errors by a long jump: each step that may fail runs in a
// function of its own whose locals stay unchanged after setjmp. The message
// goes to the string given as the error pointer.
void OnPngError(png_structp png, png_const_charp message) {
  // Copied before the jump, since the jump abandons the stack frames that may hold the message.
  if (auto* text = static_cast<std::string*>(png_get_error_ptr(png))) *text = message;
  png_longjmp(png, 1);
}
void OnPngWarning(png_structp, png_const_charp) {}

// The file's bytes as libpng reads them; reading past the end is an error.
struct PngSource {
  const std::vector<uint8_t>* bytes;
  size_t at = 0;
};
void ReadFromBytes(png_structp png, png_bytep data, png_size_t length) {
  auto* source = static_cast<PngSource*>(png_get_io_ptr(png));
  // `at` never passes the size, so the subtraction cannot wrap, whereas a sum of `at` and `length`
  // might.
  if (length > source->bytes->size() - source->at) png_error(png, "the file ends early");
  std::memcpy(data, source->bytes->data() + source->at, length);
  source->at += length;
}

// Reads the header and sets up one byte per palette index.
bool ReadHeader(png_structp png, png_infop info, PngSource& source) {
  // Each step sets the jump point anew: one set by a function that has returned must not be jumped
  // to.
  if (setjmp(png_jmpbuf(png))) return false;
  png_set_read_fn(png, &source, ReadFromBytes);
  png_read_info(png, info);
  if (png_get_color_type(png, info) == PNG_COLOR_TYPE_PALETTE) {
    // Palette indices of 1, 2 or 4 bits are spread to a byte each: a row of 16 pixels at 2 bits
    // grows from 4 bytes to 16, the layout of the 8-bit bitmap. Both settings must precede the
    // update call, which applies them.
    png_set_packing(png);
    png_set_interlace_handling(png);
    png_read_update_info(png, info);
  }
  return true;
}

bool ReadRows(png_structp png, png_bytepp rows) {
  if (setjmp(png_jmpbuf(png))) return false;
  png_read_image(png, rows);
  // Reading on to the end chunk also refuses a file that is cut off after its last row.
  png_read_end(png, nullptr);
  return true;
}

struct PngReader {
  png_structp png = nullptr;
  png_infop info = nullptr;
  // Covers every early return, including those where only one or neither of the two structures was
  // made.
  ~PngReader() { png_destroy_read_struct(&png, info ? &info : nullptr, nullptr); }
};

}  // namespace

bool ReadIndexedPng(const std::string& path, host::Bitmap& picture, std::string& error) {
  std::string reason;
  const std::optional<std::vector<uint8_t>> bytes = cli::ReadInputFile(path, kLargestPngFile, reason);
  if (!bytes) {
    error = path + ": " + reason;
    return false;
  }
  PngSource source{&*bytes};
  std::string message = "not a PNG file";
  PngReader reader;
  reader.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &message, OnPngError, OnPngWarning);
  reader.info = reader.png ? png_create_info_struct(reader.png) : nullptr;
  if (!reader.info) {
    error = path + ": out of memory";
    return false;
  }
  if (!ReadHeader(reader.png, reader.info, source)) {
    error = path + ": " + message;
    return false;
  }
  if (png_get_color_type(reader.png, reader.info) != PNG_COLOR_TYPE_PALETTE) {
    error = path + ": not an indexed (palette) PNG";
    return false;
  }
  host::Bitmap read;
  if (!read.Create(static_cast<int>(png_get_image_width(reader.png, reader.info)),
                   static_cast<int>(png_get_image_height(reader.png, reader.info)), 8)) {
    error = path + ": too large";
    return false;
  }
  png_colorp palette = nullptr;
  int colors = 0;
  if (png_get_PLTE(reader.png, reader.info, &palette, &colors) & PNG_INFO_PLTE) {
    for (int i = 0; i < colors && i < 256; ++i) {
      read.Colors()[static_cast<size_t>(i)] = host::Rgb{palette[i].red, palette[i].green, palette[i].blue};
    }
  }
  std::vector<png_bytep> rows;
  // The pointers lead into the bitmap itself, so libpng decodes in place; an interlaced picture
  // needs all rows at once.
  for (int y = 0; y < read.Height(); ++y) rows.push_back(read.Row(y));
  if (!ReadRows(reader.png, rows.data())) {
    error = path + ": " + message;
    return false;
  }
  // Handed over only now, so a failed read leaves the caller's picture as it was.
  picture = std::move(read);
  return true;
}

namespace {

// Collects libpng's output in memory.
void AppendToBytes(png_structp png, png_bytep data, png_size_t length) {
  auto* bytes = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(png));
  bytes->insert(bytes->end(), data, data + length);
}
void FlushNothing(png_structp) {}

// Runs libpng's writer over prepared rows; false after its long jump.
bool WriteRows(png_structp png, png_infop info, const host::Bitmap& bitmap, std::vector<png_color>& palette,
               png_bytepp rows, std::vector<uint8_t>& bytes) {
  // After a jump `bytes` may hold part of a picture; EncodePng empties it.
  if (setjmp(png_jmpbuf(png))) return false;
  const bool indexed = bitmap.Bits() <= 8;
  png_set_write_fn(png, &bytes, AppendToBytes, FlushNothing);
  // The depth is 8 even for a 1-bit bitmap, because the rows hold a byte per index; 100 pixels
  // take 100 bytes indexed and 300 as RGB.
  png_set_IHDR(png, info, static_cast<png_uint_32>(bitmap.Width()), static_cast<png_uint_32>(bitmap.Height()), 8,
               indexed ? PNG_COLOR_TYPE_PALETTE : PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  if (indexed) png_set_PLTE(png, info, palette.data(), static_cast<int>(palette.size()));
  png_write_info(png, info);
  png_write_image(png, rows);
  png_write_end(png, nullptr);
  return true;
}

}  // namespace

std::vector<uint8_t> EncodePng(const host::Bitmap& bitmap) {
  if (bitmap.IsEmpty()) return {};
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  if (!info) {
    png_destroy_write_struct(&png, nullptr);
    return {};
  }
  const bool indexed = bitmap.Bits() <= 8;
  // Rows converted before libpng runs, so that nothing needs cleaning up after its long jump.
  std::vector<std::vector<png_byte>> rows(static_cast<size_t>(bitmap.Height()));
  for (int y = 0; y < bitmap.Height(); ++y) {
    auto& row = rows[static_cast<size_t>(y)];
    for (int x = 0; x < bitmap.Width(); ++x) {
      if (indexed) {
        row.push_back(static_cast<png_byte>(bitmap.PixelAt(x, y)));
      } else {
        const host::Rgb color = bitmap.ColorAt(x, y);
        row.insert(row.end(), {color.red, color.green, color.blue});
      }
    }
  }
  std::vector<png_color> palette;
  for (const host::Rgb& color : bitmap.Colors()) palette.push_back(png_color{color.red, color.green, color.blue});
  std::vector<png_bytep> row_pointers;
  for (auto& row : rows) row_pointers.push_back(row.data());
  std::vector<uint8_t> bytes;
  const bool written = WriteRows(png, info, bitmap, palette, row_pointers.data(), bytes);
  png_destroy_write_struct(&png, &info);
  if (!written) bytes.clear();
  return bytes;
}

bool WritePng(const host::Bitmap& bitmap, const std::string& path) {
  const std::vector<uint8_t> bytes = EncodePng(bitmap);
  // Checked before opening, since "wb" would empty an existing file.
  if (bytes.empty()) return false;
  std::unique_ptr<std::FILE, FileCloser> file(std::fopen(path.c_str(), "wb"));
  if (!file || std::fwrite(bytes.data(), 1, bytes.size(), file.get()) != bytes.size()) return false;
  // Closing flushes the last buffered bytes, so its result counts; release keeps the deleter from
  // closing the file twice.
  return std::fclose(file.release()) == 0;
}
