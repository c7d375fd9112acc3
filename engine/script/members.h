#pragma once
// Typed script members. A script class declares its properties and methods
// with plain member functions, or with captureless lambdas that take the
// object, instead of functors over ZQValue:
//
//   void RText::RegisterMembers() {
//     ZQTrinket::RegisterMembers();
//     ZQScriptMembers<RText> members(*this);
//     members.Property("text", &RText::SetText, &RText::Text)       // text in, text out
//         .Property("size", &RText::SetSize, &RText::Size)          // int32_t in, number out
//         .ReadOnlyProperty("lines", &RText::LineCount)
//         .Method("clear", [](RText& text) { text.Clear(); })
//         .Event("finished");
//   }
//
// A setter takes the text the script wrote (const char* or std::string_view),
// that text read as an integer (int32_t, the saturating atoi rule of
// script_args.h), or an argument struct
// (script_args.h) read from every value written after the property's name; a
// getter returns an integer, a real or a text (const char*, std::string_view
// or std::string), which is written into the shared member buffer here. A
// method takes the object alone, or the object and an argument struct that is
// read from the argument list before the call:
//
//     .Method("colorCycling", [](RTimer& timer, const ColorCyclingArgs& args) { ... })
//
// Underneath, every accessor is a ZQFunctor bound to the object, so the
// member model stays as it is: copies of an object (CopyScriptObject) get
// accessors retargeted at the copy.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <type_traits>

#include "engine/platform/functor.h"
#include "engine/script/command.h"
#include "engine/script/numbers.h"
#include "engine/script/object.h"
#include "engine/script/script_args.h"

namespace script_members {

// Writes a getter's result into the shared member buffer.
template <class Value>
void WriteValue(ZQValue buffer, const Value& value) {
  if constexpr (std::is_same_v<Value, bool>) {
    WriteScriptMemberText(buffer, value ? "1" : "0");
  } else if constexpr (std::is_integral_v<Value> || std::is_enum_v<Value>) {
    WriteScriptMemberText(buffer, script_numbers::FormatInteger(static_cast<int64_t>(value)));
  } else if constexpr (std::is_floating_point_v<Value>) {
    WriteScriptMemberText(buffer, script_numbers::FormatReal(static_cast<double>(value)));
  } else if constexpr (std::is_convertible_v<Value, const char*>) {
    const char* text = value;
    WriteScriptMemberText(buffer, text ? std::string_view(text) : std::string_view());
  } else {
    static_assert(std::is_convertible_v<const Value&, std::string_view>, "a getter returns a number or a text");
    WriteScriptMemberText(buffer, std::string_view(value));
  }
}

// A functor bound to one script object and one callable. Targets travel as
// ZQScriptObject pointers (what CopyScriptObject hands to SetTarget), so the
// cast back to the owner is right whatever the owner's base classes are.
template <class Owner, class Callable>
class BoundAccessor : public ZQFunctor {
 public:
  BoundAccessor(Owner* owner, Callable callable) : owner_(owner), callable_(callable) {}
  void SetTarget(void* target) override { owner_ = static_cast<Owner*>(static_cast<ZQScriptObject*>(target)); }
  void* GetTarget() const override { return static_cast<ZQScriptObject*>(owner_); }

