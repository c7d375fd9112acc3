/*
 * Builds, measures and draws one string as a stage trinket, and exposes it to scripts. Changes to
 * the text, font, anchor or centre flag end in Layout, which measures the string, notes the ink's
 * left edge and, for a point text, refits the bounds; drawing later works from those bounds.
 * ForEachRun decides where strings go for both DrawInto and InkArea, so the measured area matches
 * what is drawn. Font ownership is spread over font_, made_font_, font_id_ and releases_font_, so
 * ReleaseFont has to run before a setter stores another font.
 */
#include "engine/script/text.h"

#include "engine/platform/canvas.h"
#include "engine/platform/cursor.h"
#include "engine/platform/font.h"
#include "engine/script/command.h"
#include "engine/script/members.h"
#include "engine/script/numbers.h"
#include "engine/script/services.h"
#include "engine/script/stage.h"
#include "engine/script/text_layout.h"

namespace {

ZQScriptClassRecord text_class;

// "text colour x y" with the centre flag of a point text, or with a width, a
// height and a wrap flag for a boxed text.
struct TextArgs {
  std::string text;
  int32_t color_index = 0;
  ScriptPointArgs at;
  int32_t centre_or_width = 0;
  std::optional<int32_t> height;
  int32_t wrap = 0;
  template <class Visitor>
  void Visit(Visitor& visit) {
    visit("text", text);
    visit("colorIndex", color_index);
    at.Visit(visit);
    visit("centreOrWidth", centre_or_width);
    visit("height", height);
    visit("wrap", wrap);
  }
};

ZQScriptObject* CreateText() {
  const auto args = ReadScriptArgs<TextArgs>();
  ZQTrinketStage* stage = ZQTrinketStage::CurrentStage();
  if (!stage) return nullptr;
  // The cast keeps the low 16 bits, so an index of 65537 ends up as 1.
  const auto color_index = static_cast<int16_t>(args.color_index);
  // The presence of a height picks the form. Text, 3, 100, 50, 1 makes a text centred on (100,
  // 50); text, 3, 100, 50, 80, 20, 0 makes an unwrapped text in a box 80 wide and 20 high.
  if (!args.height) return new RText(args.text, args.at.Point(), nullptr, color_index, args.centre_or_width, stage);
  return new RText(args.text, ZQRect::Placed(args.at.x, args.at.y, args.centre_or_width, *args.height), nullptr,
                   color_index, args.wrap, stage);
}

std::string Quoted(const std::string& text) { return "\"" + text + "\""; }

}  // namespace

void RText::Register() { RegisterScriptClass(&text_class, kClassName, CreateText); }
void RText::Unregister() { UnregisterScriptClass(&text_class); }

// ---- Construction and destruction ----

RText::RText(ZQTrinketStage* stage, ZQFont* font, int16_t color_index)
    : ZQTrinket(stage, kRedrawExactRegion), font_(font), color_index_(color_index) {
  // A font passed in brings its maker's reference, which releases_font_ (true by default) gives
  // back later; the borrowed canvas font has to be counted through ShareFont.
  if (!font_ && StageCanvas()) ShareFont(StageCanvas()->GetFont());
}

void RText::ShareFont(ZQFont* font) {
  font_ = font;
  // The canvas or the source only lends its font: a font that others count
  // must not go while this text uses it, and only a reference taken here is given back.
  const auto share = Services().share_font;
  // With no share service, or when it answers false, the flag ends up false and ReleaseFont just
  // drops the pointer.
  releases_font_ = font && share && share(font);
}

RText::RText(std::string_view text, const ZQRect& box, ZQFont* font, int16_t color_index, int32_t wrap,
             ZQTrinketStage* stage)
    : RText(stage, font, color_index) {
  wrap_ = wrap;
  // The box is set here because Layout, reached through SetText, leaves the bounds of a box text
  // alone.
  SetBoundsRect(box);
  // A string_view need not end in a null, which SetText relies on; the copy supplies one. A null
  // inside the text ends it there.
  const std::string copy(text);
  SetText(copy.c_str());
}

RText::RText(std::string_view text, const ZQPoint& anchor, ZQFont* font, int16_t color_index, int32_t centre,
             ZQTrinketStage* stage)
    : RText(stage, font, color_index) {
  // Flag and anchor come before SetText, whose Layout call places the bounds from them. As
  // has_text_ is still false, SetText does not recompute the anchor from the bounds.
  centre_ = centre;
  point_anchored_ = true;
  point_x_ = anchor.X();
  point_y_ = anchor.Y();
  const std::string copy(text);
  SetText(copy.c_str());
}

