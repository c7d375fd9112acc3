// check_layers SOURCE_DIR TARGET_LINKS: checks every source file of the tree
// and every target of the build (the list cmake/TamselLayers.cmake writes)
// against the table of layers; prints each problem and fails when there is one.
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/layers/layer_rules.h"

namespace {

namespace fs = std::filesystem;

bool ReadText(const fs::path& path, std::string& text) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::ostringstream buffer;
  buffer << in.rdbuf();
  text = buffer.str();
  return true;
}

bool IsSource(const fs::path& path) {
  std::string extension = path.extension().string();
  return extension == ".cpp" || extension == ".h" || extension == ".hpp" || extension == ".c" || extension == ".cc";
}

// The tree's folders, without the build trees and hidden folders at its top.
bool IsSkipped(const fs::path& relative) {
  std::string top = relative.begin()->string();
  return top.starts_with(".") || top.starts_with("build");
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "usage: check_layers SOURCE_DIR TARGET_LINKS\n";
    return 64;
  }
  const fs::path root = argv[1];
  std::vector<std::string> problems;
  layers::FileExists exists = [&](const std::string& path) { return fs::is_regular_file(root / path); };

  std::error_code error;
  for (auto entry = fs::recursive_directory_iterator(root, error); entry != fs::recursive_directory_iterator();
       entry.increment(error)) {
    fs::path relative = entry->path().lexically_relative(root);
    if (IsSkipped(relative)) {
      if (entry->is_directory()) entry.disable_recursion_pending();
      continue;
    }
    if (!entry->is_regular_file() || !IsSource(relative)) continue;
    std::string text;
    if (!ReadText(entry->path(), text)) {
      problems.push_back(relative.generic_string() + ": cannot be read");
      continue;
    }
    for (std::string& problem : layers::CheckSourceFile(relative.generic_string(), text, exists)) {
      problems.push_back(std::move(problem));
    }
  }
  if (error) problems.push_back(root.string() + ": " + error.message());

  std::string links;
  std::string reason;
  if (!ReadText(argv[2], links)) {
    problems.push_back(std::string(argv[2]) + ": cannot be read");
  } else if (std::vector<layers::Target> targets = layers::ParseTargets(links, reason); !reason.empty()) {
    problems.push_back(std::string(argv[2]) + ": " + reason);
  } else {
    for (std::string& problem : layers::CheckTargets(targets)) problems.push_back(std::move(problem));
  }

  for (const std::string& problem : problems) std::cout << problem << '\n';
  return problems.empty() ? 0 : 1;
}
