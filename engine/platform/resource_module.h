#pragma once
// Resources of the program itself (cursors, bitmaps, dialog templates, menus)
// and of resource libraries opened by file name. A module holds resources; a
// block is one of them, looked up by type name and 16-bit id and locked with
// a count. Resource libraries are compiled .res images found on the search path.
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "engine/platform/lifetime.h"
#include "engine/platform/list.h"
#include "host/resource_image.h"

// The number of a standard type name such as "CURSOR" or "RCDATA", compared
// case-sensitively; nothing for any other name, which is then a type of its
// own, looked up by that name.
std::optional<uint16_t> ResourceTypeFromName(std::string_view name);
// The standard name of a type number, or null when it has none.
const char* ResourceTypeName(uint16_t number);

class ZQResourceBlock;

// Streams hold their module weakly: a stream whose module was deleted reads nothing.
class ZQResourceModule : public ZQLifetime {
 public:
  enum ErrorCode : int { kLoaded = 0, kLoadFailed = 5, kFileNotFound = 7 };

  // Without a name (or with an empty one): the program itself. With a name:
  // the resource library of that name, found through the search path.
  explicit ZQResourceModule(std::string_view file_name = {});
  ZQResourceModule(const ZQResourceModule&) = delete;
  ZQResourceModule& operator=(const ZQResourceModule&) = delete;

  int Error() const { return error_; }
  // True for a loaded library; the program itself has no handle.
  bool HasHandle() const { return library_ != nullptr; }
  const std::string& FileName() const { return file_name_; }
  ZQList<ZQResourceBlock>& Blocks() { return blocks_; }

  // The module that stands for the program itself, made on first use.
  static ZQResourceModule* Default();
  // The resources this module looks up: the library's, or the program's own
  // when the module has no library.
  const host::ResourceImage& Image() const;

 protected:
  ~ZQResourceModule() override = default;
  // Blocks that outlive their module keep the resources they found.
  void OnDestroy() override;

 private:
  friend class ZQResourceBlock;
  struct Library;
  struct Found {
    std::shared_ptr<const void> keeper;  // keeps the library's bytes while a block uses them
    std::span<const uint8_t> data;
  };
  // The first resource of that type and id: the library's, or the program's own
  // when this module has no library.
  std::optional<Found> Find(std::string_view type, int16_t id) const;

  ZQList<ZQResourceBlock> blocks_;
  int error_ = kLoaded;
  std::shared_ptr<const Library> library_;
  std::string file_name_;
};

class ZQResourceBlock {
 public:
  enum Status : int { kOk = 0, kNotFound = 1, kLockFailed = 3, kUnlockWithoutLock = 4 };

  // Finds the resource in the module (the default module when null).
  ZQResourceBlock(int16_t id, std::string_view type, ZQResourceModule* module = nullptr);
  ~ZQResourceBlock();
  ZQResourceBlock(const ZQResourceBlock&) = delete;
  ZQResourceBlock& operator=(const ZQResourceBlock&) = delete;

  int Status() const { return status_; }
  // The resource's bytes; status 3 and null without a resource.
  int Lock(const uint8_t*& data);
  // Status 4 without a resource or when the count goes below 0.
  int Unlock();
  int LockCount() const { return lock_count_; }
  uint32_t Size() const { return static_cast<uint32_t>(resource_.data.size()); }
  // The owning module; null once that module was deleted.
  ZQResourceModule* Module() const { return module_; }

 private:
  friend class ZQResourceModule;
  int status_ = kNotFound;
  bool has_resource_ = false;
  ZQResourceModule::Found resource_;
  int32_t lock_count_ = 0;
  ZQResourceModule* module_ = nullptr;
};

struct ZQResourceSize {
  bool found = false;
  uint32_t size = 0;
};
ZQResourceSize ResourceSize(int16_t id, std::string_view type, ZQResourceModule* module = nullptr);

// Module shutdown: deletes the default module.
void FreeResourceTypeTables();
