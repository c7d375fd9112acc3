#pragma once
// Script expressions. Each word of a statement is one: a single operand
// (name, literal, dotted name, substring form) or several joined by operators
// with no spaces between. Words with operators compile to a prefix code held
// in an expression record of the variable table, evaluated each time the
// statement runs.
//
// The code: "z" pushes the integer 0, "t" takes the next operand counting
// from the end of the record's operands, and "s" plus an operator applies
// that operator: "~" and "$" to the one sub-code after it, the others to the
// next two sub-codes, right operand first. So a-b*c becomes s-s*ttt over the
// operands a, b, c.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

class ZQScriptVariable;

enum ZQExpressionError : int {
  kExpressionOk = 0,
  kExpressionUnbalanced = 1,      // parentheses or quotes
  kExpressionTooLong = 2,         // empty text, 1,024 characters or more, a joined text too long, a work area
                                  // or the evaluation budget exceeded
  kExpressionDoubleOperator = 3,  // an operator right after another of the same level
  kExpressionIntegerDivide = 4,   // integer division or remainder by zero
  kExpressionBadReal = 5,         // division by a tiny number, a negative number to a fractional power
  kExpressionUnquote = 6,         // a word with an unbalanced quote (raised by the compiler)
  kExpressionNotNumber = 7,       // arithmetic on a text
};

// Longest expression text, longest code and most operands of one expression.
constexpr size_t kLongestExpressionText = 1023;
constexpr size_t kLongestExpressionCode = 127;
constexpr size_t kMostExpressionOperands = 128;

// Compiles one word: its operands are added to the variable table. On an
// error the code is empty.
int CompileExpression(std::string_view text, std::string& code, std::vector<int32_t>& operands);

// Compiles a word into the record that stands for it: a new or existing
// expression record when it holds an operator, else its single operand's own
// record. Returns the error code; `index` is -1 on an error.
int CompileWord(std::string_view text, int& index);

// Evaluates an expression record; on success `result` holds the value's text.
int EvaluateExpression(ZQScriptVariable& record, std::string& result);
