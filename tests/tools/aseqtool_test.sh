#!/usr/bin/env bash
# Runs aseqtool's commands as users and reviews do, and checks their output.
set -u
aseqtool=${1:?usage: aseqtool_test.sh ASEQTOOL INDEXED_PNG_WRITER}
png=${2:?usage: aseqtool_test.sh ASEQTOOL INDEXED_PNG_WRITER}
source "$(dirname "$0")/../support/shell_checks.sh"

bytes() {  # bytes FILE OFFSET COUNT: the bytes in decimal, one space apart
  od -An -tu1 -j "$2" -N "$3" "$1" | xargs
}

# A one-pixel picture is 60 bytes, ending in its one run.
"$png" one.png 1 1 7
"$aseqtool" picture one.png one.aseq || fail "picture failed"
"$aseqtool" picture --transparent 7 one.png clear.aseq || fail "picture --transparent failed"
expect "opaque pixel size" 60 "$(stat -c %s one.aseq)"
expect "transparent pixel size" 60 "$(stat -c %s clear.aseq)"
expect "opaque pixel run" "1 7" "$(bytes one.aseq 58 2)"
expect "transparent pixel run" "0 1" "$(bytes clear.aseq 58 2)"

"$png" small.png 3 2 0 5 6 1 2 3
"$aseqtool" picture --transparent 0 small.png small.aseq || fail "picture of small.png failed"
expect "picture dump" "sequences 1 frames 1 fps 8 order little
position 0 0 0
sequence 0 entries 4
entry 0 0 -4 0
entry 0 0 0 0
entry 0 0 -2 0
entry 0 0 -1 0
frame 0 width 3 height 2
row .. 05 06
row 01 02 03" "$("$aseqtool" dump small.aseq)"

# An animation from a manifest, in both byte orders.
mkdir art
"$png" art/stand.png 2 2 9 0 9 9
"$png" art/step.png 2 1 0 10
cat >walk.manifest <<'MANIFEST'
# a walk of two frames
fps 0
position -5 12 3
transparent 0
frame art/stand.png 4 -2
frame art/step.png
sequence
show 0 100
wait 50
cue 17
show 1
loop
sequence
hold
special -600
entry 1 2 -7 3
end
MANIFEST
walk_dump="position -5 12 3
sequence 0 entries 6
entry 4 -2 0 100
entry 4 -2 0 50
entry 0 0 -101 17
entry 0 0 1 0
entry 0 0 -2 0
entry 0 0 -1 0
sequence 1 entries 4
entry 0 0 -4 0
entry 0 0 -600 0
entry 1 2 -7 3
entry 0 0 -1 0
frame 0 width 2 height 2
row 09 ..
row 09 09
frame 1 width 2 height 1
row .. 0a"
"$aseqtool" build walk.manifest walk.aseq || fail "build failed"
"$aseqtool" build --big-endian walk.manifest walk_big.aseq || fail "build --big-endian failed"
expect "little-endian dump" "sequences 2 frames 2 fps 0 order little
$walk_dump" "$("$aseqtool" dump walk.aseq)"
expect "big-endian dump" "sequences 2 frames 2 fps 0 order big
$walk_dump" "$("$aseqtool" dump walk_big.aseq)"
expect "big-endian counts" "0 2 0 2 0 1" "$(bytes walk_big.aseq 0 6)"

# Palettes: entry i of the writer's pictures is (i, 3i, 255 - i), each channel as two equal bytes.
"$aseqtool" palette small.png small.rrgb || fail "palette failed"
expect "palette size" 1536 "$(stat -c %s small.rrgb)"
expect "palette entry 2" "2 2 6 6 253 253" "$(bytes small.rrgb 12 6)"

# Contact sheets: a cell of the largest side and a margin of 4 per frame and direction.
"$aseqtool" sheet walk.aseq sheet.png || fail "sheet failed"
"$aseqtool" sheet --palette small.rrgb walk.aseq coloured.png || fail "sheet --palette failed"
for sheet in sheet.png coloured.png; do
  case "$(file -b "$sheet")" in
    "PNG image data, 80 x 20,"*) ;;
    *) fail "$sheet: file(1) says: $(file -b "$sheet")" ;;
  esac
