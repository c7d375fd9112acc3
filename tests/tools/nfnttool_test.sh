#!/usr/bin/env bash
# Runs nfnttool as users and reviews do: its failures and usage errors, and an
# output written whole.
set -u
nfnttool=${1:?usage: nfnttool_test.sh NFNTTOOL FACE.ttf}
face=${2:?usage: nfnttool_test.sh NFNTTOOL FACE.ttf}
source "$(dirname "$0")/../support/shell_checks.sh"

"$nfnttool" "$face" 12 font.nfnt --first 32 --last 127 || fail "a plain run failed"
[ "$(head -c 2 font.nfnt | od -An -tx1 | tr -d ' ')" = "0090" ] || fail "the record does not start with its font type"
printf 'old' >kept.nfnt

mkdir folder
cp "$face" face.ttf
printf 'not a face' >text.ttf
for case in "missing.ttf|kept.nfnt|missing.ttf: No such file or directory" \
  "folder|kept.nfnt|folder: Is a directory" \
  "text.ttf|kept.nfnt|text.ttf: not a face FreeType can read" \
  "face.ttf|face.ttf|face.ttf: is the face it would be made from" \
  "face.ttf|folder|folder: Is a directory"; do
  IFS='|' read -r input output message <<<"$case"
  "$nfnttool" "$input" 12 "$output" >out.txt 2>err.txt; status=$?
  expect "$input to $output: status" 1 "$status"
  expect "$input to $output: message" "nfnttool: $message" "$(cat err.txt)"
done
expect "kept output" "old" "$(cat kept.nfnt)"
cmp -s "$face" face.ttf || fail "the face was changed"
[ -z "$(find . -name '.tmp-*')" ] || fail "a failed run left a temporary file"

check_command_line_convention nfnttool "$nfnttool" "" "$face 0 out.nfnt" "$face 256 out.nfnt" \
  "$face 12 out.nfnt --first 200 --last 100" "$face 12 out.nfnt --first" "$face 12 out.nfnt --last 256" \
  "$face 12 out.nfnt --frobnicate"

finish nfnttool
