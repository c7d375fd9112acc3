/*
 * Holds in memory what a device would show. Present turns palette indices into 0x00RRGGBB colours
 * in picture_, which ReadPresentedPicture copies out, and PumpEvents turns a wait for input into a
 * call of the test's handler. UseHeadlessDisplay clears the shared window, queue, input and screen
 * state before it hands a new display over as the backend.
 */
#include "host/headless_display.h"

#include <cstdio>
#include <cstdlib>

#include "host/input_events.h"
#include "host/message_queue.h"
#include "host/window.h"

namespace host {

void HeadlessDisplay::Raise() {
  minimized_ = false;
  ++raise_count_;
}

bool HeadlessDisplay::SetFullScreen(bool full_screen) {
  full_screen_ = full_screen;
  return true;
}

void HeadlessDisplay::Present(const Screen& screen, const ScreenChanges& changes) {
  if (!shown_ || !changes.Any()) return;
  // The picture keeps finished colours, not indices, so a palette change can alter pixels outside
  // the changed area and the whole screen is redone.
  IntRect area = changes.palette ? Screen::Bounds() : changes.area;
  std::span<const Rgb> palette = screen.SystemPalette();
  for (int y = area.top; y < area.bottom; ++y) {
    for (int x = area.left; x < area.right; ++x) {
      Rgb c = palette[screen.PixelAt(x, y)];
      picture_.pixels[static_cast<size_t>(y) * Screen::kWidth + x] =
          static_cast<uint32_t>(c.red) << 16 | static_cast<uint32_t>(c.green) << 8 | c.blue;
    }
  }
  ++present_count_;
}

void HeadlessDisplay::PumpEvents(int timeout_ms) {
  if (timeout_ms != kWaitForInput) return;
  if (!wait_handler_) {
    std::fputs("headless display: the program waits for input and the test gives none\n", stderr);
    std::abort();
  }
  wait_handler_();
}

bool HeadlessDisplay::ReadPresentedPicture(PresentedPicture& picture) {
  picture = picture_;
  return true;
}

HeadlessDisplay& UseHeadlessDisplay() {
  ResetWindowSystem();
  ClearMessageQueue();
  ResetInputState();
  TheScreen().Reset();
  auto display = std::make_unique<HeadlessDisplay>();
  HeadlessDisplay& made = *display;
  UseDisplayBackend(std::move(display));
  return made;
}

}  // namespace host
