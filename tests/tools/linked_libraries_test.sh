#!/usr/bin/env bash
# No program given links a shared library whose name matches PATTERN (an
# extended regular expression), directly or through another library: the data
# tools link only the host's plain layer, and the game leaves the libraries of
# its movie and print modules to those modules.
set -u
[ $# -gt 1 ] || { echo "usage: linked_libraries_test.sh PATTERN PROGRAM..."; exit 2; }
pattern=$1
shift
status=0
for program in "$@"; do
  if ! libraries=$(ldd "$program"); then
    echo "FAIL: ldd cannot read $program"
    status=1
    continue
  fi
  if hits=$(grep -E "$pattern" <<<"$libraries"); then
    echo "FAIL: $(basename "$program") links:"
    echo "$hits"
    status=1
  fi
done
[ $status -eq 0 ] && echo "no library matching $pattern linked"
exit $status
