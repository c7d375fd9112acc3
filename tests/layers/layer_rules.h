#pragma once
// The layers of the source tree and what each may use: one table, checked
// against every include (resolved to the file it names, however it is
// spelled), against every header the compiler read for an object file (so
// that an include through a macro is seen), against every symbol an object
// file leaves for others to define (so that a hand-written declaration of
// another layer's function, or of a library's, is seen), and against every
// target's linked libraries. The checks work on texts and names given to
// them, so that tests feed them from memory.
#include <functional>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace layers {

// A part of the tree. A file belongs to the layer with the longest path that
// holds it: a folder ("host/") or a file ("engine/script/movie.cpp").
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

// An outside library: the include names that are its headers (prefixes), the
// names a target links it by ("PkgConfig::*SDL2": one '*' stands for any
// text, so that every folder's pkg-config prefix matches), and the shared
// objects that define its symbols (as the linker finds them: "libSDL2.so").
// The C library's parts have none, and the standard headers include theirs,
// so their headers count only where a source names them itself.
struct Library {
  std::string_view name;
  std::vector<std::string_view> headers;
  std::vector<std::string_view> links;
  std::vector<std::string_view> shared_objects;
  bool part_of_c_library = false;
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

// What the compiler read for one object file, as `ninja -t deps` lists it:
// the object (relative to the build tree), its source and every header
// (absolute paths, the source first).
struct CompiledObject {
  std::string object;
  std::string source;
  std::vector<std::string> headers;
};

// Reads the output of `ninja -t deps`. Empty with `error` set for a line of
// any other form.
std::vector<CompiledObject> ParseNinjaDeps(std::string_view text, std::string& error);

// One line per header that an object's source may not include, as the
// compiler read it: "PATH: compiled with FILE, which LAYER may not include
// (LAYER)" for a file of a layer that the source's layer does not reach
// (through the layers it uses, and the layers those use: a header it may
// include brings theirs), "... which LAYER may not use (LIBRARY)" for a
// library's header (its first one only), "... which is in no layer". The
// header the build forces into the sources that reach files through host/
// only is theirs. Sources outside `root`, and headers the build made
// (inside `build`), are not checked; paths may be relative to `build`.
std::vector<std::string> CheckCompiledIncludes(const std::vector<CompiledObject>& objects, std::string_view root,
                                               std::string_view build);

// The symbols of one file as `nm` lists them: defined for good, defined weakly
// (inline functions and templates, which every user carries), and undefined.
struct Symbols {
  std::set<std::string> defined;
  std::set<std::string> weak;
  std::set<std::string> undefined;
};

// Reads the output of `nm -A` over several files (one line "FILE:VALUE TYPE
// NAME" per symbol, VALUE blank for an undefined one), keyed by file.
std::map<std::string, Symbols> ParseNm(std::string_view text);

// An object file's source, relative to the root, with its symbols.
struct ObjectSymbols {
  std::string source;
  Symbols symbols;
};

// One line per symbol that an object leaves undefined and that its source's
// layer may not use: "PATH: LAYER may not use SYMBOL of FILE (LAYER)" where
// only objects of layers it does not reach define it (a layer reaches what
// the layers it uses reach: host's region interface is defined by its one
// implementation), "PATH: LAYER may not use SYMBOL of LIBRARY" where an
// outside library it may not use does (`libraries`: each library's defined
// symbols, by its name in the table).
std::vector<std::string> CheckSymbols(const std::vector<ObjectSymbols>& objects,
                                      const std::map<std::string, std::set<std::string>>& libraries);

}  // namespace layers