// Fields left out of the list start at their defaults here, among them the destroy callback, the
// cursor and the painted extent. has_text_ starts false too, so the SetText call at the end keeps
// the copied anchor.
RText::RText(const RText& other)
    : ZQTrinket(other),
      centre_(other.centre_),
      point_anchored_(other.point_anchored_),
      wrap_(other.wrap_),
      linefeed_(other.linefeed_),
      font_(other.font_),
      made_font_(other.made_font_),
      point_x_(other.point_x_),
      point_y_(other.point_y_),
      color_index_(other.color_index_),
      ink_left_(other.ink_left_) {
  // Three cases: a font with an id is requested again, so that the copy has its own reference; a
  // made font is already shared through made_font_; anything else is counted by ShareFont.
  if (other.font_id_ && Services().get_font) {
    font_ = Services().get_font(static_cast<int16_t>(*other.font_id_));
    font_id_ = other.font_id_;
  } else if (!made_font_) {
    ShareFont(other.font_);
  }
  if (!font_ && StageCanvas()) ShareFont(StageCanvas()->GetFont());
  SetText(other.text_.c_str());
}

RText::~RText() { ReleaseFont(); }

void RText::OnDestroy() {
  // Detached before the call: whatever the callback does, it never runs again.
  if (std::unique_ptr<ZQFunctor> callback = std::move(destroy_callback_)) {
    // The callback runs before the base class takes the text off the stage.
    callback->InvokeWith(reinterpret_cast<ZQValue>(this));
  }
  ZQTrinket::OnDestroy();
}

ZQScriptObject* RText::Clone() {
  auto* copy = new RText(*this);
  CopyScriptObject(this, copy);
  return copy;
}

// Writes the values in the order CreateText reads them. The number of values tells the forms
// apart: a point text ends with the centre flag, a box text with width, height and wrap.
void RText::WriteArgs(std::string& out) const {
  auto number = [](int32_t value) { return " " + script_numbers::FormatInteger(value); };
  out += Quoted(text_) + number(color_index_) + number(Bounds().Left()) + number(Bounds().Top());
  if (point_anchored_) {
    out += number(centre_);
  } else {
    out += number(Bounds().Width()) + number(Bounds().Height()) + number(wrap_);
  }
}

// ---- Script members ----

void RText::RegisterMembers() {
  ZQTrinket::RegisterMembers();
  ZQScriptMembers<RText> members(*this);
  // The font figures are worked out at each read through Font(), so a text without a font of its
  // own follows the canvas's current one, and they read 0 when there is neither. The text width is
  // that of the whole string on one line, whatever the wrap flag.
  members.Property("center", &RText::SetCenter, &RText::Center)
      .Property("colorIndex", &RText::SetColorIndex, &RText::ColorIndex)
      .ReadOnlyProperty("fontAscent", [](RText& text) { return text.Font() ? text.Font()->Ascent() : 0; })
      .ReadOnlyProperty("fontDescent", [](RText& text) { return text.Font() ? text.Font()->Descent() : 0; })
      .ReadOnlyProperty("fontLeading", [](RText& text) { return text.Font() ? text.Font()->Leading() : 0; })
      .Property("pointX", &RText::SetPointX, &RText::PointX)
      .Property("pointY", &RText::SetPointY, &RText::PointY)
      .Property("text", &RText::SetText, [](RText& text) -> const std::string& { return text.Text(); })
      .ReadOnlyProperty("textHeight",
                        [](RText& text) { return text.Font() ? text.Font()->Ascent() + text.Font()->Descent() : 0; })
      .ReadOnlyProperty("textWidth", [](RText& text) { return text.Font() ? text.Font()->TextWidth(text.Text()) : 0; })
      .Property(
          "userData", [](RText& text, std::string_view data) { text.SetUserData(data); },
          [](RText& text) -> const std::string& { return text.user_data_; })
      .Property("wrap", &RText::SetWrap, &RText::Wrap)
      .WriteOnlyProperty("linefeed", &RText::SetLinefeed)
      .WriteOnlyProperty("cursor", &RText::SetCursorById)
      .WriteOnlyProperty("font",
                         [](RText& text, const ScriptValuesArgs& args) { text.SetFontProperty(args.values.texts); })
      .Method("stamp", [](RText& text) { text.Stamp(); })
      .Method("unstamp", [](RText& text) { text.Unstamp(); });
}

// Moves a point text, because Layout refits the bounds; for a box text the number is stored and
// the bounds stay put.
void RText::SetPointX(int32_t x) {
  point_x_ = x;
  Layout();
}

void RText::SetPointY(int32_t y) {
  point_y_ = y;
  Layout();
}

