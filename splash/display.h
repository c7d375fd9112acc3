#pragma once
// The library's one splash at a time: its display thread, which chooses the
// record, decodes the picture and runs the window, and the meeting points with
// the host's thread (shown or failed; ended).
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>

#include "splash/browser.h"
#include "splash/picture.h"
#include "splash/store.h"
#include "splash/window.h"
#include "splash/window_backend.h"

namespace lumiscreen {

// An auto-reset event: each set() releases one wait(). Sets are counted, so a
// splash that ends before the host has seen it shown loses no signal.
class cVSXEvent {
 public:
  void set();
  void wait();

 private:
  std::mutex mutex_;
  std::condition_variable condition_;
  int pending_ = 0;
};

// One display thread with the event through which it meets the host's thread.
struct cVSXThread {
  std::thread thread;
  cVSXEvent event;
};

// Writes a clicked address into the host's buffer. The size holds the buffer's
// size on entry and, on return, the address's length, or -1 when the address
// did not fit (the buffer then holds its first size - 1 characters) or there
// is no buffer. A size of 0 or less means no buffer.
void handBackUrl(char* buffer, int* size, std::string_view url);

// The display colour depth in bits per pixel, capped at 24; 8 when unknown.
int colorDepth(cVSXWindowBackend& backend);

class cVSXDisplay {
 public:
  cVSXDisplay(cVSXStore& store, cVSXBackendFactory makeBackend);
  // Ends a splash still shown (as if its time had run out) and waits for its thread.
  ~cVSXDisplay();
  cVSXDisplay(const cVSXDisplay&) = delete;
  cVSXDisplay& operator=(const cVSXDisplay&) = delete;

  // Starts the display thread and returns once the splash is shown or has failed.
  void startDisplay(bool lastMode);
  // Waits for a shown splash to end and collects it; returns at once otherwise.
  void removeDisplay();
  // Whether a splash is shown and not yet collected.
  bool busy() const { return thread_ && shown_; }

  // Activated hot spots hand their address to this buffer instead of opening
  // the browser, for the rest of the library's life.
  void handleHotspotsLocally(char* buffer, int* size);

 private:
  int displayThreadMain();
  bool showSplashScreen();
  void closeWindow();
  void activateUrl(const std::string& url);
  void releaseWindow();
  void collectThread();

  cVSXStore& store_;
  cVSXBackendFactory makeBackend_;
  std::unique_ptr<cVSXPicture> picture_;
  std::mutex windowMutex_;  // the window is made and released on the display thread; the host may wake it
  std::unique_ptr<cVSXWindow> window_;
  std::unique_ptr<cVSXThread> thread_;
  bool shown_ = false;
  bool lastMode_ = false;
  cVSXRecord record_;

  std::mutex hostMutex_;  // the host's buffer and the launch switch, read on the display thread
  char* hostBuffer_ = nullptr;
  int* hostSize_ = nullptr;
  bool browserLaunch_ = true;
  cVSXChildReaper reaper_;
};

}  // namespace lumiscreen
