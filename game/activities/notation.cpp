/*
 * Draws three kinds of school notation as stage trinkets (fractions, chemical formulas and
 * two-number arithmetic problems) and offers them to scripts as classes. A factory reads the
 * script's arguments and builds the object, whose constructor measures the text and sets the
 * bounds. Draw later places the same text inside those bounds, so the sums used for measuring and
 * for drawing must change together. A new fraction part or formula is measured afresh and the
 * object put back on its old centre. An arithmetic problem is laid out once, as offsets from its
 * corner, and takes a separate bracket picture along when it moves.
 */
#include "game/activities/notation.h"

#include <algorithm>
#include <cstdlib>
#include <optional>

#include "engine/platform/canvas.h"
#include "engine/platform/font.h"
#include "engine/platform/input.h"
#include "engine/script/canvas_scopes.h"
#include "engine/script/members.h"
#include "engine/script/script_args.h"
#include "engine/script/stage.h"
#include "game/objects/game_animation.h"

namespace {

// The alert of a factory whose last argument is missing: a stop sign with its OK button.
constexpr uint32_t kIncompleteAlertFlags = 0x3000;

// Registration takes the addresses of these records and unregistration passes the same addresses
// again, so they live at file scope and not inside a function.
ZQScriptClassRecord fraction_class;
ZQScriptClassRecord chemical_class;
ZQScriptClassRecord equation_class;

// The rectangle is relative to the point the text is drawn from, on its baseline: Top is negative
// for ink above the baseline, and Left need not be 0.
ZQRect Ink(const ZQFont& font, std::string_view text) {
  ZQRect ink;
  font.TextBounds(ink, text);
  return ink;
}

std::string Decimal(int32_t value) { return std::to_string(value); }

// Draws with the notation's colour and a pen of width 2, within the bounds
// (nothing may land where the stage would never repaint it: a wide pen
// reaches past a line's ends); what it changes of the shared stage canvas
// comes back afterwards.
class NotationPen {
 public:
  // The old pen colour is copied in the initialiser list, before the body sets the new one.
  NotationPen(ZQCanvas& canvas, NotationColor color, const ZQRect& bounds)
      : state_(canvas), clip_(canvas, bounds), canvas_(canvas), pen_(canvas.GetPenColor()) {
    canvas.SetPenWidth(2);
    canvas.SetTextColor(ZQColor(color));
    canvas.SetPenColor(ZQColor(color));
  }
  // The pen colour is put back by hand here; after this body the members undo the rest in reverse
  // order, the clip before the canvas state.
  ~NotationPen() { canvas_.SetPenColor(pen_); }
  NotationPen(const NotationPen&) = delete;
  NotationPen& operator=(const NotationPen&) = delete;

