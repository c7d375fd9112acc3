// The file cache's idle task on a running application's loop.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <thread>

#include "engine/platform/application.h"
#include "engine/platform/file_cache.h"
#include "host/files.h"
#include "tests/support/headless_fixture.h"
#include "tests/support/temp_folder.h"

namespace {

void QuitApplication(ZQValue) { GetApplication()->Quit(); }

// Quits the loop should the copy not end within a minute. A count of passes
// ran out on a busy machine, where the loop spins while the copying worker
// waits for a core; each pass also lets the worker have one.
class Deadline {
 public:
  explicit Deadline(ZQApplication& app) : app_(app), end_(std::chrono::steady_clock::now() + std::chrono::minutes(1)) {
    const ZQMemberBinder<Deadline> check(this, &Deadline::Check);
    task_ = MakeOwned<ZQIdleTask>(&check, 0);
    app.AddIdleTask(task_.get());
  }
  bool Passed() const { return passed_; }

 private:
  void Check() {
    std::this_thread::yield();
    if (std::chrono::steady_clock::now() < end_) return;
    passed_ = true;
    app_.Quit();
  }
  ZQApplication& app_;
  std::chrono::steady_clock::time_point end_;
  bool passed_ = false;
  ZQOwned<ZQIdleTask> task_;
};

}  // namespace

class FileCacheIdleTest : public HeadlessTest {};

TEST_F(FileCacheIdleTest, TheLoopCopiesInTheBackground) {
  TempFolder folder;
  std::string contents(200000, 'q');
  folder.Write("Data/music.rsc", contents);
  folder.Write("Local/.keep", "");
  host::MapDrive('D', folder.Path());
  CreateFileCacheLock();
  auto app = std::make_unique<ZQApplication>(kDisplayScreen, ZQRect(0, 0, 640, 480), ZQColor(0, 0, 0), 8);
  const ZQFunctionBinder quit(QuitApplication, 0);
  ZQCachedFile* entry = CopyFileToLocal("D:\\Data\\music.rsc", "D:\\Local\\music.rsc", &quit, 0, false);
  ASSERT_NE(entry, nullptr);
  {
    Deadline deadline(*app);
    app->Run();
    EXPECT_FALSE(deadline.Passed());
  }
  EXPECT_TRUE(entry->IsDone());
  EXPECT_EQ(FileCacheIdleTask(), nullptr);
  EXPECT_EQ(folder.Read("Local/music.rsc"), contents);
  ReleaseCachedFile("D:\\Data\\music.rsc");
  DeleteFileCacheLock();
  app.reset();
  host::ClearDriveMap();
}
