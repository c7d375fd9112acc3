/*
 * Checks how one word of a script is compiled into a record and what text that record then reads
 * as. The fixture's Evaluate runs the whole path: CompileWord puts the record into the variable
 * table, EvaluateExpression reports an error code, and Text gives the result. A failed evaluation
 * is no dead end, since the expression then reads as its own source text. The later tests cover
 * the limits on length, nesting and repeated evaluation, where the words of one statement share a
 * budget.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/script/expression.h"
#include "engine/script/variable.h"
#include "tests/script/test_objects.h"

namespace {

class ExpressionTest : public ::testing::Test {
 protected:
  // The text a word reads as, and the error its evaluation reports.
  std::string Evaluate(const std::string& word, int* error = nullptr) {
    int index = -1;
    int compile_error = CompileWord(word, index);
    if (error) *error = compile_error;
    if (compile_error) return "<compile error>";
    ZQScriptVariable* record = scope_.table().At(index);
    if (error && record->RecordKind() == ZQScriptVariable::kExpression) {
      std::string ignored;
      *error = EvaluateExpression(*record, ignored);
    }
    return record->Text();
  }

  ScriptTableScope scope_;
};

}  // namespace

TEST_F(ExpressionTest, CodeIsPrefixWithOperandsTakenFromTheEnd) {
  struct Case {
    const char* word;
    const char* code;
  };
  // An s announces an operator and a t takes the next operand from the end of the list, so the
  // right side is written first. For a-b-c the code is minus, t for c, then minus with b and a,
  // which gives (a-b)-c. The z in "-x" stands for the missing left side.
  const Case cases[] = {{"a-b*c", "s-s*ttt"}, {"a-b-c", "s-ts-tt"},   {"-x", "s-tz"},
                        {"~abc", "s~t"},      {"(a+b)*c", "s*ts+tt"}, {"x", "t"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.word);
    std::string code;
    std::vector<int32_t> operands;
    ASSERT_EQ(CompileExpression(c.word, code, operands), kExpressionOk);
    EXPECT_EQ(code, c.code);
  }
}

TEST_F(ExpressionTest, EvaluationTable) {
  scope_.Var("s").SetText("abc");
  scope_.Var("n").SetText("2.5");
  scope_.Var("formula").SetText("3*4");
  struct Case {
    const char* word;
    const char* text;
    int error;
  };
  // Operators of one level run from left to right: 2^3^2 is 8^2, or 64, and 3>2+1 is 1+1, since
  // comparison and addition share a level. The backslash divides whole numbers and cuts toward
  // zero, with the divisor 0.4 counting as 0. Too large an operand is held at 2147483647, so
  // 1e300*1e300\2 gives 1073741823. Plus joins texts when a side is no number; minus reports error
  // 7 instead.
  const Case cases[] = {
      {"1+2*3", "7", 0},
      {"(1+2)*3", "9", 0},
      {"10-4-3", "3", 0},
      {"2^3^2", "64", 0},
      {"7\\2", "3", 0},
      {"7%2", "1", 0},
      {"-7\\2", "-3", 0},
      {"-7%2", "-1", 0},
      {"7/2", "3.5", 0},
      {"6/2", "3", 0},
      {"1/0", "1/0", 5},
      {"1\\0", "1\\0", 4},
      {"1%0", "1%0", 4},
      {"1\\0.4", "1\\0.4", 4},
      {"x+1", "x1", 0},
      {"x-1", "x-1", 7},
      {"x*2", "x*2", 7},
      {"b@abc", "2", 0},
      {"z@abc", "0", 0},
      {"~abc", "3", 0},
      {"~s", "3", 0},
      {"3>2=1", "1", 0},
      {"3>2+1", "2", 0},
      {"2+1>2", "1", 0},
      {"\"1\"+\"2\"", "3", 0},
      {"'1'+'2'", "3", 0},
      {"abc<abd", "1", 0},
      {"abc>abd", "0", 0},
      {"abc=abc", "1", 0},
      {"abc#abc", "0", 0},
      {"2=2.0", "1", 0},
      {"n*2", "5", 0},
      {"0.1+0.2", "0.3", 0},
      {"(-2)^0.5", "(-2)^0.5", 5},
      {"(-2)^2", "4", 0},
      {"1/0.00001", "1/0.00001", 5},
      {"1/0.001", "1000", 0},
      {"$formula", "12", 0},
      {"$formula+1", "13", 0},
      {"+5", "5", 0},
      {"(0-2147483648)\\(0-1)", "2147483648", 0},
      {"(0-2147483648)%(0-1)", "0", 0},
      {"1e300*1e300\\2", "1073741823", 0},
      {"1e300\\1", "2147483647", 0},
      {"2000000000+1", "2000000001", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.word);
    // Starts at a value that no case expects, so a code that was not stored would show.
    int error = -1;
    EXPECT_EQ(Evaluate(c.word, &error), c.text);
    EXPECT_EQ(error, c.error);
  }
}

TEST_F(ExpressionTest, CompileErrors) {
  struct Case {
    std::string word;
    int error;
  };
  // 1023 characters fit and 1024 do not. The 200 nested parentheses fail at 401 characters, so
  // nesting has a limit of its own.
  const Case cases[] = {
      {"(1+2", kExpressionUnbalanced},
      {"1+2)", kExpressionUnbalanced},
      {"(a)b", kExpressionUnbalanced},
      {"\"open", kExpressionUnbalanced},
      {"1+*2", kExpressionOk},  // different levels: 1 + (""*2)
      {"1++2", kExpressionDoubleOperator},
      {"~~x", kExpressionDoubleOperator},
      {std::string(1024, 'a'), kExpressionTooLong},
      {std::string(1023, 'a'), kExpressionOk},
      {std::string(200, '(') + "x" + std::string(200, ')'), kExpressionTooLong},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.word.substr(0, 20));
    int index = 0;
    EXPECT_EQ(CompileWord(c.word, index), c.error);
  }
  std::string code;
  std::vector<int32_t> operands;
  EXPECT_EQ(CompileExpression("", code, operands), kExpressionTooLong);
  // More operands or code than the work areas hold.
  std::string many = "a";
  // This makes 131 operands in only 261 characters, so the refusal cannot come from the length of
  // the word.
  for (int i = 0; i < 130; ++i) many += "+a";
  EXPECT_EQ(CompileExpression(many, code, operands), kExpressionTooLong);
  EXPECT_TRUE(code.empty());
}

TEST_F(ExpressionTest, JoinedTextsAreLimited) {
  // 600 characters fit in a variable, but the sum would be a text of 1200.
  scope_.Var("long").SetText(std::string(600, 'x'));
  int error = 0;
  EXPECT_EQ(Evaluate("long+long", &error), "long+long");
  EXPECT_EQ(error, kExpressionTooLong);
}

TEST_F(ExpressionTest, ObjectsInExpressions) {
  auto* object = new TestObject;
  scope_.Var("o").BindObject(object);
  // The binding mode is set before the object is bound, so that p borrows it and o stays the
  // single owner.
  scope_.Var("p").SetBinding(ZQScriptVariable::kBorrows);
  scope_.Var("p").BindObject(object);
  EXPECT_EQ(Evaluate("o+p"), "0") << "both operands objects";
  EXPECT_EQ(Evaluate("o+1"), std::string(1, kObjectText) + "1");
  EXPECT_EQ(TestObject::destroyed, 0) << "evaluation only borrows";
}

TEST_F(ExpressionTest, DollarRecursionIsBounded) {
  scope_.Var("loop").SetText("$loop");
  EXPECT_EQ(Evaluate("$loop"), "$loop");
  scope_.Var("a").SetText("$b");
  scope_.Var("b").SetText("$a");
  Evaluate("$a");  // must come back
}

// A text that evaluates itself more than once doubles (or more) its work at
// each level of the depth limit: the budget ends it with the runtime's error,
// and the expression yields its own source text. Texts that nest within the
// budget still evaluate.
TEST_F(ExpressionTest, SelfReferencesEndWithinTheBudget) {
  struct Case {
    const char* x;
    const char* text;
    int error;
  };
  // The failing texts hold $x at least twice, so the work multiplies at each level. In the last
  // case $x leads to two $y and these to four $z, which adds up to seven texts and the value 2+2.
  const Case cases[] = {
      {"$x+$x", "$x", kExpressionTooLong},
      {"$x+$x+$x", "$x", kExpressionTooLong},
      {"$x+$x+$x+$x", "$x", kExpressionTooLong},
      {"$x*2+$x", "$x", kExpressionTooLong},
      {"$y+$y", "4", kExpressionOk},  // y holds $z+$z: seven texts in all
  };
  scope_.Var("y").SetText("$z+$z");
  scope_.Var("z").SetText("1");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.x);
    scope_.Var("x").SetText(c.x);
    int error = -1;
    EXPECT_EQ(Evaluate("$x", &error), c.text);
    EXPECT_EQ(error, c.error);
  }
}

// The words evaluated in one budget scope share it; a new scope starts afresh.
TEST_F(ExpressionTest, AStatementsWordsShareOneBudget) {
  scope_.Var("x").SetText("$x+$x");
  scope_.Var("n").SetText("2");
  {
    // The block ends this budget before the next one is made. Without it the second would start
    // inside the first.
    ZQEvaluationBudget statement;
    EXPECT_EQ(Evaluate("$x"), "$x");
    EXPECT_TRUE(ZQEvaluationBudget::Spent());
    EXPECT_EQ(Evaluate("n+1"), "n+1") << "the spent budget fails the statement's next word";
  }
  ZQEvaluationBudget next_statement;
  EXPECT_FALSE(ZQEvaluationBudget::Spent());
  EXPECT_EQ(Evaluate("n+1"), "3");
}