 private:
  ZQCanvasStateScope state_;
  ZQClipScope clip_;
  ZQCanvas& canvas_;
  ZQColor pen_;
};

// Arguments of the script method "center", shared by fractions and formulas. Visit pairs each
// field with its script name; a field that is not filled in stays 0.
struct CentreArgs {
  int32_t x = 0;
  int32_t y = 0;
  template <class Visitor>
  void Visit(Visitor& visit) {
    visit("x", x);
    visit("y", y);
  }
};

// Centres the trinket's bounds on (x, y).
void CentreOn(ZQTrinket& trinket, int32_t x, int32_t y) {
  // This is a reference, so it is read only to work out the move. The sums run in 64 bits, then
  // are cut to the 32-bit range. Width 41 centred on x 100 gives a left edge of 100 - 20 = 80.
  const ZQRect& bounds = trinket.Bounds();
  trinket.MoveTo(ZQSaturate(int64_t{x} - bounds.Width() / 2), ZQSaturate(int64_t{y} - bounds.Height() / 2));
  // The move may end with the trinket gone, and then there is nothing left to repaint.
  if (!trinket.IsGone()) trinket.Invalidate();
}

// Halves are rounded the same way as in CentreOn, so taking a centre and centring an unchanged
// size on it does not shift the object.
ZQPoint CentreOf(const ZQRect& rect) {
  return ZQPoint(ZQSaturatedSum(rect.Left(), rect.Width() / 2), ZQSaturatedSum(rect.Top(), rect.Height() / 2));
}

// Missing last factory argument: the alert, then the object is made all the same.
void AlertIncomplete(const std::optional<int32_t>& last, const char* text) {
  // Tests whether the argument was given, not its value: a colour of 0 raises no alert.
  if (!last) ShowAlert(text, kIncompleteAlertFlags);
}

struct FractionArgs {
  int32_t whole = 0;
  int32_t numerator = 0;
  int32_t denominator = 0;
  int32_t whole_font = 0;
  int32_t fraction_font = 0;
  // Optional, so that the factory can tell a missing colour from colour 0.
  std::optional<int32_t> color;
  template <class Visitor>
  void Visit(Visitor& visit) {
    visit("whole", whole);
    visit("numerator", numerator);
    visit("denominator", denominator);
    visit("wholeFont", whole_font);
    visit("fractionFont", fraction_font);
    visit("color", color);
  }
};

ZQScriptObject* MakeFraction() {
  // The arguments are read and the alert shown before the stage is looked up, so an incomplete
  // call is reported even when no object can be made.
  const auto args = ReadScriptArgs<FractionArgs>();
  AlertIncomplete(args.color, "Incomplete RFraction parameters!");
  ZQTrinketStage* stage = ZQTrinketStage::CurrentStage();
  if (!stage) return nullptr;
  // Font ids are narrowed to 16 bits, so 65537 would arrive as 1. A missing colour becomes 0.
  return new RFraction(args.whole, args.numerator, args.denominator, static_cast<int16_t>(args.whole_font),
                       static_cast<int16_t>(args.fraction_font), args.color.value_or(0), stage);
}

struct ChemicalArgs {
  std::string formula;
  int32_t main_font = 0;
  int32_t subscript_font = 0;
  std::optional<int32_t> color;
  template <class Visitor>
  void Visit(Visitor& visit) {
    visit("formula", formula);
    visit("mainFont", main_font);
    visit("subscriptFont", subscript_font);
    visit("color", color);
  }
};

ZQScriptObject* MakeChemical() {
  const auto args = ReadScriptArgs<ChemicalArgs>();
  AlertIncomplete(args.color, "Incomplete RChemical parameters!");
  ZQTrinketStage* stage = ZQTrinketStage::CurrentStage();
  if (!stage) return nullptr;
  return new RChemical(args.formula, static_cast<int16_t>(args.main_font), static_cast<int16_t>(args.subscript_font),
                       args.color.value_or(0), stage);
}

struct EquationArgs {
  std::string text;
  int32_t x = 0;
  int32_t y = 0;
  int32_t font = 0;
  int32_t color = 0;
  int32_t bracket = 0;
  template <class Visitor>
  void Visit(Visitor& visit) {
    visit("text", text);
    visit("x", x);
    visit("y", y);
    visit("font", font);
    visit("color", color);
    visit("bracket", bracket);
  }
};

ZQScriptObject* MakeEquation() {
  // No argument is optional here: a missing colour or bracket raises no alert and keeps its 0.
  const auto args = ReadScriptArgs<EquationArgs>();
  ZQTrinketStage* stage = ZQTrinketStage::CurrentStage();
  if (!stage) return nullptr;
  return new REquText(args.text, args.x, args.y, static_cast<int16_t>(args.font), args.color,
                      static_cast<int16_t>(args.bracket), stage);
}

}  // namespace

// ---- RFraction ----

RFraction::RFraction(int32_t whole, int32_t numerator, int32_t denominator, int16_t whole_font_id,
                     int16_t fraction_font_id, NotationColor color, ZQTrinketStage* stage)
    : ZQTrinket(stage, kRedrawExactRegion),
      whole_(whole),
      numerator_(numerator),
      denominator_(denominator),
      color_(color),
      whole_font_(whole_font_id),
      fraction_font_(fraction_font_id) {
  Measure();
}

void RFraction::RegisterMembers() {
  ZQTrinket::RegisterMembers();
  ZQScriptMembers<RFraction> members(*this);
  members.Method("center", [](RFraction& fraction, const CentreArgs& at) { CentreOn(fraction, at.x, at.y); })
      .Property("numerator", &RFraction::SetNumerator, &RFraction::Numerator)
      .Property("denominator", &RFraction::SetDenominator, &RFraction::Denominator)
      .Property("wholePart", &RFraction::SetWholePart, &RFraction::WholePart);
}

