#pragma once
// PNG files for the tools and the tests (libpng): indexed pictures read as
// 8-bit bitmaps whose pixels are the palette indices, and bitmaps written as
// indexed (palette depths) or RGB pictures.
#include <cstdint>
#include <string>
#include <vector>

#include "host/bitmap.h"

// Reads a palette PNG of 1 to 8 bits into an 8-bit bitmap: each pixel is its
// palette index, the colour table the PNG's palette (black past its end).
// The file is read whole as the tools read their inputs (a regular file of a
// bounded size; folders, pipes and devices are refused). False for any other
// kind of PNG or an unreadable file; `error` names the file and says why.
bool ReadIndexedPng(const std::string& path, host::Bitmap& picture, std::string& error);

// A bitmap as PNG bytes: palette depths with their colour table, deeper ones
// as RGB. Empty when it cannot be encoded.
std::vector<uint8_t> EncodePng(const host::Bitmap& bitmap);
// The same written to a file. False when it cannot be written.
bool WritePng(const host::Bitmap& bitmap, const std::string& path);
