/*
 * Exercises the file cache, which holds whole files in memory or copies them to a local file in
 * the background, and serves later readers from there. CopyFileToLocal queues an entry, each
 * FileCacheIdleStep hands the first job's worker its next request, and Finish runs an entry to its
 * end at once. Entries are found by source path and live until their users release them and the
 * last stream reading them closes. The tests drive the steps by hand, waiting for the worker
 * before each one, so the number of passes is predictable. The cache is shared by the process, so
 * the fixture releases the names a test has used.
 */
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/platform/file_cache.h"
#include "engine/platform/functor.h"
#include "engine/platform/ne_reader.h"
#include "engine/platform/search_path.h"
#include "engine/platform/stream.h"
#include "host/files.h"
#include "tests/platform/rsc_fixture.h"

namespace {

std::vector<std::string> completed;  // names whose done callbacks ran, in order

// The value is a pointer to the characters, not a copy, so the string has to live until the copy
// ends, perhaps many passes later. Remember sees to that.
void RecordCompletion(ZQValue name) { completed.push_back(reinterpret_cast<const char*>(name)); }

// Ends at the first chunk of length 0. Bytes are appended by count, so zeros inside the data are
// kept.
std::string ReadAll(ZQIStream& stream) {
  std::string all;
  while (int32_t count = stream.ReadChunk()) all.append(reinterpret_cast<const char*>(stream.Data()), count);
  return all;
}

// Makes the process's files stop growing past `bytes` while it lives: writes
// beyond that come out short and then fail, as on a full disk.
class FileSizeLimit {
 public:
  // Going past the limit raises SIGXFSZ, which would end the process by default. With the signal
  // ignored, the write fails with an error the cache can handle.
  explicit FileSizeLimit(rlim_t bytes) {
    ::signal(SIGXFSZ, SIG_IGN);
    ::getrlimit(RLIMIT_FSIZE, &saved_);
    rlimit limit = saved_;
    // Only the soft limit is lowered. The hard limit stays as it was, so the destructor may raise
    // the soft one again without special rights.
    limit.rlim_cur = bytes;
    ::setrlimit(RLIMIT_FSIZE, &limit);
  }
  ~FileSizeLimit() { ::setrlimit(RLIMIT_FSIZE, &saved_); }

 private:
  rlimit saved_{};
};

}  // namespace

class FileCacheTest : public DataFolderTest {
 protected:
  void SetUp() override {
    DataFolderTest::SetUp();
    CreateFileCacheLock();
    completed.clear();
    // Writing a file makes the Local folder exist before any copy goes there. The file also counts
    // when a test lists that folder.
    WriteFile("Local/.keep", "");
  }
  void TearDown() override {
    DeleteFileCacheLock();
    // Entries count their users, so one release may not be enough. The loop stops after four
    // tries, so an entry that refuses to go cannot hang the run.
    for (const std::string& name : names_) {
      for (int i = 0; i < 4 && FindCachedFile(name); ++i) ReleaseCachedFile(name);
    }
    DataFolderTest::TearDown();
  }

  // A data file below "D:\Data\" and the engine path of its local copy.
  std::string Source(const std::string& name, const std::string& contents) {
    // Noted for TearDown. A test that builds a source without this function adds the name itself.
    names_.push_back("D:\\Data\\" + name);
    return WriteFile("Data/" + name, contents);
  }
  static std::string LocalPath(const std::string& name) { return "D:\\Local\\" + name; }
  std::string Local(const std::string& name) const { return folder_.Read("Local/" + name); }
  bool LocalExists(const std::string& name) const { return host::FileExists(LocalPath(name)); }

