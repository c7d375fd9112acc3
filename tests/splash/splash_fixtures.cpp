/*
 * Sets up a store with a fixed date and ready-made records, and plays the window for code that
 * shows a splash. The test and the splash meet in Shared, under one mutex: Send queues events that
 * WaitEvent hands out in order, and Present appends frames that WaitForWindow looks for. Both
 * waits share one condition variable, so each checks its own condition.
 */
#include "tests/splash/splash_fixtures.h"

#include <chrono>
#include <fstream>

namespace splash_test {

StoreFixture::StoreFixture() {
  store.today_ymd = [] { return kToday; };
  store.SetAppKey("App");
  Reopen();
}

void StoreFixture::Reopen() { store.OpenStore(StorePath()); }

std::string StoreFixture::WritePicture(const std::string& name, const lumiscreen_tools::JpegSpec& spec) const {
  std::vector<uint8_t> jpeg = lumiscreen_tools::EncodeJpeg(spec);
  folder.Write(name, std::string(jpeg.begin(), jpeg.end()));
  return folder.File(name);
}

lumiscreen::RecordSpec StoreFixture::Eligible(const std::string& id) const {
  lumiscreen::RecordSpec spec;
  spec.id = id;
  spec.show_apps = {"App"};
  spec.max_views = 5;
  spec.num_views = {0};
  spec.image_name = folder.File("picture.jpg");
  // The picture is written once and shared by later records; a test that needs it absent names
  // another path.
  if (!std::ifstream(spec.image_name)) WritePicture("picture.jpg");
  return spec;
}

void FakeBackend::Shared::Send(const lumiscreen::cVSXInputEvent& event) {
  {
    std::lock_guard<std::mutex> lock(mutex);
    events.push_back(event);
  }
  // Waiters for frames and for events share this variable, so waking just one could pick the wrong
  // one.
  changed.notify_all();
}

bool FakeBackend::Shared::WaitForWindow(int timeout_ms) {
  std::unique_lock<std::mutex> lock(mutex);
  // Close keeps the frames, so a window already closed still counts as shown.
  return changed.wait_for(lock, std::chrono::milliseconds(timeout_ms), [this] { return !frames.empty(); });
}

bool FakeBackend::CreateWindow(int width, int height) {
  std::lock_guard<std::mutex> lock(shared_.mutex);
  if (shared_.create_fails) return false;
  shared_.width = width;
  shared_.height = height;
  shared_.window_open = true;
  return true;
}

void FakeBackend::Present(const std::vector<uint32_t>& frame) {
  {
    std::lock_guard<std::mutex> lock(shared_.mutex);
    shared_.frames.push_back(frame);
  }
  shared_.changed.notify_all();
}

bool FakeBackend::WaitEvent(lumiscreen::cVSXInputEvent& event, uint32_t timeout_ms) {
  std::unique_lock<std::mutex> lock(shared_.mutex);
  if (!shared_.changed.wait_for(lock, std::chrono::milliseconds(timeout_ms),
                                [this] { return !shared_.events.empty(); })) {
    return false;
  }
  event = shared_.events.front();
  shared_.events.pop_front();
  return true;
}

void FakeBackend::Close() {
  std::lock_guard<std::mutex> lock(shared_.mutex);
  shared_.window_open = false;
}

}  // namespace splash_test
