#include "tests/layers/layer_rules.h"

#include <algorithm>
#include <filesystem>
#include <map>
#include <regex>
#include <set>
#include <sstream>

namespace layers {

namespace {

// The engine's layers below the game, as the game's layers list them.
#define ENGINE_LAYERS "movie class", "engine/script", "engine/platform", "host"
// The game object library and the file layouts below it.
#define GAME_OBJECT_LAYERS "game/objects", "game/formats", ENGINE_LAYERS

const std::vector<Layer> kLayers = {
    // The platform layer and its backends, each behind an interface of host/.
    // Regions have one implementation, which every window and device context needs.
    {"host", {"host/"}, {"host/pixman"}, {"dl"}},
    {"host/pixman", {"host/pixman/"}, {"host"}, {"pixman"}},
    {"host/sdl", {"host/sdl/"}, {"host"}, {"SDL2", "X11"}},
    {"host/freetype", {"host/freetype/"}, {"host"}, {"FreeType", "fontconfig"}},
    {"host/cairo", {"host/cairo/"}, {"host", "print module"}, {}},
    // The movie's sound starts SDL's audio the way the SDL backend does.
    {"host/movie", {"host/movie/"}, {"host", "host/sdl", "movie module"}, {"SDL2"}},
    // The modules loaded at run time see nothing of the program but their own
    // interface header.
    {"print module", {"host/cairo/printer.cpp", "host/cairo/print_functions.h"}, {}, {"cairo", "CUPS", "dl"}},
    {"movie module", {"host/movie/ffmpeg_decoder.cpp", "host/movie/movie_decoder.h"}, {}, {"FFmpeg"}},
    // Shared by the program and the tools.
    {"common", {"common/"}, {"host"}, {"libpng"}},
    {"resources", {"resources/"}, {}, {}},
    {"splash resources", {"resources/lumiscreen_resources.h"}, {}, {}},
    // The engine and the game: the platform only through host/.
    {"engine/platform", {"engine/platform/"}, {"host"}, {}, true},
    {"engine/script", {"engine/script/"}, {"engine/platform", "host"}, {}, true},
    // The movie class is a library of its own that plays through the host's Smacker player.
    {"movie class",
     {"engine/script/movie.h", "engine/script/movie.cpp"},
     {"engine/script", "engine/platform", "host", "host/movie"},
     {},
     true},
    // The game's layers, a folder and a library each; a layer uses only those below it.
    // The layouts of the game's own files over bytes, which the tools and the
    // fuzz targets share with the game.
    {"game/formats", {"game/formats/"}, {"host"}, {}, true},
    {"game/objects", {"game/objects/"}, {"game/formats", ENGINE_LAYERS}, {}, true},
    {"game/objects/actions", {"game/objects/actions/"}, {GAME_OBJECT_LAYERS}, {}, true},
    {"game/base", {"game/base/"}, {GAME_OBJECT_LAYERS}, {}, true},
    {"game/stage", {"game/stage/"}, {"game/base", GAME_OBJECT_LAYERS}, {}, true},
    // The activities and the progress stand beside each other on the base, not on the stage.
    {"game/activities", {"game/activities/"}, {"game/base", GAME_OBJECT_LAYERS}, {}, true},
    {"game/progress", {"game/progress/"}, {"game/base", GAME_OBJECT_LAYERS}, {}, true},
    {"game/app",
     {"game/app/"},
     {"game/activities", "game/progress", "game/stage", "game/base", "game/objects/actions", GAME_OBJECT_LAYERS},
     {},
     true},
    // The program's entry and its headless runs choose the backends.
    {"program",
     {"game/program/"},
     {"game/app", "game/activities", "game/progress", "game/stage", "game/base", "game/objects/actions",
      GAME_OBJECT_LAYERS, "host/sdl", "host/freetype", "host/cairo", "host/movie", "common", "resources"},
     {},
     true},
    // The splash library shares no code with the game.
    {"splash", {"splash/"}, {"splash resources"}, {"SDL2", "FreeType", "libjpeg", "SQLite", "threads", "dl"}},
    {"tools",
     {"tools/"},
     {"common", "game/formats", ENGINE_LAYERS, "host/movie", "host/freetype", "splash", "splash resources"},
     {"FreeType", "libjpeg", "dl"}},
    {"demo", {"demo/"}, {"tools", "common", "host"}, {}},
    {"tests", {"tests/"}, {"*"}, {"*"}},
};

#undef GAME_OBJECT_LAYERS
#undef ENGINE_LAYERS

const std::vector<Library> kLibraries = {
    {"SDL2", {"SDL"}, {"PkgConfig::*SDL2"}, {"libSDL2.so"}},
    {"X11", {"X11/"}, {"PkgConfig::*X11"}, {"libX11.so", "libXext.so"}},
    {"FFmpeg",
     {"libav", "libswresample/", "libswscale/"},
     {"PkgConfig::FFMPEG"},
     {"libavformat.so", "libavcodec.so", "libavutil.so", "libswresample.so"}},
    {"FreeType", {"ft2build.h", "freetype/"}, {"PkgConfig::*FREETYPE"}, {"libfreetype.so"}},
    {"fontconfig", {"fontconfig/"}, {"PkgConfig::FONTCONFIG"}, {"libfontconfig.so"}},
    {"pixman", {"pixman"}, {"PkgConfig::PIXMAN"}, {"libpixman-1.so"}},
    {"cairo", {"cairo"}, {"PkgConfig::CAIRO"}, {"libcairo.so"}},
    {"CUPS", {"cups/"}, {}, {"libcups.so"}},
    {"libpng", {"png.h", "pngconf.h"}, {"PNG::PNG"}, {"libpng.so"}},
    {"libjpeg", {"jpeglib.h", "jerror.h"}, {"JPEG::JPEG"}, {"libjpeg.so"}},
    {"SQLite", {"sqlite3.h"}, {"SQLite::SQLite3"}, {"libsqlite3.so"}},
    {"dl", {"dlfcn.h"}, {"dl"}, {}, true},
    {"threads", {"pthread.h"}, {"Threads::Threads"}, {}, true},
    {"GoogleTest", {"gtest/", "gmock/"}, {"GTest::*"}, {}},
    {"benchmark", {"benchmark/"}, {"benchmark::*"}, {}},
};

bool Allows(const std::vector<std::string_view>& list, std::string_view name) {
  return std::find(list.begin(), list.end(), "*") != list.end() ||
         std::find(list.begin(), list.end(), name) != list.end();
}

bool MayUse(const Layer& user, const Layer& used) { return &user == &used || Allows(user.uses, used.name); }

const Layer* LayerNamed(std::string_view name) {
  for (const Layer& layer : kLayers) {
    if (layer.name == name) return &layer;
  }
  return nullptr;
}

// Whether `used` is among the layers `user` uses, or the layers those use,
// and so on: what the compiler may read and the linker must take for a
// source of `user` (host's region interface brings its one implementation).
bool Reaches(const Layer& user, const Layer& used) {
  std::set<const Layer*> seen{&user};
  std::vector<const Layer*> open{&user};
  while (!open.empty()) {
    const Layer* layer = open.back();
    open.pop_back();
    if (MayUse(*layer, used)) return true;
    for (std::string_view name : layer->uses) {
      const Layer* next = LayerNamed(name);
      if (next != nullptr && seen.insert(next).second) open.push_back(next);
    }
  }
  return false;
}

// Forced by the build into every source of a layer that reaches files
// through host/ only (cmake/TamselLayers.cmake), whatever that layer uses.
constexpr std::string_view kForcedHeader = "engine/platform/forbidden_calls.h";

const Library* LibraryOfHeader(std::string_view name) {
  for (const Library& library : kLibraries) {
    for (std::string_view header : library.headers) {
      if (name.starts_with(header)) return &library;
    }
  }
  return nullptr;
}

bool MatchesLinkName(std::string_view pattern, std::string_view name) {
  size_t star = pattern.find('*');
  if (star == std::string_view::npos) return pattern == name;
  std::string_view head = pattern.substr(0, star);
  std::string_view tail = pattern.substr(star + 1);
  return name.size() >= head.size() + tail.size() && name.starts_with(head) && name.ends_with(tail);
}

const Library* LibraryOfLink(std::string_view name) {
  for (const Library& library : kLibraries) {
    for (std::string_view pattern : library.links) {
      if (MatchesLinkName(pattern, name)) return &library;
    }
  }
  return nullptr;
}

// `path` made plain ("a/./b/../c" is "a/c"); empty when it leaves the root.
std::string Normalised(const std::string& path) {
  std::string plain = std::filesystem::path(path).lexically_normal().generic_string();
  if (plain == ".." || plain.starts_with("../") || plain.starts_with("/")) return {};
  return plain;
}

std::string FolderOf(std::string_view path) {
  size_t slash = path.rfind('/');
  return slash == std::string_view::npos ? std::string() : std::string(path.substr(0, slash + 1));
}

std::string At(std::string_view path, size_t line) { return std::string(path) + ":" + std::to_string(line) + ": "; }

// The checks of one include: `quoted` for "name", otherwise <name>.
void CheckInclude(std::string_view path, size_t line, const Layer& layer, bool quoted, const std::string& name,
                  const FileExists& exists, std::vector<std::string>& problems) {
  std::string file;
  bool outside = false;
  // A quoted name is looked for beside the file first, then from the root; an
  // angled one from the root only (every target includes from the root).
  std::vector<std::string> candidates;
  if (quoted) candidates.push_back(FolderOf(path) + name);
  candidates.push_back(name);
  for (const std::string& candidate : candidates) {
    std::string plain = Normalised(candidate);
    if (plain.empty()) {
      outside = outside || quoted;
      continue;
    }
    if (exists(plain)) {
      file = plain;
      break;
    }
  }
  if (!file.empty()) {
    const Layer* used = LayerOf(file);
    if (used == nullptr) {
      problems.push_back(At(path, line) + std::string(layer.name) + " includes " + file + ", which is in no layer");
    } else if (!MayUse(layer, *used)) {
      problems.push_back(At(path, line) + std::string(layer.name) + " may not include " + file + " (" +
                         std::string(used->name) + ")");
    }
    return;
  }
  if (const Library* library = LibraryOfHeader(name)) {
    if (!Allows(layer.libraries, library->name)) {
      problems.push_back(At(path, line) + std::string(layer.name) + " may not use " + std::string(library->name) +
                         " (" + name + ")");
    }
    return;
  }
  if (outside) {
    problems.push_back(At(path, line) + "reaches outside the source tree (" + name + ")");
  } else if (quoted) {
    problems.push_back(At(path, line) + "names no file (" + name + ")");
  }
  // Any other angled name is a header of the system or the standard library.
}

// The library whose header a path outside the tree is: the first of its
// tails after a '/' that begins like one of the library's include names
// ("/usr/include/SDL2/SDL_video.h" is SDL2's "SDL2/SDL_video.h").
const Library* LibraryOfHeaderPath(std::string_view path, std::string& name) {
  for (size_t slash = path.find('/'); slash != std::string_view::npos; slash = path.find('/', slash + 1)) {
    std::string_view tail = path.substr(slash + 1);
    if (const Library* library = LibraryOfHeader(tail); library != nullptr && !library->part_of_c_library) {
      name = std::string(tail);
      return library;
    }
  }
  return nullptr;
}

// `path` relative to `folder` when inside it, else empty.
std::string Inside(std::string_view folder, const std::string& path) {
  std::filesystem::path relative =
      std::filesystem::path(path).lexically_normal().lexically_relative(std::filesystem::path(folder));
  std::string plain = relative.generic_string();
  if (plain.empty() || plain == "." || plain.starts_with("..")) return {};
  return plain;
}

bool IsWithin(std::string_view folder, const std::string& path) { return !Inside(folder, path).empty(); }

// A path as the build gave it, absolute: a compiler cache may write them
// relative to the build tree.
std::string BuildPath(std::string_view build, const std::string& path) {
  std::filesystem::path given(path);
  return given.is_absolute() ? path : (std::filesystem::path(build) / given).lexically_normal().string();
}

}  // namespace

const std::vector<Layer>& Layers() { return kLayers; }
const std::vector<Library>& Libraries() { return kLibraries; }

const Layer* LayerOf(std::string_view path) {
  const Layer* best = nullptr;
  size_t best_length = 0;
  for (const Layer& layer : kLayers) {
    for (std::string_view held : layer.paths) {
      bool holds = held.ends_with('/') ? path.starts_with(held) : path == held;
      if (holds && held.size() > best_length) {
        best = &layer;
        best_length = held.size();
      }
    }
  }
  return best;
}

std::vector<std::string> CheckSourceFile(std::string_view path, std::string_view text, const FileExists& exists) {
  std::vector<std::string> problems;
  const Layer* layer = LayerOf(path);
  if (layer == nullptr) {
    problems.push_back(std::string(path) + ": is in no layer");
    return problems;
  }
  static const std::regex include(R"(^\s*#\s*include\s*([<"])([^>"]+)[>"])");
  static const std::regex opens(R"(std::(i|o)?fstream|std::filesystem::)");
  std::istringstream lines{std::string(text)};
  std::string line;
  for (size_t number = 1; std::getline(lines, line); ++number) {
    std::smatch match;
    if (std::regex_search(line, match, include)) {
      CheckInclude(path, number, *layer, match[1] == "\"", match[2], exists, problems);
      continue;
    }
    if (layer->opens_files_through_host && std::regex_search(line, match, opens) &&
        line.find("//") > static_cast<size_t>(match.position(0))) {
      problems.push_back(At(path, number) + "opens files itself (" + match.str(0) + ")");
    }
  }
  return problems;
}

