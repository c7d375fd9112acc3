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
  int client_width = 0;
  int client_height = 0;
  cVSXRect check_box;
};

// The picture at the top left; the check box, one box height b high, half a box
// height below the picture, in a row 2b high.
cVSXWindowLayout SplashWindowLayout(int picture_width, int picture_height);

// Esc or Space.
bool IsDismissKey(int key);

class cVSXWindow {
 public:
  // Called with a hot spot's address when the user activates it.
  using HotspotHandler = std::function<void(const std::string& url)>;

  cVSXWindow(std::unique_ptr<cVSXWindowBackend> backend, HotspotHandler on_hotspot);
  ~cVSXWindow();
  cVSXWindow(const cVSXWindow&) = delete;
  cVSXWindow& operator=(const cVSXWindow&) = delete;

  // The hidden window for a picture of width x height; when the application's
  // splashes are off the check box offers to switch them on.
  bool CreateSplashWindow(int picture_width, int picture_height, bool inactive);
  void ShowSplashWindow(const cVSXPicture* picture);
  void BuildHotspots(const cVSXRecord& record);
  void EnableKeyboardDismissal() { keyboard_dismissal_ = true; }

  // Runs the window's event loop until the splash ends; duration_ms is the display time.
  void Run(uint32_t duration_ms);
  // Safe from any thread: ends a running loop soon.
  void RequestClose();
  bool CheckBoxTicked() const { return ticked_; }
  void Close();

  const std::string& CheckBoxText() const { return check_box_text_; }

 private:
  // Returns true when the event ends the splash.
  bool HandleEvent(const cVSXInputEvent& event);
  // Press or release of the left button over the picture; true when a release
  // activated a hot spot, which ends the splash.
  bool TrackHotspotClick(bool released, int x, int y);
  // True when the hot spot carried an address, which ends the splash.
  bool ActivateHotspot(const cVSXHotspot& hotspot);
  void Paint();

  std::unique_ptr<cVSXWindowBackend> backend_;
  HotspotHandler on_hotspot_;
  const cVSXPicture* picture_ = nullptr;
  cVSXCheckBoxPainter check_box_painter_;
  cVSXWindowLayout layout_;
  std::string check_box_text_;
  std::vector<uint32_t> frame_;
  std::vector<cVSXHotspot> hotspots_;
  int pressed_hotspot_ = -1;
  bool check_box_pressed_ = false;
  bool ticked_ = false;
  bool keyboard_dismissal_ = false;
  bool created_ = false;
  std::atomic<bool> close_requested_{false};
};

}  // namespace lumiscreen
