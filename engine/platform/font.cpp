/*
 * Turns bitmap font records into glyph tables that measure text by themselves, and gives system
 * and TrueType fonts their measures through a host font. A bitmap record passes ParseNFNTRecord
 * once, at construction; after that Glyph is the single lookup on which TextWidth and TextBounds
 * rest. A TrueType font builds its host font from its name, size and style, and builds it anew
 * whenever size or style changes. Input that cannot be used raises no error: the font is left with
 * zero metrics or the default face.
 */
#include "engine/platform/font.h"

#include <algorithm>

#include "engine/platform/stream.h"
#include "host/byte_order.h"
#include "host/files.h"
#include "host/font.h"

namespace {

// 13 words of 2 bytes; the strike's first row follows directly.
constexpr size_t kNfntHeaderSize = 26;
// Byte position of the owtLoc word, which is also the point its value counts from.
constexpr size_t kNfntOwtLocOffset = 16;
constexpr int32_t kTrueTypeDefaultSize = 16;

// The 13 header words of an NFNT record.
enum NfntWord {
  // The order is the record's own: enumerator n is the word at byte 2n, so kOwtLoc, 8, lies at
  // byte 16.
  kFontType,
  kFirstChar,
  kLastChar,
  kWidMax,
  kKernMax,
  kNDescent,
  kFRectWidth,
  kFRectHeight,
  kOwtLoc,
  kAscent,
  kDescent,
  kLeading,
  kRowWords,
  kHeaderWords
};

// Reads 16-bit words in the record's byte order.
class WordReader {
 public:
  WordReader(std::span<const uint8_t> bytes, bool big_endian) : bytes_(bytes), big_endian_(big_endian) {}
  // The offset counts bytes, not words. No range is checked here; ParseNFNTRecord compares the
  // sizes with the record before it reads.
  uint16_t At(size_t offset) const {
    return big_endian_ ? host::ReadBe16(bytes_, offset) : host::ReadLe16(bytes_, offset);
  }

 private:
  std::span<const uint8_t> bytes_;
  bool big_endian_;
};

}  // namespace

// Defined here because the header only declares host::Font, and deleting host_font_ needs the
// complete type.
ZQFont::~ZQFont() = default;

int32_t ZQFont::HostAscent() const { return host_font_ ? host_font_->Metrics().ascent : 0; }
int32_t ZQFont::HostDescent() const { return host_font_ ? host_font_->Metrics().descent : 0; }
int32_t ZQFont::HostLeading() const { return host_font_ ? host_font_->Metrics().external_leading : 0; }
int32_t ZQFont::HostTextWidth(std::string_view text) const { return host_font_ ? host_font_->TextWidth(text) : 0; }

ZQSysFont::ZQSysFont() {
  name_ = "System font";
  host_font_ = host::Font::CreateSystem();
}

// Uses the plain advance width, with no correction for the first and last characters' side
// bearings as in ZQTTFont.
void ZQSysFont::TextBounds(ZQRect& bounds, std::string_view text) const {
  bounds.Set(0, -Ascent(), text.empty() ? 0 : TextWidth(text), Descent());
}

ZQNFNTFont::ZQNFNTFont(std::span<const uint8_t> record) { Read(record); }

ZQNFNTFont::ZQNFNTFont(ZQIStream* stream) {
  if (!stream || !stream->IsWholeData()) return;
  // Rewound so that the record is read from its start, wherever the stream stood.
  stream->Seek(0);
  const int32_t size = stream->ReadChunk();
  if (size > 0) Read(std::span<const uint8_t>(stream->Data(), static_cast<size_t>(size)));
}

void ZQNFNTFont::Read(std::span<const uint8_t> record) {
  std::optional<ZQNFNTRecord> parsed = ParseNFNTRecord(record);
  // A refused record leaves name_ unset, which is what IsEmpty tests, and record_ at its zeros.
  if (!parsed) return;
  record_ = std::move(*parsed);
  name_ = "NFNT";
  size_ = record_.ascent + record_.descent + record_.leading;
}

