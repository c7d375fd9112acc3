#pragma once
// Fonts for the canvas: the system's stock font, bitmap fonts read from
// Macintosh "NFNT" font records, and TrueType faces of the system. A font
// answers its metrics and string measures; canvases draw system and TrueType
// text through the host and bitmap fonts glyph by glyph from their strike.
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/platform/geometry.h"
#include "host/bitmap.h"

class ZQIStream;

namespace host {
class Font;
}

// Style bits of TrueType fonts.
enum ZQFontStyle : int32_t {
  kFontBold = 1,
  kFontItalic = 2,
  kFontUnderline = 4,
};

class ZQFont {
 public:
  virtual ~ZQFont();
  ZQFont(const ZQFont&) = delete;
  ZQFont& operator=(const ZQFont&) = delete;

  virtual int32_t Ascent() const = 0;
  virtual int32_t Descent() const = 0;
  virtual int32_t Leading() const = 0;
  virtual int32_t TextWidth(std::string_view text) const = 0;
  virtual int32_t Size() const { return size_; }
  virtual int32_t Style() const { return style_; }
  // The ink box of `text` with the pen starting at (0, 0) on the baseline;
  // its top is -ascent and its bottom is descent, whatever the characters.
  virtual void TextBounds(ZQRect& bounds, std::string_view text) const = 0;
  virtual void SetSize(int32_t /*pixels*/) {}
  virtual void SetStyle(int32_t /*bits*/) {}
  virtual const char* ClassName() const = 0;

  // "System font", "NFNT", the TrueType face name, or null.
  const char* Name() const { return name_ ? name_->c_str() : nullptr; }
  // The host font that draws the text of system and TrueType fonts; null for
  // bitmap fonts and when no face could be loaded.
  const host::Font* HostFont() const { return host_font_.get(); }

 protected:
  ZQFont() = default;
  // Metrics of the host font, 0 without one.
  int32_t HostAscent() const;
  int32_t HostDescent() const;
  int32_t HostLeading() const;
  int32_t HostTextWidth(std::string_view text) const;

  std::optional<std::string> name_;
  std::unique_ptr<host::Font> host_font_;
  int32_t size_ = 0;
  int32_t style_ = 0;
};

// The stock system font, every canvas's default font.
class ZQSysFont : public ZQFont {
 public:
  ZQSysFont();
  int32_t Ascent() const override { return HostAscent(); }
  int32_t Descent() const override { return HostDescent(); }
  int32_t Leading() const override { return HostLeading(); }
  int32_t TextWidth(std::string_view text) const override { return HostTextWidth(text); }
  // Asked of the face when wanted, so that a canvas that never writes never opens it.
  int32_t Size() const override { return Ascent() + Descent() + Leading(); }
  void TextBounds(ZQRect& bounds, std::string_view text) const override;
  const char* ClassName() const override { return "ZQSysFont"; }
};

// One glyph of a bitmap font, after the stand-in for missing characters was chosen.
struct ZQNFNTGlyph {
  int32_t image_left = 0;   // first strike column of the image
  int32_t image_width = 0;  // 0: nothing is drawn
  int32_t offset = 0;       // added to kernMax to place the image from the pen position
  int32_t advance = 0;
};

// What drawing needs of an NFNT font record.
struct ZQNFNTRecord {
  int32_t first_char = 0;
  int32_t last_char = 0;
  int32_t kern_max = 0;
  int32_t ascent = 0;
  int32_t descent = 0;
  int32_t leading = 0;
  std::vector<uint16_t> locations;
  std::vector<uint8_t> offset_widths;  // byte pairs: offset, width
  host::Bitmap strike;                 // 1 bit per pixel, ink bits 1; empty when the record has none
};

// Reads a whole record; nothing when it is too short for its header, its
// strike or its tables.
std::optional<ZQNFNTRecord> ParseNFNTRecord(std::span<const uint8_t> record);

// A bitmap font from an NFNT font record.
class ZQNFNTFont : public ZQFont {
 public:
  // Reads a whole record. A record too short for its header, its strike or its
  // tables gives an empty font (no name, metrics 0, nothing drawn).
  explicit ZQNFNTFont(std::span<const uint8_t> record);
  // Reads the record from a whole-data stream; any other stream gives an empty font.
  explicit ZQNFNTFont(ZQIStream* stream);

  int32_t Ascent() const override { return record_.ascent; }
  int32_t Descent() const override { return record_.descent; }
  int32_t Leading() const override { return record_.leading; }
  int32_t TextWidth(std::string_view text) const override;
  void TextBounds(ZQRect& bounds, std::string_view text) const override;
  const char* ClassName() const override { return "ZQNFNTFont"; }

  bool IsEmpty() const { return !name_; }
  int32_t KernMax() const { return record_.kern_max; }
  // The glyph a character is measured and drawn with. A character without a
  // glyph, or beyond the font's tables, stands in as character lastChar - 1; when
  // that has none either, or a glyph's image lies outside the strike, nothing is
  // drawn (and nothing advanced when no glyph is found at all).
  ZQNFNTGlyph Glyph(uint8_t character) const;
  // The strike: 1 bit per pixel, ink bits 1; empty when the record has none.
  const host::Bitmap& Strike() const { return record_.strike; }

 private:
  void Read(std::span<const uint8_t> record);
  bool HasEntry(int code) const;

  ZQNFNTRecord record_;
};

// Whether the system lists a TrueType family of exactly this name (case counts).
bool IsTrueTypeFaceInstalled(std::string_view face_name);

// An installed TrueType family at a pixel height, with a style.
class ZQTTFont : public ZQFont {
 public:
  // With a font file base name, "<ttf folder>\<name>.ttf" is installed for the
  // font's lifetime first (without a folder, "<name>.ttf" of the system's font
  // folders); the host keeps installed files in its own table, so no separate
  // font resource file is written. A face that is not installed gives the
  // default face and no name. Size 16, style 0.
  explicit ZQTTFont(std::string_view face_name, const char* font_file = nullptr, const char* ttf_folder = nullptr);
  ~ZQTTFont() override;

  int32_t Ascent() const override { return HostAscent(); }
  int32_t Descent() const override { return HostDescent(); }
  int32_t Leading() const override { return HostLeading(); }
  int32_t TextWidth(std::string_view text) const override { return HostTextWidth(text); }
  void TextBounds(ZQRect& bounds, std::string_view text) const override;
  void SetSize(int32_t pixels) override;
  void SetStyle(int32_t bits) override;
  const char* ClassName() const override { return "ZQTTFont"; }

  // The native path of the font file this font installed, or null.
  const char* InstalledFile() const { return installed_file_ ? installed_file_->c_str() : nullptr; }

 private:
  void MakeHostFont();

  std::optional<std::string> installed_file_;
};