done
cmp -s sheet.png coloured.png && fail "the palette did not colour the sheet"

# Not an ASEQ resource: one line on stderr naming the file, nothing on stdout, status 1.
head -c 40 walk.aseq >cut.aseq
for file in walk.manifest cut.aseq missing.aseq; do
  "$aseqtool" dump "$file" >out.txt 2>err.txt
  status=$?
  expect "dump $file status" 1 "$status"
  [ ! -s out.txt ] || fail "dump $file printed on stdout"
  [ "$(wc -l <err.txt)" -eq 1 ] || fail "dump $file printed $(wc -l <err.txt) lines on stderr"
  grep -q "$file" err.txt || fail "dump $file: the message does not name the file: $(cat err.txt)"
done

# Errors of the other commands leave nothing behind.
printf 'sequence\nshow 0\n' >bad.manifest
"$aseqtool" build bad.manifest bad.aseq 2>err.txt && fail "build accepted a show of a missing frame"
grep -q "bad.manifest:2:" err.txt || fail "build did not name the line: $(cat err.txt)"
[ ! -e bad.aseq ] || fail "a failed build left a file"
"$aseqtool" picture --transparent 256 one.png x.aseq 2>/dev/null && fail "picture accepted index 256"
"$aseqtool" picture walk.manifest x.aseq 2>/dev/null && fail "picture accepted a manifest"
"$aseqtool" sheet --palette walk.manifest walk.aseq x.png 2>/dev/null && fail "sheet accepted a short palette"
"$aseqtool" 2>usage.txt
expect "status without arguments" 64 $?
grep -q "A manifest holds one item a line" usage.txt || fail "the usage does not explain manifests"
"$aseqtool" --help | grep -q "A manifest holds one item a line" || fail "--help does not explain manifests"

# Inputs that are folders or devices are refused with the reason; an output
# that is one of the inputs is refused and the input stays.
mkdir folder
mkfifo pipe.png
for case in "dump folder|folder: Is a directory" "build /dev/zero x.aseq|/dev/zero: not a regular file" \
  "dump /dev/zero|/dev/zero: not a regular file" "picture folder x.aseq|folder: Is a directory" \
  "palette pipe.png x.rrgb|pipe.png: not a regular file"; do
  IFS='|' read -r arguments message <<<"$case"
  read -ra words <<<"$arguments"
  timeout 10 "$aseqtool" "${words[@]}" >out.txt 2>err.txt; status=$?
  expect "$arguments: status" 1 "$status"
  expect "$arguments: message" "aseqtool: $message" "$(cat err.txt)"
done
cp one.png same.png
"$aseqtool" palette same.png same.png 2>err.txt; expect "palette onto its picture: status" 1 "$?"
expect "palette onto its picture" "aseqtool: same.png: is one of the inputs" "$(cat err.txt)"
cmp -s one.png same.png || fail "palette onto its picture changed it"
cp art/step.png step.png
"$aseqtool" build walk.manifest art/step.png 2>err.txt; expect "build onto a frame picture: status" 1 "$?"
expect "build onto a frame picture" "aseqtool: art/step.png: is one of the inputs" "$(cat err.txt)"
cmp -s step.png art/step.png || fail "build onto a frame picture changed it"
"$aseqtool" sheet walk.aseq walk.aseq 2>/dev/null && fail "sheet onto its animation succeeded"
"$aseqtool" dump walk.aseq >/dev/null || fail "sheet onto its animation damaged it"
[ -z "$(find . -name '.tmp-*')" ] || fail "a failed run left a temporary file"

check_command_line_convention aseqtool "$aseqtool" "" "frobnicate" "dump" "picture --transparent 256 one.png x.aseq" \
  "build --frobnicate walk.manifest x.aseq"

finish aseqtool
