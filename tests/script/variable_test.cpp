/*
 * Checks how the script variable table classifies words, turns them into text and numbers, and
 * looks after the objects that variables hold. Each test runs inside a fixture whose scope_
 * initialises the table beforehand and releases it afterwards. Var and Text add a word when it
 * isn't there yet, so even reading a word can grow the table, while Find only looks. The ownership
 * tests count TestObject::destroyed to see which holder deleted an object.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "engine/script/command.h"
#include "engine/script/variable.h"
#include "host/random.h"
#include "tests/script/test_objects.h"

namespace {

using Kind = ZQScriptVariable::Kind;
using State = ZQScriptVariable::State;

class VariableTest : public ::testing::Test {
 protected:
  // The test framework builds a new fixture for each test, so table contents and object counters
  // don't carry over.
  ScriptTableScope scope_;
  ZQScriptVariableTable& table() { return scope_.table(); }
  // Tests hold on to these references while adding further words, so the table must not move its
  // records when it grows.
  ZQScriptVariable& Var(const std::string& name) { return scope_.Var(name); }
  std::string Text(const std::string& word) { return scope_.Text(word); }
};

}  // namespace

TEST_F(VariableTest, PredefinedVariables) {
  EXPECT_EQ(table().Count(), 3);
  EXPECT_EQ(table().At(0)->Name(), "SYSTEM");
  EXPECT_EQ(table().At(0)->Text(), "WIN");
  EXPECT_EQ(table().At(0)->BindingMode(), ZQScriptVariable::kBorrows);
  EXPECT_EQ(table().At(1)->Name(), "RECEIVER");
  EXPECT_EQ(table().At(1)->BindingMode(), ZQScriptVariable::kReference);
  EXPECT_EQ(table().At(2)->Name(), "RESULT");
  // The view covers only the first six characters, "RESULT", with no terminator after them, so
  // Find has to respect the view's length.
  EXPECT_EQ(table().Find(std::string_view("RESULTS", 6)), 2);
  EXPECT_EQ(table().Find("RESULTS"), -1);
  EXPECT_EQ(table().At(3), nullptr);
}

TEST_F(VariableTest, ClassificationOfWords) {
  struct Case {
    const char* word;
    Kind kind;
    State state;
    const char* text;
  };
  // The first characters weigh most: a leading sign makes even "-abc" an integer literal. Whole
  // numbers beyond the 32-bit range, such as 3000000000, become reals. A numeric suffix, as in
  // "x.1", is part of a plain variable's name, while "x.y" has a part that must be looked up.
  const Case cases[] = {
      {"007", ZQScriptVariable::kLiteral, ZQScriptVariable::kInteger, "007"},
      {"+5", ZQScriptVariable::kLiteral, ZQScriptVariable::kInteger, "+5"},
      {"-3", ZQScriptVariable::kLiteral, ZQScriptVariable::kInteger, "-3"},
      {".5", ZQScriptVariable::kLiteral, ZQScriptVariable::kReal, ".5"},
      {"1e3", ZQScriptVariable::kLiteral, ZQScriptVariable::kInteger, "1e3"},
      {"12345678901", ZQScriptVariable::kLiteral, ZQScriptVariable::kReal, "12345678901"},
      {"3000000000", ZQScriptVariable::kLiteral, ZQScriptVariable::kReal, "3000000000"},
      {"-abc", ZQScriptVariable::kLiteral, ZQScriptVariable::kInteger, "-abc"},
      {"\"two words\"", ZQScriptVariable::kLiteral, ZQScriptVariable::kText, "two words"},
      {"'single'", ZQScriptVariable::kLiteral, ZQScriptVariable::kText, "single"},
      {"x.1", ZQScriptVariable::kVariable, ZQScriptVariable::kUnset, "x.1"},
      {"x.y", ZQScriptVariable::kDottedName, ZQScriptVariable::kUnset, "x.y"},
      {"s|3", ZQScriptVariable::kSubstring, ZQScriptVariable::kUnset, ""},
      {"hello", ZQScriptVariable::kVariable, ZQScriptVariable::kUnset, "hello"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.word);
    ZQScriptVariable& record = Var(c.word);
    EXPECT_EQ(record.RecordKind(), c.kind);
    EXPECT_EQ(record.ValueState(), c.state);
    EXPECT_EQ(record.Text(), c.text);
  }
  EXPECT_EQ(Var("007").Integer(), 7);
  EXPECT_EQ(Var("+5").Integer(), 5);
  EXPECT_DOUBLE_EQ(Var(".5").Real(), 0.5);
  // For dotted names and substrings Length counts the parts after the first, so "a.b.c" gives 2.
  EXPECT_EQ(Var("x.y").Length(), 1);
  EXPECT_EQ(Var("a.b.c").Length(), 2);
  EXPECT_EQ(Var("s|2|3").Length(), 2);
}

TEST_F(VariableTest, RandomDigitLiteral) {
  // A fixed seed makes the digits the same on every run, so the spread checked at the end can't
  // fail by chance.
  host::SeedRandom(7);
  ZQScriptVariable& question = Var("?");
  EXPECT_EQ(question.RecordKind(), ZQScriptVariable::kLiteral);
  std::string seen;
  for (int i = 0; i < 50; ++i) {
    std::string digit;
    // The result is -1 because a drawn digit comes from no variable in the table.
    EXPECT_EQ(question.Evaluate(digit), -1);
    ASSERT_EQ(digit.size(), 1u);
    ASSERT_TRUE(digit[0] >= '0' && digit[0] <= '9');
    if (seen.find(digit) == std::string::npos) seen += digit;
  }
  EXPECT_GT(seen.size(), 3u) << "drawn anew at every read";
}

TEST_F(VariableTest, DottedNamesReadTheVariableTheyName) {
  EXPECT_EQ(Text("score.i"), "score.i");  // i unset: the variable score.i
  Var("i").SetText("3");
  Var("score.3").SetText("hundred");
  // The part i is replaced by its text, so "score.i" becomes "score.3" and reads that variable.
  EXPECT_EQ(Text("score.i"), "hundred");
  std::string text;
  // Evaluate returns the index of the variable it ended at, not that of the dotted word, and
  // Resolve agrees.
  EXPECT_EQ(Var("score.i").Evaluate(text), table().Find("score.3"));
  EXPECT_EQ(table().Resolve(table().Find("score.i")), table().Find("score.3"));

  Var("y").SetText("2");
  Var("x.2").SetText("two");
  EXPECT_EQ(Text("x.y"), "two");
  Var("y").SetText("");  // a part whose text is empty adds nothing
  Var("x").SetText("plain");
  // With y empty nothing follows the x, so the word reads the variable x itself.
  EXPECT_EQ(Text("x.y"), "plain");
}

TEST_F(VariableTest, SubstringForms) {
  Var("s").SetText("abcdef");
  Var("two").SetText("2");
  struct Case {
    const char* word;
    const char* text;
  };
  // The form is word|start|count with positions from 1, so "s|2|3" takes b, c and d. A start of 0
  // acts as 1, and a missing count runs to the end. An empty start takes the count from the end,
  // so "s||2" gives "ef". Counts past the end are cut short, and either number may be a variable.
  const Case cases[] = {
      {"s|3", "cdef"},   {"s|2|3", "bcd"},   {"s||2", "ef"},      {"s|7", ""},       {"s|6", "f"},
      {"s|0", "abcdef"}, {"s|1", "abcdef"},  {"s|0|2", "ab"},     {"s|5|9", "ef"},   {"s|7|1", ""},
      {"s|2|0", ""},     {"s||9", "abcdef"}, {"s|two|two", "bc"}, {"'xyz'|2", "yz"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.word);
    EXPECT_EQ(Text(c.word), c.text);
  }
}

TEST_F(VariableTest, SettingTextClassifiesNumbers) {
  ZQScriptVariable& v = Var("v");
  struct Case {
    const char* text;
    State state;
    double number;
  };
  // The text is kept as written while the number is read from it: "1e3" stays "1e3" but counts as
  // 1000. The sign in "+x" makes it an integer, with the value 0.
  const Case cases[] = {
      {"12", ZQScriptVariable::kInteger, 12},
      {"abc", ZQScriptVariable::kText, 0},
      {"2.5", ZQScriptVariable::kReal, 2.5},
      {"-7", ZQScriptVariable::kInteger, -7},
      {"1e3", ZQScriptVariable::kInteger, 1000},
      {"+x", ZQScriptVariable::kInteger, 0},
      {"12345678901", ZQScriptVariable::kReal, 12345678901.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    v.SetText(c.text);
    EXPECT_EQ(v.ValueState(), c.state);
    EXPECT_EQ(v.Text(), c.text);
    EXPECT_DOUBLE_EQ(v.Real(), c.number);
  }
  v.SetReal(3.0);  // the previous text had more than 10 characters
  EXPECT_EQ(v.ValueState(), ZQScriptVariable::kReal);
  EXPECT_EQ(v.Text(), "3");
  v.SetReal(3.0);
  // The same call now gives an integer because the previous text is the short "3": the state
  // depends on what v held before.
  EXPECT_EQ(v.ValueState(), ZQScriptVariable::kInteger);
  // In binary floating point this sum is slightly more than 0.3, so the text must be rounded to
  // fewer digits than the value carries.
  v.SetReal(0.1 + 0.2);
  EXPECT_EQ(v.Text(), "0.3");
  v.SetInteger(-42);
  EXPECT_EQ(v.Text(), "-42");
  // An unset variable reads as its own name.
  v.Unset();
  EXPECT_EQ(v.Text(), "v");

  // Only variables can be set.
  ZQScriptVariable& literal = Var("5");
  literal.SetText("6");
  EXPECT_EQ(literal.Text(), "5");
}

TEST_F(VariableTest, IntegerReadingRoundsHalfDownAndSaturates) {
  struct Case {
    double real;
    int32_t integer;
  };
  // Halves go towards negative infinity, the same as ceil(x - 0.5): 2.5 gives ceil(2.0) = 2 and
  // -2.5 gives ceil(-3.0) = -3. Values out of range stop at the nearest limit, and NaN reads as 0.
  const Case cases[] = {{2.5, 2}, {-2.5, -3},         {-0.5, -1},          {2.6, 3},
                        {2.4, 2}, {1e300, INT32_MAX}, {-1e300, INT32_MIN}, {NAN, 0}};
  ZQScriptVariable& v = Var("v");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.real);
    v.SetReal(c.real);
    EXPECT_EQ(v.Integer(), c.integer);
  }
  v.SetText("abc");
  EXPECT_EQ(v.Integer(), 0);
  Var("w").SetText("99999999999");
  EXPECT_EQ(Var("w|1").Integer(), INT32_MAX);  // computed texts read like atoi, saturating
}

TEST_F(VariableTest, NumberedCopies) {
  // Both copies exist before x does, so adding x has to find them: the highest is 2 and the link
  // leads to x.1. The next copy is therefore x.3.
  table().Add("x.1");
  Var("x.2").SetText("b");
  const int x = table().Add("x");
  EXPECT_EQ(table().At(x)->HighestCopy(), 2);
  EXPECT_EQ(table().At(x)->Link(), table().Find("x.1"));
  const int third = table().AddCopy(x);
  EXPECT_EQ(table().At(third)->Name(), "x.3");
  EXPECT_EQ(table().At(x)->HighestCopy(), 3);

  const int y = table().Add("y");
  const int y1 = table().AddCopy(y);
  // Here y came first and had no link, so AddCopy has to set it when it makes y.1.
  EXPECT_EQ(table().At(y)->Link(), y1);
  EXPECT_EQ(table().At(y1)->Name(), "y.1");
}

// Ownership: an owner deletes its object when released; a borrower never
// does and owns its next object; a reference never deletes. Every holder sees
// a deleted object gone.
TEST_F(VariableTest, OwnersBorrowersAndReferences) {
  auto* object = new TestObject;
  ZQScriptVariable& owner = Var("owner");
  ZQScriptVariable& borrower = Var("borrower");
  ZQScriptVariable& receiver = *table().At(ZQScriptVariableTable::kReceiver);
  owner.BindObject(object);
  // Must come before BindObject: a new variable owns what it is given, and two owners would both
  // try to delete the object.
  borrower.SetBinding(ZQScriptVariable::kBorrows);
  borrower.BindObject(object);
  receiver.BindObject(object);
  EXPECT_EQ(owner.Text(), std::string(1, kObjectText));
  // RECEIVER stands earlier in the table and holds the object too, but the search passes over it
  // and names the owner.
  EXPECT_EQ(table().FindObjectVariable(object) ? *table().FindObjectVariable(object) : "", "owner");

  borrower.Unset();
  EXPECT_EQ(TestObject::destroyed, 0);
  EXPECT_EQ(borrower.BindingMode(), ZQScriptVariable::kOwns) << "an unset borrower owns its next object";
  receiver.Unset();
  EXPECT_EQ(TestObject::destroyed, 0);
  EXPECT_EQ(receiver.BindingMode(), ZQScriptVariable::kReference);

  // Needed again because Unset turned the borrower into a variable that owns.
  borrower.SetBinding(ZQScriptVariable::kBorrows);
  borrower.BindObject(object);
  receiver.BindObject(object);
  ZQWeak<ZQScriptObject> native(object);
  owner.SetText("5");  // reassigning the owner deletes the object
  EXPECT_EQ(TestObject::destroyed, 1);
  EXPECT_EQ(native.Get(), nullptr);
  EXPECT_EQ(borrower.Object(), nullptr);
  EXPECT_EQ(borrower.ValueState(), ZQScriptVariable::kUnset);
  EXPECT_EQ(borrower.Text(), "borrower");
  EXPECT_EQ(receiver.Object(), nullptr);
  EXPECT_EQ(receiver.Text(), "RECEIVER");
}

TEST_F(VariableTest, ReleaseObjectUnsetsEveryHolderAndTheOwnerDeletes) {
  auto* object = new TestObject;
  // A walk through the table meets the borrower first. Unsetting it must neither delete the object
  // nor stop the walk before the owner is reached.
  ZQScriptVariable& borrower = Var("early");  // listed before the owner
  borrower.SetBinding(ZQScriptVariable::kBorrows);
  borrower.BindObject(object);
  Var("late").BindObject(object);
  EXPECT_EQ(table().ReleaseObject(object, true), 1);
  EXPECT_EQ(TestObject::destroyed, 1);
  EXPECT_EQ(Var("early").ValueState(), ZQScriptVariable::kUnset);
  EXPECT_EQ(Var("late").ValueState(), ZQScriptVariable::kUnset);

  auto* kept = new TestObject;
  Var("holder").BindObject(kept);
  // With false the holder lets go without deleting, so the object still has to be destroyed by the
  // test.
  table().ReleaseObject(kept, false);
  EXPECT_EQ(TestObject::destroyed, 1);
  DestroyObject(kept);
}

TEST_F(VariableTest, TakingAnObjectLeavesItToTheCaller) {
  auto* object = new TestObject;
  Var("mine").BindObject(object);
  // Passing true takes the object over: the variable no longer owns it, and the Unset below
  // deletes nothing.
  EXPECT_EQ(table().FindObject("mine", true), object);
  Var("mine").Unset();
  EXPECT_EQ(TestObject::destroyed, 0);
  DestroyObject(object);
  EXPECT_EQ(table().FindObject("nothing", false), nullptr);
}

TEST_F(VariableTest, ReleasingTheTableSurvivesDestructorsThatCallBack) {
  auto* first = new TestObject;
  auto* second = new TestObject;
  // Runs in the middle of the table's Release and calls back into it. Releasing second starts that
  // object's own callback, which calls Release again inside the outer one. The lookup, the result
  // text and the new word then arrive while the table is being taken down.
  first->on_destroy = [&] {
    ZQScriptVariableTable& table = ZQScriptVariableTable::Get();
    table.ReleaseObject(second, true);
    table.FindObject("b", false);
    SetResultText("12");
    table.Add("late");
  };
  second->on_destroy = [] { ZQScriptVariableTable::Get().Release(); };
  Var("a").BindObject(first);
  Var("b").BindObject(second);
  // A borrower of first, so that the release also meets a holder that must not delete the object a
  // second time.
  Var("c").SetBinding(ZQScriptVariable::kBorrows);
  Var("c").BindObject(first);
  table().Release();
  // Each object is destroyed exactly once in spite of the nested calls, and the late Add must not
  // bring the table back to life.
  EXPECT_EQ(TestObject::destroyed, 2);
  EXPECT_FALSE(table().IsInitialized());
  EXPECT_EQ(table().At(0), nullptr);
}

TEST_F(VariableTest, MarkChangedResolvesDottedNames) {
  Var("i").SetText("4");
  const int four = table().Add("list.4");
  // The variable list.4 exists, but MarkChanged doesn't add the dotted word as Var would, so it
  // finds nothing to resolve.
  EXPECT_EQ(table().MarkChanged("list.i"), -1) << "only names in the table";
  table().Add("list.i");
  // With i at 4 the mark lands on list.4, and the index returned is that variable's, not the index
  // of "list.i".
  EXPECT_EQ(table().MarkChanged("list.i"), four);
  bool changed = false;
  table().ObjectAt(four, &changed, false);
  EXPECT_TRUE(changed);
  table().At(four)->SetText("x");
  // A variable that has just been given a text doesn't count as changed.
  EXPECT_FALSE(table().At(four)->Changed());
}
