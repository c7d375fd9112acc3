#pragma once
// Pictures in drawing tests: 8-bit frames compared with literal pixel arrays,
// and PNG files of what was drawn, written beside the test log when a
// comparison fails so that the picture can be looked at.
#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "common/png_file.h"
#include "host/bitmap.h"

class ZQCanvas;

// A copy of what a canvas shows, in its own coordinates: a memory canvas's
// pixels, or a window canvas's client area as the screen holds it (with the
// system palette as its colour table).
host::Bitmap CanvasPicture(const ZQCanvas& canvas);

// Whether the pixels of `bitmap` from (left, top) are those the rows describe,
// one character per pixel, each character standing for the raw pixel value the
// legend gives. On a mismatch the bitmap is written as a PNG named after the
// running test beside the test log, and the message shows both pictures.
::testing::AssertionResult PixelsAre(const host::Bitmap& bitmap, int left, int top,
                                     const std::vector<std::string>& rows, const std::map<char, uint32_t>& legend);
::testing::AssertionResult PixelsAre(const ZQCanvas& canvas, int left, int top, const std::vector<std::string>& rows,
                                     const std::map<char, uint32_t>& legend);
// Whether every pixel of the bitmap has the raw value.
::testing::AssertionResult AllPixelsAre(const host::Bitmap& bitmap, uint32_t value);
