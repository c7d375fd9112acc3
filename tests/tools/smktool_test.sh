#!/usr/bin/env bash
# Runs smktool's two commands as users and reviews do: a movie made from the
# demo's sunrise pictures, its dump, and the errors for bad input.
set -u
smktool=${1:?usage: smktool_test.sh SMKTOOL SUNRISE_FRAMES MANIFEST}
sunrise_frames=${2:?}
manifest=${3:?}
source "$(dirname "$0")/../support/shell_checks.sh"

"$sunrise_frames" . || fail "the pictures were not drawn"
cp "$manifest" sunrise.manifest
"$smktool" make sunrise.manifest sunrise.smk || fail "make failed"
dump=$("$smktool" dump sunrise.smk) || fail "dump failed"
expect "header" "SMK2 160x120, 29 frames, stored rate -8333 (12 frames per second), flags 0x0" "$(sed -n 1p <<<"$dump")"
expect "sound" "sound track 0: 22050 Hz, 16 bits, mono" "$(sed -n 2p <<<"$dump")"
expect "first frame" "frame 0: palette, 0,0 160x120" "$(sed -n 3p <<<"$dump")"
expect "palette change" "frame 12: palette, 0,0 160x120" "$(grep '^frame 12:' <<<"$dump")"
expect "frames" 29 "$(grep -c '^frame ' <<<"$dump")"
expect "still frames" "frame 28: -, none" "$(tail -n 1 <<<"$dump")"
expect "only frames 0 and 12 bring a palette" 2 "$(grep -c ': palette,' <<<"$dump")"

# Bad input: one line on stderr, exit status 1.
check_failure() {  # check_failure NAME ARGS...
  local name=$1
  shift
  timeout 10 "$smktool" "$@" >out.txt 2>err.txt
  expect "$name: status" 1 "$?"
  expect "$name: stderr lines" 1 "$(wc -l <err.txt)"
  expect "$name: stdout" "" "$(cat out.txt)"
}
printf 'not a movie at all, not even close to one; more than a header long. %.0s' {1..3} >junk.smk
check_failure "dump of junk" dump junk.smk
check_failure "dump of a missing file" dump missing.smk
printf 'fps 10\nframe missing.png\n' >missing.manifest
check_failure "missing picture" make missing.manifest out.smk
printf 'fps 10\nframe sunrise.wav\n' >wrong.manifest
check_failure "a sound as a picture" make wrong.manifest out.smk
printf 'fps 0\n' >rate.manifest
check_failure "no rate" make rate.manifest out.smk
printf 'fps 10\n' >empty.manifest
check_failure "no frames" make empty.manifest out.smk
printf 'fps 10\nsound sunrise-00.png\nframe sunrise-00.png\n' >sound.manifest
check_failure "a picture as a sound" make sound.manifest out.smk
[ -e out.smk ] && fail "a failed make left out.smk"
mkdir folder
check_failure "dump of a folder" dump folder
expect "dump of a folder: message" "smktool: folder: Is a directory" "$(cat err.txt)"
check_failure "a device as manifest" make /dev/zero out.smk
expect "a device as manifest: message" "smktool: /dev/zero: not a regular file" "$(cat err.txt)"
mkfifo pipe.png
printf 'frame pipe.png\n' >pipe.manifest
check_failure "a pipe as a picture" make pipe.manifest out.smk
expect "a pipe as a picture: message" "smktool: pipe.manifest: line 1: pipe.png: not a regular file" "$(cat err.txt)"
printf 'frame folder\n' >folder.manifest
check_failure "a folder as a picture" make folder.manifest out.smk
expect "a folder as a picture: message" "smktool: folder.manifest: line 1: folder: Is a directory" "$(cat err.txt)"
cp sunrise.manifest same.manifest
check_failure "make onto the manifest" make same.manifest same.manifest
cmp -s sunrise.manifest same.manifest || fail "make onto the manifest changed it"
cp sunrise-03.png before.png
check_failure "make onto a frame picture" make sunrise.manifest sunrise-03.png
expect "make onto a frame picture: message" "smktool: sunrise-03.png: is one of the inputs" "$(cat err.txt)"
cmp -s before.png sunrise-03.png || fail "make onto a frame picture changed it"
[ -z "$(find . -name '.tmp-*')" ] || fail "a failed make left a temporary file"

check_command_line_convention smktool "$smktool" "" "make only-one-argument" "dump" "frobnicate x"

finish smktool
