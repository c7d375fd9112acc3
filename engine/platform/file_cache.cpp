#include "engine/platform/file_cache.h"

#include <algorithm>
#include <limits>
#include <mutex>
#include <new>

#include "engine/platform/list.h"
#include "engine/platform/names.h"
#include "engine/platform/search_path.h"

namespace {

// Every entry, in order of creation.
ZQList<ZQCachedFile>& Entries() {
  static ZQList<ZQCachedFile> entries;
  return entries;
}

bool ServedBefore(ZQCachedFile* existing, ZQCachedFile* incoming) {
  return existing->Priority() <= incoming->Priority();
}

// Entries with a running worker: lower priority numbers first, equal ones in order of arrival.
ZQList<ZQCachedFile>& Jobs() {
  static ZQList<ZQCachedFile> jobs(ServedBefore);
  return jobs;
}

void StepJobs(ZQValue) { FileCacheIdleStep(); }

// Runs FileCacheIdleStep while jobs exist; made by the first job, deleted with the last.
ZQOwned<ZQIdleTask> idle_task;

void JoinJobs(ZQCachedFile* entry) {
  Jobs().Insert(entry);
  if (idle_task) return;
  const ZQFunctionBinder step(StepJobs, 0);
  idle_task = StartIdleTask(step, std::numeric_limits<uint32_t>::max());
}

void LeaveJobs(ZQCachedFile* entry) {
  Jobs().Remove(entry);
  if (Jobs().Count() == 0) idle_task.reset();
}

// Taken by the workers while they resolve names and open files.
std::unique_ptr<std::mutex> file_cache_lock;

// True when `path` names the open file itself.
bool NamesFile(std::string_view path, const host::File& file) {
  const std::optional<host::FileStatus> named = host::GetFileStatus(path);
  const std::optional<host::FileStatus> opened = file.Status();
  return named && opened && named->IsSameFileAs(*opened);
}

std::unique_ptr<uint8_t[]> Allocate(int64_t bytes) {
  return std::unique_ptr<uint8_t[]>(new (std::nothrow) uint8_t[static_cast<size_t>(std::max<int64_t>(bytes, 1))]);
}

}  // namespace

ZQCachedFile::ZQCachedFile(std::string_view name, std::string_view local_path, const ZQFunctor* done, int32_t priority)
    : done_callback_(done), priority_(priority), name_(name), local_path_(local_path) {
  if (!local_path_.empty()) partial_path_ = local_path_ + kPartialSuffix;
}

ZQCachedFile::~ZQCachedFile() {
  StopWorker();
  CloseFiles();
  // The local path is the entry's only once its copy completed there.
  if (HasLocalCopy()) host::RemoveFile(local_path_);
  Entries().Remove(this);
}

int ZQCachedFile::RemoveOpenStream() {
  const int left = --open_streams_;
  if (left == 0 && discarded_) delete this;
  return left;
}

void ZQCachedFile::Discard() {
  StopWorker();
  CloseFiles();
  if (open_streams_ == 0) {
    delete this;
    return;
  }
  // Streams still read the entry: it goes when the last of them does. An
  // unfinished copy is of no use to them (they read the source), so it is
  // removed now and a new request for the file makes a new entry.
  discarded_ = true;
  if (!done_) Entries().Remove(this);
}

void ZQCachedFile::CloseFiles() {
  source_.Close();
  destination_.Close();
  buffer_.reset();
}

void ZQCachedFile::InvokeDone() {
  // A clone, so that a callback that releases this entry does not delete itself while it runs.
  if (std::unique_ptr<ZQFunctor> callback{done_callback_ ? done_callback_.Get()->Clone() : nullptr}) {
    callback->Invoke();
  }
}

bool ZQCachedFile::LoadImage() {
  source_ = OpenCacheFile(ResolvePath(name_), false);
  bool loaded = false;
  if (source_.IsOpen()) {
    file_size_ = source_.Size();
    image_ = Allocate(file_size_);
    loaded =
        image_ && file_size_ >= 0 && source_.ReadAt(0, image_.get(), static_cast<size_t>(file_size_)) == file_size_;
    if (!loaded) image_.reset();
  }
  source_.Close();
  (loaded ? done_ : failed_) = true;
  InvokeDone();
  return loaded;
}

void ZQCachedFile::StartWorker() {
  JoinJobs(this);
  state_ = kOpenRequested;
  done_event_ = std::make_unique<host::AutoResetEvent>(true);
  request_event_ = std::make_unique<host::AutoResetEvent>(false);
  worker_ = std::thread(&ZQCachedFile::RunWorker, this);
}

