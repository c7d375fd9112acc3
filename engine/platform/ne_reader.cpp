/*
 * Finds resources in NE files by type and id and streams their bytes. Each lookup goes through
 * Select, which makes one file current and loads its tables, and ends with Done, which drops it
 * unless the header cache is on. A stream looks up its offset and length when constructed, then
 * reads from the file cache's memory image or from a file, reusing the descriptor of the current
 * file when that is still open. The current file is process-wide, so looking up another name
 * replaces it.
 */
#include "engine/platform/ne_reader.h"

#include <new>

#include "engine/platform/file_cache.h"
#include "engine/platform/names.h"
#include "engine/platform/ne_table.h"
#include "engine/platform/search_path.h"

namespace {

// Lets the table loader read an open file. It keeps a reference, so the file must outlive it; a
// negative size counts as empty, and a read that returns fewer bytes than asked counts as failed.
class FileSource : public NEByteSource {
 public:
  explicit FileSource(const host::File& file) : file_(file), size_(file.Size()) {}
  uint64_t Size() const override { return size_ < 0 ? 0 : static_cast<uint64_t>(size_); }
  bool ReadAt(uint64_t offset, void* destination, size_t length) const override {
    return offset <= Size() &&
           file_.ReadAt(static_cast<int64_t>(offset), destination, length) == static_cast<int64_t>(length);
  }

 private:
  const host::File& file_;
  int64_t size_;
};

// The current file: its name, its descriptor (until a stream takes it over) and its tables,
// and whether it stays current between lookups.
struct CurrentFile {
  std::string name;
  host::File file;
  NEResourceTable table;
  bool keep = false;
};

CurrentFile current;

void DropCurrent() {
  current.name.clear();
  current.file.Close();
  current.table = NEResourceTable();
}

// The path a data file is read from: its finished local copy, else the search path's.
std::string ReadPath(const ZQCachedFile* entry, std::string_view file_name) {
  return entry && entry->HasLocalCopy() ? entry->LocalPath() : ResolvePath(file_name);
}

// Makes the file current and its tables read; null when it cannot be opened.
const NEResourceTable* Select(std::string_view file_name) {
  if (file_name.empty()) return nullptr;
  // Only with the header cache on can a lookup reuse the tables, and only for the same name, ASCII
  // case aside.
  if (current.keep && !current.name.empty() && SameNameIgnoringCase(current.name, file_name)) return &current.table;
  DropCurrent();
  const ZQCachedFile* entry = FindCachedFile(file_name);
  if (entry && entry->MemoryImage()) {
    // The tables come from memory here and current.file stays closed, so there is no descriptor
    // for a stream to take over.
    current.table.Load(NEMemorySource({entry->MemoryImage(), static_cast<size_t>(entry->ImageSize())}));
  } else if (current.file.Open(ReadPath(entry, file_name), host::OpenMode::kRead)) {
    current.table.Load(FileSource(current.file));
  } else {
    return nullptr;
  }
  // The name is set only after a source was found, so a failed open leaves nothing current. Tables
  // that turn out invalid are still returned; callers that care ask IsValid.
  current.name = std::string(file_name);
  return &current.table;
}

// Ends an operation: without the header cache nothing is kept.
void Done() {
  if (!current.keep) DropCurrent();
}

}  // namespace

ZQNEResource FindNEResource(std::string_view file_name, std::string_view type, int16_t id) {
  ZQNEResource result;
  if (const NEResourceTable* table = Select(file_name)) {
    const NEResourceLocation location = table->Find(type, id);
    // The values are copied out before Done, which may discard the table. A location of length 0
    // counts as not found.
    result = {location.length > 0, location.length, location.offset};
  }
  Done();
  return result;
}

std::vector<std::string> ListNETypes(std::string_view file_name) {
  std::vector<std::string> types;
  if (const NEResourceTable* table = Select(file_name)) types = table->ListTypes();
  Done();
  return types;
}

std::vector<int16_t> ListNEIds(std::string_view file_name, std::string_view type) {
  std::vector<int16_t> ids;
  if (const NEResourceTable* table = Select(file_name)) ids = table->ListIds(type);
  Done();
  return ids;
}

bool IsNEResourceFile(std::string_view file_name) {
  const NEResourceTable* table = Select(file_name);
  const bool valid = table && table->IsValid();
  Done();
  return valid;
}