 protected:
  Owner* owner_;
  Callable callable_;
};

// A property setter: called with the text pointer.
template <class Owner, class Callable>
class Setter final : public BoundAccessor<Owner, Callable> {
 public:
  using BoundAccessor<Owner, Callable>::BoundAccessor;
  void InvokeWith(ZQValue argument) override {
    if (!this->owner_) return;
    const char* text = reinterpret_cast<const char*>(argument);
    if (!text) text = "";
    if constexpr (std::is_invocable_v<Callable&, Owner&, const char*>) {
      std::invoke(this->callable_, *this->owner_, text);
    } else if constexpr (std::is_invocable_v<Callable&, Owner&, int32_t>) {
      std::invoke(this->callable_, *this->owner_, script_numbers::ReadInteger(text));
    } else {
      using Args = typename script_args::SecondParameter<Callable>::type;
      static_assert(std::is_invocable_v<Callable&, Owner&, const Args&>,
                    "a setter takes a text, an int32_t or an argument struct");
      std::invoke(this->callable_, *this->owner_, ReadPropertyArgs<Args>(text));
    }
  }
  void Invoke() override {}
  ZQFunctor* Clone() const override { return new Setter(*this); }
};

// A property getter: called with the address of the shared member buffer.
template <class Owner, class Callable>
class Getter final : public BoundAccessor<Owner, Callable> {
 public:
  using BoundAccessor<Owner, Callable>::BoundAccessor;
  void InvokeWith(ZQValue buffer) override {
    if (this->owner_) WriteValue(buffer, std::invoke(this->callable_, *this->owner_));
  }
  void Invoke() override {}
  ZQFunctor* Clone() const override { return new Getter(*this); }
};

// A method: runs the callable; its arguments are in the argument list.
template <class Owner, class Callable>
class Method final : public BoundAccessor<Owner, Callable> {
 public:
  using BoundAccessor<Owner, Callable>::BoundAccessor;
  void InvokeWith(ZQValue) override { Invoke(); }
  void Invoke() override {
    if (!this->owner_) return;
    if constexpr (std::is_invocable_v<Callable&, Owner&>) {
      std::invoke(this->callable_, *this->owner_);
    } else {
      using Args = typename script_args::SecondParameter<Callable>::type;
      static_assert(std::is_invocable_v<Callable&, Owner&, const Args&>,
                    "a method takes the object, or the object and an argument struct");
      std::invoke(this->callable_, *this->owner_, ReadScriptArgs<Args>());
    }
  }
  ZQFunctor* Clone() const override { return new Method(*this); }
};

}  // namespace script_members

// Declares the members of one object; each call adds one member (AddMember
// rules: a member of the same name, of any kind, is replaced).
template <class Owner>
class ZQScriptMembers {
  static_assert(std::is_base_of_v<ZQScriptObject, Owner>, "members belong to script objects");

 public:
  explicit ZQScriptMembers(Owner& owner) : owner_(owner) {}

  template <class SetterCallable, class GetterCallable>
  ZQScriptMembers& Property(std::string_view name, SetterCallable setter, GetterCallable getter) {
    script_members::Setter<Owner, SetterCallable> set(&owner_, setter);
    script_members::Getter<Owner, GetterCallable> get(&owner_, getter);
    owner_.AddProperty(name, &set, &get);
    return *this;
  }
  // Setting it changes nothing (SetScriptProperty gives 0).
  template <class GetterCallable>
  ZQScriptMembers& ReadOnlyProperty(std::string_view name, GetterCallable getter) {
    script_members::Getter<Owner, GetterCallable> get(&owner_, getter);
    owner_.AddProperty(name, nullptr, &get);
    return *this;
  }
  // Reading it gives whatever the shared buffer last held, as for every property without getter.
  template <class SetterCallable>
  ZQScriptMembers& WriteOnlyProperty(std::string_view name, SetterCallable setter) {
    script_members::Setter<Owner, SetterCallable> set(&owner_, setter);
    owner_.AddProperty(name, &set, nullptr);
    return *this;
  }
  template <class MethodCallable>
  ZQScriptMembers& Method(std::string_view name, MethodCallable method) {
    script_members::Method<Owner, MethodCallable> call(&owner_, method);
    owner_.AddMethod(name, &call);
    return *this;
  }
  // The method that a `play` statement without a method name calls.
  template <class MethodCallable>
  ZQScriptMembers& DefaultMethod(MethodCallable method) {
    return Method("default", method);
  }
  ZQScriptMembers& Event(std::string_view name) {
    owner_.AddEvent(name);
    return *this;
  }

 private:
  Owner& owner_;
};