void ZQCachedFile::RunWorker() {
  for (;;) {
    request_event_->Wait();
    if (state_ == kFailed || state_ == kFinished) break;
    PerformRequest();
    done_event_->Set();
  }
  done_event_->Set();
}

void ZQCachedFile::PerformRequest() {
  switch (state_) {
    case kOpenRequested: {
      std::lock_guard lock(*file_cache_lock);
      const std::string source_path = ResolvePath(name_);
      // The source is opened first, and a local path that names it (or a
      // leftover partial copy that does) is refused: creating the copy would
      // empty the very file it is to copy.
      source_ = OpenCacheFile(source_path, false);
      if (!source_.IsOpen() || NamesFile(local_path_, source_) || NamesFile(partial_path_, source_)) break;
      destination_ = OpenCacheFile(partial_path_, true);
      if (!destination_.IsOpen()) break;
      partial_created_ = true;
      file_size_ = bytes_remaining_ = source_.Size();
      sector_size_ = DriveSectorSize(source_path);
      step_size_ = RoundStepSize(step_size_, sector_size_);
      buffer_ = Allocate(step_size_);
      if (!buffer_ || file_size_ < 0) break;
      state_ = kOpened;
      return;
    }
    case kReadRequested: {
      // The source must still hold what it held when it was opened.
      const int64_t wanted = std::min<int64_t>(step_size_, bytes_remaining_);
      if (source_.ReadAt(file_size_ - bytes_remaining_, buffer_.get(), static_cast<size_t>(wanted)) != wanted) break;
      state_ = kBlockRead;
      return;
    }
    case kWriteRequested: {
      const int64_t wanted = std::min<int64_t>(step_size_, bytes_remaining_);
      if (destination_.Write(buffer_.get(), static_cast<size_t>(wanted)) != wanted) break;
      bytes_remaining_ -= wanted;
      state_ = kBlockWritten;
      return;
    }
    case kCloseRequested: {
      // Only a complete copy takes the local path.
      const bool flushed = destination_.Flush();
      CloseFiles();
      const std::optional<host::FileStatus> copy = host::GetFileStatus(partial_path_);
      copy_size_ = copy ? copy->size : -1;
      if (!flushed || copy_size_ != file_size_ || !host::RenameFile(partial_path_, local_path_)) break;
      partial_created_ = false;
      state_ = kVerified;
      return;
    }
    default: return;
  }
  // A request that failed.
  CloseFiles();
  RemovePartialCopy();
  state_ = kFailed;
}

void ZQCachedFile::RemovePartialCopy() {
  if (partial_created_) host::RemoveFile(partial_path_);
  partial_created_ = false;
}

bool ZQCachedFile::Step() {
  if (!HasWorker() || !done_event_->TryWait()) return false;
  switch (state_) {
    case kOpened: state_ = kReadRequested; break;
    case kBlockRead: state_ = kWriteRequested; break;
    case kBlockWritten: state_ = bytes_remaining_ > 0 ? kReadRequested : kCloseRequested; break;
    case kVerified: state_ = kFinished; break;
    default: break;  // the opening request goes as it is; a failure ends the worker
  }
  // From here the fields belong to the worker: decide on the state just sent.
  const int sent = state_;
  request_event_->Set();
  if (sent == kFailed || sent == kFinished) EndWorker(sent);
  return true;
}

void ZQCachedFile::EndWorker(int final_state) {
  LeaveJobs(this);
  done_event_->Wait();
  worker_.join();
  done_event_.reset();
  request_event_.reset();
  (final_state == kFinished ? done_ : failed_) = true;
}

void ZQCachedFile::WaitWorker() {
  if (!HasWorker()) return;
  done_event_->Wait();
  done_event_->Set();
}

void ZQCachedFile::StopWorker() {
  LeaveJobs(this);
  if (!HasWorker()) return;
  done_event_->Wait();
  // A copy stopped after it was verified is complete; any other is not.
  const bool verified = state_ == kVerified;
  state_ = kFinished;
  request_event_->Set();
  done_event_->Wait();
  worker_.join();
  done_event_.reset();
  request_event_.reset();
  if (done_) return;
  if (verified) {
    done_ = true;
    return;
  }
  failed_ = true;
  CloseFiles();
  RemovePartialCopy();
}

