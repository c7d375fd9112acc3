#pragma once
// What the splash window needs of the window system: one borderless window
// centred on the screen that shows a frame of pixels and reports keys, left
// mouse button presses and releases, and exposure. The real backend is SDL;
// tests drive one of their own.
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace lumiscreen {

struct cVSXInputEvent {
  enum class Kind { kKeyDown, kButtonDown, kButtonUp, kExposed, kCloseRequest };
  Kind kind = Kind::kExposed;
  int key = 0;  // kKeyDown: the character code for printable keys and Esc (27); 0 for others
  int x = 0;    // kButtonDown, kButtonUp: the point in the window's client area
  int y = 0;
};

class cVSXWindowBackend {
 public:
  virtual ~cVSXWindowBackend() = default;

  // Connects to the display; false when there is none to show a window on.
  virtual bool Open() = 0;
  // Bits per pixel of the display, or 0 when it cannot be told.
  virtual int DisplayDepth() = 0;
  // Makes the hidden window with a client area of width x height, centred on the
  // screen but starting on it when it is larger.
  virtual bool CreateWindow(int width, int height) = 0;
  virtual void Show() = 0;
  // Shows a frame of 0xRRGGBB pixels, width x height of the window.
  virtual void Present(const std::vector<uint32_t>& frame) = 0;
  // Waits up to timeout_ms for the next event; false once the time has run out.
  virtual bool WaitEvent(cVSXInputEvent& event, uint32_t timeout_ms) = 0;
  // Safe from any thread: makes the waiting display thread see a close request.
  virtual void Wake() = 0;
  // Removes the window; may be called more than once. The backend lets go of
  // the display when it is destroyed.
  virtual void Close() = 0;
};

using cVSXBackendFactory = std::function<std::unique_ptr<cVSXWindowBackend>()>;

}  // namespace lumiscreen
