#pragma once
// A native handler that the learning activities give to their pictures, hot
// spots and groups: it calls the activity while the activity lives, and does
// nothing once the activity is gone (a script may drop it in one of its own
// events while the picture that got the click is still being served).
#include <functional>
#include <utility>

#include "engine/platform/functor.h"
#include "engine/platform/lifetime.h"

template <class Activity>
class ActivityHandler final : public ZQFunctor {
 public:
  ActivityHandler(Activity* activity, std::function<void(Activity&)> body)
      : activity_(activity), body_(std::move(body)) {}

  void InvokeWith(ZQValue) override { Invoke(); }
  void Invoke() override {
    if (Activity* activity = activity_.Get()) body_(*activity);
  }
  ZQFunctor* Clone() const override { return new ActivityHandler(*this); }

 private:
  ZQWeak<Activity> activity_;
  std::function<void(Activity&)> body_;
};