  // The binder is a local that ends with this call, while the callback runs later; only the name
  // it carries is kept alive, in remembered_. With `start` the files are opened at once, which
  // saves the first pass.
  ZQCachedFile* Copy(const std::string& name, int32_t priority = 0, bool start = false) {
    ZQFunctionBinder done(RecordCompletion, reinterpret_cast<ZQValue>(Remember(name)));
    return CopyFileToLocal("D:\\Data\\" + name, LocalPath(name), &done, priority, start);
  }
  // Idle passes, each a step of the first job once its worker is idle, until
  // no job is left or `passes` have run; returns the passes made.
  static int RunJobs(int passes = 100000) {
    int pass = 0;
    for (; pass < passes; ++pass) {
      ZQCachedFile* job = FirstFileCacheJob();
      if (!job) break;
      // Without this wait a step could find the worker still busy and do nothing, and the passes
      // counted by the tests would vary from run to run.
      job->WaitWorker();
      FileCacheIdleStep();
    }
    return pass;
  }

  // Each string has its own allocation because a short string keeps its characters inside the
  // object. In a plain vector of strings, growth would move them and leave earlier pointers
  // dangling.
  const char* Remember(const std::string& name) {
    remembered_.push_back(std::make_unique<std::string>(name));
    return remembered_.back()->c_str();
  }
  std::vector<std::string> names_;
  std::vector<std::unique_ptr<std::string>> remembered_;
};

TEST_F(FileCacheTest, PreloadReadsTheWholeFileIntoMemory) {
  const std::string contents = Pattern(70000);
  const std::string path = Source("big.rsc", contents);
  // A failed preload must leave no entry behind, or later readers would find a cached file without
  // contents.
  EXPECT_EQ(PreloadFile("D:\\Data\\missing.rsc"), nullptr);
  EXPECT_FALSE(IsFileCached("D:\\Data\\missing.rsc"));
  EXPECT_EQ(FindCachedFile("D:\\Data\\missing.rsc"), nullptr);
  EXPECT_EQ(PreloadFile(""), nullptr);

  ZQCachedFile* entry = PreloadFile(path);
  ASSERT_NE(entry, nullptr);
  EXPECT_TRUE(entry->IsDone());
  EXPECT_EQ(entry->UseCount(), 1);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(entry->MemoryImage()), 70000), contents);
  // Paths are matched without regard to case, so this is a second user of the same entry, and it
  // takes two releases to remove it.
  EXPECT_EQ(PreloadFile("d:\\data\\BIG.RSC"), entry);
  EXPECT_EQ(entry->UseCount(), 2);
  ReleaseCachedFile(path);
  EXPECT_TRUE(IsFileCached(path));
  ReleaseCachedFile(path);
  EXPECT_FALSE(IsFileCached(path));
  EXPECT_EQ(FindCachedFile(path), nullptr);
}

TEST_F(FileCacheTest, CopySteppedToCompletionMatchesTheSource) {
  const std::string contents = Pattern(100000, 3);
  Source("sounds.rsc", contents);
  ZQCachedFile* entry = Copy("sounds.rsc");
  ASSERT_NE(entry, nullptr);
  EXPECT_EQ(FirstFileCacheJob(), entry);
  EXPECT_FALSE(entry->HasLocalCopy());
  // Open, then a read and a write per block, then close and verify, then finish.
  EXPECT_EQ(RunJobs(1), 1);
  entry->WaitWorker();
  // Rounds up, so a partly filled last block counts. With a step of 32768, 100000 bytes make 4
  // blocks: 1 pass to open, 8 to read and write, and 2 to verify and finish, 11 in all.
  const int blocks = (100000 + entry->StepSize() - 1) / entry->StepSize();
  EXPECT_EQ(RunJobs(2 * blocks), 2 * blocks);
  EXPECT_FALSE(LocalExists("sounds.rsc"));  // written under another name until it is verified
  EXPECT_EQ(RunJobs(), 2);
  EXPECT_TRUE(entry->IsDone());
  EXPECT_TRUE(entry->HasLocalCopy());
  EXPECT_FALSE(entry->HasWorker());
  EXPECT_EQ(Local("sounds.rsc"), contents);
  EXPECT_EQ(host::ListDirectory("D:\\Local").size(), 2u);  // the copy and ".keep"
  EXPECT_EQ(completed, (std::vector<std::string>{"sounds.rsc"}));

  // Readers now use the copy, not the source.
  ASSERT_TRUE(host::RemoveFile("D:\\Data\\sounds.rsc"));
  // The source is gone, so only the local copy can supply these bytes, and the name in capitals
  // must still lead to the entry.
  ZQIStreamFile stream("D:\\Data\\SOUNDS.RSC", 0);
  EXPECT_EQ(stream.TotalSize(), 100000);
  EXPECT_EQ(ReadAll(stream), contents);
}