// A zero numerator or denominator leaves just the whole part, even when that is 0: 3 with 0/5
// shows "3", and 0 with 0/5 shows "0". With 1/2, a whole part of 3 gives the mixed form and 0 the
// plain fraction.
RFraction::Form RFraction::CurrentForm() const {
  if (numerator_ == 0 || denominator_ == 0) return Form::kWholeOnly;
  return whole_ == 0 ? Form::kFraction : Form::kMixed;
}

// The bar is as wide as the wider number; DrawFraction centres the narrower one on it.
int32_t RFraction::BarWidth() const {
  return std::max(Ink(*fraction_font_, Decimal(numerator_)).Width(),
                  Ink(*fraction_font_, Decimal(denominator_)).Width());
}

// Right exceeds the width when the ink starts to the right of the drawing point: ink from 2 to 9
// is 7 wide but needs an advance of 9.
int32_t RFraction::PlusAdvance() const {
  const ZQRect plus = Ink(*fraction_font_, "+");
  return std::max(plus.Width(), plus.Right());
}

// The minimum is two and a half times the height of the whole part's digits, in a plain fraction
// too; taller ink raises it. With h 16, above 16 and below 18 the candidates are 40, 32 and 35, so
// 40 wins. At 35 the line would sit at row 17, leaving rows 17 to 34, exactly the 18 needed below.
int32_t RFraction::StackHeight() const {
  const ZQFont& font = *fraction_font_;
  const int64_t h = Ink(*whole_font_, Decimal(whole_)).Height();
  // How far the ink reaches above and below the bar's line: the bar's pen,
  // the numerator over it, the denominator under it, and in a mixed number
  // the whole part and the plus on their baseline.
  int64_t above = 1;
  int64_t below = 1;
  // Baselines are given relative to the bar's line, positive downwards. The widest reach so far is
  // kept on each side, starting from the 1 that the pen needs.
  const auto reach = [&](const ZQRect& ink, int64_t baseline) {
    above = std::max(above, -(baseline + ink.Top()));
    below = std::max(below, baseline + ink.Bottom());
  };
  // These baselines mirror DrawFraction: the numerator stands one descent above the line, the
  // denominator a descent and an ascent below it. With descent 4 and ascent 14 they are -4 and 18.
  reach(Ink(font, Decimal(numerator_)), -int64_t{font.Descent()});
  reach(Ink(font, Decimal(denominator_)), int64_t{font.Descent()} + font.Ascent());
  if (CurrentForm() == Form::kMixed) {
    // The same half ascent as in Draw; changing one alone would let the whole part or the plus be
    // clipped.
    const int64_t baseline = whole_font_->Ascent() / 2;
    reach(Ink(*whole_font_, Decimal(whole_)), baseline);
    reach(Ink(font, "+"), baseline);
  }
  // The line lies at half the height: the numbers fit when the halves reach as far as they do.
  return ZQSaturate(std::max({2 * h + h / 2, 2 * above, 2 * below - 1}));
}

// Sets the size only: the bounds land at or near the origin, so a caller that wants the old place
// must save it first, as Relayout does. Invalidate comes first, while the bounds still cover the
// old drawing.
void RFraction::Measure() {
  Invalidate();
  const std::string whole = Decimal(whole_);
  switch (CurrentForm()) {
    case Form::kMixed:
      // The 10 is split around the fraction: Draw starts the plus's room 5 after the whole part,
      // and 5 remain after the bar. Widths 12, 8 and 10 give 40, with the bar running from 25 to
      // 35.
      SetBounds(0, 0, ZQSaturate(int64_t{Ink(*whole_font_, whole).Width()} + PlusAdvance() + BarWidth() + 10),
                StackHeight());
      break;
    case Form::kFraction: {
      const ZQRect denominator = Ink(*fraction_font_, Decimal(denominator_));
      const int32_t right = std::max(denominator.Right(), Ink(*fraction_font_, Decimal(numerator_)).Right()) + 3;
      SetBounds(0, 0, right - denominator.Left(), StackHeight());
      break;
    }
    case Form::kWholeOnly: {
      const ZQRect ink = Ink(*whole_font_, whole);
      // Unlike the other forms, this keeps the ink's own Left and Top, so the corner need not be
      // the origin.
      SetBoundsRect(ZQRect(ink.Left(), ink.Top(), ink.Right() + 3, ink.Bottom()));
      break;
    }
  }
}

