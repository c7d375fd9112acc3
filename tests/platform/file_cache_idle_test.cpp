// The file cache's idle task on a running application's loop.
#include <gtest/gtest.h>

#include <memory>

#include "engine/platform/application.h"
#include "engine/platform/file_cache.h"
#include "host/files.h"
#include "tests/support/headless_fixture.h"
#include "tests/support/temp_folder.h"

namespace {

void QuitApplication(ZQValue) { GetApplication()->Quit(); }

// Quits the loop after a number of passes, should the copy never end.
class PassLimit {
 public:
  PassLimit(ZQApplication& app, int passes) : app_(app), left_(passes) {
    const ZQMemberBinder<PassLimit> count(this, &PassLimit::Count);
    task_ = MakeOwned<ZQIdleTask>(&count, 0);
    app.AddIdleTask(task_.get());
  }
  int Left() const { return left_; }

 private:
  void Count() {
    if (--left_ <= 0) app_.Quit();
  }
  ZQApplication& app_;
  int left_;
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
    PassLimit limit(*app, 1000000);
    app->Run();
    EXPECT_GT(limit.Left(), 0);
  }
  EXPECT_TRUE(entry->IsDone());
  EXPECT_EQ(FileCacheIdleTask(), nullptr);
  EXPECT_EQ(folder.Read("Local/music.rsc"), contents);
  ReleaseCachedFile("D:\\Data\\music.rsc");
  DeleteFileCacheLock();
  app.reset();
  host::ClearDriveMap();
}
