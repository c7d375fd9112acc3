#pragma once
// Callback objects. The engine stores each callback (commands, property
// accessors, event hooks, idle tasks, sound and file-cache notices) as a
// ZQFunctor: a free function plus a user value (ZQFunctionBinder), or an
// object plus a member function (ZQMemberBinder), or an object that may be
// destroyed first, held weakly (ZQOwnerCall). Holders keep a Clone of what
// they are given, so a functor on the caller's stack is fine to pass;
// ZQHeldFunctor does that for them.
#include <cstdint>
#include <functional>
#include <memory>
#include <utility>

#include "engine/platform/lifetime.h"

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

// The member binder's counterpart for an owner that may be destroyed before
// the call comes (an object a script may delete, which hands its callback to
// a sound, an animation, a trinket or an idle task): it holds the owner
// weakly and does nothing once the owner is gone. It calls a member without
// an argument, a member with the value it stores, or a body given the owner.
// The caller's argument is not used. The call may delete the functor, which
// it touches no more once the call has begun.
template <class Owner>
class ZQOwnerCall final : public ZQFunctor {
 public:
  using Plain = void (Owner::*)();
  using WithValue = void (Owner::*)(ZQValue);
  using Body = std::function<void(Owner&)>;

  ZQOwnerCall(Owner* owner, Plain member) : owner_(owner), plain_(member) {}
  ZQOwnerCall(Owner* owner, WithValue member, ZQValue stored) : owner_(owner), with_value_(member), stored_(stored) {}
  ZQOwnerCall(Owner* owner, Body body) : owner_(owner), body_(std::make_shared<const Body>(std::move(body))) {}

  void InvokeWith(ZQValue) override { Invoke(); }
  void Invoke() override {
    Owner* owner = owner_.Get();
    if (!owner) return;
    if (plain_) {
      (owner->*plain_)();
    } else if (with_value_) {
      (owner->*with_value_)(stored_);
    } else if (const std::shared_ptr<const Body> body = body_) {
      (*body)(*owner);
    }
  }
  ZQFunctor* Clone() const override { return new ZQOwnerCall(*this); }
  void* GetTarget() const override { return owner_.Get(); }
  // The owner, null once it is gone, and the value stored for a member that takes one.
  Owner* Target() const { return owner_.Get(); }
  ZQValue Stored() const { return stored_; }

 private:
  ZQWeak<Owner> owner_;
  Plain plain_ = nullptr;
  WithValue with_value_ = nullptr;
  ZQValue stored_ = 0;
  std::shared_ptr<const Body> body_;  // shared by clones; kept alive through a call that deletes the functor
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
