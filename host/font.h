#pragma once
// TrueType text: faces found with fontconfig, rendered by FreeType in
// monochrome, so that drawn text lands on exact palette indices. Metrics follow
// the window system's text metrics: ascent and descent from the face's Windows
// metrics, external leading from its line gap. Text is the engine's Mac Roman.
//
// Windows face names the program asks for map to installed faces: "Arial" to
// Liberation Sans (same widths), "MS Sans Serif" to DejaVu Sans; the stock
// system font is DejaVu Sans Bold at 14 pixels, which has the stock font's
// ascent 13 and descent 3.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "host/bitmap.h"

namespace host {

// Whether a TrueType family of exactly this name (case counts) is available:
// an installed family, a face added with AddFontFile, or one of the mapped
// Windows names.
bool IsTrueTypeFaceInstalled(std::string_view face_name);

// The native path of a font file (a bare name such as "Arial.ttf", compared
// without regard to case) in one of the system's font folders, those that
// fontconfig scans; empty when none holds it.
std::string FindFontFile(std::string_view file_name);

// Makes the faces of a font file available by their family names, until
// removed. False when the file is not a readable font.
bool AddFontFile(const std::string& native_path);
void RemoveFontFile(const std::string& native_path);

struct TextMetrics {
  int ascent = 0;
  int descent = 0;
  int external_leading = 0;
};

// The parts of a character's width: A from the pen to the ink, B the ink,
// C from the ink to the next pen position (A and C may be negative).
struct AbcWidths {
  int a = 0;
  int b = 0;
  int c = 0;
};

// A character's ink as a 1-bit mask (bit 1 = ink), placed relative to the pen
// position on the baseline.
struct GlyphImage {
  Bitmap mask;  // empty for a character without ink
  int left = 0;
  int top = 0;  // of the mask's first row, above the baseline as a negative number
  int advance = 0;
};

class Font {
 public:
  struct Style {
    bool bold = false;
    bool italic = false;
    bool underline = false;
  };

  // A face by its family name at a character height in pixels; a name that is
  // not installed gives the default face. Null only when no face at all loads.
  static std::unique_ptr<Font> Create(std::string_view face_name, int pixel_height, Style style);
  // The stand-in for the stock system font.
  static std::unique_ptr<Font> CreateSystem();

  ~Font();
  Font(const Font&) = delete;
  Font& operator=(const Font&) = delete;

  const std::string& FamilyName() const;
  TextMetrics Metrics() const;
  // The sum of the characters' advances.
  int TextWidth(std::string_view mac_roman) const;
  AbcWidths CharWidths(uint8_t mac_roman) const;
  const GlyphImage& Glyph(uint8_t mac_roman) const;
  bool Underlined() const;
  // The underline's offset below the baseline and its thickness, in pixels.
  void UnderlinePlacement(int& offset, int& thickness) const;

 private:
  struct Impl;
  explicit Font(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> impl_;
};

}  // namespace host