void RFraction::Relayout() {
  // A copy, not a reference: Measure overwrites the bounds, and both the old centre and the old
  // edges are needed afterwards.
  const ZQRect before = Bounds();
  // Measuring and moving may end with the fraction gone; the handle is tested after each, before
  // another member is touched.
  const ZQWeak<RFraction> self(this);
  Measure();
  if (!self) return;
  const ZQPoint centre = CentreOf(before);
  CentreOn(*this, centre.X(), centre.Y());
  if (!self) return;
  // Limits set around the object move along with its edges; the whole stage stays the whole stage.
  const ZQCanvas* canvas = StageCanvas();
  const ZQRect& limits = *MoveLimits();
  if (canvas && limits == ZQRect(0, 0, canvas->Width(), canvas->Height())) return;
  const ZQRect& after = Bounds();
  // Each limit shifts by as much as its own edge did. If the object grows from 50..90 to 45..95,
  // limits of 0 and 200 become -5 and 205, which keeps the same play on both sides.
  const auto moved = [](int32_t edge, int32_t to, int32_t from) { return ZQSaturate(int64_t{edge} + to - from); };
  SetMoveLimits(ZQRect(
      moved(limits.Left(), after.Left(), before.Left()), moved(limits.Top(), after.Top(), before.Top()),
      moved(limits.Right(), after.Right(), before.Right()), moved(limits.Bottom(), after.Bottom(), before.Bottom())));
}

void RFraction::SetWholePart(int32_t value) {
  whole_ = value;
  Relayout();
}

// The new value may change the form as well as the size: setting 0 drops the fraction and leaves
// the whole part. Relayout comes last because the object may be gone when it returns.
void RFraction::SetNumerator(int32_t value) {
  numerator_ = value;
  Relayout();
}

void RFraction::SetDenominator(int32_t value) {
  denominator_ = value;
  Relayout();
}

void RFraction::Draw() {
  ZQCanvas* canvas = StageCanvas();
  if (!canvas) return;
  // Must be a named object: its clip and colours hold until the end of the method, where the
  // canvas is restored.
  const NotationPen pen(*canvas, color_, Bounds());
  const ZQRect& bounds = Bounds();
  const std::string whole = Decimal(whole_);
  switch (CurrentForm()) {
    case Form::kMixed: {
      // Half the height is the bar's line; half an ascent below it puts the whole part's digits
      // roughly level with the bar.
      const int32_t baseline = ZQSaturate(int64_t{bounds.Top()} + bounds.Height() / 2 + whole_font_->Ascent() / 2);
      canvas->SetFont(whole_font_.Get());
      canvas->DrawText(bounds.Left(), baseline, whole);
      const int32_t plus_x = ZQSaturate(int64_t{bounds.Left()} + Ink(*whole_font_, whole).Width() + 5);
      canvas->SetFont(fraction_font_.Get());
      canvas->DrawText(ZQSaturatedSum(plus_x, -2), baseline, "+");
      DrawFraction(*canvas, ZQSaturatedSum(plus_x, PlusAdvance()), true);
      break;
    }
    case Form::kFraction: DrawFraction(*canvas, bounds.Left(), false); break;
    case Form::kWholeOnly:
      canvas->SetFont(whole_font_.Get());
      canvas->DrawText(bounds.Left(), ZQSaturatedSum(bounds.Top(), whole_font_->Ascent()), whole);
      break;
  }
}

// Expects the colours and clip already set by Draw. x is the bar's left end; the line itself is at
// half the height, as StackHeight assumes.
void RFraction::DrawFraction(ZQCanvas& canvas, int32_t x, bool mixed) {
  const ZQFont& font = *fraction_font_;
  const std::string numerator = Decimal(numerator_);
  const std::string denominator = Decimal(denominator_);
  const int32_t bar = BarWidth();
  const int32_t middle = ZQSaturatedSum(Bounds().Top(), Bounds().Height() / 2);
  canvas.SetFont(fraction_font_.Get());
  // Centres by ink width: on a bar of 20, a number 8 wide starts 6 in.
  canvas.DrawText(ZQSaturatedSum(x, (int64_t{bar} - Ink(font, numerator).Width()) / 2),
                  ZQSaturatedSum(middle, -int64_t{font.Descent()}), numerator);
  canvas.DrawText(ZQSaturatedSum(x, (int64_t{bar} - Ink(font, denominator).Width()) / 2),
                  ZQSaturate(int64_t{middle} + font.Descent() + font.Ascent()), denominator);
  // A plain fraction's bar runs one unit longer than in a mixed number.
  canvas.DrawLine(x, middle, ZQSaturate(int64_t{x} + bar + (mixed ? 0 : 1)), middle);
}

