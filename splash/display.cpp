#include "splash/display.h"

#include <algorithm>
#include <cstring>

namespace lumiscreen {

void cVSXEvent::Set() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    ++pending_;
  }
  condition_.notify_one();
}

void cVSXEvent::Wait() {
  std::unique_lock<std::mutex> lock(mutex_);
  condition_.wait(lock, [this] { return pending_ > 0; });
  --pending_;
}

void HandBackUrl(char* buffer, int* size, std::string_view url) {
  if (url.empty() || !size) return;
  if (!buffer || *size <= 0) {
    *size = -1;
    return;
  }
  const size_t capacity = static_cast<size_t>(*size);
  std::memset(buffer, 0, capacity);
  if (url.size() < capacity) {
    *size = static_cast<int>(url.size());
    std::memcpy(buffer, url.data(), url.size());
  } else {
    *size = -1;
    std::memcpy(buffer, url.data(), capacity - 1);
  }
}

int ColorDepth(cVSXWindowBackend& backend) {
  int depth = backend.DisplayDepth();
  if (depth <= 0) return 8;
  // A 15-bit display shows the RGB555 pixels of a 16-bit picture as they are.
  if (depth == 15) return 16;
  return std::min(depth, 24);
}

cVSXDisplay::cVSXDisplay(cVSXStore& store, cVSXBackendFactory make_backend)
    : store_(store), make_backend_(std::move(make_backend)) {}

cVSXDisplay::~cVSXDisplay() {
  if (Busy()) {
    std::lock_guard<std::mutex> lock(window_mutex_);
    if (window_) window_->RequestClose();
  }
  CollectThread();
}

void cVSXDisplay::CollectThread() {
  // Joined before it is freed: the thread reaches its event through thread_.
  if (thread_ && thread_->thread.joinable()) thread_->thread.join();
  if (thread_) last_result_ = thread_->result;
  thread_.reset();
}

void cVSXDisplay::StartDisplay(bool last_mode) {
  if (Busy()) return;  // one splash at a time: a second call before the removal does nothing
  CollectThread();     // a thread whose display failed has ended
  picture_.reset();
  last_mode_ = last_mode;
  thread_ = std::make_unique<cVSXThread>();
  try {
    thread_->thread = std::thread([this] { thread_->result = DisplayThreadMain(); });
  } catch (...) {
    thread_.reset();
    return;
  }
  thread_->event.Wait();
}

// Nothing may leave a thread's function by an exception (it would end the
// host), and the host's thread must get both signals whatever happens.
int cVSXDisplay::DisplayThreadMain() {
  bool shown = false;
  try {
    shown = ShowSplashScreen();
  } catch (...) {
    shown = false;
  }
  shown_ = shown;
  if (!shown) ReleaseWindow();
  thread_->event.Set();
  if (!shown) return -1;
  bool closed = false;
  try {
    window_->Run(record_.duration_ms);
    closed = CloseWindow();
  } catch (...) {
    ReleaseWindow();
  }
  thread_->event.Set();
  return closed ? 0 : -1;
}

void cVSXDisplay::ReleaseWindow() {
  // The window and its connection to the display go on the thread that made them.
  std::lock_guard<std::mutex> lock(window_mutex_);
  window_.reset();
}

bool cVSXDisplay::ShowSplashScreen() {
  if (!store_.IsOpen()) return false;
  std::unique_ptr<cVSXWindowBackend> backend = make_backend_ ? make_backend_() : nullptr;
  if (!backend || !backend->Open()) return false;
  const int depth = ColorDepth(*backend);
  {
    std::lock_guard<std::mutex> lock(window_mutex_);
    window_ = std::make_unique<cVSXWindow>(std::move(backend), [this](const std::string& url) { ActivateUrl(url); });
  }
  if (!ChooseAndMakeWindow(depth)) return false;
  window_->ShowSplashWindow(picture_.get());
  window_->BuildHotspots(record_);
  window_->EnableKeyboardDismissal();
  return true;
}

bool cVSXDisplay::ChooseAndMakeWindow(int depth) {
  // The view is recorded once the window is made, just before it shows, in a
  // transaction that checks the record again: when another host has taken
  // its last view since the choice, it is not shown and the choice runs again.
  for (int attempt = 0; attempt < kChoiceAttempts; ++attempt) {
    bool chosen = last_mode_ ? store_.ChooseLastSeen(record_) : store_.ChooseCandidate(record_);
    if (!chosen) return false;
    picture_ = std::make_unique<cVSXPicture>();
    if (!picture_->LoadJpegPicture(record_.image_path, depth)) return false;
    const bool inactive = !store_.ReadActive();
    if (!window_->CreateSplashWindow(static_cast<int>(picture_->Width()), static_cast<int>(picture_->Height()),
                                     inactive)) {
      return false;
    }
    if (last_mode_ || store_.RecordView(record_)) return true;
    window_->Close();
  }
  return false;
}

bool cVSXDisplay::CloseWindow() {
  // The check box is applied here, on the display thread, once.
  bool applied = !window_->CheckBoxTicked() || store_.ToggleActive();
  ReleaseWindow();
  return applied;
}

void cVSXDisplay::ActivateUrl(const std::string& url) {
  std::lock_guard<std::mutex> lock(host_mutex_);
  if (browser_launch_) {
    reaper_.Watch(StartBrowser(url));
  } else {
    HandBackUrl(host_buffer_, host_size_, url);
  }
}

void cVSXDisplay::RemoveDisplay() {
  if (!thread_) return;
  if (shown_) thread_->event.Wait();
  // The thread ends right after its signal; nothing it uses is freed before it has.
  CollectThread();
  if (shown_) {
    shown_ = false;
    std::lock_guard<std::mutex> lock(host_mutex_);
    if (host_size_ && *host_size_ > 0 && host_buffer_ && host_buffer_[0] == 0) *host_size_ = 0;
  }
  picture_.reset();
}

void cVSXDisplay::HandleHotspotsLocally(char* buffer, int* size) {
  std::lock_guard<std::mutex> lock(host_mutex_);
  host_buffer_ = buffer;
  host_size_ = size;
  // A buffer is known to hold a character only when its size is positive.
  if (host_buffer_ && host_size_ && *host_size_ > 0) host_buffer_[0] = 0;
  browser_launch_ = false;
}

}  // namespace lumiscreen