std::vector<Target> ParseTargets(std::string_view text, std::string& error) {
  std::vector<Target> targets;
  std::istringstream lines{std::string(text)};
  std::string line;
  for (size_t number = 1; std::getline(lines, line); ++number) {
    size_t blank = line.find(' ');
    std::string kind = line.substr(0, blank);
    std::string value = blank == std::string::npos ? std::string() : line.substr(blank + 1);
    if (kind == "target" && !value.empty()) {
      targets.push_back({value, {}, {}, {}});
      continue;
    }
    bool known = kind == "source" || kind == "objects" || kind == "link";
    if (!known || value.empty() || targets.empty()) {
      error = "line " + std::to_string(number) + " is not a target's line: " + line;
      return {};
    }
    Target& target = targets.back();
    (kind == "source" ? target.sources : kind == "objects" ? target.objects : target.links).push_back(value);
  }
  return targets;
}

std::vector<std::string> CheckTargets(const std::vector<Target>& targets) {
  std::map<std::string, const Target*> by_name;
  for (const Target& target : targets) by_name[target.name] = &target;

  // The layers of a target's own sources and of the object files it takes.
  auto layers_of = [&](const Target& target) {
    std::set<const Layer*> found;
    auto add_sources = [&](const Target& owner) {
      for (const std::string& source : owner.sources) {
        if (const Layer* layer = LayerOf(source)) found.insert(layer);
      }
    };
    add_sources(target);
    for (const std::string& objects : target.objects) {
      if (auto owner = by_name.find(objects); owner != by_name.end()) add_sources(*owner->second);
    }
    return found;
  };
  auto names = [](const std::set<const Layer*>& found) {
    std::string text;
    for (const Layer* layer : found) text += (text.empty() ? "" : ", ") + std::string(layer->name);
    return text;
  };

  std::vector<std::string> problems;
  for (const Target& target : targets) {
    std::set<const Layer*> own = layers_of(target);
    std::string intro = "target " + target.name + " (" + names(own) + ")";
    if (own.empty()) {
      problems.push_back("target " + target.name + " has no sources in any layer");
      continue;
    }
    for (const std::string& link : target.links) {
      if (auto linked = by_name.find(link); linked != by_name.end()) {
        std::set<const Layer*> theirs = layers_of(*linked->second);
        bool allowed = std::any_of(theirs.begin(), theirs.end(), [&](const Layer* used) {
          return std::any_of(own.begin(), own.end(), [&](const Layer* user) { return MayUse(*user, *used); });
        });
        if (!allowed) problems.push_back(intro + " may not link " + link + " (" + names(theirs) + ")");
        continue;
      }
      const Library* library = LibraryOfLink(link);
      if (library == nullptr) {
        problems.push_back(intro + " links " + link + ", which no library of the table names");
        continue;
      }
      bool allowed = std::any_of(own.begin(), own.end(),
                                 [&](const Layer* user) { return Allows(user->libraries, library->name); });
      if (!allowed) problems.push_back(intro + " may not link " + link + " (" + std::string(library->name) + ")");
    }
  }
  return problems;
}

