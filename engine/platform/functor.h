#pragma once
// Callback objects. The engine stores each callback (commands, property
// accessors, event hooks, idle tasks, sound and file-cache notices) as a
// ZQFunctor: a free function plus a user value (ZQFunctionBinder), or an
// object plus a member function (ZQMemberBinder). Holders keep a Clone of
// what they are given, so a functor on the caller's stack is fine to pass;
// ZQHeldFunctor does that for them.
#include <cstdint>
#include <memory>

// The value a callback carries: an integer or a pointer.
using ZQValue = intptr_t;

class ZQFunctor {
 public:
  virtual ~ZQFunctor() = default;
  // Calls the bound function with the caller's argument.
  virtual void InvokeWith(ZQValue argument) = 0;
  // Calls the bound function with the value stored in the functor.
  virtual void Invoke() = 0;
  virtual ZQFunctor* Clone() const = 0;
  virtual void SetTarget(void*) {}
  virtual void* GetTarget() const { return nullptr; }
  // Whether invoking it may do anything; a functor that only passes the call
  // on to an empty slot says no.
  virtual bool MayAct() const { return true; }
};

class ZQFunctionBinder : public ZQFunctor {
 public:
  using Function = void (*)(ZQValue);

  ZQFunctionBinder(Function function, ZQValue user_value) : user_value_(user_value), function_(function) {}

  void InvokeWith(ZQValue argument) override {
    if (function_) function_(argument);
  }
  void Invoke() override {
    if (function_) function_(user_value_);
  }
  ZQFunctor* Clone() const override { return new ZQFunctionBinder(*this); }

 private:
  ZQValue user_value_;
  Function function_;
};

// Binds an object of class Owner to a member function without an argument, or
// to one taking a ZQValue (called with the caller's argument, or with the
// stored argument by Invoke).
template <class Owner>
class ZQMemberBinder : public ZQFunctor {
 public:
  using Plain = void (Owner::*)();
  using WithArgument = void (Owner::*)(ZQValue);

  ZQMemberBinder(Owner* target, Plain member) : target_(target), plain_(member) {}
  ZQMemberBinder(Owner* target, WithArgument member, ZQValue stored_argument = 0)
      : stored_argument_(stored_argument), target_(target), with_argument_(member) {}

  void InvokeWith(ZQValue argument) override {
    if (!target_) return;
    if (plain_) {
      (target_->*plain_)();
    } else if (with_argument_) {
      (target_->*with_argument_)(argument);
    }
  }
  void Invoke() override { InvokeWith(stored_argument_); }
  ZQFunctor* Clone() const override { return new ZQMemberBinder(*this); }
  void SetTarget(void* target) override { target_ = static_cast<Owner*>(target); }
  void* GetTarget() const override { return target_; }

 private:
  ZQValue stored_argument_ = 0;
  Owner* target_ = nullptr;
  Plain plain_ = nullptr;
  WithArgument with_argument_ = nullptr;
};

// A holder's own copy of a callback: setting one stores a clone of it and
// deletes the copy held before; destroying the holder deletes its copy. A
// copy replaced by its own call (a hook that installs another) lives until
// that call returns.
class ZQHeldFunctor {
 public:
  ZQHeldFunctor() = default;
  explicit ZQHeldFunctor(const ZQFunctor* functor) { Set(functor); }
  ZQHeldFunctor(const ZQHeldFunctor& other) { Set(other.Get()); }
  ZQHeldFunctor& operator=(const ZQHeldFunctor& other) {
    Set(other.Get());
    return *this;
  }
  ZQHeldFunctor(ZQHeldFunctor&&) noexcept = default;
  ZQHeldFunctor& operator=(ZQHeldFunctor&&) noexcept = default;

  // Stores a clone of `functor`, or nothing when it is null.
  void Set(const ZQFunctor* functor) { held_.reset(functor ? functor->Clone() : nullptr); }
  ZQFunctor* Get() const { return held_.get(); }
  explicit operator bool() const { return held_ != nullptr; }

  void Invoke() {
    if (std::shared_ptr<ZQFunctor> running = held_) running->Invoke();
  }
  void InvokeWith(ZQValue argument) {
    if (std::shared_ptr<ZQFunctor> running = held_) running->InvokeWith(argument);
  }

 private:
  std::shared_ptr<ZQFunctor> held_;
};
