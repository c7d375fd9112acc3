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
  std::string StorePath() const { return folder.File("store.db"); }
  // Writes a JPEG picture into the folder; returns its path.
  std::string WritePicture(const std::string& name, const lumiscreen_tools::JpegSpec& spec = {}) const;
  // A record that every check lets through for "App", with an existing picture.
  lumiscreen::RecordSpec Eligible(const std::string& id) const;
  // Reopens the store so that it sees what was written since.
  void Reopen();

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
    bool window_open = false;
    bool open_fails = false;
    bool create_fails = false;
    int depth = 24;

    void Send(const lumiscreen::cVSXInputEvent& event);
    void Key(int code) { Send({lumiscreen::cVSXInputEvent::Kind::kKeyDown, code, 0, 0}); }
    void Click(int x, int y) { Press(x, y), Release(x, y); }
    void Press(int x, int y) { Send({lumiscreen::cVSXInputEvent::Kind::kButtonDown, 0, x, y}); }
    void Release(int x, int y) { Send({lumiscreen::cVSXInputEvent::Kind::kButtonUp, 0, x, y}); }
    // Waits until the window is shown (true) or the time is up.
    bool WaitForWindow(int timeout_ms = 5000);
  };

  explicit FakeBackend(Shared& shared) : shared_(shared) {}
  bool Open() override { return !shared_.open_fails; }
  int DisplayDepth() override { return shared_.depth; }
  bool CreateWindow(int width, int height) override;
  void Show() override {}
  void Present(const std::vector<uint32_t>& frame) override;
  bool WaitEvent(lumiscreen::cVSXInputEvent& event, uint32_t timeout_ms) override;
  void Wake() override { shared_.Send({lumiscreen::cVSXInputEvent::Kind::kCloseRequest, 0, 0, 0}); }
  void Close() override;

 private:
  Shared& shared_;
};

}  // namespace splash_test
