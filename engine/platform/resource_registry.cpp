/*
 * Keeps the registered resource files and, for each type name, an index of the ids they hold.
 * Constructing a file puts it in the list and its ids in the indexes; destroying it takes both out
 * again. Opening and closing by name drive that lifetime through two counters, of which only the
 * activation count decides whether a file answers. Searches go through FindResourceOwner, which
 * sorts an index lazily and then picks the first activated file with the id.
 */
#include "engine/platform/resource_registry.h"

#include <algorithm>
#include <new>
#include <utility>

#include "engine/platform/list.h"
#include "engine/platform/names.h"
#include "engine/platform/ne_reader.h"

namespace {

// Every registered file, in order of registration.
ZQList<ZQResourceFile>& Files() {
  // Built on the first call, so a file registered during static initialization still finds a
  // constructed list.
  static ZQList<ZQResourceFile> files;
  return files;
}

// One index per type name, in order of creation.
ZQList<ZQResourceTypeIndex>& TypeIndexes() {
  static ZQList<ZQResourceTypeIndex> indexes;
  return indexes;
}

}  // namespace

ZQResourceFile::ZQResourceFile(std::string_view file_name) : file_name_(file_name) { Files().Append(this); }

ZQResourceFile::~ZQResourceFile() {
  // Entries hold raw pointers to their file, so they must go before it does. Erasing keeps the
  // order of the rest, so an index marked sorted stays sorted.
  TypeIndexes().ForEach([this](ZQResourceTypeIndex* index) {
    std::erase_if(index->entries, [this](const ZQResourceTypeIndex::Entry& entry) { return entry.file == this; });
    if (index->entries.empty()) {
      TypeIndexes().Remove(index);
      delete index;
    }
  });
  Files().Remove(this);
}

void ZQResourceFile::Index() {
  for (const std::string& type : ListTypes()) {
    const std::vector<int16_t> ids = ListIds(type);
    if (ids.empty()) continue;
    ZQResourceTypeIndex* index = FindResourceTypeIndex(type);
    const size_t existing = index ? index->entries.size() : 0;
    // The limit applies to a whole batch, never to part of it: with 8000 entries present, a file
    // listing 200 ids of this type adds none of them, though its other types are still indexed.
    if (existing + ids.size() > ZQResourceTypeIndex::kMaxEntries) continue;  // the batch is dropped
    if (!index) {
      index = new ZQResourceTypeIndex{type, {}, false};
      TypeIndexes().Append(index);
    }
    // The new batch goes first, in the order the file lists it.
    std::vector<ZQResourceTypeIndex::Entry> entries;
    entries.reserve(existing + ids.size());
    for (int16_t id : ids) entries.push_back({id, this});
    entries.insert(entries.end(), index->entries.begin(), index->entries.end());
    index->entries = std::move(entries);
    // The batch in front breaks the id order that the binary search needs, so the next search must
    // sort again.
    index->sorted = false;
  }
}

// Index is called here and not in the base constructor because it uses ListTypes and ListIds,
// which are pure virtual until this class is under construction.
ZQDLL16ResourceFile::ZQDLL16ResourceFile(std::string_view file_name) : ZQResourceFile(file_name) { Index(); }

ZQIStream* ZQDLL16ResourceFile::OpenStream(int16_t id, std::string_view type, int32_t chunk_size) {
  return new (std::nothrow) ZQIStreamDLL16(id, type, FileName(), chunk_size);
}

std::vector<std::string> ZQDLL16ResourceFile::ListTypes() { return ListNETypes(FileName()); }

std::vector<int16_t> ZQDLL16ResourceFile::ListIds(std::string_view type) { return ListNEIds(FileName(), type); }

ZQResourceFile* FindResourceFile(std::string_view file_name) {
  return Files().FindFirst([&](ZQResourceFile* file) { return SameNameIgnoringCase(file->FileName(), file_name); });
}

void OpenResourceFile(std::string_view file_name, bool activate) {
  ZQResourceFile* file = FindResourceFile(file_name);
  // The base constructor registers the new file, so the pointer needs no other owner and
  // ActivateResourceFile can find it by name.
  if (!file) file = new ZQDLL16ResourceFile(file_name);
  ++file->open_count_;
  if (activate) ActivateResourceFile(file_name);
}

void CloseResourceFile(std::string_view file_name, bool deactivate) {
  ZQResourceFile* file = FindResourceFile(file_name);
  if (!file) return;
  if (deactivate) --file->activation_count_;
  // Opened with activation and closed with deactivation, a file goes from counts of 1 and 1 to 0
  // and 0 and is deleted. Closed without deactivation it is left at 0 and 1, and stays registered
  // and answering.
  if (--file->open_count_ == 0 && file->activation_count_ <= 0) delete file;
}

ZQResourceFile* ActivateResourceFile(std::string_view file_name) {
  ZQResourceFile* file = FindResourceFile(file_name);
  if (file) ++file->activation_count_;
  return file;
}

ZQResourceFile* DeactivateResourceFile(std::string_view file_name) {
  ZQResourceFile* file = FindResourceFile(file_name);
  if (file && file->activation_count_ > 0) --file->activation_count_;
  return file;
}

ZQResourceTypeIndex* FindResourceTypeIndex(std::string_view type) {
  return TypeIndexes().FindFirst([&](ZQResourceTypeIndex* index) { return index->type == type; });
}

void SortResourceTypeIndex(std::vector<ZQResourceTypeIndex::Entry>& entries) {
  for (size_t i = 0; i + 1 < entries.size(); ++i) {
    for (size_t j = i + 1; j < entries.size(); ++j) {
      // Swapping over a distance can reorder equal ids: (5,A) (5,B) (3,C) becomes (3,C) (5,B)
      // (5,A), so B now comes before A. Another sort, even a stable one, could make a different
      // file answer.
      if (entries[j].id < entries[i].id) std::swap(entries[i], entries[j]);
    }
  }
}

ZQResourceFile* FindResourceOwner(int16_t id, std::string_view type) {
  ZQResourceTypeIndex* index = FindResourceTypeIndex(type);
  if (!index || index->entries.empty()) return nullptr;
  if (!index->sorted) {
    SortResourceTypeIndex(index->entries);
    index->sorted = true;
  }
  const auto& entries = index->entries;
  auto first =
      std::lower_bound(entries.begin(), entries.end(), id,
                       [](const ZQResourceTypeIndex::Entry& entry, int16_t wanted) { return entry.id < wanted; });
  // Walks the run of equal ids, since the first file holding the id may not be activated.
  for (; first != entries.end() && first->id == id; ++first) {
    if (first->file->ActivationCount() > 0) return first->file;
  }
  return nullptr;
}

ZQIStream* OpenResourceStream(int16_t id, std::string_view type, int32_t chunk_size) {
  if (id <= 0 || type.empty()) return nullptr;
  ZQResourceFile* owner = FindResourceOwner(id, type);
  return owner ? owner->OpenStream(id, type, chunk_size) : nullptr;
}

int ResourceExists(int16_t id, std::string_view type) {
  // The conditional operator binds last, so the whole condition chooses between 1 and 0.
  return id > 0 && !type.empty() && FindResourceOwner(id, type) ? 1 : 0;
}
