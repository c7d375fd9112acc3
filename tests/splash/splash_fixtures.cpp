#include "tests/splash/splash_fixtures.h"

#include <chrono>
#include <fstream>

namespace splash_test {

StoreFixture::StoreFixture() {
  store.todayYmd = [] { return kToday; };
  store.setAppKey("App");
  reopen();
}

void StoreFixture::reopen() { store.openStore(storePath()); }

std::string StoreFixture::writePicture(const std::string& name, const lumiscreen_tools::JpegSpec& spec) const {
  std::vector<uint8_t> jpeg = lumiscreen_tools::encodeJpeg(spec);
  folder.Write(name, std::string(jpeg.begin(), jpeg.end()));
  return folder.File(name);
}

lumiscreen::RecordSpec StoreFixture::eligible(const std::string& id) const {
  lumiscreen::RecordSpec spec;
  spec.id = id;
  spec.showApps = {"App"};
  spec.maxViews = 5;
  spec.numViews = {0};
  spec.imageName = folder.File("picture.jpg");
  if (!std::ifstream(spec.imageName)) writePicture("picture.jpg");
  return spec;
}

void FakeBackend::Shared::send(const lumiscreen::cVSXInputEvent& event) {
  {
    std::lock_guard<std::mutex> lock(mutex);
    events.push_back(event);
  }
  changed.notify_all();
}

bool FakeBackend::Shared::waitForWindow(int timeoutMs) {
  std::unique_lock<std::mutex> lock(mutex);
  return changed.wait_for(lock, std::chrono::milliseconds(timeoutMs), [this] { return !frames.empty(); });
}

bool FakeBackend::createWindow(int width, int height) {
  std::lock_guard<std::mutex> lock(shared_.mutex);
  shared_.width = width;
  shared_.height = height;
  shared_.windowOpen = true;
  return true;
}

void FakeBackend::present(const std::vector<uint32_t>& frame) {
  {
    std::lock_guard<std::mutex> lock(shared_.mutex);
    shared_.frames.push_back(frame);
  }
  shared_.changed.notify_all();
}

bool FakeBackend::waitEvent(lumiscreen::cVSXInputEvent& event, uint32_t timeoutMs) {
  std::unique_lock<std::mutex> lock(shared_.mutex);
  if (!shared_.changed.wait_for(lock, std::chrono::milliseconds(timeoutMs), [this] { return !shared_.events.empty(); })) {
    return false;
  }
  event = shared_.events.front();
  shared_.events.pop_front();
  return true;
}

void FakeBackend::close() {
  std::lock_guard<std::mutex> lock(shared_.mutex);
  shared_.windowOpen = false;
}

}  // namespace splash_test