// ---- RChemical ----

std::vector<ChemicalRun> ParseChemicalFormula(std::string_view formula) {
  // Plain ASCII ranges, so the result does not depend on the locale.
  auto is_letter = [](char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); };
  auto is_digit = [](char c) { return c >= '0' && c <= '9'; };
  std::vector<ChemicalRun> runs;
  ChemicalRun normal;
  for (size_t i = 0; i < formula.size(); ++i) {
    const char c = formula[i];
    // A subscript starts at a digit from 1 to 9 straight after a letter; later digits, 0 included,
    // join it. "2H2O" gives "2H", subscript "2" and "O", since the first 2 has no letter before
    // it. In "(OH)2" the 2 follows a bracket and stays normal. The test i > 0 keeps the look back
    // inside the text.
    if (c >= '1' && c <= '9' && i > 0 && is_letter(formula[i - 1])) {
      if (!normal.text.empty()) runs.push_back(std::move(normal));
      // A moved-from string has no defined content, so the run is replaced before more text is
      // added to it.
      normal = ChemicalRun();
      ChemicalRun subscript{std::string(1, c), true};
      while (i + 1 < formula.size() && is_digit(formula[i + 1])) subscript.text += formula[++i];
      runs.push_back(std::move(subscript));
      continue;
    }
    normal.text += c;
  }
  if (!normal.text.empty()) runs.push_back(std::move(normal));
  return runs;
}

RChemical::RChemical(std::string_view formula, int16_t main_font_id, int16_t subscript_font_id, NotationColor color,
                     ZQTrinketStage* stage)
    : ZQTrinket(stage, kRedrawExactRegion),
      formula_(formula),
      runs_(ParseChemicalFormula(formula)),
      color_(color),
      main_font_(main_font_id),
      subscript_font_(subscript_font_id) {
  Measure();
}

void RChemical::RegisterMembers() {
  ZQTrinket::RegisterMembers();
  ZQScriptMembers<RChemical> members(*this);
  members.Method("center", [](RChemical& chemical, const CentreArgs& at) { CentreOn(chemical, at.x, at.y); })
      .Property(
          "chemical", [](RChemical& chemical, std::string_view text) { chemical.SetFormula(text); },
          [](RChemical& chemical) -> const std::string& { return chemical.Formula(); });
}

// Both Measure and Draw advance by this width, which keeps the drawn runs within the measured
// ones. The absolute value stops a run from pulling the next one back.
int32_t RChemical::RunWidth(const ChemicalRun& run) const {
  return std::abs(Ink(run.subscript ? *subscript_font_ : *main_font_, run.text).Width());
}

void RChemical::Measure() {
  int32_t width = 2;
  bool has_subscript = false;
  for (const ChemicalRun& run : runs_) {
    width += RunWidth(run) + (run.subscript ? kSubscriptRoom : 0);
    has_subscript = has_subscript || run.subscript;
  }
  // Heights come from the whole formula in each font, not run by run. Ink heights of 14 and 10
  // give 14 + 5 = 19 with a subscript and 14 without.
  int32_t height = Ink(*main_font_, formula_).Height();
  if (has_subscript) height += Ink(*subscript_font_, formula_).Height() / 2;
  SetBounds(0, 0, width, height);
}

void RChemical::SetFormula(std::string_view formula) {
  // Taken before Measure, which moves the bounds to the origin.
  const ZQPoint centre = CentreOf(Bounds());
  formula_ = std::string(formula);
  // Parses the stored copy, because the view passed in may point into the old text that has just
  // been replaced.
  runs_ = ParseChemicalFormula(formula_);
  const ZQWeak<RChemical> self(this);
  Invalidate();
  Measure();
  if (self) CentreOn(*this, centre.X(), centre.Y());
}

