#!/usr/bin/env bash
# Fails when code of the game program outside host/ includes a platform
# library's header or opens files itself instead of through the host's path layer.
set -u
root=${1:?usage: check_platform_boundary.sh SOURCE_DIR}
cd "$root" || exit 2

folders=()
for folder in engine game resources; do
  [ -d "$folder" ] && folders+=("$folder")
done
[ ${#folders[@]} -eq 0 ] && exit 0

status=0
headers='#[[:space:]]*include[[:space:]]*[<"](SDL[^>"]*|libav[a-z]*/[^>"]*|ft2build\.h|freetype/[^>"]*|fontconfig/[^>"]*|pixman\.h|cairo[^>"]*|cups/[^>"]*|jpeglib\.h|sqlite3\.h)[>"]'
if hits=$(grep -rnE --include='*.cpp' --include='*.h' --include='*.hpp' "$headers" "${folders[@]}"); then
  echo "platform headers outside host/:"
  echo "$hits"
  status=1
fi
opens='\b(fopen|freopen|fdopen|open|openat|creat|opendir)[[:space:]]*\(|std::(i|o)?fstream|std::filesystem::'
if hits=$(grep -rnE --include='*.cpp' --include='*.h' --include='*.hpp' "$opens" "${folders[@]}" | grep -vE '^\S+:[0-9]+:\s*//'); then
  echo "files opened outside the host's path layer:"
  echo "$hits"
  status=1
fi
exit $status
