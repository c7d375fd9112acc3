/*
 * Has FreeType draw a range of Mac Roman codes at one bit per pixel and gathers the result into an
 * NfntFont. RasteriseNfnt renders the characters first and glyph 0 last, because ascent, descent
 * and kern_max must cover each rendered image before Place can pad the images to one common
 * height. A second pass then pads them and measures offsets from kern_max. The font is usable only
 * when the result is true, as the width check fails part-way through filling it.
 */
#include "tools/nfnt/nfnt_rasteriser.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <memory>
#include <optional>
#include <vector>

#include "host/text_encoding.h"

namespace {

struct LibraryCloser {
  void operator()(FT_Library library) const { FT_Done_FreeType(library); }
};
struct FaceCloser {
  void operator()(FT_Face face) const { FT_Done_Face(face); }
};

// One rendered character: its ink (rows of '#' and '.'), placement and advance.
struct Raster {
  std::vector<std::string> ink;
  // Pixels from the pen position to the image's left edge; negative when the ink starts before the
  // pen.
  int left = 0;
  int top = 0;  // rows above the baseline
  int advance = 0;
};

// The bitmap belongs to the face's glyph slot and is overwritten by the next load, so the pixels
// are copied out here.
std::optional<Raster> Render(FT_Face face, FT_UInt glyph_index) {
  if (FT_Load_Glyph(face, glyph_index, FT_LOAD_RENDER | FT_LOAD_TARGET_MONO) != 0) return std::nullopt;
  const FT_GlyphSlot slot = face->glyph;
  Raster raster;
  // Advances come in 1/64 pixel; adding 32 rounds to the nearest pixel, so 600 (9.375 pixels)
  // gives 632 >> 6 = 9.
  raster.advance = static_cast<int>((slot->advance.x + 32) >> 6);
  raster.left = slot->bitmap_left;
  raster.top = slot->bitmap_top;
  const FT_Bitmap& bitmap = slot->bitmap;
  // A glyph with no rows, such as a space, still counts as rendered: it keeps its advance and has
  // no ink.
  if (bitmap.pixel_mode != FT_PIXEL_MODE_MONO)
    return raster.ink.empty() && bitmap.rows == 0 ? std::optional(raster) : std::nullopt;
  for (unsigned y = 0; y < bitmap.rows; ++y) {
    const unsigned char* row = bitmap.buffer + static_cast<ptrdiff_t>(y) * bitmap.pitch;
    std::string line;
    // The leftmost pixel is the top bit: x = 10 reads byte 1 with mask 0x20.
    for (unsigned x = 0; x < bitmap.width; ++x) line += row[x / 8] & (0x80 >> (x % 8)) ? '#' : '.';
    raster.ink.push_back(line);
  }
  return raster;
}

// The image rows of a raster in a cell of `ascent` rows above and `descent` below the baseline.
std::vector<std::string> Place(const Raster& raster, int ascent, int descent) {
  if (raster.ink.empty() || raster.ink[0].empty()) return {};
  const size_t width = raster.ink[0].size();
  std::vector<std::string> rows(static_cast<size_t>(ascent + descent), std::string(width, '.'));
  for (size_t y = 0; y < raster.ink.size(); ++y) {
    // With ascent 12 and top 9 the first ink row lands on row 3, and the baseline lies below row
    // 11.
    const int row = ascent - raster.top + static_cast<int>(y);
    if (row >= 0 && row < ascent + descent) rows[static_cast<size_t>(row)] = raster.ink[y];
  }
  return rows;
}

}  // namespace

bool RasteriseNfnt(const NfntRasterRequest& request, NfntFont& font, std::string& error) {
  if (request.pixel_size < 1 || request.pixel_size > 255) {
    error = "SIZE must be from 1 to 255 pixels";
    return false;
  }
  if (request.first_char < 0 || request.last_char > 255 || request.first_char > request.last_char) {
    error = "the character range must lie within 0 to 255, first not above last";
    return false;
  }
  FT_Library raw_library = nullptr;
  if (FT_Init_FreeType(&raw_library) != 0) {
    error = "FreeType could not start";
    return false;
  }
  std::unique_ptr<FT_LibraryRec_, LibraryCloser> library(raw_library);
  FT_Face raw_face = nullptr;
  if (FT_New_Face(library.get(), request.face_path.c_str(), 0, &raw_face) != 0) {
    error = "not a face FreeType can read";
    return false;
  }
  // Declared after the library so that it is destroyed first; FT_Done_FreeType would otherwise
  // free the face before FT_Done_Face gets it.
  std::unique_ptr<FT_FaceRec_, FaceCloser> face(raw_face);
  if (!FT_IS_SCALABLE(face.get()) || FT_Set_Pixel_Sizes(face.get(), 0, static_cast<FT_UInt>(request.pixel_size)) != 0) {
    error = "the face cannot be scaled to that size";
    return false;
  }

  // Mac Roman characters the face has; control characters have no glyph.
  std::vector<std::optional<Raster>> rasters;
  for (int code = request.first_char; code <= request.last_char; ++code) {
    const char32_t unicode = host::MacRomanToUnicode(static_cast<unsigned char>(code));
    // FreeType answers 0 for a character the face lacks. It becomes an empty entry here, or each
    // such code would carry its own copy of the missing-glyph shape.
    const FT_UInt index = unicode < 0x20 || unicode == 0x7F ? 0 : FT_Get_Char_Index(face.get(), unicode);
    rasters.push_back(index == 0 ? std::nullopt : Render(face.get(), index));
  }
  rasters.push_back(Render(face.get(), 0));  // the face's own missing-glyph shape

  const FT_Size_Metrics& metrics = face->size->metrics;
  // Rounded up so that no part of a row is lost: 781/64 pixels gives 844 >> 6 = 13.
  int ascent = static_cast<int>((metrics.ascender + 63) >> 6);
  int descent = static_cast<int>((-metrics.descender + 63) >> 6);
  int kern_max = 0;
  for (const auto& raster : rasters) {
    if (!raster || raster->ink.empty()) continue;
    ascent = std::max(ascent, raster->top);
    descent = std::max(descent, static_cast<int>(raster->ink.size()) - raster->top);
    // Starts from 0, so it ends as 0 or the furthest reach left of the pen.
    kern_max = std::min(kern_max, raster->left);
  }

  font = NfntFont{};
  font.first_char = request.first_char;
  font.last_char = request.last_char;
  font.ascent = ascent;
  font.descent = descent;
  font.leading = std::max(0, static_cast<int>((metrics.height + 32) >> 6) - ascent - descent);
  font.kern_max = kern_max;
  for (const auto& raster : rasters) {
    NfntGlyph glyph;
    if (raster) {
      glyph.present = true;
      glyph.advance = raster->advance;
      // With kern_max -2, a glyph whose left is 1 gets offset 3.
      glyph.offset = raster->left - kern_max;
      glyph.rows = Place(*raster, ascent, descent);
      // Offsets stop at 254 because the byte pair 0xFF 0xFF marks an absent character.
      if (glyph.advance > 255 || glyph.offset > 254) {
        error = "glyphs are too wide for an NFNT record at this size";
        return false;
      }
    }
    // Absent characters are added too, since a glyph's position stands for its code.
    font.glyphs.push_back(glyph);
  }
  return true;
}
