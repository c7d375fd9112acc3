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

// How often a display chooses again when the record it chose can no longer be shown.
inline constexpr int kChoiceAttempts = 3;

// An auto-reset event: each Set() releases one Wait(). Sets are counted, so a
// splash that ends before the host has seen it shown loses no signal.
class cVSXEvent {
 public:
  void Set();
  void Wait();

 private:
  std::mutex mutex_;
  std::condition_variable condition_;
  int pending_ = 0;
};

// One display thread with the event through which it meets the host's thread,
// and its result once it has ended.
struct cVSXThread {
  std::thread thread;
  cVSXEvent event;
  int result = 0;
};

// Writes a clicked address into the host's buffer. The size holds the buffer's
// size on entry and, on return, the address's length, or -1 when the address
// did not fit (the buffer then holds its first size - 1 characters) or there
// is no buffer. A size of 0 or less means no buffer.
void HandBackUrl(char* buffer, int* size, std::string_view url);

// The depth at which pictures are decoded for the display: its bits per pixel,
// capped at 24, with 15 as 16; 8 when unknown.
int ColorDepth(cVSXWindowBackend& backend);

class cVSXDisplay {
 public:
  cVSXDisplay(cVSXStore& store, cVSXBackendFactory make_backend);
  // Ends a splash still shown (as if its time had run out) and waits for its thread.
  ~cVSXDisplay();
  cVSXDisplay(const cVSXDisplay&) = delete;
  cVSXDisplay& operator=(const cVSXDisplay&) = delete;

  // Starts the display thread and returns once the splash is shown or has failed.
  void StartDisplay(bool last_mode);
  // Waits for a shown splash to end and collects it; returns at once otherwise.
  void RemoveDisplay();
  // Whether a splash is shown and not yet collected.
  bool Busy() const { return thread_ && shown_; }
  // How the last collected display thread ended: 0 when its splash was shown
  // and ended in order, -1 when nothing was shown or the check box could not
  // be applied. The library's failures are silent to the host; this is where
  // they are told.
  int LastResult() const { return last_result_; }

  // Activated hot spots hand their address to this buffer instead of opening
  // the browser, for the rest of the library's life.
  void HandleHotspotsLocally(char* buffer, int* size);

 private:
  int DisplayThreadMain();
  bool ShowSplashScreen();
  // Chooses the record, decodes its picture, makes the hidden window for it
  // and records the view.
  bool ChooseAndMakeWindow(int depth);
  // False when the ticked check box could not be applied.
  bool CloseWindow();
  void ActivateUrl(const std::string& url);
  void ReleaseWindow();
  void CollectThread();

  cVSXStore& store_;
  cVSXBackendFactory make_backend_;
  std::unique_ptr<cVSXPicture> picture_;
  std::mutex window_mutex_;  // the window is made and released on the display thread; the host may wake it
  std::unique_ptr<cVSXWindow> window_;
  std::unique_ptr<cVSXThread> thread_;
  int last_result_ = 0;
  bool shown_ = false;
  bool last_mode_ = false;
  cVSXRecord record_;

  std::mutex host_mutex_;  // the host's buffer and the launch switch, read on the display thread
  char* host_buffer_ = nullptr;
  int* host_size_ = nullptr;
  bool browser_launch_ = true;
  cVSXChildReaper reaper_;
};

}  // namespace lumiscreen
