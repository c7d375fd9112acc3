#pragma once
// A callback that runs a test's function: with the argument it is invoked
// with when the function takes one (Invoke passes 0), else without.
#include <functional>
#include <utility>

#include "engine/platform/functor.h"

class CallFunction : public ZQFunctor {
 public:
  explicit CallFunction(std::function<void()> call) : call_([call = std::move(call)](ZQValue) { call(); }) {}
  explicit CallFunction(std::function<void(ZQValue)> call) : call_(std::move(call)) {}
  void InvokeWith(ZQValue argument) override { call_(argument); }
  void Invoke() override { call_(0); }
  ZQFunctor* Clone() const override { return new CallFunction(*this); }

 private:
  std::function<void(ZQValue)> call_;
};
