/*
 * Passes the program's font queries to one process-wide backend and wraps the faces it opens in
 * Font objects. Without a backend the queries answer empty and creation gives null. Ordinary fonts
 * receive their face at creation, while system fonts receive a proxy that fetches a common face at
 * first use. Measuring and drawing share one cache of rendered characters, so widths agree with
 * the ink.
 */
#include "host/font.h"

#include <utility>

namespace host {
namespace {

struct FontState {
  std::unique_ptr<FontBackend> backend;
  // The system fonts' face while any of them holds it.
  std::weak_ptr<FontFace> system_face;
};

FontState& State() {
  static FontState state;
  return state;
}

std::unique_ptr<FontBackend>& ChosenBackend() { return State().backend; }

// The stock system font's face: every canvas has a system font and few draw
// with it, so the backend opens the face (and finds it among the installed
// faces) only when a system font is first measured or drawn, and the system
// fonts share it.
class SharedSystemFace : public FontFace {
 public:
  const std::string& FamilyName() const override {
    // The result is a reference, so the empty name has to outlive the call.
    static const std::string none;
    return Face() ? Face()->FamilyName() : none;
  }
  TextMetrics Metrics() const override { return Face() ? Face()->Metrics() : TextMetrics{}; }
  void UnderlinePlacement(int& offset, int& thickness) const override {
    offset = thickness = 0;
    if (Face()) Face()->UnderlinePlacement(offset, thickness);
  }
  GlyphImage Render(uint8_t mac_roman) const override { return Face() ? Face()->Render(mac_roman) : GlyphImage{}; }

 private:
  const FontFace* Face() const {
    if (asked_) return face_.get();
    // Set before the attempt, so this font does not retry a face that failed to open.
    asked_ = true;
    FontState& state = State();
    face_ = state.system_face.lock();
    if (!face_ && state.backend) {
      face_ = state.backend->OpenSystemFace();
      // Held weakly here: the face closes with the last system font that fetched it, and a later
      // one opens it anew.
      state.system_face = face_;
    }
    return face_.get();
  }

  mutable bool asked_ = false;
  mutable std::shared_ptr<FontFace> face_;  // null when the face does not open
};

}  // namespace

void UseFontBackend(std::unique_ptr<FontBackend> backend) {
  // A system font first used after this asks the new backend; one that already fetched its face
  // keeps it.
  State().system_face.reset();
  ChosenBackend() = std::move(backend);
}

bool IsTrueTypeFaceInstalled(std::string_view face_name) {
  return ChosenBackend() && ChosenBackend()->IsFaceInstalled(face_name);
}

std::string FindFontFile(std::string_view file_name) {
  return ChosenBackend() ? ChosenBackend()->FindFontFile(file_name) : std::string();
}

bool AddFontFile(const std::string& native_path) {
  return ChosenBackend() && ChosenBackend()->AddFontFile(native_path);
}

void RemoveFontFile(const std::string& native_path) {
  if (ChosenBackend()) ChosenBackend()->RemoveFontFile(native_path);
}

std::unique_ptr<Font> Font::Create(std::string_view face_name, int pixel_height, Style style) {
  if (!ChosenBackend()) return nullptr;
  std::unique_ptr<FontFace> face = ChosenBackend()->OpenFace(face_name, pixel_height, style);
  return face ? std::make_unique<Font>(std::move(face), style) : nullptr;
}

std::unique_ptr<Font> Font::CreateSystem() {
  if (!ChosenBackend()) return nullptr;
  return std::make_unique<Font>(std::make_unique<SharedSystemFace>(), Style{.bold = true});
}

Font::Font(std::unique_ptr<FontFace> face, Style style) : face_(std::move(face)), style_(style) {}
Font::~Font() = default;

const std::string& Font::FamilyName() const { return face_->FamilyName(); }

TextMetrics Font::Metrics() const { return face_->Metrics(); }

// A slot is filled once and not replaced, so the reference stays good as long as the font. A
// failed rendering is kept too, as a blank image.
const GlyphImage& Font::Glyph(uint8_t mac_roman) const {
  std::optional<GlyphImage>& slot = glyphs_[mac_roman];
  if (!slot) slot = face_->Render(mac_roman);
  return *slot;
}

int Font::TextWidth(std::string_view mac_roman) const {
  int width = 0;
  for (char c : mac_roman) width += Glyph(static_cast<uint8_t>(c)).advance;
  return width;
}

AbcWidths Font::CharWidths(uint8_t mac_roman) const {
  const GlyphImage& glyph = Glyph(mac_roman);
  // Without ink the whole advance counts as C. Otherwise the parts add up to it: left 1, ink 7 and
  // advance 9 give A 1, B 7, C 1.
  if (glyph.mask.IsEmpty()) return AbcWidths{0, 0, glyph.advance};
  const int b = glyph.mask.Width();
  return AbcWidths{glyph.left, b, glyph.advance - glyph.left - b};
}

bool Font::Underlined() const { return style_.underline; }

void Font::UnderlinePlacement(int& offset, int& thickness) const { face_->UnderlinePlacement(offset, thickness); }

}  // namespace host
