/*
 * Paints a check box and its label into a 32-bit pixel frame in memory, using FreeType for the
 * text. The constructor settles on one font face, and Draw then layers background, box, tick and
 * text in that order, because glyph edges are blended with the pixels already there. Without a
 * face the box is still drawn, but no label.
 */
#include "splash/check_box.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>

#include "resources/lumiscreen_resources.h"

namespace lumiscreen {
namespace {

// Faces of the packages the build installs, in order of preference.
constexpr const char* kFaceFiles[] = {
    "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
    "/usr/share/fonts/truetype/liberation2/LiberationSans-Regular.ttf",
    "/usr/share/fonts/truetype/liberation/LiberationSans-Regular.ttf",
};

constexpr int kBoxSize = 13;
constexpr uint32_t kBlack = 0x000000;
constexpr uint32_t kWhite = 0xFFFFFF;
constexpr uint32_t kShadow = 0x808080;

// The next code point of UTF-8 text; malformed bytes stand for themselves.
char32_t NextCodePoint(std::string_view text, size_t& at) {
  auto byte = [&](size_t i) { return static_cast<unsigned char>(text[i]); };
  unsigned char lead = byte(at);
  // The lead byte's high bits give the length, and the mask below keeps its payload. For E2 82 AC
  // the length is 3, the lead gives 2, and the two following bytes make it 0x82 and then 0x20AC.
  int length = lead < 0x80 ? 1 : (lead >> 5) == 0x6 ? 2 : (lead >> 4) == 0xE ? 3 : (lead >> 3) == 0x1E ? 4 : 1;
  // A sequence cut off by the end of the text is read as a single byte, so nothing past the end is
  // touched.
  if (at + static_cast<size_t>(length) > text.size()) length = 1;
  char32_t code = length == 1 ? lead : lead & (0x7F >> length);
  for (int i = 1; i < length; ++i) {
    if ((byte(at + static_cast<size_t>(i)) & 0xC0) != 0x80) {
      // Only the lead byte is consumed, so the bytes after it are decoded afresh.
      length = 1;
      code = lead;
      break;
    }
    code = code << 6 | (byte(at + static_cast<size_t>(i)) & 0x3F);
  }
  at += static_cast<size_t>(length);
  return code;
}

uint32_t Blend(uint32_t background, uint32_t foreground, unsigned alpha) {
  uint32_t result = 0;
  for (int shift = 0; shift <= 16; shift += 8) {
    uint32_t b = background >> shift & 0xFF, f = foreground >> shift & 0xFF;
    // Adding 127 rounds to the nearest value: 192 under black at alpha 128 gives (192 * 127 + 127)
    // / 255 = 96. Alpha 0 and 255 return the background and the foreground exactly.
    result |= ((b * (255 - alpha) + f * alpha + 127) / 255) << shift;
  }
  return result;
}

void PutPixel(std::vector<uint32_t>& frame, int frame_width, const cVSXRect& clip, int x, int y, uint32_t color) {
  // An x beyond the frame's width has to be refused here, since its index would land in the next
  // row.
  if (!clip.Contains(x, y) || x < 0 || y < 0 || x >= frame_width) return;
  size_t index = static_cast<size_t>(y) * static_cast<size_t>(frame_width) + static_cast<size_t>(x);
  if (index < frame.size()) frame[index] = color;
}

}  // namespace

cVSXCheckBoxPainter::cVSXCheckBoxPainter() {
  if (FT_Init_FreeType(&library_) != 0) {
    library_ = nullptr;
    return;
  }
  for (const char* file : kFaceFiles) {
    if (FT_New_Face(library_, file, 0, &face_) == 0) break;
    face_ = nullptr;
  }
  // Draw relies on the face's size metrics, so a face that cannot take the size is given up; no
  // further file is tried.
  if (face_ && FT_Set_Pixel_Sizes(face_, 0, lumiscreen_resources::kTextPixelSize) != 0) {
    FT_Done_Face(face_);
    face_ = nullptr;
  }
}

cVSXCheckBoxPainter::~cVSXCheckBoxPainter() {
  // The face goes first, because closing the library also frees the faces that belong to it.
  if (face_) FT_Done_Face(face_);
  if (library_) FT_Done_FreeType(library_);
}

void cVSXCheckBoxPainter::Draw(std::vector<uint32_t>& frame, int frame_width, const cVSXRect& area,
                               std::string_view utf8_text, bool ticked) const {
  for (int y = area.top; y < area.top + area.height; ++y) {
    for (int x = area.left; x < area.left + area.width; ++x) PutPixel(frame, frame_width, area, x, y, kDialogFaceColor);
  }
  const int box_left = area.left + 1;
  // Centres the box vertically; in an area 19 pixels high it starts 3 pixels down.
  const int box_top = area.top + (area.height - kBoxSize) / 2;
  for (int y = 0; y < kBoxSize; ++y) {
    for (int x = 0; x < kBoxSize; ++x) {
      bool edge = x == 0 || y == 0 || x == kBoxSize - 1 || y == kBoxSize - 1;
      bool shadow_edge = x == 0 || y == 0;
      PutPixel(frame, frame_width, area, box_left + x, box_top + y, edge ? (shadow_edge ? kShadow : kBlack) : kWhite);
    }
  }
  if (ticked) {
    // A tick of two strokes, two pixels thick: down from (3, 5) to (5, 7), then up to (9, 3).
    for (int i = 0; i <= 6; ++i) {
      int x = 3 + i;
      int y = i <= 2 ? 5 + i : 7 - (i - 2);
      PutPixel(frame, frame_width, area, box_left + x, box_top + y, kBlack);
      PutPixel(frame, frame_width, area, box_left + x, box_top + y + 1, kBlack);
    }
  }
  if (!face_) return;
  const FT_Size_Metrics& metrics = face_->size->metrics;
  // FreeType's metrics are in 1/64 pixel, and the descender is normally negative, hence the sign
  // change. With height 20, ascender 11 and descender 3, the baseline lies (20 - 14) / 2 + 11 = 14
  // pixels below the top.
  int ascender = static_cast<int>(metrics.ascender >> 6);
  int descender = static_cast<int>(-metrics.descender >> 6);
  int baseline = area.top + (area.height - ascender - descender) / 2 + ascender;
  DrawText(frame, frame_width, area, box_left + kBoxSize + 4, baseline, utf8_text);
}

void cVSXCheckBoxPainter::DrawText(std::vector<uint32_t>& frame, int frame_width, const cVSXRect& clip, int x,
                                   int baseline, std::string_view utf8_text) const {
  size_t at = 0;
  while (at < utf8_text.size()) {
    char32_t code = NextCodePoint(utf8_text, at);
    // `at` has already moved on, so a character that fails to load is skipped without taking up
    // any width.
    if (FT_Load_Char(face_, code, FT_LOAD_RENDER) != 0) continue;
    const FT_GlyphSlot glyph = face_->glyph;
    const FT_Bitmap& bitmap = glyph->bitmap;
    if (bitmap.pixel_mode == FT_PIXEL_MODE_GRAY) {
      for (unsigned row = 0; row < bitmap.rows; ++row) {
        for (unsigned column = 0; column < bitmap.width; ++column) {
          // Rows are `pitch` bytes apart, which can differ from the bitmap's width.
          unsigned alpha = bitmap.buffer[static_cast<int>(row) * bitmap.pitch + static_cast<int>(column)];
          if (alpha == 0) continue;
          int px = x + glyph->bitmap_left + static_cast<int>(column);
          // bitmap_top counts upwards from the baseline while frame rows count downwards, so it is
          // subtracted.
          int py = baseline - glyph->bitmap_top + static_cast<int>(row);
          if (!clip.Contains(px, py) || px >= frame_width) continue;
          size_t index = static_cast<size_t>(py) * static_cast<size_t>(frame_width) + static_cast<size_t>(px);
          if (index < frame.size()) frame[index] = Blend(frame[index], kBlack, alpha);
        }
      }
    }
    // Also applies to glyphs without a grey bitmap, so they still leave their space.
    x += static_cast<int>(glyph->advance.x >> 6);
    if (x >= clip.left + clip.width) break;
  }
}

}  // namespace lumiscreen
