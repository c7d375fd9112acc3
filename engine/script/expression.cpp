/*
 * Compiles expression text into a short prefix code with a list of operand records, and evaluates
 * that code later. The compiler writes each operator after its operands and reverses the whole at
 * the end, so the evaluator meets the operator first, then its right operand, then its left. The
 * operand list is not reversed, so the evaluator reads the code forwards and the list from its
 * end. Both halves keep the first error and stop working once it is set. Operands live in the
 * global variable table, and "$" leads from evaluation back into compiling.
 */
#include "engine/script/expression.h"

#include <algorithm>
#include <cmath>

#include "engine/script/numbers.h"
#include "engine/script/variable.h"

namespace {

// Operator sets from the loosest binding level to the tightest; the level
// after the last one is the primary (an operand or a parenthesised expression).
constexpr std::string_view kLevelOperators[] = {"+-<>=#", "*/\\%@^", "~$"};
// Operators of one level bind from left to right, comparisons and sums alike: 1<2+3 is (1<2)+3 and
// gives 4. ParseLevel relies on this being the number of sets above.
constexpr int kPrimaryLevel = 3;
// Parentheses nest this deep at most (each level recurses through every operator level).
constexpr int kDeepestParentheses = 64;

bool IsUnary(char op) { return op == '~' || op == '$'; }

class ExpressionCompiler {
 public:
  ExpressionCompiler(std::string& code, std::vector<int32_t>& operands) : code_(code), operands_(operands) {}

  // Empty text gets the same error as text that is too long. After an error the code is empty, but
  // the operands gathered so far remain, so use the list only on kExpressionOk.
  int Compile(std::string_view text) {
    code_.clear();
    operands_.clear();
    if (text.empty() || text.size() > kLongestExpressionText) return kExpressionTooLong;
    ParseLevel(text, 0);
    if (error_) {
      code_.clear();
    } else {
      // The code was written backwards so that it reads forwards in prefix order.
      std::reverse(code_.begin(), code_.end());
    }
    return error_;
  }

 private:
  struct Segment {
    char op;  // the operator before the segment; 0 for the first
    std::string_view text;
  };

  void Emit(char c) {
    if (code_.size() >= kLongestExpressionCode) {
      Fail(kExpressionTooLong);
      return;
    }
    code_.push_back(c);
  }

  void Fail(int error) {
    if (!error_) error_ = error;
  }

  // Splits `text` at the level's operators outside quotes and parentheses.
  bool Split(std::string_view text, std::string_view operators, std::vector<Segment>& segments) {
    // Inside quotes only the same quote character ends the run, so parentheses, operators and the
    // other quote character are plain text there.
    char quote = 0;
    int depth = 0;
    size_t start = 0;
    char op = 0;
    for (size_t i = 0; i < text.size(); ++i) {
      const char c = text[i];
      if (quote) {
        if (c == quote) quote = 0;
      } else if (c == '"' || c == '\'') {
        quote = c;
      } else if (c == '(') {
        ++depth;
      } else if (c == ')') {
        if (depth == 0) {
          Fail(kExpressionUnbalanced);
          return false;
        }
        --depth;
      } else if (depth == 0 && operators.find(c) != std::string_view::npos) {
        // The segments are views into the text, which must outlive them. Each carries the operator
        // before it, so "a-b" gives "a" with 0 and "b" with "-".
        segments.push_back({op, text.substr(start, i - start)});
        op = c;
        start = i + 1;
      }
    }
    if (quote || depth) {
      Fail(kExpressionUnbalanced);
      return false;
    }
    segments.push_back({op, text.substr(start)});
    return true;
  }

  // For "a+b*2" the code is written as "ttt*s+s" and reads "s+s*ttt" once reversed, with operands
  // a, b, 2. Parsing each segment one level tighter is what makes "*" bind before "+".
  void ParseLevel(std::string_view text, int level) {
    if (error_) return;
    if (level == kPrimaryLevel) return ParsePrimary(text);
    std::vector<Segment> segments;
    if (!Split(text, kLevelOperators[level], segments)) return;
    for (size_t i = 0; i < segments.size() && !error_; ++i) {
      const Segment& segment = segments[i];
      const bool followed_by_operator = i + 1 < segments.size();
      // An empty last segment, as in "a+", is not caught here: it goes down to ParsePrimary and
      // becomes an operand with empty text.
      if (segment.text.empty() && followed_by_operator) {
        if (i > 0) return Fail(kExpressionDoubleOperator);
        // A leading operator: -x means 0-x; a unary operator needs nothing before it.
        if (!IsUnary(segments[1].op)) Emit('z');
        continue;
      }
      ParseLevel(segment.text, level + 1);
      // Written after the right operand, with "s" last, because the reversal must put "s" first
      // and the operator next.
      if (segment.op) {
        Emit(segment.op);
        Emit('s');
      }
    }
  }

