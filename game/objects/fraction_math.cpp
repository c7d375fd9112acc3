/*
 * Computes exact sums, differences, products and quotients of two mixed numbers and offers them to
 * scripts. Each operation turns its operands into improper fractions of 128 bits, combines them
 * and hands one numerator and denominator to a reducing step that cancels, settles the sign and
 * splits off the whole part. The script object passes its fixed operands to these functions and
 * keeps the last result, which scripts read through properties.
 */
#include "game/objects/fraction_math.h"

#include <limits>

#include "engine/script/members.h"
#include "engine/script/script_args.h"

namespace {

ZQScriptClassRecord fraction_math_class;

// Wide enough for every intermediate value of 32-bit operands: a product of
// two improper numerators is below 2^125.
using Wide = __int128;

// The same 0 0 0 as a true zero, so a caller cannot tell a failed operation from a result of zero.
constexpr MixedNumber kNoResult{};

bool FitsIn32(Wide value) {
  return value >= std::numeric_limits<int32_t>::min() && value <= std::numeric_limits<int32_t>::max();
}

Wide Magnitude(Wide value) { return value < 0 ? -value : value; }

// Euclid's algorithm on the magnitudes: 12 and 18 become 18 and 12, then 12 and 6, then 6 and 0,
// which gives 6. With a nonzero denominator the result is at least 1, even for a zero numerator,
// so Reduce can divide by it.
Wide GreatestCommonDivisor(Wide a, Wide b) {
  a = Magnitude(a);
  b = Magnitude(b);
  while (b > 0) {
    const Wide rest = a % b;
    a = b;
    b = rest;
  }
  return a;
}

// A whole-number result; nothing when it does not fit.
MixedNumber Whole(Wide whole) { return FitsIn32(whole) ? MixedNumber{static_cast<int32_t>(whole), 0, 0} : kNoResult; }

// numerator / denominator (denominator not 0) as a reduced mixed number,
// its denominator positive.
MixedNumber Reduce(Wide numerator, Wide denominator) {
  const Wide divisor = GreatestCommonDivisor(numerator, denominator);
  numerator /= divisor;
  denominator /= divisor;
  // An operand may bring a negative denominator, and dividing by a negative value makes one;
  // moving the sign up keeps the stored denominator positive.
  if (denominator < 0) {
    numerator = -numerator;
    denominator = -denominator;
  }
  // Division truncates toward zero, so both parts carry the sign: -5 over 4 is stored as -1 -1 4.
  const Wide whole = numerator / denominator;
  const Wide rest = numerator % denominator;
  if (rest == 0) return Whole(whole);
  if (!FitsIn32(whole) || !FitsIn32(denominator)) return kNoResult;
  return MixedNumber{static_cast<int32_t>(whole), static_cast<int32_t>(rest), static_cast<int32_t>(denominator)};
}

Wide Improper(const MixedNumber& number, Wide denominator) {
  return Wide{number.whole} * denominator + number.numerator;
}

// Both operands over one denominator: an operand without one takes the
// other's; where the larger divides by the smaller, the larger serves.
struct CommonTerms {
  Wide first;
  Wide second;
  Wide denominator;
};

// Needs at least one operand with a denominator, or Reduce would divide by 0; callers handle two
// whole numbers first. For 1 1/2 and 2 3/4 the terms begin as 3 over 2 and 11 over 4; 4 divides by
// 2, so the first becomes 6 over 4. For denominators 4 and 6 the product 24 serves.
CommonTerms OverCommonDenominator(const MixedNumber& first, const MixedNumber& second) {
  const Wide first_denominator = first.denominator != 0 ? first.denominator : second.denominator;
  const Wide second_denominator = second.denominator != 0 ? second.denominator : first_denominator;
  CommonTerms terms{Improper(first, first_denominator), Improper(second, second_denominator), first_denominator};
  if (first_denominator == second_denominator) return terms;
  const bool first_larger = first_denominator > second_denominator;
  const Wide larger = first_larger ? first_denominator : second_denominator;
  const Wide smaller = first_larger ? second_denominator : first_denominator;
  if (larger % smaller == 0) {
    (first_larger ? terms.second : terms.first) *= larger / smaller;
    terms.denominator = larger;
  } else {
    terms.first *= second_denominator;
    terms.second *= first_denominator;
    terms.denominator = first_denominator * second_denominator;
  }
  return terms;
}

bool BothWhole(const MixedNumber& first, const MixedNumber& second) {
  return first.denominator == 0 && second.denominator == 0;
}

Wide DenominatorOrOne(const MixedNumber& number) { return number.denominator != 0 ? number.denominator : 1; }

// Numbers are visited in the order of the script's argument line. One left out stays 0, so a
// missing denominator makes a whole number.
struct FractionArgs {
  int32_t whole1 = 0;
  int32_t numerator1 = 0;
  int32_t denominator1 = 0;
  int32_t whole2 = 0;
  int32_t numerator2 = 0;
  int32_t denominator2 = 0;
  template <class Visitor>
  void Visit(Visitor& visit) {
    visit("whole1", whole1);
    visit("numerator1", numerator1);
    visit("denominator1", denominator1);
    visit("whole2", whole2);
    visit("numerator2", numerator2);
    visit("denominator2", denominator2);
  }
};

ZQScriptObject* MakeFractionMath() {
  const auto args = ReadScriptArgs<FractionArgs>();
  return new RFractionMath({args.whole1, args.numerator1, args.denominator1},
                           {args.whole2, args.numerator2, args.denominator2});
}

}  // namespace

