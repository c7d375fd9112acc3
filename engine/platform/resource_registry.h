#pragma once
// The registry presents all ".rsc" files as a single store of resources keyed
// by type name and 16-bit id. Opening a file by name registers it; it stays
// registered while anyone holds it open, and only activated files answer.
// Each type name has an index of (id, file) pairs over the registered files,
// sorted by id when first searched; among activated files with the same
// (type, id), the one earliest in that index wins.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/platform/stream.h"

class ZQResourceFile {
 public:
  virtual ~ZQResourceFile();
  ZQResourceFile(const ZQResourceFile&) = delete;
  ZQResourceFile& operator=(const ZQResourceFile&) = delete;

  // A new stream on one resource of the file, owned by the caller.
  virtual ZQIStream* OpenStream(int16_t id, std::string_view type, int32_t chunk_size) = 0;
  virtual std::vector<std::string> ListTypes() = 0;
  virtual std::vector<int16_t> ListIds(std::string_view type) = 0;

  const std::string& FileName() const { return file_name_; }
  int32_t OpenCount() const { return open_count_; }
  int32_t ActivationCount() const { return activation_count_; }

 protected:
  // Joins the registry's file list; the kind's constructor then calls Index.
  explicit ZQResourceFile(std::string_view file_name);
  // Adds the file's ids to the type indexes.
  void Index();

 private:
  friend void OpenResourceFile(std::string_view, bool);
  friend void CloseResourceFile(std::string_view, bool);
  friend ZQResourceFile* ActivateResourceFile(std::string_view);
  friend ZQResourceFile* DeactivateResourceFile(std::string_view);

  int32_t open_count_ = 0;
  int32_t activation_count_ = 0;
  std::string file_name_;
};

// A Windows 3.x New Executable resource file, read by the resource-file reader.
class ZQDLL16ResourceFile : public ZQResourceFile {
 public:
  explicit ZQDLL16ResourceFile(std::string_view file_name);

  ZQIStream* OpenStream(int16_t id, std::string_view type, int32_t chunk_size) override;
  std::vector<std::string> ListTypes() override;
  std::vector<int16_t> ListIds(std::string_view type) override;
};

struct ZQResourceTypeIndex {
  static constexpr size_t kMaxEntries = 8192;
  struct Entry {
    int16_t id;
    ZQResourceFile* file;
  };
  std::string type;  // compared exactly
  std::vector<Entry> entries;
  bool sorted = false;
};

// Registers the file (or finds it, ignoring case) and raises its open count;
// with `activate` also its activation count.
void OpenResourceFile(std::string_view file_name, bool activate);
// Lowers the open count (and with `deactivate` the activation count); the file
// goes when it is neither open nor activated.
void CloseResourceFile(std::string_view file_name, bool deactivate);
// Activation count + 1, or - 1 (not below 0); null for an unregistered name.
ZQResourceFile* ActivateResourceFile(std::string_view file_name);
ZQResourceFile* DeactivateResourceFile(std::string_view file_name);
// The registered file of that name, ignoring case, or null.
ZQResourceFile* FindResourceFile(std::string_view file_name);

// A new stream on the resource from the file that answers (type, id), owned by
// the caller; null when no activated file holds it. The id must be 1 to 32767.
ZQIStream* OpenResourceStream(int16_t id, std::string_view type, int32_t chunk_size);
// 1 when OpenResourceStream would find a file, else 0.
int ResourceExists(int16_t id, std::string_view type);
ZQResourceFile* FindResourceOwner(int16_t id, std::string_view type);
ZQResourceTypeIndex* FindResourceTypeIndex(std::string_view type);
// The exchange sort on ids whose order of equal ids decides which file answers.
void SortResourceTypeIndex(std::vector<ZQResourceTypeIndex::Entry>& entries);