void RText::SetLinefeed(int32_t linefeed) {
  linefeed_ = linefeed;
  // Only the wrapped path looks at linefeed_, so turning it on turns wrapping on too. Turning it
  // off leaves wrap_ as it is.
  if (linefeed) wrap_ = 1;
  ForgetPaintedArea();
}

void RText::SetCursorById(int32_t value) {
  // Only the low 16 bits count: 0 and 65536 are both ignored and the present cursor stays.
  if ((value & 0xFFFF) == 0) return;
  made_cursor_.reset();
  if (Services().cursor_by_id) {
    cursor_ = ServedCursor(value);
  } else {
    // made_cursor_ owns a cursor built here; one from the cursor service is held as a plain
    // pointer.
    made_cursor_ = std::make_unique<ZQCursor>(static_cast<int16_t>(value), nullptr);
    cursor_ = made_cursor_.get();
  }
  // A handler reached from the hover tracking may destroy the text, so the handle is checked
  // before a member is used again.
  const ZQWeak<RText> self(this);
  SetHoverCursor(cursor_);  // runs hover tracking again, which may reach a handler
  if (self) SetGrabCursor(cursor_);
}

// The last filled value before the property's own picks the form. Face, 1, 12, 5 is a face in
// style 1 and size 12 with colour 5; Face, 1, 12 leaves the colour alone; 7, 5 is font id 7 with
// colour 5; a lone 7 is font id 7.
void RText::SetFontProperty(const std::vector<std::string>& values) {
  if (values.empty()) return;
  // Up to three values before the property's own; those beyond are not read.
  const std::string& value = values.back();
  const auto before = [&](size_t i) { return i + 1 < values.size() ? values[i] : std::string(); };
  const std::string a1 = before(0);
  const std::string a2 = before(1);
  const std::string a3 = before(2);
  auto number = [](const std::string& text) { return script_numbers::ReadInteger(text); };
  if (!a3.empty()) {
    // Stored first, so that the repaint requested by the font change already uses the new colour.
    color_index_ = static_cast<int16_t>(number(value));
    SetFontByName(a1, number(a2), number(a3));
  } else if (!a2.empty()) {
    SetFontByName(a1, number(a2), number(value));
  } else if (!a1.empty()) {
    color_index_ = static_cast<int16_t>(number(value));
    SetFontById(number(a1));
  } else {
    SetFontById(number(value));
  }
}

// ---- Text, font and appearance ----

ZQFont* RText::Font() const {
  if (font_) return font_;
  ZQCanvas* canvas = StageCanvas();
  return canvas ? canvas->GetFont() : nullptr;
}

void RText::SetText(const char* text) {
  if (!text) return;
  ZQFont* font = Font();
  std::optional<ZQRect> bounds_before;
  // The first call, from a constructor, skips this block: there is no old text, and the anchor
  // just given must stand. The old text has to be measured before text_ is replaced.
  if (has_text_ && font) {
    ZQRect old;
    font->TextBounds(old, text_);
    // The anchor follows the bounds, which a move may have taken elsewhere:
    // the present centre, or the present top-left corner of a hanging text.
    if (centre_) {
      // With the left edge at 80 and an old width of 40 the anchor becomes 100; a new text 60 wide
      // is then placed by Layout at 70, so it grows evenly to both sides.
      point_x_ = ZQSaturatedSum(Bounds().Left(), old.Width() / 2);
      point_y_ = ZQSaturatedSum(Bounds().Top(), old.Height() / 2);
    } else if (point_anchored_ && old.IsNotEmpty()) {
      point_x_ = Bounds().Left();
      point_y_ = Bounds().Top();
    }
    ZQTrinketStage* current = ZQTrinketStage::CurrentStage();
    const ZQCanvas* canvas = current ? current->OffscreenCanvas() : nullptr;
    // Limits that equal the whole offscreen canvas are not tied to the text's size and stay
    // unchanged; bounds_before is then left unset.
    if (!canvas || *MoveLimits() != ZQRect(0, 0, canvas->Width(), canvas->Height())) bounds_before = Bounds();
  }
  // The new string is complete before it is assigned, so `text` may point into text_ itself.
  text_ = std::string(StripEnclosingQuotes(text));
  has_text_ = true;
  // Guards against the text being destroyed while Layout changes its bounds.
  const ZQWeak<RText> self(this);
  Layout();
  if (!self || !bounds_before) return;
  // A text dragged within limits keeps them where they were around it.
  const ZQRect& after = Bounds();
  const ZQRect& limits = *MoveLimits();
  // Each limit moves as far as its own edge of the text did. With limits 0 to 200 and a text going
  // from 50..90 to 50..110, the right limit becomes 220 and the room of 110 beside the text is
  // kept.
  SetMoveLimits(ZQRect(limits.Left() + after.Left() - bounds_before->Left(),
                       limits.Top() + after.Top() - bounds_before->Top(),
                       limits.Right() + after.Right() - bounds_before->Right(),
                       limits.Bottom() + after.Bottom() - bounds_before->Bottom()));
}

