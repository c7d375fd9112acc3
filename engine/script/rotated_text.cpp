/*
 * Draws a script label once, when it is made, and afterwards only shows the stored picture turned.
 * The factory reads the arguments and picks WithFontId or WithFaceName; both refuse a missing
 * stage or an undrawable box, settle the font, construct the object and then call Render. Render
 * leaves an encoded sprite and a hidden animation of it, whose current frame Draw paints. When
 * Render stops early, the label still exists but paints nothing.
 */
#include "engine/script/rotated_text.h"

#include <optional>

#include "engine/platform/canvas.h"
#include "engine/platform/font.h"
#include "engine/platform/stream.h"
#include "engine/script/animation.h"
#include "engine/script/aseq_writer.h"
#include "engine/script/command.h"
#include "engine/script/members.h"
#include "engine/script/numbers.h"
#include "engine/script/services.h"
#include "engine/script/stage.h"

namespace {

ZQScriptClassRecord rotated_text_class;

// White, the colour of a fresh canvas: what the text leaves of it is not drawn.
constexpr uint8_t kBlankIndex = 255;
// Mirrored both ways and turned a quarter: the picture's rows become columns read upwards.
constexpr int32_t kTurned = 7;

// Visit's order is the script's argument order, so moving a line changes what scripts mean: 10,
// 10, 30, 110, Hello, 5, Arial, 1, 12 gives the box, the text, colour 5, the face, style 1 and
// size 12. With a font id, style and size are ignored.
struct RotatedTextArgs {
  ScriptRectArgs box;
  std::string text;
  int32_t color_index = 0;
  // A font id, or a face name that the style and size go with.
  std::string font;
  int32_t style = 0;
  int32_t size = 0;
  template <class Visitor>
  void Visit(Visitor& visit) {
    box.Visit(visit);
    visit("text", text);
    visit("colorIndex", color_index);
    visit("font", font);
    visit("style", style);
    visit("size", size);
  }
};

ZQScriptObject* CreateRotatedText() {
  const auto args = ReadScriptArgs<RotatedTextArgs>();
  ZQTrinketStage* stage = ZQTrinketStage::CurrentStage();
  if (!stage) return nullptr;
  const ZQRect box = args.box.Rect();
  const auto color_index = static_cast<int16_t>(args.color_index);
  const int32_t font_id = script_numbers::ReadInteger(args.font);
  // Only the low 16 bits decide, since WithFontId narrows the id to them. "Arial" reads as 0 and
  // goes by name; "12" goes by id; "65536" has no low bits set and is also taken as a name.
  if (font_id & 0xFFFF) return RVText::WithFontId(box, args.text, color_index, font_id, stage);
  return RVText::WithFaceName(box, args.text, color_index, args.font, args.style, args.size, stage);
}

// The stage window's current font.
ZQFont* WindowFont(ZQTrinketStage* stage) { return stage->Canvas()->GetFont(); }

}  // namespace

void RVText::Register() { RegisterScriptClass(&rotated_text_class, kClassName, CreateRotatedText); }
void RVText::Unregister() { UnregisterScriptClass(&rotated_text_class); }

bool RVText::IsDrawableBox(const ZQRect& box) {
  return box.Width() >= 1 && box.Height() >= 1 && box.Width() <= kMaxFrameSide && box.Height() <= kMaxFrameSide;
}

RVText* RVText::WithFontId(const ZQRect& box, std::string_view text, int16_t color_index, int32_t font_id,
                           ZQTrinketStage* stage) {
  if (!stage || !IsDrawableBox(box)) return nullptr;
  const auto get_font = Services().get_font;
  auto* rotated = new RVText(box, get_font ? get_font(static_cast<int16_t>(font_id)) : WindowFont(stage), stage);
  rotated->Render(text, color_index);
  return rotated;
}