TEST_F(FileCacheTest, SecondRequestReturnsTheFirstEntryAndReleaseDeletesIt) {
  Source("a.rsc", Pattern(5000));
  ZQCachedFile* entry = Copy("a.rsc", 0, true);
  ASSERT_NE(entry, nullptr);
  // The other target and the priority of this second request are ignored. Asking for a copy adds
  // no user, unlike PreloadFile, so the count stays 0 and one release is enough to drop the entry.
  EXPECT_EQ(CopyFileToLocal("D:\\DATA\\A.RSC", LocalPath("other.rsc"), nullptr, 3, false), entry);
  EXPECT_EQ(entry->UseCount(), 0);
  EXPECT_TRUE(host::FileExists(LocalPath("a.rsc") + ZQCachedFile::kPartialSuffix));  // opened at once: the start flag
  EXPECT_FALSE(LocalExists("a.rsc"));
  EXPECT_EQ(CopyFileToLocal("", LocalPath("x"), nullptr, 0, false), nullptr);
  EXPECT_EQ(CopyFileToLocal("D:\\Data\\a.rsc", "", nullptr, 0, false), nullptr);
  // The copy is unfinished here: the release also takes it off the job list and leaves no local
  // file.
  ReleaseCachedFile("d:\\data\\a.rsc");
  EXPECT_EQ(FindCachedFile("D:\\Data\\a.rsc"), nullptr);
  EXPECT_EQ(FirstFileCacheJob(), nullptr);
  EXPECT_FALSE(LocalExists("a.rsc"));
}

TEST_F(FileCacheTest, LowerPriorityNumbersAreServedFirst) {
  for (const char* name : {"first5.rsc", "zero.rsc", "second5.rsc"}) Source(name, Pattern(20000));
  Copy("first5.rsc", 5);
  Copy("zero.rsc", 0);
  // Asked for last with the same number as the first, so it also shows that equal priorities are
  // served in the order of the requests.
  Copy("second5.rsc", 5);
  RunJobs();
  EXPECT_EQ(completed, (std::vector<std::string>{"zero.rsc", "first5.rsc", "second5.rsc"}));
  for (const char* name : {"first5.rsc", "zero.rsc", "second5.rsc"}) EXPECT_EQ(Local(name), Pattern(20000));
}

TEST_F(FileCacheTest, FinishRunsTheCopyToItsEnd) {
  const std::string contents = Pattern(300000, 5);
  Source("movie.rsc", contents);
  ZQCachedFile* entry = Copy("movie.rsc", 0, true);
  ASSERT_NE(entry, nullptr);
  // Leaves the copy part of the way through, so that Finish has to carry on from there and not
  // start afresh.
  EXPECT_EQ(RunJobs(3), 3);
  entry->WaitWorker();
  const int32_t step_size = entry->StepSize();
  ASSERT_TRUE(entry->Finish());
  EXPECT_EQ(entry->StepSize(), step_size);
  EXPECT_EQ(Local("movie.rsc"), contents);
  EXPECT_EQ(completed, (std::vector<std::string>{"movie.rsc"}));
  EXPECT_EQ(FirstFileCacheJob(), nullptr);
  // Preloading a file that is already cached finishes it and counts one more user.
  EXPECT_EQ(PreloadFile("D:\\Data\\movie.rsc"), entry);
  EXPECT_EQ(entry->UseCount(), 1);
  // Finishing an entry that is already done runs its callback again, so the name is recorded a
  // second time.
  EXPECT_EQ(completed.size(), 2u);
}

