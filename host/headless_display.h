#pragma once
// The display of tests: no device at all. Tests deliver input through
// host/input_events.h, read what was presented, and say what happens when
// the program waits for input that only they can give.
#include <functional>
#include <string>

#include "host/display.h"

namespace host {

class HeadlessDisplay : public DisplayBackend {
 public:
  // There is no device to open or close.
  bool Open(std::string&) override { return true; }
  void Close() override {}
  void Show(bool visible) override { shown_ = visible; }
  void SetTitle(std::string_view utf8) override { title_ = std::string(utf8); }
  void SetIcon(const IconImage* icon) override { has_icon_ = icon != nullptr; }
  void Minimize() override { minimized_ = true; }
  void Raise() override;
  bool SetFullScreen(bool full_screen) override;
  bool IsFullScreen() const override { return full_screen_; }
  void CaptureMouse(bool capture) override { mouse_captured_ = capture; }
  void Present(const Screen& screen, const ScreenChanges& changes) override;
  // Waiting for input calls the wait handler, which delivers some; waiting
  // without one is a fault of the test and ends it.
  void PumpEvents(int timeout_ms) override;
  bool ReadPresentedPicture(PresentedPicture& picture) override;

  bool IsShown() const { return shown_; }
  bool IsMinimized() const { return minimized_; }
  bool IsMouseCaptured() const { return mouse_captured_; }
  bool HasIcon() const { return has_icon_; }
  const std::string& Title() const { return title_; }
  int RaiseCount() const { return raise_count_; }
  int PresentCount() const { return present_count_; }
  void SetWaitHandler(std::function<void()> handler) { wait_handler_ = std::move(handler); }
  // Tests of what shows on the screen when a box cannot: windows then count as seen.
  bool ShowsWindows() const override { return shows_windows_; }
  void SetShowsWindows(bool shows) { shows_windows_ = shows; }

 private:
  bool shown_ = false;
  bool minimized_ = false;
  bool full_screen_ = false;
  bool mouse_captured_ = false;
  bool has_icon_ = false;
  std::string title_;
  int raise_count_ = 0;
  int present_count_ = 0;
  PresentedPicture picture_{Screen::kWidth, Screen::kHeight,
                            std::vector<uint32_t>(static_cast<size_t>(Screen::kWidth) * Screen::kHeight)};
  std::function<void()> wait_handler_;
  bool shows_windows_ = false;
};

// Starts a test from nothing on a new headless display: no windows, classes,
// messages or input state, a black screen with the static colours.
HeadlessDisplay& UseHeadlessDisplay();

}  // namespace host
