#pragma once
// The file cache takes whole data files off a slow medium ahead of use: into
// memory at once (PreloadFile), or into a local copy in the background
// (CopyFileToLocal), block by block, on one worker thread per copy. The
// user-interface thread hands the worker one request per idle pass
// (FileCacheIdleStep) for the first job in priority order. File streams and
// the resource-file reader ask the cache before they open a file: a file held
// in memory is read from memory, a finished local copy instead of the source.
//
// An entry's transfer fields (files, buffer, sizes, worker state) belong to the
// worker from the moment the user-interface thread signals a request until the
// worker signals that it is done; everything else is touched by the
// user-interface thread only.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <thread>

#include "engine/platform/application.h"
#include "engine/platform/functor.h"
#include "host/event.h"
#include "host/files.h"

class ZQCachedFile {
 public:
  // The steps of a worker's job, in order: open, read a block, write it
  // (reading and writing repeat until the copy is whole), close and verify,
  // finished. Each step is first requested, then done; 0 means it failed.
  enum WorkerState : int {
    kFailed = 0,
    kOpenRequested = 1,
    kOpened = 2,
    kReadRequested = 3,
    kBlockRead = 4,
    kWriteRequested = 5,
    kBlockWritten = 6,
    kCloseRequested = 7,
    kVerified = 8,
    kFinished = 9,
  };
  static constexpr int32_t kDefaultStepSize = 8192;
  // A copy is written under the local path with this suffix and renamed to it
  // once verified, so the local path never names a partial copy.
  static constexpr const char* kPartialSuffix = ".part";
  static constexpr int32_t kFinishStepSize = 65536;

  ZQCachedFile(const ZQCachedFile&) = delete;
  ZQCachedFile& operator=(const ZQCachedFile&) = delete;

  const std::string& Name() const { return name_; }
  int32_t Priority() const { return priority_; }
  bool IsDone() const { return done_; }
  bool IsFailed() const { return failed_; }
  int UseCount() const { return use_count_; }
  int OpenStreamCount() const { return open_streams_; }

  // The whole file in memory (null for a copy) and its size.
  const uint8_t* MemoryImage() const { return image_.get(); }
  int64_t ImageSize() const { return image_ ? file_size_ : 0; }
  // The finished local copy, which readers then use instead of the source.
  bool HasLocalCopy() const { return done_ && !local_path_.empty(); }
  const std::string& LocalPath() const { return local_path_; }

  // Streams that read the entry count themselves on it for their whole life.
  void AddOpenStream() { ++open_streams_; }
  // Returns the streams left. An entry whose deletion waited for its streams is
  // deleted when the last one goes; the pointer is then no longer valid.
  int RemoveOpenStream();

  bool HasWorker() const { return worker_.joinable(); }
  int32_t StepSize() const { return step_size_; }
  // Changes the bytes copied per step, rounded up to the drive's sector size
  // times a power of two, in step with the worker.
  void SetStepSize(int32_t bytes);
  // One request to the worker, when it is not busy; false when it is.
  bool Step();
  // Runs the pending work to its end; true when the file is cached, false when
  // it failed (the entry is then deleted).
  bool Finish();
  // Ends the worker after its current block; an unfinished copy has failed.
  void StopWorker();
  // Waits until the worker is idle, leaving the idle signal for the next step.
  void WaitWorker();

 private:
  friend ZQCachedFile* PreloadFile(std::string_view file_name);
  friend ZQCachedFile* CopyFileToLocal(std::string_view, std::string_view, const ZQFunctor*, int32_t, bool);
  friend void ReleaseCachedFile(std::string_view file_name);
  friend void FileCacheIdleStep();
  friend bool IsFileCached(std::string_view file_name);
  friend void DeleteFileCacheLock();

  ZQCachedFile(std::string_view name, std::string_view local_path, const ZQFunctor* done, int32_t priority);
  ~ZQCachedFile();

  bool LoadImage();
  void StartWorker();
  void RunWorker();
  void PerformRequest();
  void EndWorker(int final_state);
  void CloseFiles();
  void RemovePartialCopy();
  void InvokeDone();
  // Deletes the entry, or, while streams read it, marks it so that the last
  // stream deletes it.
  void Discard();

  ZQHeldFunctor done_callback_;
  int32_t priority_ = 0;
  bool done_ = false;
  bool failed_ = false;
  bool discarded_ = false;
  std::string name_;
  std::string local_path_;
  std::string partial_path_;
  int use_count_ = 0;
  int open_streams_ = 0;
  std::unique_ptr<uint8_t[]> image_;

  // Transfer fields, owned by the worker while it works on a request.
  host::File source_;
  host::File destination_;
  bool partial_created_ = false;
  std::unique_ptr<uint8_t[]> buffer_;
  int64_t file_size_ = 0;
  int64_t bytes_remaining_ = 0;
  int64_t copy_size_ = 0;
  uint32_t sector_size_ = 0;
  int32_t step_size_ = kDefaultStepSize;
  int state_ = kFailed;

  std::unique_ptr<host::AutoResetEvent> request_event_;
  std::unique_ptr<host::AutoResetEvent> done_event_;
  std::thread worker_;
};

// Reads the whole file into memory now. An existing entry gets one more user
// and its pending work finished. Null when the file cannot be read.
ZQCachedFile* PreloadFile(std::string_view file_name);
// Starts copying the file to `local_path` in the background; with `start` the
// files are opened before the call returns. An existing entry of that name is
// returned as it is. `done` (cloned) is invoked when the copy is complete.
ZQCachedFile* CopyFileToLocal(std::string_view file_name, std::string_view local_path, const ZQFunctor* done,
                              int32_t priority, bool start);
// The entry of that name (ignoring case), or null.
ZQCachedFile* FindCachedFile(std::string_view file_name);
bool IsFileCached(std::string_view file_name);
// One user less; an entry without users is deleted once no stream reads it.
void ReleaseCachedFile(std::string_view file_name);
// Stops and restarts the background jobs' progress (movies suspend it): the
// file-cache idle task is suspended or resumed while it exists. A task made
// for new jobs after all jobs ended starts unsuspended.
void SuspendFileCaching();
void ResumeFileCaching();
// The idle step: one request for the first job in priority order; a job that
// failed is deleted, one that is done has its callback invoked.
void FileCacheIdleStep();
// The idle task that runs FileCacheIdleStep: it exists while any copy runs,
// at the end of the application's idle list. Null when no copy runs.
ZQIdleTask* FileCacheIdleTask();
// The job the next idle step serves, or null when no copy is running.
ZQCachedFile* FirstFileCacheJob();

// Bytes per sector of the drive that holds the path.
uint32_t DriveSectorSize(std::string_view path);
// The smallest sector size times a power of two that is not below `bytes`.
int32_t RoundStepSize(int32_t bytes, uint32_t sector_size);
// Opens a file for the cache: reading (an existing file, whose first block
// must read) or writing (created anew). Closed when it fails or when the path
// is not absolute once its drive is mapped.
host::File OpenCacheFile(std::string_view path, bool write);

// Module start-up and shutdown: the lock under which workers resolve names and
// open files. Shutdown ends every running worker first.
void CreateFileCacheLock();
void DeleteFileCacheLock();
