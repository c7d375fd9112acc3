/*
 * Makes a uniquely named folder and deletes it again, and switches the current folder and back.
 * The current folder belongs to the whole process, so nested scopes must end in reverse order.
 */
#include "tests/support/temp_folder.h"

#include <limits.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

TempFolder::TempFolder() {
  std::string pattern = (std::filesystem::temp_directory_path() / "tamsel-test-XXXXXX").string();
  // mkdtemp replaces the X characters in the buffer itself, so it needs a writable string.
  char* made = ::mkdtemp(pattern.data());
  path_ = made ? made : pattern;
}

TempFolder::~TempFolder() {
  // The overload with an error code reports failure without throwing from the destructor.
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}

void TempFolder::Write(const std::string& name, const std::string& contents) const {
  std::filesystem::path file = File(name);
  std::filesystem::create_directories(file.parent_path());
  std::ofstream(file, std::ios::binary) << contents;
}

CurrentFolderScope::CurrentFolderScope(const std::string& folder) {
  char buffer[PATH_MAX];
  if (::getcwd(buffer, sizeof buffer)) previous_ = buffer;
  // An empty previous_ tells the destructor that there is nothing to restore.
  if (::chdir(folder.c_str()) != 0) previous_.clear();
}

CurrentFolderScope::~CurrentFolderScope() {
  if (!previous_.empty() && ::chdir(previous_.c_str()) != 0) previous_.clear();
}

std::string TempFolder::Read(const std::string& name) const {
  std::ifstream in(File(name), std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}
