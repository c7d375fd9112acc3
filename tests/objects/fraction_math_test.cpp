// RFractionMath: the four operations on mixed numbers, reduced, exact for
// every 32-bit operand, and through the script class.
#include <gtest/gtest.h>

#include <climits>
#include <cstdio>
#include <string>

#include "game/objects/fraction_math.h"
#include "tests/objects/objects_fixture.h"

namespace {

std::string Shape(const MixedNumber& number) {
  return std::to_string(number.whole) + " " + std::to_string(number.numerator) + " " +
         std::to_string(number.denominator);
}

struct Case {
  MixedNumber first;
  char operation;
  MixedNumber second;
  const char* result;  // whole numerator denominator
};

MixedNumber Apply(const Case& c) {
  switch (c.operation) {
    case '+': return AddMixed(c.first, c.second);
    case '-': return SubtractMixed(c.first, c.second);
    case '*': return MultiplyMixed(c.first, c.second);
    default: return DivideMixed(c.first, c.second);
  }
}

TEST(FractionMathTest, OperationsGiveReducedMixedNumbers) {
  const Case cases[] = {
      {{1, 1, 2}, '+', {2, 3, 4}, "4 1 4"},
      {{0, 1, 3}, '+', {0, 1, 6}, "0 1 2"},  // 6 is a multiple of 3
      {{0, 1, 6}, '+', {0, 1, 3}, "0 1 2"},
      {{0, 1, 4}, '+', {0, 1, 6}, "0 5 12"},
      {{0, 3, 4}, '-', {0, 3, 4}, "0 0 0"},
      {{0, 1, 4}, '-', {0, 3, 4}, "0 -1 2"},
      {{1, 0, 0}, '-', {2, 1, 2}, "-1 -1 2"},  // a whole operand takes the other's denominator
      {{0, 2, 3}, '*', {0, 3, 4}, "0 1 2"},
      {{1, 1, 2}, '*', {2, 0, 0}, "3 0 0"},
      {{0, 1, 2}, '/', {0, 1, 4}, "2 0 0"},
      {{2, 0, 0}, '+', {3, 0, 0}, "5 0 0"},  // the whole-number path
      {{2, 0, 0}, '*', {3, 0, 0}, "6 0 0"},
      {{6, 0, 0}, '/', {4, 0, 0}, "1 1 2"},  // whole numbers divide as over 1
      // A zero divisor gives nothing.
      {{0, 1, 2}, '/', {0, 0, 0}, "0 0 0"},
      {{0, 0, 0}, '/', {0, 0, 0}, "0 0 0"},
      {{0, 1, 2}, '/', {0, 0, 5}, "0 0 0"},
      // The sign sits on the whole part and the numerator, never the denominator.
      {{0, 1, 2}, '/', {0, -3, 4}, "0 -2 3"},
      {{0, 1, -2}, '+', {0, 0, 1}, "0 -1 2"},
      {{0, 3, 4}, '*', {0, -1, -2}, "0 3 8"},
      // Results outside 32 bits give nothing; wide intermediates do not.
      {{65536, 0, 0}, '*', {65536, 0, 0}, "0 0 0"},
      {{INT_MIN, 0, 0}, '+', {INT_MIN, 0, 0}, "0 0 0"},
      {{INT_MIN, 0, 0}, '-', {1, 0, 0}, "0 0 0"},
      {{INT_MIN, 0, 0}, '/', {-1, 0, 0}, "0 0 0"},
      {{INT_MIN, 0, 0}, '*', {1, 0, 0}, "-2147483648 0 0"},
      {{INT_MIN, INT_MIN, INT_MIN}, '/', {INT_MIN, INT_MIN, INT_MIN}, "1 0 0"},
      {{INT_MAX, 1, INT_MAX}, '-', {INT_MAX, 0, INT_MAX - 1}, "0 1 2147483647"},
      {{INT_MAX, 0, 3}, '*', {0, 1, 3}, "715827882 1 3"},
      {{INT_MAX, 2, 3}, '*', {2, 0, 0}, "0 0 0"},  // a whole part past 32 bits
      {{0, INT_MAX, INT_MAX - 1}, '*', {0, INT_MAX - 1, INT_MAX}, "1 0 0"},
      {{1, 1, INT_MIN}, '+', {1, 1, INT_MAX}, "0 0 0"},  // the common denominator does not fit
  };
  for (const Case& c : cases) {
    char label[160];
    std::snprintf(label, sizeof label, "%d %d/%d %c %d %d/%d", c.first.whole, c.first.numerator, c.first.denominator,
                  c.operation, c.second.whole, c.second.numerator, c.second.denominator);
    EXPECT_EQ(Shape(Apply(c)), c.result) << label;
  }
}

class FractionMathScriptTest : public ObjectsTest {};

TEST_F(FractionMathScriptTest, TheClassKeepsItsOperandsAndReadsTheLastResult) {
  Start("f=RFractionMath 1 1 2 2 3 4\nwait");
  Passes(2);
  auto* math = Named<RFractionMath>("f");
  ASSERT_NE(math, nullptr);
  EXPECT_EQ(Get(*math, "whole") + " " + Get(*math, "numerator") + " " + Get(*math, "denominator"), "0 0 0");
  const auto result = [&] {
    return Get(*math, "whole") + " " + Get(*math, "numerator") + " " + Get(*math, "denominator");
  };
  math->CallScriptMethod("add", {});
  EXPECT_EQ(result(), "4 1 4");
  math->CallScriptMethod("multiply", {});
  EXPECT_EQ(result(), "4 1 8");
  math->CallScriptMethod("add", {});
  EXPECT_EQ(result(), "4 1 4") << "an operation leaves the operands as they were";
  math->CallScriptMethod("subtract", {});
  EXPECT_EQ(result(), "-1 -1 4");
  math->CallScriptMethod("divide", {});
  EXPECT_EQ(result(), "0 6 11");

  // Missing factory arguments are 0: 7 ÷ 0 gives nothing.
  Start("g=RFractionMath 7\nplay g divide\nget g whole w\nsay w\nwait");
  Passes(5);
  EXPECT_EQ(said_, (std::vector<std::string>{"0"}));
}

}  // namespace