  void ParsePrimary(std::string_view text) {
    if (!text.empty() && text.front() == '(') {
      // The first and last parentheses need not be a pair: "(a)(b)" is cut to "a)(b", which Split
      // then rejects as unbalanced.
      if (text.size() >= 2 && text.back() == ')') {
        if (++parenthesis_depth_ > kDeepestParentheses) return Fail(kExpressionTooLong);
        ParseLevel(text.substr(1, text.size() - 2), 0);
        --parenthesis_depth_;
        return;
      }
      Fail(kExpressionUnbalanced);  // and the segment is taken as an operand
    }
    if (operands_.size() >= kMostExpressionOperands) return Fail(kExpressionTooLong);
    const int index = ZQScriptVariableTable::Get().Add(text);
    if (index < 0) return Fail(kExpressionTooLong);
    // Each "t" in the code stands for one entry here, in text order. The evaluator pairs them by
    // position alone, so the two must be added together.
    operands_.push_back(index);
    Emit('t');
  }

  std::string& code_;
  std::vector<int32_t>& operands_;
  int error_ = kExpressionOk;
  int parenthesis_depth_ = 0;
};

// A value during evaluation: a record outside the table that never owns the
// object it holds (a reference without target).
class Temporary : public ZQScriptVariable {
 public:
  Temporary() { SetBinding(kReference); }
};

bool IsNumber(ZQScriptVariable& value) {
  const ZQScriptVariable::State state = value.ValueState();
  return state == ZQScriptVariable::kInteger || state == ZQScriptVariable::kReal;
}

class ExpressionEvaluator {
 public:
  // Code and operands are held by reference, so the record must stay alive and unchanged during
  // the evaluation.
  explicit ExpressionEvaluator(ZQScriptVariable& record)
      : code_(record.ValueText()), operands_(record.Operands()), remaining_(operands_.size()) {}

  // The result is written only on success; after an error the caller's string keeps its old
  // content.
  int Evaluate(std::string& result) {
    if (code_.size() > kLongestExpressionCode) return kExpressionTooLong;
    Temporary value;
    Evaluate(value);
    // A budget spent in this evaluation, or in a text that "$" evaluated for it, fails it.
    if (ZQEvaluationBudget::Spent()) Fail(kExpressionTooLong);
    if (!error_) result = value.Text();
    return error_;
  }

 private:
  void Fail(int error) {
    if (!error_) error_ = error;
  }

  void Evaluate(ZQScriptVariable& result) {
    if (error_) return;
    if (ZQEvaluationBudget::Spent()) return Fail(kExpressionTooLong);
    if (cursor_ >= code_.size()) return Fail(kExpressionTooLong);  // code cut short (a damaged file)
    const char c = code_[cursor_++];
    if (c == 'z') return result.SetInteger(0);
    if (c == 't') return TakeOperand(result);
    if (c != 's' || cursor_ >= code_.size()) return Fail(kExpressionTooLong);
    const char op = code_[cursor_++];
    // The right operand comes first, as the code was reversed: for 7-2 the code is "s-tt", first
    // is 2 and second is 7. ApplyBinary therefore gets them swapped back.
    Temporary first;
    Evaluate(first);
    if (IsUnary(op)) return ApplyUnary(op, first, result);
    Temporary second;
    Evaluate(second);
    ApplyBinary(op, second, first, result);
  }

  // Objects are borrowed; everything else goes through the text, so that
  // numbers are recognised from their text alone.
  void TakeOperand(ZQScriptVariable& result) {
    if (remaining_ == 0) return Fail(kExpressionTooLong);
    ZQScriptVariableTable& table = ZQScriptVariableTable::Get();
    // A missing record counts as empty text, not as an error.
    ZQScriptVariable* source = table.At(table.Resolve(operands_[--remaining_]));
    if (!source) return result.SetText("");
    if (ZQScriptObject* object = source->Object()) return result.BindObject(object);
    result.SetText(source->Text());
  }

  void ApplyUnary(char op, ZQScriptVariable& operand, ZQScriptVariable& result) {
    if (error_) return;
    const std::string text = operand.Text();
    if (op == '~') return result.SetInteger(static_cast<int32_t>(text.size()));
    // "$": the operand's text evaluated as an expression of its own.
    int index = -1;
    // Text that does not compile is its own result. If a holds "b+1", then $a gives the value of
    // b+1.
    if (CompileWord(text, index) != kExpressionOk) return result.SetText(text);
    ZQScriptVariable* record = ZQScriptVariableTable::Get().At(index);
    result.SetText(record ? record->Text() : text);
  }