TEST_F(FileCacheTest, StepSizeChangesInStepWithTheWorker) {
  // The result is the sector size doubled until it is large enough, not the next multiple: 2048
  // goes to 4096, 8192 and 16384, although 10240 would hold 10000. A sector size of 0 still gives
  // a usable step, 4096 for 3000.
  EXPECT_EQ(RoundStepSize(10000, 2048), 16384);
  EXPECT_EQ(RoundStepSize(8192, 4096), 8192);
  EXPECT_EQ(RoundStepSize(1, 512), 512);
  EXPECT_EQ(RoundStepSize(3000, 0), 4096);

  const std::string contents = Pattern(200000, 7);
  Source("steps.rsc", contents);
  ZQCachedFile* entry = Copy("steps.rsc");
  entry->SetStepSize(10000);  // opens the files first to learn the sector size
  const int32_t rounded = entry->StepSize();
  EXPECT_GE(rounded, 10000);
  // Holds for whatever sector size the test drive has, so no fixed number is expected.
  EXPECT_EQ(rounded % static_cast<int32_t>(DriveSectorSize("D:\\Data\\steps.rsc")), 0);
  RunJobs(4);
  // Changed again with the copy under way, when the worker may be using the old size. The
  // comparison at the end would show a block that was lost, repeated or cut short.
  entry->SetStepSize(100000);
  EXPECT_GE(entry->StepSize(), 100000);
  RunJobs();
  EXPECT_TRUE(entry->IsDone());
  EXPECT_EQ(Local("steps.rsc"), contents);
}

TEST_F(FileCacheTest, FailedCopyIsDeletedWithItsLocalFile) {
  Source("fails.rsc", Pattern(100000));
  ZQCachedFile* entry = Copy("fails.rsc");
  {
    // The limit applies to the whole process, so it covers just the passes that must fail and is
    // lifted before the checks.
    FileSizeLimit limit(30000);  // the copy's writes come out short past 30000 bytes
    RunJobs();
  }
  EXPECT_EQ(FindCachedFile("D:\\Data\\fails.rsc"), nullptr);
  EXPECT_FALSE(LocalExists("fails.rsc"));
  EXPECT_TRUE(completed.empty());
  // The entry has left the cache by now, so the pointer is compared and must not be followed.
  EXPECT_NE(entry, nullptr);

  // A copy whose source cannot be opened fails the same way; Finish reports it.
  names_.push_back("D:\\Data\\absent.rsc");
  // Asking for a copy gives an entry even if the source cannot be opened; the failure comes out
  // later, as the result of Finish.
  ZQCachedFile* absent = Copy("absent.rsc", 0, true);
  ASSERT_NE(absent, nullptr);
  EXPECT_FALSE(absent->Finish());
  EXPECT_EQ(FindCachedFile("D:\\Data\\absent.rsc"), nullptr);
  EXPECT_FALSE(LocalExists("absent.rsc"));
}

TEST_F(FileCacheTest, StopInMidCopyCleansUp) {
  Source("stop.rsc", Pattern(400000));
  ZQCachedFile* entry = Copy("stop.rsc", 0, true);
  RunJobs(10);
  EXPECT_TRUE(entry->HasWorker());
  // Stopping leaves the entry in place so that its state can still be read. After Finish has
  // returned false it is gone from the cache, and `entry` must not be used again.
  entry->StopWorker();
  EXPECT_FALSE(entry->HasWorker());
  EXPECT_TRUE(entry->IsFailed());
  EXPECT_EQ(FirstFileCacheJob(), nullptr);
  EXPECT_FALSE(entry->Finish());  // an incomplete copy never completes
  EXPECT_EQ(FindCachedFile("D:\\Data\\stop.rsc"), nullptr);
  EXPECT_FALSE(LocalExists("stop.rsc"));

  // Releasing a running copy stops it the same way.
  Source("release.rsc", Pattern(400000));
  Copy("release.rsc", 0, true);
  RunJobs(5);
  ReleaseCachedFile("D:\\Data\\release.rsc");
  EXPECT_EQ(FirstFileCacheJob(), nullptr);
  EXPECT_FALSE(LocalExists("release.rsc"));
}

