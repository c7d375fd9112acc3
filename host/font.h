#pragma once
// TrueType text in monochrome, so that drawn text lands on exact palette
// indices. Metrics follow the window system's text metrics. Text is the
// engine's Mac Roman. A font backend finds and renders the faces: FreeType and
// fontconfig (host/freetype/) once the program chooses them; until then no
// face is installed and no font opens.
#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "host/bitmap.h"

namespace host {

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

struct FontStyle {
  bool bold = false;
  bool italic = false;
  bool underline = false;
};

// One face at one size, as the font backend opened it.
class FontFace {
 public:
  virtual ~FontFace() = default;
  virtual const std::string& FamilyName() const = 0;
  virtual TextMetrics Metrics() const = 0;
  // The underline's offset below the baseline and its thickness, in pixels.
  virtual void UnderlinePlacement(int& offset, int& thickness) const = 0;
  virtual GlyphImage Render(uint8_t mac_roman) const = 0;
};

class Font {
 public:
  using Style = FontStyle;

  // A face by its family name at a character height in pixels; a name that is
  // not installed gives the default face. Null when no backend is chosen or
  // no face at all loads.
  static std::unique_ptr<Font> Create(std::string_view face_name, int pixel_height, Style style);
  // The stand-in for the stock system font, null when no backend is chosen.
  // Its face is opened when a system font is first measured or drawn; one
  // that does not open has no ink and no size.
  static std::unique_ptr<Font> CreateSystem();

  Font(std::unique_ptr<FontFace> face, Style style);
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
  std::unique_ptr<FontFace> face_;
  Style style_;
  mutable std::array<std::optional<GlyphImage>, 256> glyphs_;
};

// What finds and opens faces.
class FontBackend {
 public:
  virtual ~FontBackend() = default;
  // Whether a TrueType family of exactly this name (case counts) is available.
  virtual bool IsFaceInstalled(std::string_view face_name) = 0;
  // See FindFontFile below.
  virtual std::string FindFontFile(std::string_view file_name) = 0;
  // Makes the faces of a font file available by their family names, until
  // removed. False when the file is not a readable font.
  virtual bool AddFontFile(const std::string& native_path) = 0;
  virtual void RemoveFontFile(const std::string& native_path) = 0;
  // See Font::Create and Font::CreateSystem.
  virtual std::unique_ptr<FontFace> OpenFace(std::string_view face_name, int pixel_height, FontStyle style) = 0;
  virtual std::unique_ptr<FontFace> OpenSystemFace() = 0;
};

// Chooses the font backend (null: none).
void UseFontBackend(std::unique_ptr<FontBackend> backend);

// The chosen backend's answers; without one nothing is installed or added.
bool IsTrueTypeFaceInstalled(std::string_view face_name);
// The native path of a font file (a bare name such as "Arial.ttf", compared
// without regard to case) in one of the system's font folders; empty when
// none holds it.
std::string FindFontFile(std::string_view file_name);
bool AddFontFile(const std::string& native_path);
void RemoveFontFile(const std::string& native_path);

}  // namespace host
