/*
 * Runs the splash window on top of a backend that supplies the native window and its events. The
 * calls build on each other: CreateSplashWindow fixes the layout, ShowSplashWindow composes the
 * frame from it, and Run feeds events to HandleEvent until one ends the splash, the time runs out
 * or a close is requested. Check box and hot spots each remember a press, so that the release can
 * be matched to it.
 */
#include "splash/window.h"

#include <chrono>

#include "resources/lumiscreen_resources.h"

namespace lumiscreen {

namespace res = lumiscreen_resources;

// With a box height of 20, a 400 x 300 picture gives a 400 x 340 client area and a box from y 310
// to 330, leaving 10 pixels above and below.
cVSXWindowLayout SplashWindowLayout(int picture_width, int picture_height) {
  const int box_height = res::kCheckBoxHeightDialogUnits * res::kBaseUnitY / 8;
  cVSXWindowLayout layout;
  layout.client_width = picture_width;
  layout.client_height = picture_height + 2 * box_height;
  layout.check_box = {0, picture_height + box_height / 2, picture_width, box_height};
  return layout;
}

bool IsDismissKey(int key) { return key == 27 || key == 32; }

cVSXWindow::cVSXWindow(std::unique_ptr<cVSXWindowBackend> backend, HotspotHandler on_hotspot)
    : backend_(std::move(backend)), on_hotspot_(std::move(on_hotspot)) {}

cVSXWindow::~cVSXWindow() { Close(); }

bool cVSXWindow::CreateSplashWindow(int picture_width, int picture_height, bool inactive) {
  layout_ = SplashWindowLayout(picture_width, picture_height);
  if (!backend_->CreateWindow(layout_.client_width, layout_.client_height)) return false;
  created_ = true;
  check_box_text_ = inactive ? res::kActivateText : res::kCheckBoxText;
  return true;
}

// The picture is drawn into the frame just once, here; later paints redraw the check box over it
// and present the same pixels. A null picture leaves the plain background.
void cVSXWindow::ShowSplashWindow(const cVSXPicture* picture) {
  if (!created_) return;
  picture_ = picture;
  frame_.assign(static_cast<size_t>(layout_.client_width) * static_cast<size_t>(layout_.client_height),
                kDialogFaceColor);
  if (picture_) picture_->DrawPicture(frame_, static_cast<uint32_t>(layout_.client_width));
  Paint();
  backend_->Show();
}

void cVSXWindow::BuildHotspots(const cVSXRecord& record) {
  hotspots_.clear();
  for (const cVSXHotspotRecord& hotspot : record.hotspots) hotspots_.emplace_back(hotspot);
}

void cVSXWindow::Paint() {
  check_box_painter_.Draw(frame_, layout_.client_width, layout_.check_box, check_box_text_, ticked_);
  backend_->Present(frame_);
}

void cVSXWindow::Run(uint32_t duration_ms) {
  using Clock = std::chrono::steady_clock;
  // Fixed before the loop, so events do not prolong the splash: with 3000 ms, an event after 1200
  // leaves a wait of 1800.
  const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(duration_ms);
  bool ended = false;
  while (!ended && !close_requested_) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    cVSXInputEvent event;
    // The display time is up when no event came before it ran out.
    if (left <= 0 || !backend_->WaitEvent(event, static_cast<uint32_t>(left))) break;
    ended = HandleEvent(event);
  }
}

// The flag is set before the wake-up, so a loop that wakes finds it and does not go back to
// waiting. It is not reset, so a request made before Run ends that run at once.
void cVSXWindow::RequestClose() {
  close_requested_ = true;
  backend_->Wake();
}

bool cVSXWindow::HandleEvent(const cVSXInputEvent& event) {
  switch (event.kind) {
    case cVSXInputEvent::Kind::kCloseRequest: return true;
    case cVSXInputEvent::Kind::kExposed: Paint(); return false;
    case cVSXInputEvent::Kind::kKeyDown:
      // The check box has the focus and swallows every key; Esc and Space end the splash.
      return keyboard_dismissal_ && IsDismissKey(event.key);
    case cVSXInputEvent::Kind::kButtonDown:
      if (layout_.check_box.Contains(event.x, event.y)) {
        check_box_pressed_ = true;
      } else {
        TrackHotspotClick(false, event.x, event.y);
      }
      return false;
    case cVSXInputEvent::Kind::kButtonUp:
      // A press that began on the box claims its release wherever that lands, so dragging from the
      // box to a hot spot activates nothing.
      if (check_box_pressed_) {
        // Like a button, the box toggles when released over itself.
        check_box_pressed_ = false;
        if (layout_.check_box.Contains(event.x, event.y)) {
          ticked_ = !ticked_;
          Paint();
        }
        return false;
      }
      return TrackHotspotClick(true, event.x, event.y);
  }
  return false;
}

// A click counts only if press and release fall in the same hot spot. Where spots overlap, the
// first in record order takes the press. A press elsewhere stores -1, which stops the release
// before it is used as an index.
bool cVSXWindow::TrackHotspotClick(bool released, int x, int y) {
  if (!released) {
    pressed_hotspot_ = -1;
    for (size_t i = 0; i < hotspots_.size(); ++i) {
      if (hotspots_[i].Contains(x, y)) {
        pressed_hotspot_ = static_cast<int>(i);
        break;
      }
    }
    return false;
  }
  int pressed = pressed_hotspot_;
  pressed_hotspot_ = -1;
  return pressed >= 0 && hotspots_[static_cast<size_t>(pressed)].Contains(x, y) &&
         ActivateHotspot(hotspots_[static_cast<size_t>(pressed)]);
}

// A spot without an address leaves the splash open; one with an address ends it even when no
// handler is set.
bool cVSXWindow::ActivateHotspot(const cVSXHotspot& hotspot) {
  if (hotspot.Url().empty()) return false;
  if (on_hotspot_) on_hotspot_(hotspot.Url());
  return true;
}

// The destructor calls this too, so the backend can see Close more than once, or without a window
// having been created.
void cVSXWindow::Close() {
  created_ = false;
  backend_->Close();
}

}  // namespace lumiscreen
