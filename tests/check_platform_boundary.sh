#!/usr/bin/env bash
# Fails when code of the game program outside host/ includes a platform
# library's header or opens files itself instead of through the host's path
# layer, or when a layer includes a layer above it.
set -u
root=${1:?usage: check_platform_boundary.sh SOURCE_DIR}
cd "$root" || exit 2

sources=(--include='*.cpp' --include='*.h' --include='*.hpp')
status=0
headers='#[[:space:]]*include[[:space:]]*[<"](SDL[^>"]*|libav[a-z]*/[^>"]*|ft2build\.h|freetype/[^>"]*|fontconfig/[^>"]*|pixman\.h|cairo[^>"]*|cups/[^>"]*|jpeglib\.h|sqlite3\.h)[>"]'
if hits=$(grep -rnE "${sources[@]}" "$headers" engine game resources); then
  echo "platform headers outside host/:"
  echo "$hits"
  status=1
fi
opens='\b(fopen|freopen|fdopen|open|openat|creat|opendir)[[:space:]]*\(|std::(i|o)?fstream|std::filesystem::'
if hits=$(grep -rnE "${sources[@]}" "$opens" engine game resources | grep -vE '^\S+:[0-9]+:\s*//'); then
  echo "files opened outside the host's path layer:"
  echo "$hits"
  status=1
fi

# check_layer FOLDER FORBIDDEN...: FOLDER includes nothing of the FORBIDDEN folders.
check_layer() {
  local folder=$1
  shift
  local forbidden
  forbidden=$(IFS='|'; echo "$*")
  if hits=$(grep -rnE "${sources[@]}" "#[[:space:]]*include[[:space:]]*[<\"]($forbidden)/" "$folder"); then
    echo "$folder/ includes what it must not ($*):"
    echo "$hits"
    status=1
  fi
}
check_layer host engine game splash
check_layer engine/platform engine/script
check_layer engine game
check_layer game/objects game/app
check_layer splash engine host
exit $status