std::vector<CompiledObject> ParseNinjaDeps(std::string_view text, std::string& error) {
  std::vector<CompiledObject> objects;
  std::istringstream lines{std::string(text)};
  std::string line;
  for (size_t number = 1; std::getline(lines, line); ++number) {
    if (line.empty()) continue;
    if (line.starts_with("    ") && !objects.empty()) {
      CompiledObject& object = objects.back();
      std::string path = line.substr(4);
      (object.source.empty() ? object.source : object.headers.emplace_back()) = std::move(path);
      continue;
    }
    size_t colon = line.find(": #deps ");
    if (colon == std::string::npos || line.starts_with(" ")) {
      error = "line " + std::to_string(number) + " is not a line of ninja's dependencies: " + line;
      return {};
    }
    objects.push_back({line.substr(0, colon), {}, {}});
  }
  return objects;
}

std::vector<std::string> CheckCompiledIncludes(const std::vector<CompiledObject>& objects, std::string_view root,
                                               std::string_view build) {
  std::vector<std::string> problems;
  std::set<std::string> said;
  auto say = [&](std::string problem) {
    if (said.insert(problem).second) problems.push_back(std::move(problem));
  };
  for (const CompiledObject& object : objects) {
    const std::string source_path = BuildPath(build, object.source);
    if (IsWithin(build, source_path)) continue;
    const std::string source = Inside(root, source_path);
    const Layer* layer = source.empty() ? nullptr : LayerOf(source);
    if (layer == nullptr) continue;
    std::set<const Library*> libraries_seen;
    for (const std::string& read : object.headers) {
      const std::string header = BuildPath(build, read);
      if (IsWithin(build, header)) continue;
      const std::string intro = source + ": compiled with ";
      if (const std::string file = Inside(root, header); !file.empty()) {
        const Layer* used = LayerOf(file);
        if (used == nullptr) {
          say(intro + file + ", which is in no layer");
        } else if (!Reaches(*layer, *used) && !(layer->opens_files_through_host && file == kForcedHeader)) {
          say(intro + file + ", which " + std::string(layer->name) + " may not include (" + std::string(used->name) +
              ")");
        }
        continue;
      }
      std::string name;
      const Library* library = LibraryOfHeaderPath(header, name);
      if (library == nullptr || Allows(layer->libraries, library->name)) continue;
      if (libraries_seen.insert(library).second) {
        say(intro + name + ", which " + std::string(layer->name) + " may not use (" + std::string(library->name) + ")");
      }
    }
  }
  return problems;
}