  void ApplyBinary(char op, ZQScriptVariable& left, ZQScriptVariable& right, ZQScriptVariable& result) {
    if (error_) return;
    // Two objects give 0 with every operator, "=" included, so an object does not even equal
    // itself here.
    if (left.Object() && right.Object()) return result.SetInteger(0);
    // Both sides must be numbers to count as such: 2+3 adds to 5, while "a"+3 joins to "a3".
    const bool numbers = IsNumber(left) && IsNumber(right);
    const double l = numbers ? left.Real() : 0;
    const double r = numbers ? right.Real() : 0;
    switch (op) {
      case '+':
        if (numbers) return result.SetReal(l + r);
        return Join(left.Text(), right.Text(), result);
      case '-':
      case '*':
      case '/':
      case '^':
        if (!numbers) return Fail(kExpressionNotNumber);
        return Arithmetic(op, l, r, result);
      case '\\':
      case '%':
        if (!numbers) return Fail(kExpressionNotNumber);
        return IntegerDivision(op, l, r, result);
      case '<':
      case '>':
      case '=':
      case '#': return result.SetInteger(Compare(op, numbers, left, right) ? 1 : 0);
      case '@': {
        // Looks for the left text in the right one and counts from 1: "b"@"abc" gives 2, and 0
        // means not found.
        const size_t position = right.Text().find(left.Text());
        return result.SetInteger(position == std::string::npos ? 0 : static_cast<int32_t>(position + 1));
      }
      default: return Fail(kExpressionTooLong);  // not an operator (a damaged file)
    }
  }

  void Join(const std::string& left, const std::string& right, ZQScriptVariable& result) {
    // Checked before joining, so no joined text exceeds the length allowed for an expression.
    if (left.size() + right.size() > kLongestExpressionText) return Fail(kExpressionTooLong);
    result.SetText(left + right);
  }

  void Arithmetic(char op, double l, double r, ZQScriptVariable& result) {
    switch (op) {
      case '-': return result.SetReal(l - r);
      case '*': return result.SetReal(l * r);
      case '/':
        // The square covers both signs in one test: a divisor closer to zero than about 0.0001 is
        // refused, so 1/0.00005 fails and 1/0.001 gives 1000.
        if (r * r < 1e-8) return Fail(kExpressionBadReal);
        return result.SetReal(l / r);
      default:  // '^'
        // A negative base has a real power only for whole exponents: -2 to the 3 gives -8, while
        // -8 to the 0.5 would be NaN and so fails.
        if (l < 0 && std::floor(r) != r) return Fail(kExpressionBadReal);
        return result.SetReal(std::pow(l, r));
    }
  }

  // Both operands cut to 32-bit integers; computed in 64 bits, so that the
  // smallest integer divided by -1 does not trap.
  void IntegerDivision(char op, double l, double r, ZQScriptVariable& result) {
    const int64_t left = script_numbers::TruncateToInt32(l);
    const int64_t right = script_numbers::TruncateToInt32(r);
    if (right == 0) return Fail(kExpressionIntegerDivide);
    // C++ division cuts towards zero and the remainder takes the sign of the left side: -7.9 and 2
    // are cut to -7 and 2, giving -3 for "\" and -1 for "%".
    result.SetReal(static_cast<double>(op == '\\' ? left / right : left % right));
  }

  // Numbers compare by value without tolerance, anything else by characters: 10<9 is false, but 10
  // against "9a" is a text comparison, where "10" comes first.
  static bool Compare(char op, bool numbers, ZQScriptVariable& left, ZQScriptVariable& right) {
    if (numbers) {
      const double l = left.Real(), r = right.Real();
      switch (op) {
        case '<': return l < r;
        case '>': return l > r;
        case '=': return l == r;
        default: return l != r;
      }
    }
    const std::string l = left.Text(), r = right.Text();
    switch (op) {
      case '<': return l < r;
      case '>': return l > r;
      case '=': return l == r;
      default: return l != r;
    }
  }

  const std::string& code_;
  const std::vector<int32_t>& operands_;
  size_t cursor_ = 0;
  // Counts down from the end of the operands while cursor_ moves forwards. It is initialised from
  // operands_, which must stay declared before it.
  size_t remaining_;
  int error_ = kExpressionOk;
};

}  // namespace

int CompileExpression(std::string_view text, std::string& code, std::vector<int32_t>& operands) {
  return ExpressionCompiler(code, operands).Compile(text);
}

int CompileWord(std::string_view text, int& index) {
  index = -1;
  std::string code;
  std::vector<int32_t> operands;
  const int error = CompileExpression(text, code, operands);
  if (error) return error;
  // Code that starts with "s" has an operator and needs an expression record. Otherwise the text
  // is a single operand, perhaps in parentheses, and its own record is used: "(a)" gives the same
  // index as "a".
  if (code[0] == 's') {
    index = ZQScriptVariableTable::Get().FindExpression(text, ZQScriptVariable::kExpression, code, operands);
  } else if (!operands.empty()) {
    index = operands.front();
  }
  return index < 0 ? kExpressionTooLong : kExpressionOk;
}

int EvaluateExpression(ZQScriptVariable& record, std::string& result) {
  // Must live until the evaluation ends, since evaluations nested through "$" are to share the
  // budget already open instead of starting their own.
  const ZQEvaluationBudget budget(ZQEvaluationBudget::kUnlessOpen);
  return ExpressionEvaluator(record).Evaluate(result);
}