TEST_F(FileCacheTest, CopyStoppedOnceVerifiedIsDone) {
  const std::string contents = Pattern(30000, 21);
  Source("verified.rsc", contents);
  ZQCachedFile* entry = Copy("verified.rsc", 0, true);
  const int blocks = (30000 + entry->StepSize() - 1) / entry->StepSize();
  // The start flag has already opened the files, so no pass is spent on that. If one step holds
  // all 30000 bytes, this makes 3 passes: read, write, then close and verify.
  RunJobs(2 * blocks + 1);  // the last request asks to close and verify
  entry->WaitWorker();
  // The worker has verified the copy, but the entry learns of it only at the next step or, as
  // here, when the worker is stopped. Stopping must not throw away a copy that is already
  // complete.
  EXPECT_FALSE(entry->IsDone());
  entry->StopWorker();
  EXPECT_TRUE(entry->IsDone());
  EXPECT_FALSE(entry->IsFailed());
  EXPECT_TRUE(entry->HasLocalCopy());
  EXPECT_EQ(Local("verified.rsc"), contents);
  EXPECT_TRUE(entry->Finish());
}

TEST_F(FileCacheTest, CopyOntoItsOwnSourceIsRefused) {
  namespace fs = std::filesystem;
  const std::string contents = Pattern(20000, 23);
  struct Case {
    const char* what;
    std::string local_path;
    std::string link_to_source;  // below the folder, made before the copy
    bool hard_link = false;
  };
  for (const Case& c : {
           // The first two cases name the source directly. The others reach it through a link,
           // which comparing paths would miss. In the last one the link has the partial file's
           // name, so opening that file for writing would overwrite the source.
           Case{"the same path", "D:\\Data\\self.rsc", ""},
           Case{"the same path in other case", "D:\\DATA\\SELF.RSC", ""},
           Case{"a symbolic link", LocalPath("self.rsc"), "Local/self.rsc"},
           Case{"a hard link", LocalPath("self.rsc"), "Local/self.rsc", true},
           Case{"a link where the partial copy goes", LocalPath("self.rsc"), "Local/self.rsc.part"},
       }) {
    SCOPED_TRACE(c.what);
    const std::string source = Source("self.rsc", contents);
    if (!c.link_to_source.empty()) {
      const fs::path target = folder_.File("Data/self.rsc");
      const fs::path link = folder_.File(c.link_to_source);
      c.hard_link ? fs::create_hard_link(target, link) : fs::create_symlink(target, link);
    }
    ZQCachedFile* entry = CopyFileToLocal(source, c.local_path, nullptr, 0, true);
    ASSERT_NE(entry, nullptr);
    EXPECT_FALSE(entry->Finish());
    EXPECT_EQ(FindCachedFile(source), nullptr);
    // What matters most is that the source keeps its contents: opening it as the target would have
    // emptied it before the first read.
    EXPECT_EQ(folder_.Read("Data/self.rsc"), contents);
    // Removes the link itself and not the file it points to, so the next case can make its own.
    if (!c.link_to_source.empty()) fs::remove(folder_.File(c.link_to_source));
  }
}

TEST_F(FileCacheTest, RelativePathsAreRefused) {
  Source("near.rsc", Pattern(5000));
  // The same file, named relative to the current folder.
  std::string relative;
  for (const char c : host::CurrentDirectory().substr(1)) {
    if (c == '/') relative += "../";
  }
  relative += folder_.Path().substr(1) + "/Data/near.rsc";
  // Proves that the relative name does reach the file, so the refusals below are due to its form
  // and not to a wrong path.
  ASSERT_TRUE(host::FileExists(relative));
  EXPECT_TRUE(OpenCacheFile("D:\\Data\\near.rsc", false).IsOpen());
  EXPECT_FALSE(OpenCacheFile(relative, false).IsOpen());
  EXPECT_FALSE(OpenCacheFile(relative + ".new", true).IsOpen());
  // The refusal has to come before the file is created, as an empty file left behind would be in
  // whatever folder is current.
  EXPECT_FALSE(host::FileExists(relative + ".new"));
  EXPECT_EQ(PreloadFile(relative), nullptr);
  // Only the target is relative here. As with an absent source, the request gives an entry and
  // Finish reports the failure.
  ZQCachedFile* entry = CopyFileToLocal("D:\\Data\\near.rsc", relative + ".copy", nullptr, 0, true);
  ASSERT_NE(entry, nullptr);
  EXPECT_FALSE(entry->Finish());
  EXPECT_FALSE(host::FileExists(relative + ".copy.part"));
}

