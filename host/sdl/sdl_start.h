#pragma once
// SDL's subsystems start and stop on more than one thread: the display's on
// the main thread, the sound device's on the thread that opens it (so that
// SDL's probing of the sound servers holds back no frame). SDL may not start
// or stop two of them at once, nor open two sound devices at once: each such
// call is made holding this lock.
#include <mutex>

namespace host {

// Never destroyed: subsystems may still stop while the program exits.
inline std::mutex& SdlStartLock() {
  static std::mutex* const lock = new std::mutex;
  return *lock;
}

}  // namespace host
