/*
 * Delivers a payload from a file, a resource or memory as successive chunks, through one reading
 * loop in the base class. The source is opened by the first ReadChunk, not by the constructor,
 * which only settles the size and the buffering. A chunked stream then reads piece by piece into
 * its buffer, while a whole-data stream hands out everything from the current position in one
 * read. Every read returns the number of bytes now at Data(), and 0 stands for both the end and a
 * failure.
 */
#include "engine/platform/stream.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <new>

#include "engine/platform/file_cache.h"
#include "engine/platform/resource_module.h"
#include "engine/platform/search_path.h"

ZQIStream::~ZQIStream() = default;

// Buffers, payload and open state are not copied, so the copy opens its own source on its first
// read and never writes into the original's buffer.
ZQIStream::ZQIStream(const ZQIStream& other)
    : chunk_size_(other.chunk_size_),
      total_size_(other.total_size_),
      position_(other.position_),
      chunk_offset_(other.chunk_offset_),
      whole_data_(other.whole_data_) {}

// A rejected chunk size zeroes the total, which makes Open fail and every read return 0. Zero is
// accepted here and becomes the default size in Open.
bool ZQIStream::Configure(int32_t chunk_size, uint8_t* caller_buffer) {
  if (chunk_size < kWholeData) {
    total_size_ = 0;
    return false;
  }
  chunk_size_ = chunk_size;
  whole_data_ = chunk_size == kWholeData;
  buffer_ = caller_buffer;
  return true;
}

// The total size must be set before this call, since the chunk size is taken from it. Marking the
// stream opened keeps ReadNextChunk from calling Open.
void ZQIStream::UseMemory(const uint8_t* memory) {
  payload_ = memory;
  in_memory_ = true;
  opened_ = true;
  whole_data_ = true;
  chunk_size_ = total_size_;
  buffer_ = nullptr;
}

// Gives a clone its own copy of the current chunk. If the source has read two chunks of 100 bytes,
// the clone goes back to 100, reads again and stands at 200 too.
void ZQIStream::RereadLastChunkOf(const ZQIStream& source) {
  if (!source.opened_) return;
  position_ = source.chunk_offset_;
  ReadChunk();
}

bool ZQIStream::EnsureBuffer(int32_t size) {
  if (buffer_) return true;
  own_buffer_.reset(new (std::nothrow) uint8_t[static_cast<size_t>(std::max(size, 1))]);
  buffer_ = own_buffer_.get();
  return buffer_ != nullptr;
}

int32_t ZQIStream::ReadSource(int32_t, uint8_t*, int32_t) { return -1; }

// A short read counts as failure. The source can be closed at once, because the bytes are then
// served from the buffer.
bool ZQIStream::LoadWhole() {
  const bool loaded = EnsureBuffer(total_size_) && ReadSource(0, buffer_, total_size_) == total_size_;
  CloseSource();
  payload_ = buffer_;
  return loaded;
}

bool ZQIStream::Open() {
  if (total_size_ <= 0 || !OpenSource()) return false;
  if (whole_data_) {
    chunk_size_ = total_size_;
    return LoadWhole();
  }
  if (chunk_size_ == 0) chunk_size_ = kDefaultChunkSize;
  return EnsureBuffer(chunk_size_);
}

// After a Seek to 300 in a payload of 1000, this returns 700 bytes starting at 300, and the next
// call returns 0.
int32_t ZQIStream::DeliverWhole() {
  if (position_ >= total_size_ || !payload_) return 0;
  data_ = payload_ + position_;
  chunk_offset_ = position_;
  position_ = total_size_;
  return total_size_ - chunk_offset_;
}

int32_t ZQIStream::ReadChunk() {
  const int32_t got = ReadNextChunk();
  // A buffer lent through SetBuffer served this read only: the caller may free it now.
  if (lent_buffer_) {
    buffer_ = nullptr;
    lent_buffer_ = false;
  }
  return got;
}