RVText* RVText::WithFaceName(const ZQRect& box, std::string_view text, int16_t color_index, std::string_view face_name,
                             int32_t style, int32_t size, ZQTrinketStage* stage) {
  if (!stage || !IsDrawableBox(box)) return nullptr;
  if (const auto font_by_name = Services().font_by_name) {
    auto* rotated = new RVText(box, font_by_name(face_name, style, size), stage);
    rotated->Render(text, color_index);
    return rotated;
  }
  // The window's own font is lent for the drawing and gets its size and style back.
  ZQFont* font = WindowFont(stage);
  const int32_t old_size = font->Size();
  const int32_t old_style = font->Style();
  // Size and style must be set before Render, which uses the font at once; the finished picture
  // keeps the look after they are put back.
  font->SetSize(size);
  font->SetStyle(style);
  auto* rotated = new RVText(box, font, stage);
  rotated->Render(text, color_index);
  if (font->Size() != old_size) font->SetSize(old_size);
  if (font->Style() != old_style) font->SetStyle(old_style);
  return rotated;
}

RVText::RVText(const ZQRect& box, ZQFont* font, ZQTrinketStage* stage)
    : ZQTrinket(stage, kRedrawExactRegion), font_(font) {
  SetTouchy(0);
  SetBoundsRect(box);
}

RVText::~RVText() {
  const auto release = Services().release_font;
  if (font_ && release) release(font_);
}

void RVText::OnDestroy() {
  // Render took the animation off the stage's list, so it is destroyed here, before the base
  // class's own clean-up.
  DestroyObject(inner_.Get());
  ZQTrinket::OnDestroy();
}

// A box 20 wide and 100 high gets a canvas 100 wide and 20 high, which fills the box once turned.
void RVText::Render(std::string_view text, int16_t color_index) {
  ZQTrinketStage* stage = Stage();
  if (!stage) return;
  const ZQRect& box = Bounds();
  // The sides swapped: the text runs along the box's height.
  ZQMemCanvas canvas(box.Height(), box.Width(), 8, 1);
  ZQPalette palette;
  // The stage's palette makes the colour index mean the same colour here as on the stage.
  stage->OffscreenCanvas()->GetPalette(palette);
  canvas.SetPalette(palette);
  // The same index is passed to the encoder as transparent, so text in colour 255 would vanish
  // too.
  canvas.Erase(ZQColor(kBlankIndex));
  canvas.SetFont(font_);
  canvas.SetTextColor(ZQColor(static_cast<int32_t>(color_index)));
  canvas.DrawText(1, canvas.GetFont()->Ascent() - 1, text);
  canvas.SetFont(nullptr);
  picture_ = EncodeSpriteFrame(canvas, ZQRect::kEmpty, kBlankIndex);
  if (picture_.empty()) return;
  ZQIStreamMem stream(static_cast<int32_t>(picture_.size()), picture_.data());
  std::optional<ZQAseqRef> data = ZQAnimation::ReadData(stream);
  if (!data) return;
  auto* inner = new ZQAnimation(std::move(*data), kEmbeddedPosition, kEmbeddedPosition, stage);
  inner->SetAttribute(kAttributeVisible, 0);
  inner->SetDrawDirection(kTurned);
  // Only this text draws it.
  stage->Trinkets().Remove(inner);
  inner_.Reset(inner);
}

void RVText::Draw() {
  ZQAnimation* inner = inner_.Get();
  ZQTrinketStage* stage = Stage();
  const ZQSpriteFrame* frame = inner ? inner->CurrentFrame() : nullptr;
  if (!frame || !stage) return;
  // The renderer writes past the canvas's clip region: a partial repaint is cut here.
  ZQRect clip = Bounds();
  const int buffer = stage->BufferIndex();
  // A box of 10, 10, 30, 110 and an update region bounded by 0, 0, 20, 50 leave a clip of 10, 10,
  // 20, 50; the drawing position stays the box's corner.
  if (UpdateState(buffer) == kUpdateRegion) clip.Intersect(UpdateRegion(buffer).Bounds());
  inner->DrawFrameClipped(Bounds().Left(), Bounds().Top(), *frame, clip, inner->DrawDirection());
}