TEST_F(FileCacheTest, EntryReadByAStreamIsDeletedOnlyAfterTheStream) {
  const std::string contents = Pattern(50000, 9);
  const std::string path = Source("held.rsc", contents);
  ZQCachedFile* entry = PreloadFile(path);
  ASSERT_NE(entry, nullptr);
  auto stream = std::make_unique<ZQIStreamFile>(path, 0);
  // Drops the only user while the stream still reads from the entry's memory, so freeing it now
  // would leave the stream with a dangling pointer.
  ReleaseCachedFile(path);
  EXPECT_FALSE(IsFileCached(path));        // released ...
  EXPECT_EQ(FindCachedFile(path), entry);  // ... but kept for its stream
  EXPECT_EQ(entry->OpenStreamCount(), 1);
  ASSERT_TRUE(host::RemoveFile(path));
  EXPECT_EQ(ReadAll(*stream), contents);  // still the memory image
  stream.reset();
  EXPECT_EQ(FindCachedFile(path), nullptr);

  // A released entry asked for again before its streams end is cached again.
  Source("again.rsc", contents);
  ZQCachedFile* again = PreloadFile("D:\\Data\\again.rsc");
  stream = std::make_unique<ZQIStreamFile>("D:\\Data\\again.rsc");
  ReleaseCachedFile("D:\\Data\\again.rsc");
  // Gives back the same entry instead of reading the file again. It has a user once more, so the
  // end of the stream must not delete it.
  EXPECT_EQ(PreloadFile("D:\\Data\\again.rsc"), again);
  stream.reset();
  EXPECT_TRUE(IsFileCached("D:\\Data\\again.rsc"));
}

TEST_F(FileCacheTest, FailedCopyReadByAStreamStaysUntilTheStreamEnds) {
  const std::string contents = Pattern(100000, 11);
  const std::string path = Source("busy.rsc", contents);
  ZQCachedFile* entry = Copy("busy.rsc", 0, true);
  // Opened while the copy is unfinished, so it reads the source but still counts as a stream of
  // the entry.
  auto stream = std::make_unique<ZQIStreamFile>(path, 4096);
  EXPECT_EQ(entry->OpenStreamCount(), 1);
  {
    FileSizeLimit limit(20000);
    RunJobs();
  }
  // The failed entry left the cache, yet the stream that counts on it reads on, from the source.
  EXPECT_EQ(FindCachedFile(path), nullptr);
  EXPECT_FALSE(LocalExists("busy.rsc"));
  EXPECT_EQ(ReadAll(*stream), contents);
  // A clone counts as a stream of its own, so the entry has to outlive both, in whichever order
  // they end.
  std::unique_ptr<ZQIStream> clone(stream->Clone());
  stream.reset();
  clone.reset();  // the last stream deletes the entry

  // A new request makes a new entry, which can succeed.
  ZQCachedFile* fresh = Copy("busy.rsc");
  RunJobs();
  EXPECT_TRUE(fresh->IsDone());
  EXPECT_EQ(Local("busy.rsc"), contents);
}

TEST_F(FileCacheTest, ResourceFilesAreReadFromTheCache) {
  EnableResourceHeaderCache();
  const std::string picture = Pattern(3000, 13);
  WriteResourceFile("Data/art.rsc", {Resource("ASEQ", 4, picture), Resource("WAVE", 2, Pattern(20000))});
  names_.push_back("D:\\Data\\art.rsc");
  ZQCachedFile* entry = PreloadFile("D:\\Data\\art.rsc");
  ASSERT_NE(entry, nullptr);
  // With the source gone, both the list of ids and the data have to come from the memory image.
  ASSERT_TRUE(host::RemoveFile("D:\\Data\\art.rsc"));
  EXPECT_EQ(ListNEIds("D:\\Data\\art.rsc", "ASEQ"), (std::vector<int16_t>{4}));
  uint8_t caller_buffer[1024];
  ZQIStreamDLL16 stream(4, "ASEQ", "D:\\Data\\art.rsc", 1024, caller_buffer);
  EXPECT_TRUE(stream.IsWholeData());
  ASSERT_EQ(stream.ReadChunk(), stream.TotalSize());
  // Comparing addresses shows that the chunk points straight into the cached image. The caller's
  // 1024 bytes are not used, although the resource is larger than that and arrives in one chunk.
  EXPECT_EQ(stream.Data(), entry->MemoryImage() + stream.DataOffset());
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(stream.Data()), 3000), picture);
}

