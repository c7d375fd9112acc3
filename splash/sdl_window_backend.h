#pragma once
// The splash window on SDL2: a borderless window centred on the screen that
// shows the frame through its window surface.
#include <cstdint>
#include <mutex>

#include "splash/window_backend.h"

struct SDL_Window;

namespace lumiscreen {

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
  // Translates one SDL event; false when the splash has no use for it.
  bool Translate(const void* sdl_event, cVSXInputEvent& event) const;

  const bool allow_invisible_drivers_;
  std::mutex mutex_;  // guards opened_ against Wake() from other threads
  bool opened_ = false;
  SDL_Window* window_ = nullptr;
  int width_ = 0;
  int height_ = 0;
};

}  // namespace lumiscreen