std::optional<ZQNFNTRecord> ParseNFNTRecord(std::span<const uint8_t> record) {
  if (record.size() < kNfntHeaderSize) return std::nullopt;
  // fontType read as a little-endian word has bit 15 set only in a little-endian record.
  const bool big_endian = !(record[1] & 0x80);
  const WordReader words(record, big_endian);
  uint16_t header[kHeaderWords];
  for (size_t i = 0; i < kHeaderWords; ++i) header[i] = words.At(2 * i);

  ZQNFNTRecord parsed;
  parsed.first_char = header[kFirstChar];
  parsed.last_char = header[kLastChar];
  // Signed, unlike the character codes: a stored 0xFFFF is a kernMax of -1.
  parsed.kern_max = static_cast<int16_t>(header[kKernMax]);
  parsed.ascent = static_cast<int16_t>(header[kAscent]);
  parsed.descent = static_cast<int16_t>(header[kDescent]);
  parsed.leading = static_cast<int16_t>(header[kLeading]);

  // Both tables have an entry per character from firstChar to lastChar, one for
  // the missing glyph and one that ends the last image.
  const long entries = static_cast<long>(parsed.last_char) - parsed.first_char + 3;
  // Checked while still signed, since a lastChar far below firstChar would turn into a huge size_t
  // in the next line.
  if (entries < 2) return std::nullopt;
  const size_t table_bytes = static_cast<size_t>(entries) * 2;
  // owtLoc counts words from its own position: 200 gives byte 16 + 400 = 416. With characters 32
  // to 126 there are 97 entries, 194 bytes, so the location table starts at 222.
  const size_t owt_start = kNfntOwtLocOffset + size_t{header[kOwtLoc]} * 2;
  // The first test keeps the subtraction in the second from wrapping below zero.
  if (owt_start > record.size() || table_bytes > record.size() - owt_start) return std::nullopt;
  if (owt_start < kNfntHeaderSize + table_bytes) return std::nullopt;  // the location table ends where the OWT starts
  const size_t locations_start = owt_start - table_bytes;
  const size_t row_bytes = size_t{header[kRowWords]} * 2;
  const size_t rows = header[kFRectHeight];
  if (row_bytes * rows > record.size() - kNfntHeaderSize) return std::nullopt;

  parsed.offset_widths.assign(record.begin() + static_cast<ptrdiff_t>(owt_start),
                              record.begin() + static_cast<ptrdiff_t>(owt_start + table_bytes));
  parsed.locations.resize(static_cast<size_t>(entries));
  for (size_t i = 0; i < parsed.locations.size(); ++i) parsed.locations[i] = words.At(locations_start + 2 * i);

  // A row of 10 words is 20 bytes, hence 160 pixels wide. If no bitmap is made the record still
  // counts as parsed, so its metrics and advances remain usable.
  if (row_bytes > 0 && rows > 0 && parsed.strike.Create(static_cast<int>(row_bytes * 8), static_cast<int>(rows), 1)) {
    parsed.strike.Colors()[0] = host::Rgb{0, 0, 0};
    parsed.strike.Colors()[1] = host::Rgb{255, 255, 255};
    for (size_t y = 0; y < rows; ++y) {
      const auto row = record.subspan(kNfntHeaderSize + y * row_bytes, row_bytes);
      std::copy(row.begin(), row.end(), parsed.strike.Row(static_cast<int>(y)));
    }
  }
  return parsed;
}

bool ZQNFNTFont::HasEntry(int code) const {
  // The glyph's image ends where the next entry's begins, so the last entry is no glyph.
  if (code < 0 || static_cast<size_t>(code) + 1 >= record_.locations.size()) return false;
  // Only both bytes at 0xFF mean a missing glyph; a single 0xFF is an ordinary offset or width.
  return !(record_.offset_widths[2 * static_cast<size_t>(code)] == 0xFF &&
           record_.offset_widths[2 * static_cast<size_t>(code) + 1] == 0xFF);
}

