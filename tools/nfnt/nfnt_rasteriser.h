#pragma once
// Rasterises a TrueType face with FreeType (monochrome, hinted) into an NFNT
// font in Mac Roman order.
#include <string>

#include "tools/nfnt/nfnt_writer.h"

struct NfntRasterRequest {
  std::string face_path;
  int pixel_size = 0;  // the em in pixels
  int first_char = 0;
  int last_char = 255;
};

// False with a message when the face cannot be read or the font does not fit
// the record's limits (advances and offsets of at most 255 pixels).
bool RasteriseNfnt(const NfntRasterRequest& request, NfntFont& font, std::string& error);
