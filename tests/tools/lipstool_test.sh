#!/usr/bin/env bash
# Runs lipstool as users and reviews do, and checks the tables it writes.
set -u
lipstool=${1:?usage: lipstool_test.sh LIPSTOOL}
source "$(dirname "$0")/../support/shell_checks.sh"

words() {  # words FILE: its 16-bit little-endian words in decimal, one space apart
  od -An -tu2 --endian=little -v "$1" | xargs
}
le32() {  # the four bytes of a number, little-endian, as printf escapes
  printf '\\x%02x\\x%02x\\x%02x\\x%02x' $(($1 & 255)) $(($1 >> 8 & 255)) $(($1 >> 16 & 255)) $(($1 >> 24 & 255))
}
# wave FILE RATE BITS LEVEL...: a PCM WAV of one channel, 100 samples a level
# (an 8-bit sample 128 +- LEVEL, alternating); BITS 16 writes zero samples.
wave() {
  local file=$1 rate=$2 bits=$3 samples=""
  shift 3
  local level pair count=0
  for level in "$@"; do
    printf -v pair '\\x%02x\\x%02x' $((128 + level)) $((128 - level))
    for ((i = 0; i < 50; ++i)); do samples+=$pair; done
    count=$((count + 100))
  done
  local block=$((bits / 8)) length=$((count * bits / 8))
  [ "$bits" = 16 ] && samples=$(printf '\\x00%.0s' $(seq 1 $length))
  printf "RIFF$(le32 $((36 + length)))WAVEfmt $(le32 16)\\x01\\x00\\x01\\x00$(le32 "$rate")$(le32 $((rate * block)))\\x0$block\\x00\\x$(printf %02x "$bits")\\x00data$(le32 $length)$samples" >"$file"
}

# One second at 1000 samples a second: ten slices of 1/10 s, the loudest
# giving frame 4 of frames 1 to 4, silence frame 1; then the unused record.
wave speech.wav 1000 8 0 100 50 30 100 0 0 20 100 0
"$lipstool" speech.wav speech.lips || fail "lipstool failed"
expect "table" "2 0 11 1 0 0 4 0 0 3 0 0 2 0 0 4 0 0 1 0 0 1 0 0 1 0 0 4 0 0 1 0 0 1 0 0" "$(words speech.lips)"

"$lipstool" --big-endian speech.wav big.lips || fail "lipstool --big-endian failed"
expect "big-endian header" "512 0 2816 256" "$(words big.lips | cut -d' ' -f1-4)"

# Five slices of 1/5 s among two frames from 7.
"$lipstool" --fps 5 --frames 2 --first 7 speech.wav five.lips || fail "lipstool --fps 5 failed"
expect "options" "2 0 6 8 0 0 8 0 0 8 0 0 7 0 0 8 0 0 7 0 0" "$(words five.lips)"

# Bad input: one line on stderr, status 1, and the old output stays.
cp speech.lips kept.lips
wave loud16.wav 1000 16 10
for input in loud16.wav missing.wav speech.lips; do
  "$lipstool" "$input" kept.lips >out.txt 2>err.txt
  expect "$input status" 1 "$?"
  expect "$input lines on stderr" 1 "$(wc -l <err.txt)"
  [ -s out.txt ] && fail "$input: wrote on stdout"
done
cmp -s speech.lips kept.lips || fail "a failed run changed its output"
"$lipstool" speech.wav speech.wav 2>err.txt
expect "output that is the input" 1 "$?"

check_command_line_convention lipstool "$lipstool" "" "speech.wav" "--fps 0 speech.wav x.lips" \
  "--frames x speech.wav x.lips" "--first -1 speech.wav x.lips" "--loud speech.wav x.lips" "a b c"
finish lipstool
