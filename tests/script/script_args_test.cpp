/*
 * Checks how argument structs are filled from the shared script argument list. A struct's Visit
 * method names its fields in the order they are read, and its initial values are what left-out
 * arguments keep. The tests fill the list through PushArgs and then either read a struct directly
 * or let a command, a method or a property setter receive one already filled.
 */
#include <gtest/gtest.h>

#include <climits>
#include <optional>
#include <string>
#include <vector>

#include "engine/script/command.h"
#include "engine/script/members.h"
#include "engine/script/script_args.h"
#include "tests/script/test_objects.h"

namespace {

// Has one field of each kind the reader knows apart here, with defaults that mostly differ from 0
// so that a default is not mistaken for a text read as 0.
struct PlacementArgs {
  int32_t x = 0;
  int32_t y = 7;
  double scale = 1.5;
  std::string label = "none";
  // Stays empty when the argument is left out, which sets that case apart from a written 0.
  std::optional<int32_t> z;
  ScriptArgsRest rest;
  // The order of the calls is the order in the list. The rest comes last because it takes whatever
  // remains. Being a template, the method serves reading values and collecting names alike.
  template <class Visitor>
  void Visit(Visitor& visit) {
    visit("x", x);
    visit("y", y);
    visit("scale", scale);
    visit("label", label);
    visit("z", z);
    visit("rest", rest);
  }
};

void PushArgs(const std::vector<std::string>& texts) {
  ClearScriptArgs();
  for (const std::string& text : texts) PushScriptArg(text);
}

// std::to_string prints a double with six decimals, so 1.5 becomes "1.500000". An absent z shows
// as "-". Each remaining text is followed by ";", which keeps empty ones visible: "a", "" and "b"
// give "[a;;b;]".
std::string Shape(const PlacementArgs& args) {
  std::string shape = std::to_string(args.x) + " " + std::to_string(args.y) + " " + std::to_string(args.scale) + " " +
                      args.label + " " + (args.z ? std::to_string(*args.z) : "-") + " [";
  for (const std::string& text : args.rest.texts) shape += text + ";";
  return shape + "]";
}

TEST(ScriptArgs, EachKindReadsByItsRuleAndLeftOutArgumentsKeepTheirDefaults) {
  struct Case {
    std::vector<std::string> texts;
    const char* shape;
  };
  // A text that is present but has no digits counts as given: "x" turns scale into 0 and not into
  // its default 1.5. In the last row four empty texts keep their defaults while "0" sets z, so the
  // shape shows 0 and not "-".
  const Case cases[] = {
      {{}, "0 7 1.500000 none - []"},
      {{"12", "-3", "2.25", "sun", "4", "a", "", "b"}, "12 -3 2.250000 sun 4 [a;;b;]"},
      // The platform's atoi: overflow saturates, text without digits reads 0.
      {{"3000000000", "-3000000000"}, "2147483647 -2147483648 1.500000 none - []"},
      {{"  -7x", "abc", "x"}, "-7 0 0.000000 none - []"},
      // An empty text in the middle is left out too.
      {{"", "", "", "", "0"}, "0 7 1.500000 none 0 []"},
  };
  for (const Case& c : cases) {
    PushArgs(c.texts);
    EXPECT_EQ(Shape(ReadScriptArgs<PlacementArgs>()), c.shape) << c.shape;
  }
  EXPECT_EQ(ScriptArgNames<PlacementArgs>(), (std::vector<std::string>{"x", "y", "scale", "label", "z", "rest"}));
}

struct PairArgs {
  int32_t first = 0;
  // Not 0, so that a left-out second value shows in the sums below.
  int32_t second = -1;
  template <class Visitor>
  void Visit(Visitor& visit) {
    visit("first", first);
    visit("second", second);
  }
};

class Counter : public ZQScriptObject {
 public:
  ZQScriptObject* Clone() override { return nullptr; }
  void RegisterMembers() override {
    ZQScriptMembers<Counter> members(*this);
    // The method adds to total while the setter below replaces it, so the setter's results do not
    // depend on earlier calls.
    members.Method("add", [](Counter& counter, const PairArgs& args) { counter.total += args.first * args.second; })
        .WriteOnlyProperty(
            "pair", [](Counter& counter, const PairArgs& args) { counter.total = args.first * 100 + args.second; });
  }
  int32_t total = 0;
};

int32_t command_total = 0;
void AddCommand(const PairArgs& args) { command_total = args.first + args.second; }

TEST(ScriptArgs, CommandsMethodsAndSettersReadTheirStructs) {
  const auto counter = MakeOwned<Counter>();
  counter->RegisterMembers();
  PushArgs({"3", "4"});
  counter->CallScriptMethod("add");
  // 3 * 4 added to a total of 0.
  EXPECT_EQ(counter->total, 12);

  // A setter's struct takes the earlier values from the list, then the one it received.
  PushArgs({"5"});
  counter->SetScriptProperty("pair", "6");
  EXPECT_EQ(counter->total, 506);
  PushArgs({});
  // With an empty list the received value fills the first field and second keeps -1: 6 * 100 - 1 =
  // 599.
  counter->SetScriptProperty("pair", "6");
  EXPECT_EQ(counter->total, 599);

  RegisterScriptCommand("AddPair", AddCommand);
  PushArgs({"20"});
  FindScriptCommand("AddPair")->handler->Invoke();
  // Only first was given, so the sum is 20 - 1.
  EXPECT_EQ(command_total, 19);
  ReleaseScriptCommands();
}

struct ObjectArgs {
  ZQScriptObject* object = nullptr;
  template <class Visitor>
  void Visit(Visitor& visit) {
    visit("object", object);
  }
};

TEST(ScriptArgs, AnObjectArgumentIsWhatTheNamedVariableHolds) {
  ScriptTableScope scope;
  auto* held = new TestObject;
  scope.Var("bird").BindObject(held);
  scope.Var("word").SetText("sky");
  // Null is expected in three different cases: the variable holds text, no variable of that name
  // was set, and the name is empty.
  for (const auto& [name, expected] :
       {std::pair<const char*, ZQScriptObject*>{"bird", held}, {"word", nullptr}, {"nobody", nullptr}, {"", nullptr}}) {
    PushArgs({name});
    EXPECT_EQ(ReadScriptArgs<ObjectArgs>().object, expected) << name;
  }
}

struct BoxAndListArgs {
  ScriptRectArgs box;
  ScriptPointArgs at;
  ScriptArgsRest numbers;
  template <class Visitor>
  void Visit(Visitor& visit) {
    // The groups pass the same visitor on, so their fields are read in place: four numbers for the
    // box, two for the point, then the rest.
    box.Visit(visit);
    at.Visit(visit);
    visit("numbers", numbers);
  }
};

std::string Joined(const std::vector<int32_t>& numbers) {
  std::string text;
  for (int32_t number : numbers) text += std::to_string(number) + ";";
  return text;
}

TEST(ScriptArgs, SharedGroupsTakeTheirPlaceInTheListAndNumberListsEndAsWritten) {
  EXPECT_EQ(ScriptArgNames<BoxAndListArgs>(),
            (std::vector<std::string>{"left", "top", "right", "bottom", "x", "y", "numbers"}));
  // The two expected texts differ only when an empty text is among the numbers: Integers() reads
  // it as 0 and goes on, IntegersUpToEmpty() stops there.
  struct Case {
    std::vector<std::string> texts;
    const char* every;        // Integers()
    const char* up_to_empty;  // IntegersUpToEmpty()
  };
  const Case cases[] = {
      {{"1", "2", "3", "4", "5", "6"}, "", ""},
      {{"1", "2", "3", "4", "5", "6", "7", "x", "3000000000"}, "7;0;2147483647;", "7;0;2147483647;"},
      // An empty text ends a list that stops where the script stopped writing.
      {{"1", "2", "3", "4", "5", "6", "7", "", "9"}, "7;0;9;", "7;"},
      {{"1", "2", "3", "4", "5", "6", "", "8"}, "0;8;", ""},
  };
  for (const Case& c : cases) {
    PushArgs(c.texts);
    const auto args = ReadScriptArgs<BoxAndListArgs>();
    // The first six texts are the same in each row, so the box and the point must not change with
    // the list behind them.
    EXPECT_EQ(args.box.Rect(), ZQRect(1, 2, 3, 4));
    EXPECT_EQ(args.at.Point(), ZQPoint(5, 6));
    EXPECT_EQ(Joined(args.numbers.Integers()), c.every) << c.every;
    EXPECT_EQ(Joined(args.numbers.IntegersUpToEmpty()), c.up_to_empty) << c.every;
  }
}

}  // namespace
