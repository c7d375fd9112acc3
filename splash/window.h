#pragma once
// The splash window: the picture, and under it the check box that turns the
// calling application's splashes off or on. It runs on the display thread and
// closes when its time is up, on Esc or Space, or on a click on a hot spot
// with an address; it reports what the user did.
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "splash/check_box.h"
#include "splash/hotspot.h"
#include "splash/picture.h"
#include "splash/window_backend.h"

namespace lumiscreen {

struct cVSXWindowLayout {
  int clientWidth = 0;
  int clientHeight = 0;
  cVSXRect checkBox;
};

// The picture at the top left; the check box, one box height b high, half a box
// height below the picture, in a row 2b high.
cVSXWindowLayout splashWindowLayout(int pictureWidth, int pictureHeight);

// Esc or Space.
bool isDismissKey(int key);

class cVSXWindow {
 public:
  // Called with a hot spot's address when the user activates it.
  using HotspotHandler = std::function<void(const std::string& url)>;

  cVSXWindow(std::unique_ptr<cVSXWindowBackend> backend, HotspotHandler onHotspot);
  ~cVSXWindow();
  cVSXWindow(const cVSXWindow&) = delete;
  cVSXWindow& operator=(const cVSXWindow&) = delete;

  // The hidden window for a picture of width x height; when the application's
  // splashes are off the check box offers to switch them on.
  bool createSplashWindow(int pictureWidth, int pictureHeight, bool inactive);
  void showSplashWindow(const cVSXPicture* picture);
  void buildHotspots(const cVSXRecord& record);
  void enableKeyboardDismissal() { keyboardDismissal_ = true; }

  // Runs the window's event loop until the splash ends; durationMs is the display time.
  void run(uint32_t durationMs);
  // Safe from any thread: ends a running loop soon.
  void requestClose();
  bool checkBoxTicked() const { return ticked_; }
  void close();

  const std::string& checkBoxText() const { return checkBoxText_; }

 private:
  // Returns true when the event ends the splash.
  bool handleEvent(const cVSXInputEvent& event);
  // Press or release of the left button over the picture; true when a release
  // activated a hot spot, which ends the splash.
  bool trackHotspotClick(bool released, int x, int y);
  // True when the hot spot carried an address, which ends the splash.
  bool activateHotspot(const cVSXHotspot& hotspot);
  void paint();

  std::unique_ptr<cVSXWindowBackend> backend_;
  HotspotHandler onHotspot_;
  const cVSXPicture* picture_ = nullptr;
  cVSXCheckBoxPainter checkBoxPainter_;
  cVSXWindowLayout layout_;
  std::string checkBoxText_;
  std::vector<uint32_t> frame_;
  std::vector<cVSXHotspot> hotspots_;
  int pressedHotspot_ = -1;
  bool checkBoxPressed_ = false;
  bool ticked_ = false;
  bool keyboardDismissal_ = false;
  bool created_ = false;
  std::atomic<bool> closeRequested_{false};
};

}  // namespace lumiscreen
