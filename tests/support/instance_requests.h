#pragma once
// Waiting for a single-instance request: the running copy reads requests on
// a thread of its own, so a test serves them until the outcome it expects
// shows, for a few seconds at most.
#include <chrono>
#include <functional>
#include <thread>

#include "host/single_instance.h"

// Serves the instance's requests until `done` holds; false when it never did.
inline bool ServeUntil(host::SingleInstance& instance, const std::function<bool()>& done) {
  const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  for (;;) {
    instance.ServeRequests();
    if (done()) return true;
    if (std::chrono::steady_clock::now() > give_up) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
}