std::map<std::string, Symbols> ParseNm(std::string_view text) {
  std::map<std::string, Symbols> files;
  std::istringstream lines{std::string(text)};
  std::string line;
  while (std::getline(lines, line)) {
    // "FILE:VALUE TYPE NAME", VALUE blank for undefined symbols.
    size_t colon = line.find(':');
    if (colon == std::string::npos) continue;
    std::string_view rest = std::string_view(line).substr(colon + 1);
    rest.remove_prefix(std::min(rest.find_first_not_of(' '), rest.size()));
    if (rest.size() > 2 && rest[1] != ' ') rest.remove_prefix(std::min(rest.find(' ') + 1, rest.size()));
    if (rest.size() < 3 || rest[1] != ' ') continue;
    const char type = rest[0];
    std::string name(rest.substr(2));
    // A shared object's symbols may carry their version ("name@@VERSION").
    if (size_t at = name.find('@'); at != std::string::npos && at > 0) name.resize(at);
    Symbols& symbols = files[line.substr(0, colon)];
    if (type == 'U') {
      symbols.undefined.insert(std::move(name));
    } else if (std::string_view("TDBRGSC").find(type) != std::string_view::npos) {
      symbols.defined.insert(std::move(name));
    } else if (std::string_view("WVui").find(type) != std::string_view::npos) {
      symbols.weak.insert(std::move(name));
    }
  }
  return files;
}

