#include "splash/display.h"

#include <algorithm>
#include <cstring>

namespace lumiscreen {

void cVSXEvent::set() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    ++pending_;
  }
  condition_.notify_one();
}

void cVSXEvent::wait() {
  std::unique_lock<std::mutex> lock(mutex_);
  condition_.wait(lock, [this] { return pending_ > 0; });
  --pending_;
}

void handBackUrl(char* buffer, int* size, std::string_view url) {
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

int colorDepth(cVSXWindowBackend& backend) {
  int depth = backend.displayDepth();
  return depth <= 0 ? 8 : std::min(depth, 24);
}

cVSXDisplay::cVSXDisplay(cVSXStore& store, cVSXBackendFactory makeBackend)
    : store_(store), makeBackend_(std::move(makeBackend)) {}

cVSXDisplay::~cVSXDisplay() {
  if (busy()) {
    std::lock_guard<std::mutex> lock(windowMutex_);
    if (window_) window_->requestClose();
  }
  collectThread();
}

void cVSXDisplay::collectThread() {
  // Joined before it is freed: the thread reaches its event through thread_.
  if (thread_ && thread_->thread.joinable()) thread_->thread.join();
  thread_.reset();
}

void cVSXDisplay::startDisplay(bool lastMode) {
  if (busy()) return;  // one splash at a time: a second call before the removal does nothing
  collectThread();  // a thread whose display failed has ended
  picture_.reset();
  lastMode_ = lastMode;
  thread_ = std::make_unique<cVSXThread>();
  try {
    thread_->thread = std::thread(&cVSXDisplay::displayThreadMain, this);
  } catch (...) {
    thread_.reset();
    return;
  }
  thread_->event.wait();
}

// Nothing may leave a thread's function by an exception (it would end the
// host), and the host's thread must get both signals whatever happens.
int cVSXDisplay::displayThreadMain() {
  bool shown = false;
  try {
    shown = showSplashScreen();
  } catch (...) {
    shown = false;
  }
  shown_ = shown;
  if (!shown) releaseWindow();
  thread_->event.set();
  if (!shown) return -1;
  try {
    window_->run(record_.durationMs);
    closeWindow();
  } catch (...) {
    releaseWindow();
  }
  thread_->event.set();
  return 0;
}

void cVSXDisplay::releaseWindow() {
  // The window and its connection to the display go on the thread that made them.
  std::lock_guard<std::mutex> lock(windowMutex_);
  window_.reset();
}

bool cVSXDisplay::showSplashScreen() {
  std::unique_ptr<cVSXWindowBackend> backend = makeBackend_ ? makeBackend_() : nullptr;
  if (!backend || !backend->open()) return false;
  const int depth = colorDepth(*backend);

  bool chosen = lastMode_ ? store_.chooseLastSeen(record_) : store_.chooseCandidate(record_);
  if (!chosen) return false;
  picture_ = std::make_unique<cVSXPicture>();
  if (!picture_->loadJpegPicture(record_.imagePath, depth)) return false;

  {
    std::lock_guard<std::mutex> lock(windowMutex_);
    window_ = std::make_unique<cVSXWindow>(std::move(backend), [this](const std::string& url) { activateUrl(url); });
  }
  bool inactive = !store_.readActive();
  if (!window_->createSplashWindow(static_cast<int>(picture_->width()), static_cast<int>(picture_->height()),
                                   inactive)) {
    return false;
  }
  window_->showSplashWindow(picture_.get());
  window_->buildHotspots(record_);
  window_->enableKeyboardDismissal();
  if (!lastMode_) store_.recordView(record_);
  return true;
}

void cVSXDisplay::closeWindow() {
  // The check box is applied here, on the display thread, once.
  if (window_->checkBoxTicked()) store_.toggleActive();
  releaseWindow();
}

void cVSXDisplay::activateUrl(const std::string& url) {
  std::lock_guard<std::mutex> lock(hostMutex_);
  if (browserLaunch_) {
    reaper_.watch(startBrowser(url));
  } else {
    handBackUrl(hostBuffer_, hostSize_, url);
  }
}

void cVSXDisplay::removeDisplay() {
  if (!thread_) return;
  if (shown_) thread_->event.wait();
  // The thread ends right after its signal; nothing it uses is freed before it has.
  collectThread();
  if (shown_) {
    shown_ = false;
    std::lock_guard<std::mutex> lock(hostMutex_);
    if (hostSize_ && *hostSize_ > 0 && hostBuffer_ && hostBuffer_[0] == 0) *hostSize_ = 0;
  }
  picture_.reset();
}

void cVSXDisplay::handleHotspotsLocally(char* buffer, int* size) {
  std::lock_guard<std::mutex> lock(hostMutex_);
  hostBuffer_ = buffer;
  hostSize_ = size;
  // A buffer is known to hold a character only when its size is positive.
  if (hostBuffer_ && hostSize_ && *hostSize_ > 0) hostBuffer_[0] = 0;
  browserLaunch_ = false;
}

}  // namespace lumiscreen
