#!/usr/bin/env bash
# Runs rsctool's three commands as users and reviews do, and checks their output.
set -u
rsctool=${1:?usage: rsctool_test.sh RSCTOOL}
source "$(dirname "$0")/../support/shell_checks.sh"

printf 'hello world' >hello.bin
head -c 100 /dev/zero | tr '\0' 'z' >zeds.bin
mkdir sub && printf 'palette' >sub/palette.bin
cat >game.manifest <<'MANIFEST'
# type id file
WAVE 10 zeds.bin
WAVE 9 hello.bin

ASEQ 2 sub/palette.bin
BITMAP 32767 hello.bin
RRGB 1 sub/palette.bin
MANIFEST
expected='ASEQ 2 16
BITMAP 32767 16
RRGB 1 16
WAVE 9 16
WAVE 10 112'

for variant in plain name-table; do
  option=()
  [ "$variant" = name-table ] && option=(--name-table)
  "$rsctool" build "${option[@]}" game.manifest "$variant.rsc" || fail "$variant: build failed"
  description=$(file -b "$variant.rsc")
  case "$description" in
    *"NE for MS Windows"*) ;;
    *) fail "$variant: file(1) says: $description" ;;
  esac
  listing=$("$rsctool" list "$variant.rsc") || fail "$variant: list failed"
  [ "$listing" = "$expected" ] || fail "$variant: list printed:
$listing"
  "$rsctool" extract "$variant.rsc" WAVE 10 out.bin || fail "$variant: extract failed"
  { cat zeds.bin; head -c 12 /dev/zero; } | cmp -s - out.bin || fail "$variant: extracted bytes differ"
done

# Not a resource file: one line on stderr that says why, nothing on stdout, status 1.
mkdir folder
for case in "game.manifest:not a resource file" "missing.rsc:No such file or directory" \
  "folder:Is a directory" "/dev/null:not a regular file"; do
  path=${case%%:*}
  "$rsctool" list "$path" >out.txt 2>err.txt
  status=$?
  [ $status -eq 1 ] || fail "list of $path exited $status"
  [ ! -s out.txt ] || fail "list of $path printed on stdout"
  expect "list of $path" "rsctool: $path: ${case#*:}" "$(cat err.txt)"
done

# Errors of the other commands.
"$rsctool" extract plain.rsc WAVE 11 out.bin 2>err.txt && fail "extract of a missing resource succeeded"
expect "extract of a missing resource" "rsctool: plain.rsc: holds no WAVE 11" "$(cat err.txt)"
"$rsctool" extract plain.rsc WAVE 10 plain.rsc 2>/dev/null && fail "extract onto the resource file succeeded"
"$rsctool" list plain.rsc >/dev/null || fail "extract onto the resource file damaged it"

# build refuses what it cannot make a sound file of, says where and why, and
# leaves an existing output as it was.
cp plain.rsc kept.rsc
head -c 1048560 /dev/zero >largest.bin
head -c 1048561 /dev/zero >too-large.bin
truncate -s 2G two-gigabytes.bin  # sparse: refused before it is read
truncate -s 17M huge.manifest
build_fails() {  # build_fails NAME EXPECTED-STDERR MANIFEST-TEXT [OPTIONS...]
  local name=$1 expected=$2
  printf '%s\n' "$3" >case.manifest
  "$rsctool" build "${@:4}" case.manifest kept.rsc 2>err.txt
  local status=$?
  expect "$name: status" 1 "$status"
  expect "$name: message" "$expected" "$(cat err.txt)"
  cmp -s plain.rsc kept.rsc || fail "$name: the old output changed"
}
build_fails "id 0" "rsctool: case.manifest:1: expected TYPE ID FILE, with ID from 1 to 32767" "WAVE 0 hello.bin"
build_fails "folder" "rsctool: case.manifest:2: sub: Is a directory" "$(printf 'WAVE 1 hello.bin\nWAVE 2 sub')"
build_fails "missing entry" "rsctool: case.manifest:1: nothing.bin: No such file or directory" "WAVE 1 nothing.bin"
build_fails "device" "rsctool: case.manifest:1: /dev/zero: not a regular file" "WAVE 1 /dev/zero"
build_fails "duplicate" "rsctool: case.manifest:3: WAVE 9 is already on line 1" \
  "$(printf 'WAVE 9 hello.bin\nWAVE 10 hello.bin\nWAVE 9 zeds.bin')"
build_fails "too large at shift 4" "rsctool: case.manifest:1: too-large.bin: larger than 1048560 bytes" \
  "WAVE 1 too-large.bin" --shift 4
build_fails "2 GiB" "rsctool: case.manifest:1: two-gigabytes.bin: larger than 2147418112 bytes" \
  "WAVE 1 two-gigabytes.bin" --shift 16
"$rsctool" build folder out.rsc 2>err.txt; expect "folder manifest status" 1 "$?"
expect "folder manifest" "rsctool: folder: Is a directory" "$(cat err.txt)"
"$rsctool" build huge.manifest out.rsc 2>err.txt; expect "huge manifest status" 1 "$?"
expect "huge manifest" "rsctool: huge.manifest: larger than 16777216 bytes" "$(cat err.txt)"
# A resource larger than the memory the tool may have: one line, not a crash.
# (A build with the address sanitizer cannot start under a memory limit.)
if ! grep -q __asan_init "$rsctool"; then
  truncate -s 1G gigabyte.bin
  printf 'WAVE 1 gigabyte.bin\n' >gigabyte.manifest
  (ulimit -v 400000; "$rsctool" build gigabyte.manifest out.rsc 2>err.txt); expect "out of memory status" 1 "$?"
  expect "out of memory" "rsctool: gigabyte.manifest:1: gigabyte.bin: too large to hold in memory (1073741824 bytes)" \
    "$(cat err.txt)"
  [ ! -e out.rsc ] || fail "a failed build left a file"
fi

# The largest resource at a shift fits, with its whole length listed.
printf 'WAVE 1 largest.bin\n' >largest.manifest
"$rsctool" build --shift 4 largest.manifest largest.rsc || fail "build of the largest resource at shift 4 failed"
expect "largest resource" "WAVE 1 1048560" "$("$rsctool" list largest.rsc)"

# An output that is one of the inputs is refused and the input stays.
cp game.manifest same.manifest
"$rsctool" build same.manifest same.manifest 2>err.txt; expect "output is the manifest status" 1 "$?"
expect "output is the manifest" "rsctool: same.manifest: is one of the inputs" "$(cat err.txt)"
cmp -s game.manifest same.manifest || fail "building onto the manifest changed it"
"$rsctool" build game.manifest sub/palette.bin 2>/dev/null && fail "building onto an entry succeeded"
expect "entry kept" "palette" "$(cat sub/palette.bin)"
[ -z "$(find . -name '.tmp-*')" ] || fail "a failed build left a temporary file"

check_command_line_convention rsctool "$rsctool" "" "list" "build game.manifest" \
  "build --shift 17 game.manifest x.rsc" "build --frobnicate game.manifest x.rsc" \
  "extract plain.rsc WAVE 0 out.bin" "frobnicate"

finish rsctool