void RText::SetCenter(int32_t centre) {
  centre_ = centre;
  Layout();
}

void RText::SetColorIndex(int32_t index) {
  color_index_ = static_cast<int16_t>(index);
  Invalidate();
}

void RText::SetWrap(int32_t wrap) {
  wrap_ = wrap;
  // Wrapping moves the runs but changes neither the bounds nor ink_left_, so Layout is not needed.
  // The repaint is requested while the cached extent still describes the old runs; only then is it
  // dropped.
  Invalidate();
  ForgetPaintedArea();
}

int RText::SetFontById(int32_t id) {
  const auto get_font = Services().get_font;
  if (!get_font) return 0;
  ReleaseFont();
  font_ = get_font(static_cast<int16_t>(id));
  // Must follow ReleaseFont, which clears the id. If the service returned null, Font() falls back
  // to the canvas's font.
  font_id_ = id;
  Layout();
  return 1;
}

void RText::SetFontByName(std::string_view face_name, int32_t style, int32_t size) {
  ReleaseFont();
  made_font_ = std::make_shared<ZQTTFont>(face_name);
  // Style and size are set before Layout, which measures with them.
  made_font_->SetStyle(style);
  made_font_->SetSize(size);
  font_ = made_font_.get();
  Layout();
}

void RText::SetDestroyCallback(const ZQFunctor* callback) {
  // The text owns its clone and frees the one before it; the caller keeps its own functor.
  destroy_callback_.reset(callback ? callback->Clone() : nullptr);
}

void RText::ReleaseFont() {
  ZQFont* font = font_;
  // The stage canvas must not keep drawing with a font that may go now.
  ZQCanvas* canvas = StageCanvas();
  if (font && canvas && canvas->GetFont() == font) canvas->SetFont(nullptr);
  const auto release = Services().release_font;
  // A made font is freed by its last shared owner and must not reach the service as well. After
  // this call font_ is null, so a second call gives nothing back twice.
  if (!made_font_ && font && releases_font_ && release) release(font);
  made_font_.reset();
  font_ = nullptr;
  font_id_.reset();
  // Back to the default for a font that arrives with its own reference, as by id; ShareFont
  // overwrites it for a borrowed one.
  releases_font_ = true;
}

void RText::Layout() {
  ZQFont* font = Font();
  ZQRect rect = ZQRect::kEmpty;
  if (font) font->TextBounds(rect, text_);
  // Read before the rectangle is moved: it is the gap between the drawing origin and the first
  // ink, which the drawing code takes off again.
  ink_left_ = rect.Left();
  // The area the old layout painted is repainted; the new one is measured when it is drawn.
  Invalidate();
  ForgetPaintedArea();
  if (!point_anchored_) return;
  if (rect.IsNotEmpty()) {
    if (centre_) {
      // For an anchor at 100 and ink from 2 to 42, the shift is 100 - 20 - 2 = 78 and the bounds
      // run from 80 to 120. The sums are 64-bit so that extreme anchors do not overflow.
      rect.Offset(int64_t{point_x_} - rect.Width() / 2 - rect.Left(),
                  int64_t{point_y_} - rect.Height() / 2 - rect.Top());
    } else {
      rect.Offset(int64_t{point_x_} - rect.Left(), int64_t{point_y_} - rect.Top());
    }
  }
  SetBoundsRect(rect);
}

// ---- Stamping ----

void RText::Stamp() { StampIntoBackdrop(true); }
void RText::Unstamp() { UnstampFromBackdrop(); }
void RText::DrawStamp(ZQCanvas& picture) { DrawInto(&picture); }

// The text may run past its box: the patch keeps all it covers, so that unstamping takes it all away.
ZQRect RText::StampArea(ZQCanvas* picture) {
  // Falls back to the picture's own font, so that the patch can be measured even when the text and
  // the stage offer none.
  const ZQFont* font = Font() ? Font() : picture ? picture->GetFont() : nullptr;
  return font ? InkArea(*font) : Bounds();
}

// ---- Drawing ----

void RText::Draw() { DrawInto(StageCanvas()); }

