#pragma once
// Script arguments read typed. A command, method, factory or setter declares
// its parameters once, as a struct whose Visit names every field in the order
// scripts write them; a field's type is the parameter's kind and its initial
// value the default that an argument left out (an empty text) keeps:
//
//   struct ColorCyclingArgs {
//     int32_t first = 0;
//     int32_t blocks = 0;
//     int32_t step = 0;
//     template <class Visitor>
//     void Visit(Visitor& visit) {
//       visit("first", first);
//       visit("blocks", blocks);
//       visit("step", step);
//     }
//   };
//
//   void ColorCyclingCommand(const ColorCyclingArgs& args);
//   RegisterScriptCommand("ColorCycling", ColorCyclingCommand);
//   members.Method("colorCycling", [](RTimer& timer, const ColorCyclingArgs& args) { ... });
//
// Kinds:
// - int32_t: the atoi rule (blanks, a sign, digits; 0 for any other text),
//   saturating at INT_MAX and INT_MIN as the platform's atoi does.
// - double: the "%lf" rule, 0 for a text without a number.
// - std::string: the text as written.
// - std::optional<int32_t>, std::optional<std::string>: unset when left out.
// - ZQScriptObject*: the object that the script variable of that name holds,
//   null when it holds none.
// - ScriptArgsRest: every text left in the list (for forms that a factory
//   tells apart by how many arguments it got, and for lists of numbers).
//
// Parameter groups that many members share (a point, a rectangle) are structs
// of their own that an argument struct visits as part of its list.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "engine/platform/geometry.h"
#include "engine/script/command.h"

class ZQScriptObject;

struct ScriptArgsRest {
  std::vector<std::string> texts;
  // Every text read as an integer (an empty one as 0).
  std::vector<int32_t> Integers() const;
  // The texts before the first empty one, read as integers: a list that ends
  // where the script stopped writing.
  std::vector<int32_t> IntegersUpToEmpty() const;
};

// Every value a script wrote after a property's name, for a setter whose
// values mean something by how many there are: the earlier ones from the
// argument list, the setter's own last (so there is always one).
struct ScriptValuesArgs {
  ScriptArgsRest values;
  template <class Visitor>
  void Visit(Visitor& visit) {
    visit("values", values);
  }
};

struct ScriptPointArgs {
  int32_t x = 0;
  int32_t y = 0;
  ZQPoint Point() const { return ZQPoint(x, y); }
  template <class Visitor>
  void Visit(Visitor& visit) {
    visit("x", x);
    visit("y", y);
  }
};

struct ScriptRectArgs {
  int32_t left = 0;
  int32_t top = 0;
  int32_t right = 0;
  int32_t bottom = 0;
  ZQRect Rect() const { return ZQRect(left, top, right, bottom); }
  template <class Visitor>
  void Visit(Visitor& visit) {
    visit("left", left);
    visit("top", top);
    visit("right", right);
    visit("bottom", bottom);
  }
};

namespace script_args {

// The object a script variable of this name holds, or null.
ZQScriptObject* ObjectNamed(std::string_view name);
int32_t ReadInteger(std::string_view text);
double ReadReal(std::string_view text);

// Where the texts come from: the shared argument list, or a list of values
// that a property setter collected.
class Source {
 public:
  virtual ~Source() = default;
  // The next text; empty when none is left.
  virtual std::string Next() = 0;
  virtual std::vector<std::string> Rest() = 0;
};

class ArgumentListSource final : public Source {
 public:
  std::string Next() override { return NextScriptArg(); }
  std::vector<std::string> Rest() override;
};

class ValuesSource final : public Source {
 public:
  explicit ValuesSource(std::vector<std::string> values) : values_(std::move(values)) {}
  std::string Next() override { return next_ < values_.size() ? values_[next_++] : std::string(); }
  std::vector<std::string> Rest() override;

 private:
  std::vector<std::string> values_;
  size_t next_ = 0;
};

// Reads one field per parameter from a source, by the field's kind.
class Reader {
 public:
  explicit Reader(Source& source) : source_(source) {}

  template <class Field>
  void operator()(std::string_view /*name*/, Field& field) {
    if constexpr (std::is_same_v<Field, ScriptArgsRest>) {
      field.texts = source_.Rest();
    } else {
      const std::string text = source_.Next();
      if (text.empty()) return;  // left out: the default stays
      Assign(text, field);
    }
  }

 private:
  static void Assign(const std::string& text, int32_t& field) { field = ReadInteger(text); }
  static void Assign(const std::string& text, double& field) { field = ReadReal(text); }
  static void Assign(const std::string& text, std::string& field) { field = text; }
  static void Assign(const std::string& text, std::optional<int32_t>& field) { field = ReadInteger(text); }
  static void Assign(const std::string& text, std::optional<std::string>& field) { field = text; }
  static void Assign(const std::string& text, ZQScriptObject*& field) { field = ObjectNamed(text); }

  Source& source_;
};

// The parameter names of an argument struct, in order.
class NameLister {
 public:
  template <class Field>
  void operator()(std::string_view name, Field& /*field*/) {
    names.emplace_back(name);
  }
  std::vector<std::string> names;
};

// The type of the second parameter of a callable's call operator (or of a
// member function), for members and commands that take an argument struct.
template <class Callable>
struct SecondParameter : SecondParameter<decltype(&Callable::operator())> {};
template <class R, class C, class A, class B>
struct SecondParameter<R (C::*)(A, B) const> {
  using type = std::decay_t<B>;
};
template <class R, class C, class A, class B>
struct SecondParameter<R (C::*)(A, B)> {
  using type = std::decay_t<B>;
};
template <class R, class C, class B>
struct SecondParameter<R (C::*)(B)> {
  using type = std::decay_t<B>;
};
template <class R, class C, class B>
struct SecondParameter<R (C::*)(B) const> {
  using type = std::decay_t<B>;
};

}  // namespace script_args

// Reads the struct's parameters from the shared argument list, one text each.
template <class Args>
Args ReadScriptArgs() {
  Args args;
  script_args::ArgumentListSource source;
  script_args::Reader reader(source);
  args.Visit(reader);
  return args;
}

// Reads the struct's parameters from the values a script wrote after a
// property's name: the earlier ones from the argument list, then `last`,
// which the setter received.
template <class Args>
Args ReadPropertyArgs(const char* last) {
  std::vector<std::string> values;
  for (const char* value = NextScriptArg(); *value; value = NextScriptArg()) values.emplace_back(value);
  values.emplace_back(last ? last : "");
  Args args;
  script_args::ValuesSource source(std::move(values));
  script_args::Reader reader(source);
  args.Visit(reader);
  return args;
}

// The names an argument struct declares, in the order scripts write them.
template <class Args>
std::vector<std::string> ScriptArgNames() {
  Args args;
  script_args::NameLister lister;
  args.Visit(lister);
  return lister.names;
}

// A command handler that takes an argument struct, read before each call.
template <class Args>
class ZQTypedCommand final : public ZQFunctor {
 public:
  using Handler = void (*)(const Args&);
  explicit ZQTypedCommand(Handler handler) : handler_(handler) {}
  void InvokeWith(ZQValue) override { Invoke(); }
  void Invoke() override { handler_(ReadScriptArgs<Args>()); }
  ZQFunctor* Clone() const override { return new ZQTypedCommand(*this); }

 private:
  Handler handler_;
};

template <class Args>
void RegisterScriptCommand(const char* name, void (*handler)(const Args&)) {
  const ZQTypedCommand<Args> command(handler);
  RegisterScriptCommand(name, &command);
}
