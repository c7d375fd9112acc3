/*
 * Turns file names into paths by trying an ordered list of folders, and checks names for parts
 * that would lead out of a folder. Each folder answers either from the disk or from a list of
 * names taken when it was added. Lookups share the lock, while adding and clearing take it
 * exclusively.
 */
#include "engine/platform/search_path.h"

#include <algorithm>
#include <mutex>
#include <shared_mutex>

#include "engine/platform/list.h"
#include "engine/platform/names.h"
#include "host/files.h"

namespace {

std::shared_mutex search_path_lock;

ZQList<ZQSearchFolder>& SearchPath() {
  static ZQList<ZQSearchFolder> folders;
  return folders;
}

}  // namespace

ZQSearchFolder::ZQSearchFolder(std::string_view path, bool indexed) : path_(path), indexed_(indexed) {
  // Holds and ResolvePath join path and name directly, so the separator must already be there.
  if (path_.empty() || path_.back() != '\\') path_ += '\\';
  if (!indexed_) return;
  for (std::string& name : host::ListDirectory(path_)) {
    // Subfolders are left out of the snapshot, whereas a folder without an index also answers for
    // them.
    if (!host::DirectoryExists(path_ + name)) names_.push_back(std::move(name));
  }
}

bool ZQSearchFolder::Holds(std::string_view file_name) const {
  if (!indexed_) {
    const std::string candidate = path_ + std::string(file_name);
    return host::FileExists(candidate) || host::DirectoryExists(candidate);
  }
  for (const std::string& name : names_) {
    if (SameNameIgnoringCase(name, file_name)) return true;
  }
  return false;
}

void AddSearchFolder(std::string_view folder, bool index) {
  if (folder.empty()) return;
  // The directory listing happens before the lock is taken, so lookups are not held up by the
  // disk.
  auto* added = new ZQSearchFolder(folder, index);
  std::unique_lock lock(search_path_lock);
  SearchPath().Append(added);
}

std::string ResolvePath(std::string_view file_name) {
  if (file_name.empty()) return {};
  std::shared_lock lock(search_path_lock);
  const ZQList<ZQSearchFolder>& folders = SearchPath();
  // A forward slash does not count here, so "art/a.bmp" is still looked up in the folders. Past
  // this test the list has at least one node, which the walk needs.
  if (file_name.find_first_of(":\\") != std::string_view::npos || folders.Count() == 0) {
    return std::string(file_name);
  }
  // A plain walk over the nodes: it keeps no state in the list, so readers on
  // several threads do not disturb each other.
  ZQListNode* node = folders.HeadNode();
  for (; node != folders.TailNode(); node = node->next) {
    const auto* folder = static_cast<const ZQSearchFolder*>(node->element);
    if (folder->Holds(file_name)) return folder->Path() + std::string(file_name);
  }
  // The loop stopped at the tail, whose path is returned untested, so callers must still check
  // that the file exists.
  return static_cast<const ZQSearchFolder*>(node->element)->Path() + std::string(file_name);
}

bool IsBareFileName(std::string_view file_name) {
  return !file_name.empty() && file_name.find_first_of("\\/:") == std::string_view::npos && file_name != "." &&
         file_name != "..";
}

bool StaysInsideFolder(std::string_view name) {
  if (name.empty() || name[0] == '/' || name[0] == '\\' || (name.size() >= 2 && name[1] == ':')) return false;
  size_t start = 0;
  while (start <= name.size()) {
    // Whole components are compared: "a/../b" yields "a" and then ".." and fails, while "a..b"
    // passes. After the last component, end is the size, so start moves past it and the loop ends.
    const size_t end = std::min(name.find_first_of("/\\", start), name.size());
    if (name.substr(start, end - start) == "..") return false;
    start = end + 1;
  }
  return true;
}

void ClearSearchPath() {
  std::unique_lock lock(search_path_lock);
  SearchPath().RemoveAll(true);
}
