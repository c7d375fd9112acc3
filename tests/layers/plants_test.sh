#!/usr/bin/env bash
# plants_test.sh CHECK_LAYERS CMAKE NINJA SOURCE_DIR WORK_DIR COMPILER
# Writes and builds a small tree that breaks the table of layers once per rule
# (the engine reaching the game by a plain include and through a macro, a
# library's header, a folder or file that is not there, a file opened by hand,
# a library linked, a hand-written declaration of a host/sdl function, an
# extern "C" declaration of an SDL function) and checks that check_layers
# names each breach, and nothing else.
set -euo pipefail
check_layers=$1 cmake=$2 ninja=$3 source_dir=$4 work=$5 compiler=$6

rm -rf "$work"
mkdir -p "$work/tree"/{host/sdl,engine/platform,engine/script,game/app}
cd "$work/tree"

cat > CMakeLists.txt <<EOF
cmake_minimum_required(VERSION 3.25)
project(layer_plants CXX)
include($source_dir/cmake/TamselLayers.cmake)
find_package(PkgConfig REQUIRED)
pkg_check_modules(SDL2 REQUIRED IMPORTED_TARGET sdl2)
include_directories(\${PROJECT_SOURCE_DIR})
add_library(plant_sdl STATIC host/sdl/sdl_thing.cpp)
target_link_libraries(plant_sdl PRIVATE PkgConfig::SDL2)
add_library(plant_script STATIC engine/script/upward_include.cpp engine/script/macro_include.cpp
  engine/script/hand_declaration.cpp engine/script/extern_sdl.cpp)
add_library(plant_platform STATIC engine/platform/opens_files.cpp engine/platform/library_include.cpp)
target_link_libraries(plant_platform PRIVATE PkgConfig::SDL2)
tamsel_write_target_links(\${PROJECT_BINARY_DIR}/target_links.txt)
EOF

cat > host/sdl/sdl_thing.cpp <<'EOF'
#include <SDL.h>
namespace host {
int SdlThing() { return SDL_WasInit(0) != 0; }
}  // namespace host
EOF
echo 'inline int kSetting = 1;' > game/app/settings.h
cat > engine/script/upward_include.cpp <<'EOF'
#include "game/app/settings.h"
int Upward() { return kSetting; }
EOF
cat > engine/script/macro_include.cpp <<'EOF'
#define SETTINGS "game/app/settings.h"
#include SETTINGS
int ThroughMacro() { return kSetting; }
EOF
cat > engine/script/hand_declaration.cpp <<'EOF'
namespace host {
int SdlThing();
}  // namespace host
int ByHand() { return host::SdlThing(); }
EOF
cat > engine/script/extern_sdl.cpp <<'EOF'
extern "C" int SDL_Init(unsigned int flags);
int StartVideo() { return SDL_Init(0x20); }
EOF
cat > engine/script/missing.h <<'EOF'
#include "engine/script/not_there.h"
#include "../../../outside.h"
EOF
cat > engine/platform/opens_files.cpp <<'EOF'
#include <fstream>
bool Opens() { return std::ifstream("x").good(); }
EOF
cat > engine/platform/library_include.cpp <<'EOF'
#include <SDL.h>
int Ticks() { return static_cast<int>(SDL_GetTicks()); }
EOF

"$cmake" -S . -B build -G Ninja -DCMAKE_MAKE_PROGRAM="$ninja" -DCMAKE_CXX_COMPILER="$compiler" > "$work/configure.log"
"$cmake" --build build > "$work/build.log"

status=0
"$check_layers" . build/target_links.txt build "$ninja" "$compiler" > "$work/found.txt" || status=$?
if [ "$status" -ne 1 ]; then
  echo "check_layers exited with $status, not 1"
  exit 1
fi

cat > "$work/expected.txt" <<'EOF'
engine/platform/library_include.cpp:1: engine/platform may not use SDL2 (SDL.h)
engine/platform/library_include.cpp: compiled with SDL2/SDL.h, which engine/platform may not use (SDL2)
engine/platform/library_include.cpp: engine/platform may not use SDL_GetTicks of SDL2
engine/platform/opens_files.cpp:2: opens files itself (std::ifstream)
engine/script/extern_sdl.cpp: engine/script may not use SDL_Init of SDL2
engine/script/hand_declaration.cpp: engine/script may not use host::SdlThing() of host/sdl/sdl_thing.cpp (host/sdl)
engine/script/macro_include.cpp: compiled with game/app/settings.h, which engine/script may not include (game/app)
engine/script/missing.h:1: names no file (engine/script/not_there.h)
engine/script/missing.h:2: reaches outside the source tree (../../../outside.h)
engine/script/upward_include.cpp:1: engine/script may not include game/app/settings.h (game/app)
engine/script/upward_include.cpp: compiled with game/app/settings.h, which engine/script may not include (game/app)
target plant_platform (engine/platform) may not link PkgConfig::SDL2 (SDL2)
EOF
if ! diff <(sort "$work/expected.txt") <(sort "$work/found.txt"); then
  echo "check_layers did not name exactly the plants above (< expected, > found)"
  exit 1
fi
echo "check_layers named every plant"
