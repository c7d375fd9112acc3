#pragma once
// The search path: an ordered list of folders through which bare data-file
// names ("startup.mps", "cursors.rsc") become paths, so that a copy on the
// local disk is preferred to the one on the data medium. Worker threads of the
// file cache resolve names while the user-interface thread may too: the list
// is guarded by a reader-writer lock and never walked with shared walk state.
#include <string>
#include <string_view>
#include <vector>

class ZQSearchFolder {
 public:
  // `path` gets a trailing backslash when it has none. An indexed folder lists
  // its file names once, now, and answers from that snapshot from then on.
  ZQSearchFolder(std::string_view path, bool indexed);

  const std::string& Path() const { return path_; }
  bool IsIndexed() const { return indexed_; }
  // True when the folder holds the file (ignoring case for an indexed folder).
  bool Holds(std::string_view file_name) const;

 private:
  std::string path_;
  bool indexed_;
  std::vector<std::string> names_;
};

// Appends a folder; an empty path is ignored.
void AddSearchFolder(std::string_view folder, bool index = false);
// The path for a file name: a name holding ':' or '\' (or any name while the
// list is empty) stands as it is; otherwise the first folder but the last that
// holds it, else the last folder, without a test. Empty for an empty name.
std::string ResolvePath(std::string_view file_name);
// True for a name that stays inside the folder it is looked up in: not empty,
// no "\", "/" or ":", not "." or "..". Names from game data that must be bare
// file names are checked with it before they are resolved.
bool IsBareFileName(std::string_view file_name);
// True for a relative name that stays below the folder it is looked up in:
// not empty, not absolute, no drive, no ".." component. Names from scripts
// that may name subfolders are checked with it.
bool StaysInsideFolder(std::string_view name);
// Module shutdown: deletes every folder.
void ClearSearchPath();
