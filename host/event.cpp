/*
 * Keeps one flag under a mutex, so several Sets before a wait count as one and let a single waiter
 * through.
 */
#include "host/event.h"

namespace host {

void AutoResetEvent::Set() {
  {
    std::lock_guard lock(mutex_);
    signalled_ = true;
  }
  condition_.notify_one();
}

void AutoResetEvent::Wait() {
  std::unique_lock lock(mutex_);
  condition_.wait(lock, [this] { return signalled_; });
  signalled_ = false;
}

bool AutoResetEvent::TryWait() {
  std::lock_guard lock(mutex_);
  const bool was_set = signalled_;
  signalled_ = false;
  return was_set;
}

}  // namespace host
