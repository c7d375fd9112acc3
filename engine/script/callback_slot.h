#pragma once
// A slot for one owned callback that its own call may replace or clear: a
// trinket's mouse-up handler that installs another handler, a hook that
// removes itself. The callback being called stays alive until its call
// returns, and is freed then if the slot no longer holds it.
#include <memory>

#include "engine/platform/functor.h"

class ZQCallbackSlot {
 public:
  ZQCallbackSlot() = default;
  // A copy holds its own clone of the callback.
  ZQCallbackSlot(const ZQCallbackSlot& other) { Set(other.Get()); }
  ZQCallbackSlot& operator=(const ZQCallbackSlot& other) {
    if (this != &other) Set(other.Get());
    return *this;
  }

  // Stores a clone of the callback, or nothing for null.
  void Set(const ZQFunctor* callback) { held_.reset(callback ? callback->Clone() : nullptr); }
  void Clear() { held_.reset(); }
  ZQFunctor* Get() const { return held_.get(); }
  explicit operator bool() const { return held_ != nullptr; }

  // False when the slot is empty.
  bool Invoke() {
    std::shared_ptr<ZQFunctor> running = held_;
    if (!running) return false;
    running->Invoke();
    return true;
  }
  bool InvokeWith(ZQValue argument) {
    std::shared_ptr<ZQFunctor> running = held_;
    if (!running) return false;
    running->InvokeWith(argument);
    return true;
  }

 private:
  std::shared_ptr<ZQFunctor> held_;
};