std::optional<std::string> NEResourceFileProblem(std::string_view file_name) {
  std::optional<std::string> problem;
  if (const NEResourceTable* table = Select(file_name)) {
    if (!table->IsValid()) problem = table->Problem();
  } else {
    // No table means the file could not be opened, so the reason is sought at the same path Select
    // tried.
    problem = host::UnreadableReason(ReadPath(FindCachedFile(file_name), file_name)).value_or("cannot be opened");
  }
  Done();
  return problem;
}

void EnableResourceHeaderCache() { current.keep = true; }

void FreeNETableCache() {
  DropCurrent();
  current.keep = false;
}

ZQIStreamDLL16::ZQIStreamDLL16(int16_t id, std::string_view type, std::string_view file_name, int32_t chunk_size,
                               uint8_t* buffer)
    : id_(id), type_(type), file_name_(file_name) {
  // A stream that fails these tests looks nothing up and is not counted at any cache entry.
  if (id <= 0 || type.empty() || file_name.empty() || !Configure(chunk_size, buffer)) return;
  const ZQNEResource resource = FindNEResource(file_name, type, id);
  SetTotalSize(resource.length);
  data_offset_ = resource.offset;
  entry_ = FindCachedFile(file_name);
  UseCacheEntry();
}

ZQIStreamDLL16::ZQIStreamDLL16(const ZQIStreamDLL16& other)
    : ZQIStream(other),
      id_(other.id_),
      type_(other.type_),
      file_name_(other.file_name_),
      data_offset_(other.data_offset_),
      entry_(other.entry_) {
  // The copy counts as an open stream of its own, because its destructor takes one off the entry's
  // count.
  UseCacheEntry();
}

void ZQIStreamDLL16::UseCacheEntry() {
  if (!entry_) return;
  entry_->AddOpenStream();
  if (!entry_->MemoryImage()) return;
  // The tables may have been read before the file was cached: the resource must lie inside the image.
  if (uint64_t{data_offset_} + static_cast<uint64_t>(TotalSize()) > static_cast<uint64_t>(entry_->ImageSize())) {
    // With an image of 1000 bytes, an offset of 900 and a length of 200 the end would be 1100, so
    // the stream becomes empty. The sum is made in 64 bits and cannot wrap.
    SetTotalSize(0);
  }
  // An empty stream points at the start of the image, so an offset beyond its end is never added.
  UseMemory(entry_->MemoryImage() + (TotalSize() > 0 ? data_offset_ : 0));
}

ZQIStreamDLL16::~ZQIStreamDLL16() {
  // A virtual call from the base destructor would no longer reach this class's overrides, so the
  // stream closes here, before the entry stops counting it.
  Close();
  if (!entry_) return;
  // Asked while this stream still counts as open, so the test below does not depend on what
  // removing it changes.
  const bool copied_locally = entry_->HasLocalCopy();
  // When no stream reads a local copy any more, the reader lets go of it too.
  if (entry_->RemoveOpenStream() == 0 && copied_locally && current.keep &&
      SameNameIgnoringCase(current.name, file_name_)) {
    DropCurrent();
  }
}

ZQIStream* ZQIStreamDLL16::Clone() const {
  auto* clone = new (std::nothrow) ZQIStreamDLL16(*this);
  if (clone) clone->RereadLastChunkOf(*this);
  return clone;
}

bool ZQIStreamDLL16::OpenSource() {
  // This succeeds only if the header cache kept the file after the lookup. When IsWholeData holds,
  // the descriptor is borrowed and stays with the current file; otherwise it moves into this
  // stream, while the tables remain for later lookups.
  if (!current.name.empty() && current.file.IsOpen() && SameNameIgnoringCase(current.name, file_name_)) {
    if (IsWholeData()) {
      borrowed_file_ = &current.file;
    } else {
      file_ = std::move(current.file);
    }
    return true;
  }
  return file_.Open(ReadPath(entry_, file_name_), host::OpenMode::kRead);
}

int32_t ZQIStreamDLL16::ReadSource(int32_t offset, uint8_t* destination, int32_t length) {
  const host::File& file = borrowed_file_ ? *borrowed_file_ : file_;
  // Offsets count from the start of the resource: with data at 4096, offset 16 reads at 4112.
  return static_cast<int32_t>(file.ReadAt(int64_t{data_offset_} + offset, destination, static_cast<size_t>(length)));
}

void ZQIStreamDLL16::CloseSource() {
  // A borrowed descriptor belongs to the current file and is only forgotten; the stream closes
  // just its own.
  borrowed_file_ = nullptr;
  file_.Close();
}