int32_t ZQIStream::ReadNextChunk() {
  if (!opened_) {
    // Set before the outcome is known, so a failed open is not tried again until Close clears both
    // flags.
    opened_ = true;
    failed_ = !Open();
  }
  if (failed_) return 0;
  if (whole_data_) return DeliverWhole();
  // The buffer is ensured again here because ReadChunk drops a lent one after a single read.
  if (position_ >= total_size_ || !EnsureBuffer(chunk_size_)) return 0;
  // With 2500 bytes and chunks of 1024, the reads give 1024, 1024, 452 and then 0.
  const int32_t got = ReadSource(position_, buffer_, std::min(chunk_size_, total_size_ - position_));
  if (got <= 0) return 0;
  data_ = buffer_;
  chunk_offset_ = position_;
  position_ += got;
  return got;
}

void ZQIStream::Close() {
  CloseSource();
  // Neither the stream's own buffer nor a caller's outlives the close.
  own_buffer_.reset();
  buffer_ = nullptr;
  lent_buffer_ = false;
  // A memory payload is not the stream's to drop, so such a stream stays opened and can be read
  // again from the start.
  if (!in_memory_) payload_ = nullptr;
  data_ = nullptr;
  position_ = 0;
  chunk_offset_ = 0;
  opened_ = in_memory_;
  failed_ = false;
}

void ZQIStream::Seek(int32_t offset) {
  position_ = std::clamp(offset, 0, total_size_);
  data_ = nullptr;
}

// Before the first read this may change the whole mode too; afterwards only a chunked stream
// accepts a new size or buffer.
void ZQIStream::SetBuffer(int32_t chunk_size, uint8_t* buffer) {
  if (chunk_size < kWholeData) return;
  // A whole payload stays where the stream keeps it, never in a lent buffer.
  if (chunk_size == kWholeData) buffer = nullptr;
  if (!opened_) {
    Configure(chunk_size, buffer);
  } else {
    if (whole_data_ || chunk_size == kWholeData) return;
    own_buffer_.reset();
    chunk_size_ = chunk_size == 0 ? kDefaultChunkSize : chunk_size;
    buffer_ = buffer;
    data_ = nullptr;
  }
  lent_buffer_ = buffer != nullptr;
}

// ---- files

ZQIStreamFile::ZQIStreamFile(std::string_view file_name, int32_t chunk_size, uint8_t* buffer) {
  if (file_name.empty() || !Configure(chunk_size, buffer)) return;
  name_ = std::string(file_name);
  SetTotalSize(GetFileInfo(name_).size);
  entry_ = FindCachedFile(name_);
  if (!entry_) return;
  entry_->AddOpenStream();
  if (entry_->MemoryImage()) UseMemory(entry_->MemoryImage());
}

ZQIStreamFile::ZQIStreamFile(const ZQIStreamFile& other) : ZQIStream(other), name_(other.name_), entry_(other.entry_) {
  if (!entry_) return;
  entry_->AddOpenStream();
  if (entry_->MemoryImage()) UseMemory(entry_->MemoryImage());
}

// Close has to run here, while the file part still exists; the base destructor does not call it.
ZQIStreamFile::~ZQIStreamFile() {
  Close();
  if (entry_) entry_->RemoveOpenStream();
}

ZQIStream* ZQIStreamFile::Clone() const {
  auto* clone = new (std::nothrow) ZQIStreamFile(*this);
  if (clone) clone->RereadLastChunkOf(*this);
  return clone;
}

bool ZQIStreamFile::OpenSource() {
  const std::string path = entry_ && entry_->HasLocalCopy() ? entry_->LocalPath() : ResolvePath(name_);
  return file_.Open(path, host::OpenMode::kRead);
}

int32_t ZQIStreamFile::ReadSource(int32_t offset, uint8_t* destination, int32_t length) {
  return static_cast<int32_t>(file_.ReadAt(offset, destination, static_cast<size_t>(length)));
}

