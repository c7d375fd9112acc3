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
  explicit cVSXSdlBackend(bool allowInvisibleDrivers = false);
  ~cVSXSdlBackend() override;

  bool open() override;
  int displayDepth() override;
  bool createWindow(int width, int height) override;
  void show() override;
  void present(const std::vector<uint32_t>& frame) override;
  bool waitEvent(cVSXInputEvent& event, uint32_t timeoutMs) override;
  void wake() override;
  void close() override;

 private:
  // Translates one SDL event; false when the splash has no use for it.
  bool translate(const void* sdlEvent, cVSXInputEvent& event) const;

  const bool allowInvisibleDrivers_;
  std::mutex mutex_;  // guards opened_ against wake() from other threads
  bool opened_ = false;
  SDL_Window* window_ = nullptr;
  int width_ = 0;
  int height_ = 0;
};

}  // namespace lumiscreen
