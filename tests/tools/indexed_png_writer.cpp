// Writes an 8-bit indexed PNG for the tool tests:
//   indexed_png_writer OUT.png WIDTH HEIGHT INDEX...
// with WIDTH x HEIGHT palette indices in reading order. Palette entry i is
// the colour (i, 3i mod 256, 255 - i).
#include <cstdio>
#include <cstdlib>
#include <string>

#include "common/png_file.h"

int main(int argc, char** argv) {
  if (argc < 4) {
    std::fputs("usage: indexed_png_writer OUT.png WIDTH HEIGHT INDEX...\n", stderr);
    return 2;
  }
  const int width = std::atoi(argv[2]), height = std::atoi(argv[3]);
  host::Bitmap picture;
  if (!picture.Create(width, height, 8) || argc - 4 != width * height) {
    std::fputs("indexed_png_writer: the size and the count of indices disagree\n", stderr);
    return 2;
  }
  for (int i = 0; i < 256; ++i) {
    picture.Colors()[static_cast<size_t>(i)] =
        host::Rgb{static_cast<uint8_t>(i), static_cast<uint8_t>(3 * i), static_cast<uint8_t>(255 - i)};
  }
  for (int i = 0; i < width * height; ++i) {
    picture.SetPixelAt(i % width, i / width, static_cast<uint32_t>(std::strtoul(argv[4 + i], nullptr, 0)));
  }
  return WritePng(picture, argv[1]) ? 0 : 1;
}
