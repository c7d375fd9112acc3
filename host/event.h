#pragma once
// An auto-reset event: Set wakes one waiter (or lets the next wait pass) and
// the event resets itself as that waiter returns. The engine's worker threads
// and the user-interface thread hand work to each other with such events.
#include <condition_variable>
#include <mutex>

namespace host {

class AutoResetEvent {
 public:
  explicit AutoResetEvent(bool signalled = false) : signalled_(signalled) {}
  AutoResetEvent(const AutoResetEvent&) = delete;
  AutoResetEvent& operator=(const AutoResetEvent&) = delete;

  void Set();
  // Blocks until the event is set, then resets it.
  void Wait();
  // Resets the event and returns true when it was set; never blocks.
  bool TryWait();

 private:
  std::mutex mutex_;
  std::condition_variable condition_;
  bool signalled_;
};

}  // namespace host
