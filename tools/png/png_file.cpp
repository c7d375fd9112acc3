/*
 * Reads palette PNGs into 8-bit bitmaps and writes bitmaps as PNGs, both through libpng. A libpng
 * error leaves by a long jump that runs no destructors, so ReadIndexedPng owns the file, reader,
 * bitmap and message while ReadHeader and ReadRows set the jump targets and own nothing. Reading
 * must go header, colour type, bitmap, rows, as each step relies on the one before. WritePng
 * instead builds all its buffers before setting its one jump target.
 */
#include "tools/png/png_file.h"

#include <png.h>

#include <cstdio>
#include <memory>
#include <vector>

namespace {

struct FileCloser {
  void operator()(std::FILE* file) const { std::fclose(file); }
};

// libpng reports errors by a long jump: each step that may fail runs in a
// function of its own whose locals stay unchanged after setjmp. The message
// goes to the string given as the error pointer.
void OnPngError(png_structp png, png_const_charp message) {
  if (auto* text = static_cast<std::string*>(png_get_error_ptr(png))) *text = message;
  // libpng requires that an error handler does not return. The jump lands in the function that
  // called setjmp last, which must still be running.
  png_longjmp(png, 1);
}
// Replaces libpng's default handler, which would print warnings to stderr.
void OnPngWarning(png_structp, png_const_charp) {}

// Reads the header and sets up one byte per palette index.
bool ReadHeader(png_structp png, png_infop info, std::FILE* file) {
  if (setjmp(png_jmpbuf(png))) return false;
  png_init_io(png, file);
  png_read_info(png, info);
  // Other colour types pass through unchanged, and ReadIndexedPng then turns them away with a
  // message of its own.
  if (png_get_color_type(png, info) == PNG_COLOR_TYPE_PALETTE) {
    // Spreads 1, 2 and 4-bit indices to a byte each: ten 4-bit pixels fill 10 bytes instead of 5.
    png_set_packing(png);
    png_set_interlace_handling(png);
    // Has to follow the two settings above, since it is the call that applies them to the row
    // layout.
    png_read_update_info(png, info);
  }
  return true;
}

// Needs a pointer for each image row, each with room for one byte per pixel. Reading on to the end
// chunk makes a file that is cut short after its pixels fail as well.
bool ReadRows(png_structp png, png_bytepp rows) {
  if (setjmp(png_jmpbuf(png))) return false;
  png_read_image(png, rows);
  png_read_end(png, nullptr);
  return true;
}

// Frees libpng's structures on each way out of ReadIndexedPng, including when only the first of
// the two could be created.
struct PngReader {
  png_structp png = nullptr;
  png_infop info = nullptr;
  ~PngReader() { png_destroy_read_struct(&png, info ? &info : nullptr, nullptr); }
};

}  // namespace

bool ReadIndexedPng(const std::string& path, host::Bitmap& picture, std::string& error) {
  std::unique_ptr<std::FILE, FileCloser> file(std::fopen(path.c_str(), "rb"));
  if (!file) {
    error = "cannot open " + path;
    return false;
  }
  // Declared before the reader so that it outlives it, as libpng keeps a pointer to this string.
  std::string message = "not a PNG file";
  PngReader reader;
  reader.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &message, OnPngError, OnPngWarning);
  reader.info = reader.png ? png_create_info_struct(reader.png) : nullptr;
  if (!reader.info) {
    error = "out of memory";
    return false;
  }
  if (!ReadHeader(reader.png, reader.info, file.get())) {
    error = path + ": " + message;
    return false;
  }
  if (png_get_color_type(reader.png, reader.info) != PNG_COLOR_TYPE_PALETTE) {
    error = path + " is not an indexed (palette) PNG";
    return false;
  }
  // Decoded into a local bitmap, so that the caller's picture is replaced only on success.
  host::Bitmap read;
  if (!read.Create(static_cast<int>(png_get_image_width(reader.png, reader.info)),
                   static_cast<int>(png_get_image_height(reader.png, reader.info)), 8)) {
    error = path + " is too large";
    return false;
  }
  png_colorp palette = nullptr;
  int colors = 0;
  // The palette returned is libpng's own memory, so its colours are copied into the bitmap.
  if (png_get_PLTE(reader.png, reader.info, &palette, &colors) & PNG_INFO_PLTE) {
    for (int i = 0; i < colors && i < 256; ++i) {
      read.Colors()[static_cast<size_t>(i)] = host::Rgb{palette[i].red, palette[i].green, palette[i].blue};
    }
  }
  std::vector<png_bytep> rows;
  // libpng decodes straight into the bitmap's rows, so the bitmap must not be moved or created
  // anew until ReadRows returns.
  for (int y = 0; y < read.Height(); ++y) rows.push_back(read.Row(y));
  if (!ReadRows(reader.png, rows.data())) {
    error = path + ": " + message;
    return false;
  }
  picture = std::move(read);
  return true;
}

bool WritePng(const host::Bitmap& bitmap, const std::string& path) {
  if (bitmap.IsEmpty()) return false;
  std::unique_ptr<std::FILE, FileCloser> file(std::fopen(path.c_str(), "wb"));
  if (!file) return false;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  if (!info) {
    png_destroy_write_struct(&png, nullptr);
    return false;
  }
  // Bitmaps of up to 8 bits keep their indices and palette; deeper ones become three bytes per
  // pixel.
  const bool indexed = bitmap.Bits() <= 8;
  const int width = bitmap.Width(), height = bitmap.Height();
  // Rows converted before libpng runs, so that nothing needs cleaning up after its long jump.
  std::vector<std::vector<png_byte>> rows(static_cast<size_t>(height));
  for (int y = 0; y < height; ++y) {
    auto& row = rows[static_cast<size_t>(y)];
    for (int x = 0; x < width; ++x) {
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

  // Reached a second time when a later call fails. The locals used here are not changed after this
  // point, so their values still hold after the jump.
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return false;
  }
  png_init_io(png, file.get());
  // The depth is 8 even for shallower bitmaps, because the rows already hold one byte per index.
  png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8,
               indexed ? PNG_COLOR_TYPE_PALETTE : PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  // A palette image must have its palette set before png_write_info, which writes it out ahead of
  // the pixels.
  if (indexed) png_set_PLTE(png, info, palette.data(), static_cast<int>(palette.size()));
  png_write_info(png, info);
  png_write_image(png, row_pointers.data());
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return true;
}