void RChemical::Draw() {
  ZQCanvas* canvas = StageCanvas();
  if (!canvas) return;
  const NotationPen pen(*canvas, color_, Bounds());
  const int32_t baseline = ZQSaturatedSum(Bounds().Top(), main_font_->Ascent());
  // Kept in 64 bits so that adding widths near the end of the range cannot overflow; it is cut to
  // range only for drawing.
  int64_t x = Bounds().Left();
  for (const ChemicalRun& run : runs_) {
    if (run.subscript) {
      canvas->SetFont(subscript_font_.Get());
      // Subscripts hang half their own ascent below the main baseline and start 1 to the right;
      // the 1 is part of the room added after the run.
      canvas->DrawText(ZQSaturate(x + 1), ZQSaturatedSum(baseline, subscript_font_->Ascent() / 2), run.text);
      x += RunWidth(run) + kSubscriptRoom;
    } else {
      canvas->SetFont(main_font_.Get());
      canvas->DrawText(ZQSaturate(x), baseline, run.text);
      x += RunWidth(run);
    }
  }
}

// ---- REquText ----

EquationParts SplitEquation(std::string_view text) {
  auto is_operator = [](char c) {
    return c == '+' || c == '-' || c == '/' || c == ':' || c == 'x' || c == kBullet || c == kDivisionSign ||
           c == kMiddleDot;
  };
  const auto first = std::find_if(text.begin(), text.end(), is_operator);
  if (first == text.end()) return EquationParts{std::string(text), std::string(), '\0'};
  // A reverse iterator's base lies one past its element, hence the - 1. An operator has already
  // been found, so this search succeeds too. The parts are what lies before the first operator and
  // after the last, and the last one is kept: "8+-3" gives "8", "3" and '-'.
  const auto last = std::find_if(text.rbegin(), text.rend(), is_operator).base() - 1;
  return EquationParts{std::string(text.begin(), first), std::string(last + 1, text.end()), *last};
}

REquText::REquText(std::string_view text, int32_t x, int32_t y, int16_t font_id, NotationColor color,
                   int16_t bracket_id, ZQTrinketStage* stage)
    : ZQTrinket(stage, kRedrawExactRegion), parts_(SplitEquation(text)), color_(color), font_(font_id) {
  // The height comes from the first number alone and serves as the line height for both.
  const int32_t w1 = Ink(*font_, parts_.first).Width();
  const int32_t w2 = Ink(*font_, parts_.second).Width();
  const int32_t h = Ink(*font_, parts_.first).Height();
  if (IsLongDivision()) {
    LayOutLongDivision(x, y, w1, w2, h, bracket_id);
  } else {
    LayOutColumn(x, y, w1, w2, h);
  }
}

// Right-aligns the numbers one above the other, centred on x, with the operator left of the lower
// one. For x 100, y 50, widths 30 and 20 and h 12, half is 20: the numbers start at 90 and 100 and
// both end at 120, on baselines 48 and 62, with the operator at 80. The bounds are 77..123 by
// 35..65, a margin of 3 around the block.
void REquText::LayOutColumn(int32_t x, int32_t y, int32_t w1, int32_t w2, int32_t h) {
  // Counted wide and held in range, so that a problem placed at the edge of
  // the number range lies as near to it as it can.
  const int64_t half = (int64_t{std::max(w1, w2)} + 10) / 2;
  const int64_t left = x - half - 3;
  const int64_t top = int64_t{y} - h - 3;
  first_at_ = Offset(x + half - w1, int64_t{y} - 2, left, top);
  second_at_ = Offset(x + half - w2, int64_t{y} + h, left, top);
  operator_at_ = Offset(x - half, int64_t{y} + h, left, top);
  SetBounds(ZQSaturate(left), ZQSaturate(top), ZQSaturate(x + half + 3), ZQSaturate(int64_t{y} + h + 3));
}