MixedNumber AddMixed(const MixedNumber& first, const MixedNumber& second) {
  if (BothWhole(first, second)) return Whole(Wide{first.whole} + second.whole);
  const CommonTerms terms = OverCommonDenominator(first, second);
  return Reduce(terms.first + terms.second, terms.denominator);
}

MixedNumber SubtractMixed(const MixedNumber& first, const MixedNumber& second) {
  if (BothWhole(first, second)) return Whole(Wide{first.whole} - second.whole);
  const CommonTerms terms = OverCommonDenominator(first, second);
  return Reduce(terms.first - terms.second, terms.denominator);
}

MixedNumber MultiplyMixed(const MixedNumber& first, const MixedNumber& second) {
  if (BothWhole(first, second)) return Whole(Wide{first.whole} * second.whole);
  const Wide first_denominator = DenominatorOrOne(first);
  const Wide second_denominator = DenominatorOrOne(second);
  return Reduce(Improper(first, first_denominator) * Improper(second, second_denominator),
                first_denominator * second_denominator);
}

MixedNumber DivideMixed(const MixedNumber& first, const MixedNumber& second) {
  const Wide first_denominator = DenominatorOrOne(first);
  const Wide second_denominator = DenominatorOrOne(second);
  const Wide divisor = Improper(second, second_denominator);
  // Tested on the improper numerator, which catches zero however it is written, 0 0 0 or 0 0 5,
  // before it becomes part of a denominator.
  if (divisor == 0) return kNoResult;
  // Multiplies by the reciprocal: 1 1/2 by 3/4 is 3 times 4 over 2 times 3, and 12 over 6 reduces
  // to the whole number 2.
  return Reduce(Improper(first, first_denominator) * second_denominator, first_denominator * divisor);
}

// All three properties show the last result, so a script must read them before its next operation
// replaces it.
void RFractionMath::RegisterMembers() {
  ZQScriptMembers<RFractionMath> members(*this);
  members.ReadOnlyProperty("whole", [](RFractionMath& math) { return math.result_.whole; })
      .ReadOnlyProperty("numerator", [](RFractionMath& math) { return math.result_.numerator; })
      .ReadOnlyProperty("denominator", [](RFractionMath& math) { return math.result_.denominator; })
      .Method("add", [](RFractionMath& math) { math.Add(); })
      .Method("subtract", [](RFractionMath& math) { math.Subtract(); })
      .Method("multiply", [](RFractionMath& math) { math.Multiply(); })
      .Method("divide", [](RFractionMath& math) { math.Divide(); });
}

void RegisterFractionMathClass() {
  RegisterScriptClass(&fraction_math_class, RFractionMath::kClassName, MakeFractionMath);
}

void UnregisterFractionMathClass() { UnregisterScriptClass(&fraction_math_class); }