TEST_F(FileCacheTest, LocalCopiesOfResourceFilesServeTheReader) {
  EnableResourceHeaderCache();
  const std::string sound = Pattern(20000, 17);
  WriteResourceFile("Data/sound.rsc", {Resource("WAVE", 2, sound)});
  names_.push_back("D:\\Data\\sound.rsc");
  // A string literal lives as long as the program, so it needs no Remember.
  ZQFunctionBinder done(RecordCompletion, reinterpret_cast<ZQValue>("sound.rsc"));
  ZQCachedFile* entry = CopyFileToLocal("D:\\Data\\sound.rsc", LocalPath("sound.rsc"), &done, 0, false);
  RunJobs();
  ASSERT_TRUE(entry->HasLocalCopy());
  ASSERT_TRUE(host::RemoveFile("D:\\Data\\sound.rsc"));
  {
    ZQIStreamDLL16 stream(2, "WAVE", "D:\\Data\\sound.rsc", 0);
    // Cut to the data's length because resource sizes in an NE file are counted in alignment units
    // and may include padding.
    EXPECT_EQ(ReadAll(stream).substr(0, 20000), sound);
  }
  // Releasing the entry removes the local copy; the source is gone, so the resource is too.
  ReleaseCachedFile("D:\\Data\\sound.rsc");
  EXPECT_FALSE(LocalExists("sound.rsc"));
  EXPECT_FALSE(FindNEResource("D:\\Data\\sound.rsc", "WAVE", 2).found);
}

TEST_F(FileCacheTest, IdleTaskLivesWhileCopiesRunAndCanBeSuspended) {
  EXPECT_EQ(FileCacheIdleTask(), nullptr);
  SuspendFileCaching();  // without a task nothing is suspended
  const std::string contents = Pattern(60000, 19);
  Source("late.rsc", contents);
  ZQCachedFile* entry = Copy("late.rsc");
  ZQIdleTask* task = FileCacheIdleTask();
  ASSERT_NE(task, nullptr);
  EXPECT_FALSE(task->IsSuspended());
  EXPECT_EQ(task->Priority(), UINT32_MAX);  // behind every other task

  // Passes of the loop, which skips a suspended task.
  auto run_passes = [](int passes) {
    // The task is fetched anew at each use because the last job deletes it during a pass. For the
    // same reason `task` must not be used once the copy is done.
    for (int pass = 0; pass < passes && FileCacheIdleTask(); ++pass) {
      if (ZQCachedFile* job = FirstFileCacheJob()) job->WaitWorker();
      if (!FileCacheIdleTask()->IsSuspended()) FileCacheIdleTask()->Run();
    }
  };
  run_passes(3);
  SuspendFileCaching();
  EXPECT_TRUE(task->IsSuspended());
  // The worker may end the request it already had, but without steps it gets no new one, so even
  // 1000 passes cannot complete the copy.
  run_passes(1000);
  EXPECT_FALSE(entry->IsDone());
  EXPECT_EQ(FirstFileCacheJob(), entry);
  ResumeFileCaching();
  run_passes(1000);
  EXPECT_TRUE(entry->IsDone());
  EXPECT_EQ(FileCacheIdleTask(), nullptr);  // the last job took the task with it
  EXPECT_EQ(Local("late.rsc"), contents);

  Source("next.rsc", contents);
  Copy("next.rsc");
  ASSERT_NE(FileCacheIdleTask(), nullptr);
  EXPECT_FALSE(FileCacheIdleTask()->IsSuspended());  // a new task for new jobs
}