// Looks in the same order as the stream does when reading: memory image, local copy, search path.
// Sizes beyond int32_t are reported as no file, since offsets are 32-bit.
ZQFileInfo GetFileInfo(std::string_view file_name) {
  if (file_name.empty()) return {};
  const ZQCachedFile* entry = FindCachedFile(file_name);
  if (entry && entry->MemoryImage()) return {true, static_cast<int32_t>(entry->ImageSize())};
  host::File file;
  if (!file.Open(entry && entry->HasLocalCopy() ? entry->LocalPath() : ResolvePath(file_name), host::OpenMode::kRead)) {
    return {};
  }
  const int64_t size = file.Size();
  if (size < 0 || size > std::numeric_limits<int32_t>::max()) return {};
  return {true, static_cast<int32_t>(size)};
}

// ---- resources

ZQIStreamRes::ZQIStreamRes(int16_t id, std::string_view type, ZQResourceModule* module, int32_t chunk_size,
                           uint8_t* buffer)
    : id_(id), type_(type), module_(module), library_(module != nullptr) {
  if (id <= 0 || type.empty() || !Configure(chunk_size, buffer)) return;
  const ZQResourceSize size = ResourceSize(id, type, module);
  if (size.size <= static_cast<uint32_t>(std::numeric_limits<int32_t>::max()))
    SetTotalSize(static_cast<int32_t>(size.size));
}

ZQIStreamRes::ZQIStreamRes(const ZQIStreamRes& other)
    : ZQIStream(other), id_(other.id_), type_(other.type_), module_(other.module_), library_(other.library_) {}

ZQIStreamRes::~ZQIStreamRes() { Close(); }

ZQIStream* ZQIStreamRes::Clone() const {
  auto* clone = new (std::nothrow) ZQIStreamRes(*this);
  if (clone) clone->RereadLastChunkOf(*this);
  return clone;
}

bool ZQIStreamRes::OpenSource() {
  // A stream made for a module fails once that module is gone, instead of looking the resource up
  // with a null module.
  if (library_ && !module_) return false;
  block_ = std::make_unique<ZQResourceBlock>(id_, type_, module_.Get());
  // ReadSource copies without a bounds check, so a block smaller than the announced total must be
  // refused here.
  if (block_->Lock(resource_) != ZQResourceBlock::kOk || block_->Size() < static_cast<uint32_t>(TotalSize())) {
    CloseSource();
    return false;
  }
  return true;
}

int32_t ZQIStreamRes::ReadSource(int32_t offset, uint8_t* destination, int32_t length) {
  if (!resource_) return -1;
  std::memcpy(destination, resource_ + offset, static_cast<size_t>(length));
  return length;
}

void ZQIStreamRes::CloseSource() {
  if (block_ && resource_) block_->Unlock();
  block_.reset();
  resource_ = nullptr;
}

bool ZQIStreamRes::LoadWhole() {
  if (!buffer_) {
    payload_ = resource_;  // used in place; the block stays locked until Close
    return true;
  }
  return ZQIStream::LoadWhole();
}

// ---- memory

ZQIStreamMem::ZQIStreamMem(int32_t size, const void* address) {
  if (!address || size < 0) return;
  SetTotalSize(size);
  UseMemory(static_cast<const uint8_t*>(address));
}

ZQIStream* ZQIStreamMem::Clone() const {
  auto* clone = new (std::nothrow) ZQIStreamMem(*this);
  if (!clone) return nullptr;
  // The base copy leaves the payload out, so the clone is pointed at the same memory before it
  // rereads.
  clone->UseMemory(payload_);
  clone->RereadLastChunkOf(*this);
  return clone;
}

// Moves the stream's position to wherever reading stops. Each chunk is copied out before the next
// read may overwrite it, and a read failure simply yields a shorter result.
std::vector<uint8_t> ReadWholeStream(ZQIStream& stream) {
  std::vector<uint8_t> bytes;
  stream.Seek(0);
  for (int32_t got = stream.ReadChunk(); got > 0; got = stream.ReadChunk()) {
    bytes.insert(bytes.end(), stream.Data(), stream.Data() + got);
  }
  return bytes;
}