std::vector<std::string> CheckSymbols(const std::vector<ObjectSymbols>& objects,
                                      const std::map<std::string, std::set<std::string>>& libraries) {
  // Every object that defines a symbol: a use is allowed when any of them may be used.
  struct Definer {
    const Layer* layer;
    const std::string* source;
  };
  std::map<std::string, std::vector<Definer>> definers;
  for (const ObjectSymbols& object : objects) {
    if (const Layer* layer = LayerOf(object.source)) {
      for (const std::string& symbol : object.symbols.defined) definers[symbol].push_back({layer, &object.source});
    }
  }
  std::map<std::string, const Library*> library_of;
  for (const Library& library : kLibraries) {
    if (auto found = libraries.find(std::string(library.name)); found != libraries.end()) {
      for (const std::string& symbol : found->second) library_of.try_emplace(symbol, &library);
    }
  }

  std::vector<std::string> problems;
  std::set<std::string> said;
  for (const ObjectSymbols& object : objects) {
    const Layer* layer = LayerOf(object.source);
    if (layer == nullptr) continue;
    const std::string intro = object.source + ": " + std::string(layer->name) + " may not use ";
    for (const std::string& symbol : object.symbols.undefined) {
      std::string problem;
      if (auto found = definers.find(symbol); found != definers.end()) {
        const std::vector<Definer>& theirs = found->second;
        if (std::none_of(theirs.begin(), theirs.end(), [&](const Definer& d) { return Reaches(*layer, *d.layer); })) {
          problem =
              intro + symbol + " of " + *theirs.front().source + " (" + std::string(theirs.front().layer->name) + ")";
        }
      } else if (auto library = library_of.find(symbol); library != library_of.end()) {
        if (!Allows(layer->libraries, library->second->name)) {
          problem = intro + symbol + " of " + std::string(library->second->name);
        }
      }
      if (!problem.empty() && said.insert(problem).second) problems.push_back(std::move(problem));
    }
  }
  return problems;
}

}  // namespace layers
