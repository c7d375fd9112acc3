#!/usr/bin/env bash
# The data tools link only the host's plain layer: no display, font or sound
# library may be among the shared libraries a tool loads.
set -u
[ $# -gt 0 ] || { echo "usage: linked_libraries_test.sh PROGRAM..."; exit 2; }
status=0
for program in "$@"; do
  if ! libraries=$(ldd "$program"); then
    echo "FAIL: ldd cannot read $program"
    status=1
    continue
  fi
  if hits=$(grep -E 'lib(SDL2|freetype|fontconfig)[-.]' <<<"$libraries"); then
    echo "FAIL: $(basename "$program") links:"
    echo "$hits"
    status=1
  fi
done
[ $status -eq 0 ] && echo "no display, font or sound library linked"
exit $status