ZQNFNTGlyph ZQNFNTFont::Glyph(uint8_t character) const {
  int code = character;
  if (!HasEntry(code)) code = ((record_.last_char & 0xFF) - 1) & 0xFF;
  ZQNFNTGlyph glyph;
  if (!HasEntry(code)) return glyph;
  const size_t at = static_cast<size_t>(code);
  glyph.offset = record_.offset_widths[2 * at];
  glyph.advance = record_.offset_widths[2 * at + 1];
  const int32_t begin = record_.locations[at];
  const int32_t end = record_.locations[at + 1];
  // Locations 12 and 18 give an image at column 12, 6 wide. A pair that runs backwards or past the
  // strike leaves the width 0 but keeps the advance, so later text does not shift.
  if (begin <= end && end <= record_.strike.Width()) {
    glyph.image_left = begin;
    glyph.image_width = end - begin;
  }
  return glyph;
}

int32_t ZQNFNTFont::TextWidth(std::string_view text) const {
  int32_t width = 0;
  for (char c : text) width += Glyph(static_cast<uint8_t>(c)).advance;
  return width;
}

void ZQNFNTFont::TextBounds(ZQRect& bounds, std::string_view text) const {
  if (text.empty()) {
    bounds.Set(0, -record_.ascent, 0, record_.descent);
    return;
  }
  // The last glyph's pen position is the text width less its own advance. With width 20, advance
  // 7, kernMax -1, offset 1 and image width 5, the pen is at 13 and the right edge at 18.
  const ZQNFNTGlyph first = Glyph(static_cast<uint8_t>(text.front()));
  const ZQNFNTGlyph last = Glyph(static_cast<uint8_t>(text.back()));
  // Right: the right edge of the last glyph's image.
  bounds.Set(record_.kern_max + first.offset, -record_.ascent,
             last.image_width + record_.kern_max + last.offset + TextWidth(text) - last.advance, record_.descent);
}

bool IsTrueTypeFaceInstalled(std::string_view face_name) { return host::IsTrueTypeFaceInstalled(face_name); }

ZQTTFont::ZQTTFont(std::string_view face_name, const char* font_file, const char* ttf_folder) {
  if (font_file) {
    const std::string file = std::string(font_file) + ".ttf";
    std::string native;
    if (ttf_folder && *ttf_folder) {
      std::string path = ttf_folder;
      if (path.back() != '\\' && path.back() != '/') path += '\\';
      native = host::NativePath(path + file);
    } else {
      native = host::FindFontFile(file);  // no folder: the system's fonts
    }
    // Remembered only when the host accepted the file, so the destructor removes just what this
    // font added.
    if (!native.empty() && host::AddFontFile(native)) installed_file_ = native;
  }
  // Asked after the file is installed, because the face may come from that very file.
  if (IsTrueTypeFaceInstalled(face_name)) name_ = std::string(face_name);
  size_ = kTrueTypeDefaultSize;
  style_ = 0;
  MakeHostFont();
}

ZQTTFont::~ZQTTFont() {
  // Released by hand: the base class would destroy it only after this body, when the file it may
  // draw from is already removed.
  host_font_.reset();
  if (installed_file_) host::RemoveFontFile(*installed_file_);
}

// Reads name_, size_ and style_, so callers set those first; an unset name is passed as an empty
// string.
void ZQTTFont::MakeHostFont() {
  host::Font::Style style;
  style.bold = style_ & kFontBold;
  style.italic = style_ & kFontItalic;
  style.underline = style_ & kFontUnderline;
  // The new font replaces the old one only once it exists.
  std::unique_ptr<host::Font> font = host::Font::Create(name_ ? *name_ : std::string(), size_, style);
  host_font_ = std::move(font);
}

void ZQTTFont::SetSize(int32_t pixels) {
  size_ = pixels;
  MakeHostFont();
}

void ZQTTFont::SetStyle(int32_t bits) {
  style_ = bits;
  MakeHostFont();
}

void ZQTTFont::TextBounds(ZQRect& bounds, std::string_view text) const {
  // Without a host font the metrics are 0 too, so the box is empty at the origin.
  if (text.empty() || !host_font_) {
    bounds.Set(0, -Ascent(), 0, Descent());
    return;
  }
  const host::AbcWidths first = host_font_->CharWidths(static_cast<uint8_t>(text.front()));
  const host::AbcWidths last = host_font_->CharWidths(static_cast<uint8_t>(text.back()));
  // A negative c is ink beyond the advance and widens the box: width 40 with c = -2 ends at 42.
  bounds.Set(first.a, -Ascent(), TextWidth(text) - last.c, Descent());
}
