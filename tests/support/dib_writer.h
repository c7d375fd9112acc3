#pragma once
// Device-independent bitmaps for tests ("BITMAP" resources and bitmap files),
// written from rows of pixel values.
#include <cstdint>
#include <vector>

#include "host/bitmap.h"

struct DibSpec {
  int bits = 8;  // 4, 8 or 24
  uint32_t colors_used = 0;
  std::vector<host::Rgb> table;
  std::vector<std::vector<uint32_t>> rows;  // pixel values, top row first
  bool top_down = false;
};

// A bitmap resource: information header, colour table and rows padded to 4 bytes.
std::vector<uint8_t> Dib(const DibSpec& spec);
// The resource as a bitmap file, with its 14-byte file header.
std::vector<uint8_t> WithFileHeader(const std::vector<uint8_t>& dib);