void ZQCachedFile::SetStepSize(int32_t bytes) {
  WaitWorker();
  if (bytes == step_size_) return;
  if (!HasWorker()) {
    step_size_ = bytes;
    return;
  }
  // The drive's sector size is known once the files are open.
  if (state_ == kOpenRequested) {
    Step();
    WaitWorker();
  }
  if (!HasWorker()) {
    step_size_ = bytes;
    return;
  }
  const int32_t rounded = RoundStepSize(bytes, sector_size_);
  // A block read at the old size is written first.
  if (state_ == kBlockRead) {
    Step();
    WaitWorker();
  }
  if (buffer_) {
    buffer_ = Allocate(rounded);
    if (!buffer_) state_ = kFailed;  // the next step ends the worker
  }
  step_size_ = rounded;
  Step();
}

bool ZQCachedFile::Finish() {
  WaitWorker();
  const int32_t previous = step_size_;
  if (step_size_ < kFinishStepSize) SetStepSize(kFinishStepSize);
  while (!done_ && !failed_) {
    if (!HasWorker()) {
      failed_ = true;  // stopped before it was complete
      break;
    }
    if (!Step()) WaitWorker();
  }
  step_size_ = previous;
  if (done_) {
    InvokeDone();
    return true;
  }
  Discard();
  return false;
}

ZQCachedFile* FindCachedFile(std::string_view file_name) {
  if (file_name.empty()) return nullptr;
  return Entries().FindFirst([&](ZQCachedFile* entry) { return SameNameIgnoringCase(entry->Name(), file_name); });
}

bool IsFileCached(std::string_view file_name) {
  const ZQCachedFile* entry = FindCachedFile(file_name);
  return entry && !entry->discarded_;
}

ZQCachedFile* PreloadFile(std::string_view file_name) {
  if (file_name.empty()) return nullptr;
  if (ZQCachedFile* entry = FindCachedFile(file_name)) {
    entry->discarded_ = false;
    ++entry->use_count_;
    return entry->Finish() ? entry : nullptr;
  }
  auto* entry = new ZQCachedFile(file_name, {}, nullptr, 0);
  if (!entry->LoadImage()) {
    delete entry;
    return nullptr;
  }
  entry->use_count_ = 1;
  Entries().Append(entry);
  return entry;
}

ZQCachedFile* CopyFileToLocal(std::string_view file_name, std::string_view local_path, const ZQFunctor* done,
                              int32_t priority, bool start) {
  if (file_name.empty() || local_path.empty() || !file_cache_lock) return nullptr;
  if (ZQCachedFile* entry = FindCachedFile(file_name)) {
    entry->discarded_ = false;
    return entry;
  }
  auto* entry = new ZQCachedFile(file_name, local_path, done, priority);
  Entries().Append(entry);
  entry->StartWorker();
  if (start) {
    entry->Step();
    entry->WaitWorker();
  }
  return entry;
}

void ReleaseCachedFile(std::string_view file_name) {
  ZQCachedFile* entry = FindCachedFile(file_name);
  if (!entry) return;
  if (entry->use_count_ > 0) --entry->use_count_;
  if (entry->use_count_ == 0) entry->Discard();
}

ZQCachedFile* FirstFileCacheJob() { return Jobs().First(); }

ZQIdleTask* FileCacheIdleTask() { return idle_task.get(); }

void SuspendFileCaching() {
  if (idle_task) idle_task->Suspend();
}

void ResumeFileCaching() {
  if (idle_task) idle_task->Resume();
}

void FileCacheIdleStep() {
  ZQCachedFile* entry = Jobs().First();
  if (!entry) return;
  entry->Step();
  if (entry->IsFailed()) {
    entry->Discard();
  } else if (entry->IsDone()) {
    entry->InvokeDone();
  }
}

uint32_t DriveSectorSize(std::string_view path) { return host::FileSystemBlockSize(path); }

int32_t RoundStepSize(int32_t bytes, uint32_t sector_size) {
  constexpr int64_t kLargest = int64_t{1} << 30;
  int64_t size = sector_size > 0 ? sector_size : 512;
  while (size < bytes && size < kLargest) size *= 2;
  return static_cast<int32_t>(size);
}

host::File OpenCacheFile(std::string_view path, bool write) {
  host::File file;
  // A relative path would depend on the current folder at the time of opening.
  if (!host::IsAbsolutePath(path)) return file;
  if (!file.Open(path, write ? host::OpenMode::kCreate : host::OpenMode::kRead)) return file;
  if (!write) {
    // Reading the first block tells a medium that cannot be read from one that merely opens.
    uint8_t probe[512];
    if (file.ReadAt(0, probe, sizeof probe) < 0) file.Close();
  }
  return file;
}

void CreateFileCacheLock() {
  if (!file_cache_lock) file_cache_lock = std::make_unique<std::mutex>();
}

void DeleteFileCacheLock() {
  while (ZQCachedFile* job = Jobs().First()) job->StopWorker();
  file_cache_lock.reset();
}
