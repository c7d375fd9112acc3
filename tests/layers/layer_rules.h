#pragma once
// The layers of the source tree and what each may use: one table, checked
// against every include (resolved to the file it names, however it is
// spelled) and against every target's linked libraries. The checks work on
// texts and names given to them, so that tests feed them from memory.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace layers {

// A part of the tree. A file belongs to the layer with the longest path that
// holds it: a folder ("host/") or a file ("game/app/main.cpp").
struct Layer {
  std::string_view name;
  std::vector<std::string_view> paths;
  // The other layers whose headers it may include and whose libraries it may link;
  // "*" for all.
  std::vector<std::string_view> uses;
  // The outside libraries whose headers it may include and which it may link; "*" for all.
  std::vector<std::string_view> libraries;
  // Engine and game code reaches files through host/ only.
  bool opens_files_through_host = false;
};

// An outside library: the include names that are its headers (prefixes) and
// the names a target links it by ("PkgConfig::*SDL2": one '*' stands for any
// text, so that every folder's pkg-config prefix matches).
struct Library {
  std::string_view name;
  std::vector<std::string_view> headers;
  std::vector<std::string_view> links;
};

const std::vector<Layer>& Layers();
const std::vector<Library>& Libraries();

// The layer of a path relative to the source root, or null.
const Layer* LayerOf(std::string_view path);

// Tells whether a path relative to the source root is a file of the tree.
using FileExists = std::function<bool(const std::string&)>;

// One line per include of `text` (the file `path`, relative to the root)
// that its layer may not make: "PATH:LINE: LAYER may not include FILE (LAYER)",
// "... may not use LIBRARY (HEADER)", "... reaches outside the source tree
// (NAME)", "... names no file (NAME)", and per stream or filesystem use in a
// layer that opens files through host/ only: "PATH:LINE: opens files itself (TEXT)".
std::vector<std::string> CheckSourceFile(std::string_view path, std::string_view text, const FileExists& exists);

// A build target: its sources (relative to the root), the targets whose
// object files it takes, and what it links.
struct Target {
  std::string name;
  std::vector<std::string> sources;
  std::vector<std::string> objects;
  std::vector<std::string> links;
};

// Reads the list the build writes (cmake/TamselLayers.cmake): lines "target
// NAME", then "source PATH", "objects NAME" and "link NAME" of that target.
// Empty with `error` set for a line of any other form.
std::vector<Target> ParseTargets(std::string_view text, std::string& error);

// One line per link that none of the layers of the target's sources may make:
// "target NAME (LAYERS) may not link TARGET (LAYERS)", "... may not link NAME
// (LIBRARY)", "... links NAME, which no library of the table names", or
// "target NAME has no sources in any layer".
std::vector<std::string> CheckTargets(const std::vector<Target>& targets);

}  // namespace layers
