/*
 * Looks up resources by type name and id, either in the program's own image or in a library file
 * read into memory. A module resolves and parses its library once, at construction, and keeps any
 * failure as an error code. A block joins its module's list and does its lookup in its own
 * constructor. It then shares ownership of the library's bytes, so blocks and their module can be
 * destroyed in either order.
 */
#include "engine/platform/resource_module.h"

#include <array>
#include <vector>

#include "engine/platform/search_path.h"
#include "host/files.h"
#include "host/resource_image.h"

namespace {

struct StandardType {
  const char* name;
  uint16_t number;
};

// In lookup order: the first match wins.
constexpr std::array<StandardType, 10> kStandardTypes = {{
    {"CURSOR", 12},
    {"BITMAP", 2},
    {"ICON", 14},
    {"MENU", 4},
    {"DIALOG", 5},
    {"STRING", 6},
    {"FONTDIR", 7},
    {"FONT", 8},
    {"ACCELERATOR", 9},
    {"RCDATA", 10},
}};

ZQResourceModule* default_module = nullptr;

}  // namespace

std::optional<uint16_t> ResourceTypeFromName(std::string_view name) {
  for (const StandardType& type : kStandardTypes) {
    if (name == type.name) return type.number;
  }
  return std::nullopt;
}

const char* ResourceTypeName(uint16_t number) {
  for (const StandardType& type : kStandardTypes) {
    if (number == type.number) return type.name;
  }
  return nullptr;
}

// A library's bytes and the resource image parsed over them.
struct ZQResourceModule::Library {
  std::vector<uint8_t> bytes;
  host::ResourceImage image;
};

ZQResourceModule::ZQResourceModule(std::string_view file_name) {
  if (file_name.empty()) return;
  const std::string path = ResolvePath(file_name);
  if (path.empty() || !host::FileExists(path)) {
    error_ = kFileNotFound;
    return;
  }
  auto library = std::make_shared<Library>();
  if (!host::ReadWholeFile(path, library->bytes) || !library->image.Load(library->bytes)) {
    error_ = kLoadFailed;
    return;
  }
  // Set only after a full load, so a failed module has no library. The image refers to the bytes
  // vector, which must not change from here on.
  library_ = std::move(library);
  file_name_ = std::string(file_name);
}

void ZQResourceModule::OnDestroy() {
  // Clears the back pointers so that a block destroyed later does not try to leave a list that is
  // gone.
  blocks_.ForEach([](ZQResourceBlock* block) { block->module_ = nullptr; });
  if (default_module == this) default_module = nullptr;
}

ZQResourceModule* ZQResourceModule::Default() {
  if (!default_module) default_module = new ZQResourceModule();
  return default_module;
}

const host::ResourceImage& ZQResourceModule::Image() const {
  return library_ ? library_->image : host::ProgramResources();
}

std::optional<ZQResourceModule::Found> ZQResourceModule::Find(std::string_view type, int16_t id) const {
  const std::optional<uint16_t> number = ResourceTypeFromName(type);
  // "CURSOR" is searched as number 12, while "cursor" matches no standard name and is searched as
  // text.
  const host::ResourceName type_name = number ? host::ResourceName::Number(*number) : host::ResourceName::Text(type);
  // The cast maps negative ids to the upper half of the range: -1 looks up 65535.
  const host::ResourceName resource_name = host::ResourceName::Number(static_cast<uint16_t>(id));
  const host::ResourceImage::Entry* entry = Image().Find(type_name, resource_name);
  if (!entry) return std::nullopt;
  return Found{library_, entry->data};
}

ZQResourceBlock::ZQResourceBlock(int16_t id, std::string_view type, ZQResourceModule* module)
    : module_(module ? module : ZQResourceModule::Default()) {
  module_->blocks_.Append(this);
  // A module whose library failed to load has none, so Image would fall back to the program's
  // resources and could return a wrong match. This test keeps such a block at kNotFound.
  if (module_->Error() != ZQResourceModule::kLoaded) return;
  if (std::optional<ZQResourceModule::Found> found = module_->Find(type, id)) {
    resource_ = std::move(*found);
    has_resource_ = true;
    status_ = kOk;
  }
}

ZQResourceBlock::~ZQResourceBlock() {
  if (module_) module_->blocks_.Remove(this);
}

int ZQResourceBlock::Lock(const uint8_t*& data) {
  data = nullptr;
  if (!has_resource_) return status_ = kLockFailed;
  ++lock_count_;
  data = resource_.data.data();
  return status_ = kOk;
}

int ZQResourceBlock::Unlock() {
  if (!has_resource_) return status_ = kUnlockWithoutLock;
  // Lowered before the test: from 1 to 0 gives kOk, from 0 to -1 gives kUnlockWithoutLock.
  --lock_count_;
  return status_ = lock_count_ < 0 ? kUnlockWithoutLock : kOk;
}

ZQResourceSize ResourceSize(int16_t id, std::string_view type, ZQResourceModule* module) {
  ZQResourceBlock block(id, type, module);
  // The found flag tells a missing resource from one that exists with size 0.
  if (block.Status() != ZQResourceBlock::kOk) return {};
  return {true, block.Size()};
}

void FreeResourceTypeTables() { DestroyObject(default_module); }
