#pragma once
// The splash window on SDL2: a borderless window centred on the screen that
// shows the frame through its window surface.
//
// SDL keeps one event queue for the whole process, which a host that uses SDL
// itself shares with the splash. The splash takes only its own window's events
// out of it: a watch copies them into a queue of the splash's own as SDL posts
// them (on whichever thread pumps), and the display thread removes them from
// SDL's queue while it waits; everything else stays for the host.
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>

#include "splash/window_backend.h"

struct SDL_Window;
union SDL_Event;

namespace lumiscreen {

// Where a window of `window_size` starts on a screen span: centred, but never
// before the span's start, so that a window larger than the screen shows its
// top-left part on it.
int CentredStart(int screen_start, int screen_size, int window_size);

class cVSXSdlBackend : public cVSXWindowBackend {
 public:
  // SDL's "dummy" and "offscreen" video drivers show nothing anybody sees, so
  // they count as no display unless a test allows them.
  explicit cVSXSdlBackend(bool allow_invisible_drivers = false);
  ~cVSXSdlBackend() override;

  bool Open() override;
  int DisplayDepth() override;
  bool CreateWindow(int width, int height) override;
  void Show() override;
  void Present(const std::vector<uint32_t>& frame) override;
  bool WaitEvent(cVSXInputEvent& event, uint32_t timeout_ms) override;
  void Wake() override;
  void Close() override;

 private:
  static int WatchEvent(void* self, SDL_Event* event);
  static int KeepOthersEvents(void* self, SDL_Event* event);
  bool IsOwnEvent(const SDL_Event& event) const;
  void Queue(const cVSXInputEvent& event);

  const bool allow_invisible_drivers_;
  bool opened_ = false;
  SDL_Window* window_ = nullptr;
  std::atomic<uint32_t> window_id_{0};  // read by the watch on other threads
  int width_ = 0;
  int height_ = 0;

  std::mutex events_mutex_;
  std::condition_variable events_arrived_;
  std::deque<cVSXInputEvent> events_;
};

}  // namespace lumiscreen
