#pragma once
// Notation drawn on the stage with the game's bitmap fonts, for the learning
// activities: RFraction (a whole number and/or a stacked fraction), RChemical
// (a formula with subscript digits) and REquText (two operands in a column,
// or as a long division under a bracket). Each is a trinket that sizes its
// bounds to what it draws and draws itself in the stage's frame update; each
// holds its fonts from the font cache while it lives. Script classes of the
// same names.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/platform/lifetime.h"
#include "engine/script/trinket.h"
#include "game/base/font_cache.h"

class RAnimation;

// The colour text and lines of the notation are drawn in: a palette index.
using NotationColor = int32_t;

class RFraction : public ZQTrinket {
 public:
  static constexpr const char* kClassName = "RFraction";

  // Laid out at (0, 0); scripts place it with "center".
  RFraction(int32_t whole, int32_t numerator, int32_t denominator, int16_t whole_font_id, int16_t fraction_font_id,
            NotationColor color, ZQTrinketStage* stage);

  // Copies are not made.
  ZQScriptObject* Clone() override { return nullptr; }
  // The trinket's members, then "center", "numerator", "denominator" and "wholePart".
  void RegisterMembers() override;
  void Draw() override;

  enum class Form { kMixed, kFraction, kWholeOnly };
  // Mixed: all three numbers not 0; a fraction: whole 0 and the others not;
  // any other case shows the whole part alone.
  Form CurrentForm() const;

  // Each keeps the object centred where it was and carries its move limits along.
  void SetWholePart(int32_t value);
  void SetNumerator(int32_t value);
  void SetDenominator(int32_t value);
  int32_t WholePart() const { return whole_; }
  int32_t Numerator() const { return numerator_; }
  int32_t Denominator() const { return denominator_; }

 private:
  void Measure();
  // The height of the stacked forms: the whole part's ink height h gives
  // 2h + h / 2, more when the numbers in their fonts reach further from the bar.
  int32_t StackHeight() const;
  // How far right of the plus's place the fraction starts: the plus's width,
  // or its ink's right edge where its ink starts right of the pen, so that a
  // pixel of room stays between the plus and the bar's wide pen.
  int32_t PlusAdvance() const;
  // The new value is in place: lay out again around the old centre.
  void Relayout();
  // The bar is as wide as the wider of the two numbers; each is centred on it.
  int32_t BarWidth() const;
  void DrawFraction(ZQCanvas& canvas, int32_t x, bool mixed);

  int32_t whole_;
  int32_t numerator_;
  int32_t denominator_;
  NotationColor color_;
  CachedFont whole_font_;
  CachedFont fraction_font_;
};

// One piece of a formula: normal text, or a subscript run of digits.
struct ChemicalRun {
  std::string text;
  bool subscript = false;
  friend bool operator==(const ChemicalRun&, const ChemicalRun&) = default;
};

// Splits a formula into runs: a digit 1 to 9 right after a letter starts a
// subscript, which every digit after it continues ("C10H22" is C, 10, H,
// 22); a digit anywhere else is normal text ("2H2O" is 2H, 2, O).
std::vector<ChemicalRun> ParseChemicalFormula(std::string_view formula);

class RChemical : public ZQTrinket {
 public:
  static constexpr const char* kClassName = "RChemical";
  // A subscript run stands a pixel right of what comes before it and keeps a
  // pixel of room before what follows.
  static constexpr int32_t kSubscriptRoom = 2;

  // Laid out at (0, 0); scripts place it with "center".
  RChemical(std::string_view formula, int16_t main_font_id, int16_t subscript_font_id, NotationColor color,
            ZQTrinketStage* stage);

  ZQScriptObject* Clone() override { return nullptr; }
  // The trinket's members, then "center" and "chemical".
  void RegisterMembers() override;
  void Draw() override;

  // Replaces the formula, keeping the object centred where it was.
  void SetFormula(std::string_view formula);
  const std::string& Formula() const { return formula_; }
  const std::vector<ChemicalRun>& Runs() const { return runs_; }

 private:
  void Measure();
  int32_t RunWidth(const ChemicalRun& run) const;

  std::string formula_;
  std::vector<ChemicalRun> runs_;
  NotationColor color_;
  CachedFont main_font_;
  CachedFont subscript_font_;
};

// Operators of REquText problems, as Mac Roman bytes where they are not ASCII.
inline constexpr char kDivisionSign = '\xD6';  // long division
inline constexpr char kMiddleDot = '\xE1';
inline constexpr char kBullet = '\xA5';

// A problem text split at its operators: the first operand ends at the
// first operator, the second begins after the last, and the last operator
// is the problem's. Without an operator the whole text is the first operand.
struct EquationParts {
  std::string first;
  std::string second;
  char op = '\0';  // '\0': none
};
EquationParts SplitEquation(std::string_view text);

class REquText : public ZQTrinket {
 public:
  static constexpr const char* kClassName = "REquText";

  // Centred on (x, y): operand 1 over operand 2 with the operator left of
  // them, or for the division sign the divisor left of a bracket (animation
  // `bracket_id`) with the dividend under its bar.
  REquText(std::string_view text, int32_t x, int32_t y, int16_t font_id, NotationColor color, int16_t bracket_id,
           ZQTrinketStage* stage);

  ZQScriptObject* Clone() override { return nullptr; }
  void Draw() override;
  // Moves take the bracket along.
  void SetAttribute(int32_t attribute, int32_t value, int32_t second_value = 0) override;
  void MoveBy(int32_t& dx, int32_t& dy) override;

  const EquationParts& Parts() const { return parts_; }
  bool IsLongDivision() const { return parts_.op == kDivisionSign; }
  // The bracket of a long division; null in a column or once it is gone.
  RAnimation* Bracket() const { return bracket_.Get(); }

 protected:
  // The bracket goes with the problem.
  void OnDestroy() override;

 private:
  void LayOutColumn(int32_t x, int32_t y, int32_t w1, int32_t w2, int32_t h);
  void LayOutLongDivision(int32_t x, int32_t y, int32_t w1, int32_t w2, int32_t h, int16_t bracket_id);
  // (x, y) from the top left (left, top) of the bounds being laid out.
  static ZQPoint Offset(int64_t x, int64_t y, int64_t left, int64_t top);
  // Where an offset from the bounds' top left lies now.
  ZQPoint At(const ZQPoint& offset) const;
  // The bracket stands where the layout put it beside the problem.
  void KeepBracket();

  EquationParts parts_;
  NotationColor color_;
  CachedFont font_;
  // The layout, from the bounds' top left, so that the problem draws whole
  // wherever it is moved: where the texts start, on their baselines, a long
  // division's bar over the dividend and its bracket.
  ZQPoint first_at_;
  ZQPoint second_at_;
  ZQPoint operator_at_;
  ZQPoint bar_from_;
  ZQPoint bar_to_;
  ZQPoint bracket_at_;
  ZQWeak<RAnimation> bracket_;
};

// The script classes "RFraction" (whole, numerator, denominator, whole-part
// font id, fraction font id, colour index), "RChemical" (formula, main font
// id, subscript font id, colour index) and "REquText" (problem, x, y, font
// id, colour index, bracket animation id).
void RegisterNotationClasses();
void UnregisterNotationClasses();
