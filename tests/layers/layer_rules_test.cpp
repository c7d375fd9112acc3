#include "tests/layers/layer_rules.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

namespace {

std::string Joined(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += (text.empty() ? "" : " | ") + line;
  return text;
}

// The files of a small tree that the includes below may name.
const std::set<std::string> kTree = {
    "host/window.h",
    "host/clock.h",
    "host/sdl/sdl_display.h",
    "host/movie/smacker_player.h",
    "engine/platform/list.h",
    "engine/script/stage.h",
    "game/app/game_main.h",
    "game/formats/player_index.h",
    "game/objects/timer.h",
    "common/png_file.h",
    "resources/program_resources.h",
    "resources/lumiscreen_resources.h",
    "tools/png/png_file.h",
};

struct SourceCase {
  const char* path;
  const char* text;
  const char* problems;
};

// One deliberately bad source per rule, each rejected with its reason, and the
// spellings that the rules let through.
TEST(LayerRulesTest, BadIncludesAreRejectedRuleByRule) {
  const SourceCase cases[] = {
      // A layer reaching up or sideways, however the include is spelled.
      {"host/window.cpp", "#include \"host/sdl/sdl_display.h\"",
       "host/window.cpp:1: host may not include host/sdl/sdl_display.h (host/sdl)"},
      {"host/clock.cpp", "#include <vector>\n#include \"../engine/platform/list.h\"",
       "host/clock.cpp:2: host may not include engine/platform/list.h (engine/platform)"},
      {"engine/script/stage.cpp", "  #  include \"tools/png/png_file.h\"",
       "engine/script/stage.cpp:1: engine/script may not include tools/png/png_file.h (tools)"},
      {"engine/script/stage.h", "#include <host/movie/smacker_player.h>",
       "engine/script/stage.h:1: engine/script may not include host/movie/smacker_player.h (host/movie)"},
      {"engine/platform/list.cpp", "#include \"../script/stage.h\"",
       "engine/platform/list.cpp:1: engine/platform may not include engine/script/stage.h (engine/script)"},
      {"game/objects/timer.cpp", "#include \"game/app/game_main.h\"",
       "game/objects/timer.cpp:1: game/objects may not include game/app/game_main.h (game/app)"},
      // Only the program's entry chooses backends and uses the shared library folder.
      {"game/app/scenes.cpp", "#include \"host/sdl/sdl_display.h\"\n#include \"common/png_file.h\"",
       "game/app/scenes.cpp:1: game/app may not include host/sdl/sdl_display.h (host/sdl) | "
       "game/app/scenes.cpp:2: game/app may not include common/png_file.h (common)"},
      {"tools/dump.cpp", "#include \"game/app/game_main.h\"\n#include \"game/objects/timer.h\"",
       "tools/dump.cpp:1: tools may not include game/app/game_main.h (game/app) | "
       "tools/dump.cpp:2: tools may not include game/objects/timer.h (game/objects)"},
      // The splash library and the run-time modules share nothing with the program.
      {"splash/window.cpp", "#include \"host/window.h\"\n#include \"resources/program_resources.h\"",
       "splash/window.cpp:1: splash may not include host/window.h (host) | "
       "splash/window.cpp:2: splash may not include resources/program_resources.h (resources)"},
      {"host/movie/ffmpeg_decoder.cpp", "#include \"host/clock.h\"",
       "host/movie/ffmpeg_decoder.cpp:1: movie module may not include host/clock.h (host)"},
      // Outside libraries only where the table lets them in.
      {"engine/script/text.cpp", "#include <SDL.h>",
       "engine/script/text.cpp:1: engine/script may not use SDL2 (SDL.h)"},
      {"game/app/fonts.cpp", "#include <ft2build.h>",
       "game/app/fonts.cpp:1: game/app may not use FreeType (ft2build.h)"},
      {"host/window.cpp", "#include <SDL2/SDL.h>", "host/window.cpp:1: host may not use SDL2 (SDL2/SDL.h)"},
      // Names that lead nowhere, files opened by hand, files of no layer.
      {"host/files.cpp", "#include \"../../outside.h\"",
       "host/files.cpp:1: reaches outside the source tree (../../outside.h)"},
      {"engine/platform/stream.cpp", "#include \"engine/platform/missing.h\"",
       "engine/platform/stream.cpp:1: names no file (engine/platform/missing.h)"},
      {"engine/platform/stream.cpp", "int f() {\n  std::ifstream in(\"x\");\n}",
       "engine/platform/stream.cpp:2: opens files itself (std::ifstream)"},
      {"game/objects/dat_file.cpp", "auto p = std::filesystem::path(\"x\");",
       "game/objects/dat_file.cpp:1: opens files itself (std::filesystem::)"},
      {"misc/helper.cpp", "", "misc/helper.cpp: is in no layer"},

      // Allowed: what each layer may use, a header beside the file, standard headers, comments.
      {"game/program/main.cpp", "#include \"host/sdl/sdl_display.h\"\n#include \"common/png_file.h\"", ""},
      {"engine/script/movie.cpp", "#include \"host/movie/smacker_player.h\"", ""},
      {"host/sdl/sdl_display.cpp", "#include <SDL.h>\n#include \"sdl_display.h\"", ""},
      {"host/window.cpp", "#include \"window.h\"\n#include <vector>", ""},
      {"tools/dattool.cpp", "#include \"game/formats/player_index.h\"", ""},
      {"splash/check_box.cpp", "#include \"resources/lumiscreen_resources.h\"", ""},
      {"engine/platform/stream.cpp", "int f();  // not std::ifstream", ""},
      {"host/files.cpp", "std::ifstream in(\"x\");", ""},
      {"tests/anything_test.cpp", "#include \"host/sdl/sdl_display.h\"\n#include <SDL.h>", ""},
  };
  layers::FileExists exists = [](const std::string& path) { return kTree.count(path) != 0; };
  for (const SourceCase& c : cases) {
    EXPECT_EQ(Joined(layers::CheckSourceFile(c.path, c.text, exists)), c.problems) << c.path << ": " << c.text;
  }
}

struct TargetCase {
  std::vector<layers::Target> targets;
  const char* problems;
};

TEST(LayerRulesTest, LinkedLibrariesAreCheckedAgainstTheSameTable) {
  const layers::Target sdl_display{"host_sdl", {"host/sdl/sdl_display.cpp"}, {}, {"PkgConfig::SDL2"}};
  const layers::Target printer_objects{"pdf_printing", {"host/cairo/printer.cpp"}, {}, {"PkgConfig::CAIRO"}};
  const TargetCase cases[] = {
      {{{"script", {"engine/script/stage.cpp"}, {}, {"PkgConfig::SDL2"}}},
       "target script (engine/script) may not link PkgConfig::SDL2 (SDL2)"},
      {{sdl_display, {"script", {"engine/script/stage.cpp"}, {}, {"host_sdl"}}},
       "target script (engine/script) may not link host_sdl (host/sdl)"},
      {{sdl_display, {"splash", {"splash/window.cpp"}, {}, {"host_sdl"}}},
       "target splash (splash) may not link host_sdl (host/sdl)"},
      {{{"pdf", {"host/cairo/pdf_printer.cpp"}, {}, {"PkgConfig::CAIRO"}}},
       "target pdf (host/cairo) may not link PkgConfig::CAIRO (cairo)"},
      {{{"app", {"game/app/scenes.cpp"}, {}, {"libmystery"}}},
       "target app (game/app) links libmystery, which no library of the table names"},
      {{{"embedded", {"build/release/resources/embedded_res.S"}, {}, {}}},
       "target embedded has no sources in any layer"},

      // Allowed: the program links backends; a target that takes a module's
      // objects may link what the module may; every folder's pkg-config prefix.
      {{sdl_display, {"Tamsel", {"game/program/main.cpp"}, {}, {"host_sdl"}}}, ""},
      {{printer_objects, {"cups", {"host/cairo/linked_printing.cpp"}, {"pdf_printing"}, {"PkgConfig::CAIRO"}}}, ""},
      {{{"player", {"host/movie/smacker_player.cpp"}, {}, {"PkgConfig::MOVIE_SDL2"}}}, ""},
  };
  for (const TargetCase& c : cases) {
    EXPECT_EQ(Joined(layers::CheckTargets(c.targets)), c.problems) << c.targets.back().name;
  }
}

TEST(LayerRulesTest, TheBuildsListOfTargetsIsReadLineByLine) {
  std::string error;
  std::vector<layers::Target> targets =
      layers::ParseTargets("target a\nsource host/a.cpp\nobjects b\nlink dl\ntarget b\n", error);
  EXPECT_EQ(error, "");
  ASSERT_EQ(targets.size(), 2u);
  EXPECT_EQ(targets[0].sources, std::vector<std::string>{"host/a.cpp"});
  EXPECT_EQ(targets[0].objects, std::vector<std::string>{"b"});
  EXPECT_EQ(targets[0].links, std::vector<std::string>{"dl"});

  for (const char* bad : {"source host/a.cpp\n", "target a\nlinks dl\n", "target a\nlink\n"}) {
    EXPECT_TRUE(layers::ParseTargets(bad, error).empty()) << bad;
    EXPECT_NE(error, "") << bad;
    error.clear();
  }
}

// The headers the compiler read count as includes, however they were named,
// where the source's layer does not reach theirs: the build's own outputs,
// the forced header and the C library's parts (which the standard headers
// pull in) do not count, and a library is named once per source.
TEST(LayerRulesTest, TheHeadersTheCompilerReadAreCheckedAgainstTheTable) {
  const char* deps =
      "engine/a.o: #deps 7, deps mtime 1 (VALID)\n"
      "    /src/engine/script/stage.cpp\n"
      "    /src/game/app/settings.h\n"
      "    /src/build/release/resources/generated.h\n"
      "    /usr/include/pthread.h\n"
      "    /usr/include/SDL2/SDL.h\n"
      "    /usr/include/SDL2/SDL_video.h\n"
      "    /usr/include/c++/12/vector\n"
      "host/sdl/b.o: #deps 2, deps mtime 1 (VALID)\n"
      "    /src/host/sdl/sdl_display.cpp\n"
      "    /usr/include/SDL2/SDL.h\n"
      "misc/c.o: #deps 2, deps mtime 1 (STALE)\n"
      "    /src/misc/helper.cpp\n"
      "    /src/game/app/settings.h\n"
      "gen.o: #deps 2, deps mtime 1 (VALID)\n"
      "    /src/build/release/gen.cpp\n"
      "    /src/game/app/settings.h\n"
      // Paths relative to the build tree, as a compiler cache writes them;
      // the forced header, and a header that an allowed one brings.
      "game/formats/d.o: #deps 4, deps mtime 1 (VALID)\n"
      "    ../../game/formats/player_index.cpp\n"
      "    ../../engine/platform/forbidden_calls.h\n"
      "    ../../host/pixman/region_impl.h\n"
      "    ../../engine/platform/list.h\n"
      "\n";
  std::string error;
  std::vector<layers::CompiledObject> objects = layers::ParseNinjaDeps(deps, error);
  EXPECT_EQ(error, "");
  ASSERT_EQ(objects.size(), 5u);
  EXPECT_EQ(objects[0].object, "engine/a.o");
  EXPECT_EQ(objects[0].source, "/src/engine/script/stage.cpp");
  EXPECT_EQ(objects[0].headers.size(), 6u);
  EXPECT_EQ(Joined(layers::CheckCompiledIncludes(objects, "/src", "/src/build/release")),
            "engine/script/stage.cpp: compiled with game/app/settings.h, which engine/script may not include "
            "(game/app) | "
            "engine/script/stage.cpp: compiled with SDL2/SDL.h, which engine/script may not use (SDL2) | "
            "game/formats/player_index.cpp: compiled with engine/platform/list.h, which game/formats may not include "
            "(engine/platform)");

  EXPECT_TRUE(layers::ParseNinjaDeps("engine/a.o: 3 headers\n", error).empty());
  EXPECT_NE(error, "");
}

TEST(LayerRulesTest, NmListingsAreReadByFile) {
  std::map<std::string, layers::Symbols> files = layers::ParseNm(
      "a.o:0000000000000010 T host::Show(int, char const*)\n"
      "a.o:                 U SDL_Init\n"
      "a.o:0000000000000000 W std::vector<int>::size() const\n"
      "a.o:0000000000000000 r .LC0\n"
      "a.o:                 w __gmon_start__\n"
      "/usr/lib/libx.so:00000000000100 T x_open@@LIBX_1.0\n");
  ASSERT_EQ(files.size(), 2u);
  EXPECT_EQ(files["a.o"].defined, std::set<std::string>{"host::Show(int, char const*)"});
  EXPECT_EQ(files["a.o"].undefined, std::set<std::string>{"SDL_Init"});
  EXPECT_EQ(files["a.o"].weak, std::set<std::string>{"std::vector<int>::size() const"});
  EXPECT_EQ(files["/usr/lib/libx.so"].defined, std::set<std::string>{"x_open"});
}

// A symbol an object leaves undefined is a use of whoever defines it for good:
// another layer's file (allowed when any of its definers is reached through
// the layers the user uses, as host's regions are) or an outside library.
// Weak definitions (inline code every user carries) are no one's.
TEST(LayerRulesTest, UndefinedSymbolsAreUsesOfTheirDefiners) {
  auto object = [](const char* source, std::set<std::string> defined, std::set<std::string> undefined,
                   std::set<std::string> weak = {}) {
    return layers::ObjectSymbols{source, {std::move(defined), std::move(weak), std::move(undefined)}};
  };
  const std::vector<layers::ObjectSymbols> objects = {
      object("host/sdl/sdl_display.cpp", {"host::Show()"}, {"SDL_Init"}, {"host::Inline()"}),
      object("host/clock.cpp", {"host::Now()", "Shared()"}, {}),
      object("host/pixman/region.cpp", {"host::Region::Bounds() const"}, {}),
      object("tools/helper.cpp", {"Shared()"}, {}),
      object("engine/script/stage.cpp", {},
             {"host::Show()", "host::Inline()", "host::Now()", "Shared()", "SDL_Init", "host::Region::Bounds() const"}),
      object("game/program/main.cpp", {}, {"host::Show()"}),
      object("splash/window.cpp", {}, {"SDL_Init", "Unknown()"}),
  };
  const std::map<std::string, std::set<std::string>> libraries = {{"SDL2", {"SDL_Init"}}};
  EXPECT_EQ(Joined(layers::CheckSymbols(objects, libraries)),
            "engine/script/stage.cpp: engine/script may not use SDL_Init of SDL2 | "
            "engine/script/stage.cpp: engine/script may not use host::Show() of host/sdl/sdl_display.cpp (host/sdl)");
}

// A misspelt name in the table would silently allow or forbid nothing.
TEST(LayerRulesTest, EveryNameTheTableUsesIsALayerOrALibrary) {
  std::set<std::string_view> layer_names{"*"};
  std::set<std::string_view> library_names{"*"};
  for (const layers::Layer& layer : layers::Layers()) layer_names.insert(layer.name);
  for (const layers::Library& library : layers::Libraries()) library_names.insert(library.name);
  for (const layers::Layer& layer : layers::Layers()) {
    for (std::string_view used : layer.uses) EXPECT_TRUE(layer_names.count(used)) << layer.name << " uses " << used;
    for (std::string_view library : layer.libraries) {
      EXPECT_TRUE(library_names.count(library)) << layer.name << " uses " << library;
    }
  }
}

}  // namespace
