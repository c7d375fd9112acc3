// check_layers SOURCE_DIR TARGET_LINKS [BUILD_DIR NINJA COMPILER]: checks every
// source file of the tree and every target of the build (the list
// cmake/TamselLayers.cmake writes) against the table of layers; given a built
// Ninja tree, also every header the compiler read for each object file and
// every symbol an object file leaves undefined (COMPILER finds the outside
// libraries' shared objects, as the linker would). Prints each problem and
// fails when there is one.
#include <sys/wait.h>

#include <cstdio>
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

std::string Quoted(const std::string& word) {
  std::string quoted = "'";
  for (char c : word) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

// Runs a command and takes what it prints; false when it cannot run or fails.
bool Run(const std::vector<std::string>& command, std::string& output) {
  std::string line;
  for (const std::string& word : command) line += Quoted(word) + " ";
  FILE* pipe = popen((line + "2>/dev/null").c_str(), "r");
  if (pipe == nullptr) return false;
  output.clear();
  char buffer[65536];
  for (size_t got; (got = fread(buffer, 1, sizeof buffer, pipe)) > 0;) output.append(buffer, got);
  int status = pclose(pipe);
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

void CheckSources(const fs::path& root, std::vector<std::string>& problems) {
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
}

void CheckTargets(const fs::path& links_file, std::vector<std::string>& problems) {
  std::string links;
  std::string reason;
  if (!ReadText(links_file, links)) {
    problems.push_back(links_file.string() + ": cannot be read");
  } else if (std::vector<layers::Target> targets = layers::ParseTargets(links, reason); !reason.empty()) {
    problems.push_back(links_file.string() + ": " + reason);
  } else {
    for (std::string& problem : layers::CheckTargets(targets)) problems.push_back(std::move(problem));
  }
}

// The symbols of the tree's object files (the tests' own left out: they may
// stand in for anything) and of the outside libraries' shared objects.
std::vector<layers::ObjectSymbols> ObjectSymbolsOf(const std::vector<layers::CompiledObject>& objects,
                                                   const fs::path& root, const fs::path& build,
                                                   std::vector<std::string>& problems) {
  std::vector<layers::ObjectSymbols> found;
  std::vector<std::pair<std::string, std::string>> files;  // object file, source relative to the root
  for (const layers::CompiledObject& object : objects) {
    // A compiler cache may give the source relative to the build tree.
    const fs::path given(object.source);
    fs::path source = (given.is_absolute() ? given : build / given).lexically_normal().lexically_relative(root);
    std::string relative = source.generic_string();
    if (relative.empty() || relative.starts_with("..") || relative.starts_with("build") ||
        relative.starts_with("tests/") || !fs::is_regular_file(root / source)) {
      continue;
    }
    fs::path file = build / object.object;
    if (fs::is_regular_file(file)) files.emplace_back(file.string(), relative);
  }
  constexpr size_t kBatch = 100;
  for (size_t first = 0; first < files.size(); first += kBatch) {
    std::vector<std::string> command = {"nm", "-A", "-C"};
    for (size_t i = first; i < std::min(files.size(), first + kBatch); ++i) command.push_back(files[i].first);
    std::string output;
    if (!Run(command, output)) {
      problems.push_back("nm cannot read the object files from " + files[first].first);
      continue;
    }
    std::map<std::string, layers::Symbols> symbols = layers::ParseNm(output);
    for (size_t i = first; i < std::min(files.size(), first + kBatch); ++i) {
      found.push_back({files[i].second, symbols[files[i].first]});
    }
  }
  return found;
}

std::map<std::string, std::set<std::string>> LibrarySymbols(const std::string& compiler,
                                                            std::vector<std::string>& problems) {
  std::map<std::string, std::set<std::string>> libraries;
  for (const layers::Library& library : layers::Libraries()) {
    for (std::string_view shared_object : library.shared_objects) {
      std::string path;
      if (!Run({compiler, "-print-file-name=" + std::string(shared_object)}, path)) continue;
      while (!path.empty() && path.back() == '\n') path.pop_back();
      // Where the linker knows no such library, the compiler prints the bare name back.
      if (!fs::path(path).is_absolute() || !fs::exists(path)) continue;
      std::string output;
      if (!Run({"nm", "-A", "-C", "-D", "--defined-only", path}, output)) {
        problems.push_back("nm cannot read " + path);
        continue;
      }
      std::set<std::string>& symbols = libraries[std::string(library.name)];
      for (auto& [file, listed] : layers::ParseNm(output)) {
        symbols.insert(listed.defined.begin(), listed.defined.end());
        symbols.insert(listed.weak.begin(), listed.weak.end());
      }
    }
  }
  return libraries;
}

void CheckBuild(const fs::path& root, const fs::path& build, const std::string& ninja, const std::string& compiler,
                std::vector<std::string>& problems) {
  std::string deps;
  if (!Run({ninja, "-C", build.string(), "-t", "deps"}, deps)) {
    problems.push_back(build.string() + ": ninja cannot list the compiler's dependencies");
    return;
  }
  std::string reason;
  std::vector<layers::CompiledObject> objects = layers::ParseNinjaDeps(deps, reason);
  if (!reason.empty()) {
    problems.push_back(build.string() + ": " + reason);
    return;
  }
  for (std::string& problem : layers::CheckCompiledIncludes(objects, root.string(), build.string())) {
    problems.push_back(std::move(problem));
  }
  std::vector<layers::ObjectSymbols> symbols = ObjectSymbolsOf(objects, root, build, problems);
  for (std::string& problem : layers::CheckSymbols(symbols, LibrarySymbols(compiler, problems))) {
    problems.push_back(std::move(problem));
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3 && argc != 6) {
    std::cerr << "usage: check_layers SOURCE_DIR TARGET_LINKS [BUILD_DIR NINJA COMPILER]\n";
    return 64;
  }
  const fs::path root = fs::absolute(argv[1]).lexically_normal();
  std::vector<std::string> problems;
  CheckSources(root, problems);
  CheckTargets(argv[2], problems);
  if (argc == 6) CheckBuild(root, fs::absolute(argv[3]).lexically_normal(), argv[4], argv[5], problems);

  for (const std::string& problem : problems) std::cout << problem << '\n';
  return problems.empty() ? 0 : 1;
}
