#pragma once
// RFractionMath, the script class "RFractionMath": exact sums, differences,
// products and quotients of two mixed numbers for the fraction activities'
// scripts, each result a reduced mixed number. The operands are fixed when
// the object is made; each operation computes one result from them and
// leaves them as they were, so results do not depend on the order of calls.
//
// Arithmetic is exact whatever 32-bit operands come in: intermediate values
// are 128 bits wide, and a result whose parts do not fit in 32 bits, or a
// division by zero, gives 0 0 0.
#include <cstdint>

#include "engine/script/object.h"

// A whole part and a fraction. A denominator of 0 means a whole number (the
// numerator then takes no part, except where an operation counts the
// denominator as 1). The sign of a value below zero sits on both whole and
// numerator; the denominator stays positive.
struct MixedNumber {
  int32_t whole = 0;
  int32_t numerator = 0;
  int32_t denominator = 0;
  friend bool operator==(const MixedNumber&, const MixedNumber&) = default;
};

MixedNumber AddMixed(const MixedNumber& first, const MixedNumber& second);
MixedNumber SubtractMixed(const MixedNumber& first, const MixedNumber& second);
MixedNumber MultiplyMixed(const MixedNumber& first, const MixedNumber& second);
MixedNumber DivideMixed(const MixedNumber& first, const MixedNumber& second);

class RFractionMath : public ZQScriptObject {
 public:
  static constexpr const char* kClassName = "RFractionMath";

  RFractionMath(const MixedNumber& first, const MixedNumber& second) : first_(first), second_(second) {}

  ZQScriptObject* Clone() override { return nullptr; }
  // "whole", "numerator", "denominator" (the last result, 0 0 0 before any)
  // and the methods "add", "subtract", "multiply", "divide".
  void RegisterMembers() override;

  const MixedNumber& Result() const { return result_; }
  void Add() { result_ = AddMixed(first_, second_); }
  void Subtract() { result_ = SubtractMixed(first_, second_); }
  void Multiply() { result_ = MultiplyMixed(first_, second_); }
  void Divide() { result_ = DivideMixed(first_, second_); }

 private:
  MixedNumber first_;
  MixedNumber second_;
  MixedNumber result_;
};

// `name=RFractionMath whole1 numerator1 denominator1 whole2 numerator2
// denominator2` (a missing number is 0).
void RegisterFractionMathClass();
void UnregisterFractionMathClass();
