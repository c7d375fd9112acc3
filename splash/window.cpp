#include "splash/window.h"

#include <chrono>

#include "resources/lumiscreen_resources.h"

namespace lumiscreen {

namespace res = lumiscreen_resources;

cVSXWindowLayout splashWindowLayout(int pictureWidth, int pictureHeight) {
  const int boxHeight = res::kCheckBoxHeightDialogUnits * res::kBaseUnitY / 8;
  cVSXWindowLayout layout;
  layout.clientWidth = pictureWidth;
  layout.clientHeight = pictureHeight + 2 * boxHeight;
  layout.checkBox = {0, pictureHeight + boxHeight / 2, pictureWidth, boxHeight};
  return layout;
}

bool isDismissKey(int key) { return key == 27 || key == 32; }

cVSXWindow::cVSXWindow(std::unique_ptr<cVSXWindowBackend> backend, HotspotHandler onHotspot)
    : backend_(std::move(backend)), onHotspot_(std::move(onHotspot)) {}

cVSXWindow::~cVSXWindow() { close(); }

bool cVSXWindow::createSplashWindow(int pictureWidth, int pictureHeight, bool inactive) {
  layout_ = splashWindowLayout(pictureWidth, pictureHeight);
  if (!backend_->createWindow(layout_.clientWidth, layout_.clientHeight)) return false;
  created_ = true;
  checkBoxText_ = inactive ? res::kActivateText : res::kCheckBoxText;
  return true;
}

void cVSXWindow::showSplashWindow(const cVSXPicture* picture) {
  if (!created_) return;
  picture_ = picture;
  frame_.assign(static_cast<size_t>(layout_.clientWidth) * static_cast<size_t>(layout_.clientHeight),
                kDialogFaceColor);
  if (picture_) picture_->drawPicture(frame_, static_cast<uint32_t>(layout_.clientWidth));
  paint();
  backend_->show();
}

void cVSXWindow::buildHotspots(const cVSXRecord& record) {
  hotspots_.clear();
  for (const cVSXHotspotRecord& hotspot : record.hotspots) hotspots_.emplace_back(hotspot);
}

void cVSXWindow::paint() {
  checkBoxPainter_.draw(frame_, layout_.clientWidth, layout_.checkBox, checkBoxText_, ticked_);
  backend_->present(frame_);
}

void cVSXWindow::run(uint32_t durationMs) {
  using Clock = std::chrono::steady_clock;
  const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(durationMs);
  bool ended = false;
  while (!ended && !closeRequested_) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    cVSXInputEvent event;
    // The display time is up when no event came before it ran out.
    if (left <= 0 || !backend_->waitEvent(event, static_cast<uint32_t>(left))) break;
    ended = handleEvent(event);
  }
}

void cVSXWindow::requestClose() {
  closeRequested_ = true;
  backend_->wake();
}

bool cVSXWindow::handleEvent(const cVSXInputEvent& event) {
  switch (event.kind) {
    case cVSXInputEvent::Kind::kCloseRequest:
      return true;
    case cVSXInputEvent::Kind::kExposed:
      paint();
      return false;
    case cVSXInputEvent::Kind::kKeyDown:
      // The check box has the focus and swallows every key; Esc and Space end the splash.
      return keyboardDismissal_ && isDismissKey(event.key);
    case cVSXInputEvent::Kind::kButtonDown:
      if (layout_.checkBox.contains(event.x, event.y)) {
        checkBoxPressed_ = true;
      } else {
        trackHotspotClick(false, event.x, event.y);
      }
      return false;
    case cVSXInputEvent::Kind::kButtonUp:
      if (checkBoxPressed_) {
        // Like a button, the box toggles when released over itself.
        checkBoxPressed_ = false;
        if (layout_.checkBox.contains(event.x, event.y)) {
          ticked_ = !ticked_;
          paint();
        }
        return false;
      }
      return trackHotspotClick(true, event.x, event.y);
  }
  return false;
}

bool cVSXWindow::trackHotspotClick(bool released, int x, int y) {
  if (!released) {
    pressedHotspot_ = -1;
    for (size_t i = 0; i < hotspots_.size(); ++i) {
      if (hotspots_[i].contains(x, y)) {
        pressedHotspot_ = static_cast<int>(i);
        break;
      }
    }
    return false;
  }
  int pressed = pressedHotspot_;
  pressedHotspot_ = -1;
  return pressed >= 0 && hotspots_[static_cast<size_t>(pressed)].contains(x, y) &&
         activateHotspot(hotspots_[static_cast<size_t>(pressed)]);
}

bool cVSXWindow::activateHotspot(const cVSXHotspot& hotspot) {
  if (hotspot.url().empty()) return false;
  if (onHotspot_) onHotspot_(hotspot.url());
  return true;
}

void cVSXWindow::close() {
  created_ = false;
  backend_->close();
}

}  // namespace lumiscreen
