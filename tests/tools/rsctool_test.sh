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

# Not a resource file: one line on stderr, nothing on stdout, status 1.
"$rsctool" list game.manifest >out.txt 2>err.txt
status=$?
[ $status -eq 1 ] || fail "list of a manifest exited $status"
[ ! -s out.txt ] || fail "list of a manifest printed on stdout"
[ "$(wc -l <err.txt)" -eq 1 ] || fail "list of a manifest printed $(wc -l <err.txt) lines on stderr"

# Errors of the other commands.
"$rsctool" extract plain.rsc WAVE 11 out.bin 2>/dev/null && fail "extract of a missing resource succeeded"
printf 'WAVE 0 hello.bin\n' >bad.manifest
"$rsctool" build bad.manifest bad.rsc 2>/dev/null && fail "build accepted id 0"
[ ! -e bad.rsc ] || fail "a failed build left a file"
"$rsctool" 2>/dev/null && fail "no arguments succeeded"

finish rsctool