void RText::DrawInto(ZQCanvas* canvas) {
  if (!canvas) return;
  // Put back at the end, since others draw on the same canvas.
  ZQFont* previous_font = canvas->GetFont();
  canvas->SetFont(Font());
  const ZQFont& font = *canvas->GetFont();
  canvas->SetTextColor(ZQColor(static_cast<int32_t>(color_index_)));
  ForEachRun(font, [canvas](int32_t x, int32_t baseline, std::string_view run) { canvas->DrawText(x, baseline, run); });
  canvas->SetFont(previous_font);
}

void RText::ForEachRun(const ZQFont& font, const RunSink& put) const {
  const ZQRect& box = Bounds();
  const int32_t ascent = font.Ascent();
  if (point_anchored_) {
    // The bounds begin at the ink, not at the drawing origin: with the left edge at 80 and
    // ink_left_ 2, drawing starts at 78.
    put(ZQSaturatedSum(box.Left(), -int64_t{ink_left_}), ZQSaturatedSum(box.Top(), ascent), text_);
  } else if (!wrap_) {
    // Centres the span from ascent to descent. In a box 20 high with ascent 10 and descent 4, the
    // baseline is 13 below the top, leaving 3 above and 3 below.
    put(LineX(font, text_), ZQSaturatedSum(box.Top(), (int64_t{box.Height()} - font.Descent() + ascent) / 2), text_);
  } else {
    ForEachWrappedRun(font, put);
  }
}

ZQRect RText::PaintedArea() const {
  const ZQRect& box = Bounds();
  const ZQFont* font = Font();
  if (!font) return box;
  // A change of size measures again, a move does not. Any setter that shifts the runs without
  // resizing the box has to call ForgetPaintedArea, or the old extent stays in use.
  if (!painted_ || painted_->width != box.Width() || painted_->height != box.Height()) {
    const ZQRect ink = InkArea(*font);
    painted_ = PaintedExtent{box.Width(),
                             box.Height(),
                             int64_t{ink.Left()} - box.Left(),
                             int64_t{ink.Top()} - box.Top(),
                             int64_t{ink.Right()} - box.Left(),
                             int64_t{ink.Bottom()} - box.Top()};
  }
  return ZQRect(ZQSaturatedSum(box.Left(), painted_->left), ZQSaturatedSum(box.Top(), painted_->top),
                ZQSaturatedSum(box.Left(), painted_->right), ZQSaturatedSum(box.Top(), painted_->bottom));
}

ZQRect RText::InkArea(const ZQFont& font) const {
  ZQRect area = Bounds();
  ForEachRun(font, [&](int32_t x, int32_t baseline, std::string_view run) {
    ZQRect ink;
    font.TextBounds(ink, run);
    // TextBounds measures from the drawing origin, so the ink is moved to where the run is drawn.
    ink.Offset(x, baseline);
    area = area.Union(ink);
  });
  return area;
}

int32_t RText::LineX(const ZQFont& font, std::string_view run) const {
  const ZQRect& box = Bounds();
  if (!centre_) return ZQSaturatedSum(box.Left(), -int64_t{ink_left_});
  // A box at 10, 100 wide, with a run of 40 and ink_left_ 2 starts at 10 + 30 - 1 = 39. ink_left_
  // belongs to the whole text, even for a single wrapped line.
  return ZQSaturatedSum(box.Left(), (int64_t{box.Width()} - font.TextWidth(run)) / 2 - ink_left_ / 2);
}

void RText::ForEachWrappedRun(const ZQFont& font, const RunSink& put) const {
  const ZQRect& box = Bounds();
  const ZQTextMeasure measure = [&font](std::string_view run) { return font.TextWidth(run); };
  const int32_t line_step = font.Ascent() + font.Descent() + font.Leading();
  int64_t baseline = int64_t{box.Top()} + font.Ascent();
  if (centre_) {
    // The middle of the lines sits on the middle of the box.
    const int64_t count = CountCentredLines(text_, box.Width(), linefeed_ != 0, measure);
    // With top 0, height 100, a step of 16 and 4 lines, the first baseline is 50 - 16 - 8 = 26 and
    // the last 74, evenly around 50; with 3 lines it is 34.
    baseline =
        int64_t{box.Top()} + box.Height() / 2 - ((count - 1) / 2) * line_step - (count % 2 == 0 ? line_step / 2 : 0);
  }
  for (const ZQTextLine& line : BreakTextLines(text_, box.Width(), linefeed_ != 0, measure)) {
    // An empty line draws nothing but still moves the baseline, so two returns in a row leave a
    // gap.
    if (line.length > 0) {
      const std::string_view run = std::string_view(text_).substr(line.start, line.length);
      put(LineX(font, run), ZQSaturate(baseline), run);
    }
    baseline += line_step;
  }
}
