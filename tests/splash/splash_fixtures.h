#pragma once
// Shared fixtures of the splash library's tests: a store in a fresh folder with
// pictures made by libjpeg's compressor, and a window backend the test drives.
#include <condition_variable>
#include <deque>
#include <mutex>
#include <string>
#include <vector>

#include "splash/store.h"
#include "splash/store_writer.h"
#include "splash/window_backend.h"
#include "tests/support/temp_folder.h"
#include "tools/lumiscreen/jpeg_writer.h"

namespace splash_test {

inline constexpr uint32_t kToday = 20240615;

// A store file in its own folder, opened for the application "App".
class StoreFixture {
 public:
  StoreFixture();
  std::string storePath() const { return folder.File("store.db"); }
  // Writes a JPEG picture into the folder; returns its path.
  std::string writePicture(const std::string& name, const lumiscreen_tools::JpegSpec& spec = {}) const;
  // A record that every check lets through for "App", with an existing picture.
  lumiscreen::RecordSpec eligible(const std::string& id) const;
  // Reopens the store so that it sees what was written since.
  void reopen();

  TempFolder folder;
  lumiscreen::cVSXStore store;
};

// A window backend whose events the test sends, from any thread; it records
// the frames shown.
class FakeBackend : public lumiscreen::cVSXWindowBackend {
 public:
  struct Shared {
    std::mutex mutex;
    std::condition_variable changed;
    std::deque<lumiscreen::cVSXInputEvent> events;
    std::vector<std::vector<uint32_t>> frames;
    int width = 0;
    int height = 0;
    bool windowOpen = false;
    bool openFails = false;
    int depth = 24;

    void send(const lumiscreen::cVSXInputEvent& event);
    void key(int code) { send({lumiscreen::cVSXInputEvent::Kind::kKeyDown, code, 0, 0}); }
    void click(int x, int y) { press(x, y), release(x, y); }
    void press(int x, int y) { send({lumiscreen::cVSXInputEvent::Kind::kButtonDown, 0, x, y}); }
    void release(int x, int y) { send({lumiscreen::cVSXInputEvent::Kind::kButtonUp, 0, x, y}); }
    // Waits until the window is shown (true) or the time is up.
    bool waitForWindow(int timeoutMs = 5000);
  };

  explicit FakeBackend(Shared& shared) : shared_(shared) {}
  bool open() override { return !shared_.openFails; }
  int displayDepth() override { return shared_.depth; }
  bool createWindow(int width, int height) override;
  void show() override {}
  void present(const std::vector<uint32_t>& frame) override;
  bool waitEvent(lumiscreen::cVSXInputEvent& event, uint32_t timeoutMs) override;
  void wake() override { shared_.send({lumiscreen::cVSXInputEvent::Kind::kCloseRequest, 0, 0, 0}); }
  void close() override;

 private:
  Shared& shared_;
};

}  // namespace splash_test