// The second number, the divisor, goes left and the first right of the bracket. For x 100, y 50,
// widths 30 and 10 and h 12, the divisor starts at 75, the bracket at 87 and the dividend at 95,
// ending at 125, so the whole is centred on x. The bar lies at 39, from 94 to 125.
void REquText::LayOutLongDivision(int32_t x, int32_t y, int32_t w1, int32_t w2, int32_t h, int16_t bracket_id) {
  const int64_t divisor_x = x - (int64_t{w1} + w2 + 10) / 2;
  const int64_t bracket_x = divisor_x + w2 + 2;
  const int64_t dividend_x = bracket_x + 8;
  const int64_t bar_y = int64_t{y} - h + 1;
  const int64_t left = divisor_x - 3;
  const int64_t top = int64_t{y} - h - 3;
  first_at_ = Offset(dividend_x, y, left, top);
  second_at_ = Offset(divisor_x, y, left, top);
  bar_from_ = Offset(dividend_x - 1, bar_y, left, top);
  bar_to_ = Offset(dividend_x + w1, bar_y, left, top);
  bracket_at_ = Offset(bracket_x, int64_t{y} - h, left, top);
  SetBounds(ZQSaturate(left), ZQSaturate(top), ZQSaturate(dividend_x + w1 + 3), ZQSaturate(int64_t{y} + h + 3));
  if (IsGone()) return;
  const ZQPoint at = At(bracket_at_);
  RAnimation* bracket = RAnimation::Load(bracket_id, at.X(), at.Y(), Stage());
  // Without a picture the problem still stands: Draw paints the numbers and the bar itself, and
  // KeepBracket does nothing.
  if (!bracket) return;
  // The picture is shown but takes no part in clicks or dragging, so it moves only when
  // KeepBracket places it.
  bracket->SetVisible(1);
  bracket->SetTouchy(0);
  bracket->SetMovable(0);
  bracket_.Reset(bracket);
}

// Positions are stored relative to the top left corner, so a move needs no new layout; At adds the
// current corner back.
ZQPoint REquText::Offset(int64_t x, int64_t y, int64_t left, int64_t top) {
  return ZQPoint(ZQSaturate(x - left), ZQSaturate(y - top));
}

ZQPoint REquText::At(const ZQPoint& offset) const {
  return ZQPoint(ZQSaturatedSum(Bounds().Left(), offset.X()), ZQSaturatedSum(Bounds().Top(), offset.Y()));
}

void REquText::SetAttribute(int32_t attribute, int32_t value, int32_t second_value) {
  // The base class goes first, since the bracket is placed from the bounds it leaves. Only
  // attributes that change the position need the bracket to follow.
  ZQTrinket::SetAttribute(attribute, value, second_value);
  if (attribute == kAttributeX || attribute == kAttributeY || attribute == kAttributePosition) KeepBracket();
}

void REquText::MoveBy(int32_t& dx, int32_t& dy) {
  // The base takes the distances by reference and may change them, so the bracket is placed from
  // the resulting bounds and not moved by dx and dy.
  ZQTrinket::MoveBy(dx, dy);
  KeepBracket();
}

void REquText::KeepBracket() {
  RAnimation* bracket = bracket_.Get();
  // Also covers a problem that went during the base class's move, and one laid out as a column,
  // which has no bracket.
  if (IsGone() || !bracket) return;
  const ZQPoint at = At(bracket_at_);
  bracket->MoveTo(at.X(), at.Y());
}

void REquText::OnDestroy() {
  // The bracket is a stage object of its own and would stay on screen if it were not destroyed
  // along with the problem.
  DestroyObject(bracket_.Get());
  ZQTrinket::OnDestroy();
}

void REquText::Draw() {
  ZQCanvas* canvas = StageCanvas();
  if (!canvas) return;
  const NotationPen pen(*canvas, color_, Bounds());
  canvas->SetFont(font_.Get());
  const ZQPoint first = At(first_at_);
  const ZQPoint second = At(second_at_);
  canvas->DrawText(first.X(), first.Y(), parts_.first);
  canvas->DrawText(second.X(), second.Y(), parts_.second);
  if (IsLongDivision()) {
    const ZQPoint from = At(bar_from_);
    const ZQPoint to = At(bar_to_);
    canvas->DrawLine(from.X(), from.Y(), to.X(), to.Y());
  } else if (parts_.op != '\0') {
    const ZQPoint at = At(operator_at_);
    // The operator is a single character with no terminator after it, so its length is given
    // explicitly.
    canvas->DrawText(at.X(), at.Y(), std::string_view(&parts_.op, 1));
  }
}

// ---- Script classes ----

void RegisterNotationClasses() {
  RegisterScriptClass(&fraction_class, RFraction::kClassName, MakeFraction);
  RegisterScriptClass(&chemical_class, RChemical::kClassName, MakeChemical);
  RegisterScriptClass(&equation_class, REquText::kClassName, MakeEquation);
}

void UnregisterNotationClasses() {
  // Takes the classes down in the reverse of the order in which they were registered.
  UnregisterScriptClass(&equation_class);
  UnregisterScriptClass(&chemical_class);
  UnregisterScriptClass(&fraction_class);
}
