#!/usr/bin/env bash
# Runs dattool as users and reviews do, on variable files written here byte
# by byte: text, raw and unterminated values, free records, short files.
set -u
dattool=${1:?usage: dattool_test.sh DATTOOL}
source "$(dirname "$0")/../support/shell_checks.sh"

le32() {  # the four bytes of a number, little-endian
  printf "$(printf '\\x%02x\\x%02x\\x%02x\\x%02x' $(($1 & 255)) $(($1 >> 8 & 255)) $(($1 >> 16 & 255)) $(($1 >> 24 & 255)))"
}
field() {  # field ESCAPED-TEXT: the text (printf escapes) then zeros up to 32 bytes
  local text
  text=$(printf "$1" | od -An -tx1 | tr -d ' \n')
  printf "$1"
  head -c $((32 - ${#text} / 2)) /dev/zero
}
record() {  # record NAME VALUE TIME
  field "$1"
  field "$2"
  le32 "$3"
}
free_record() { record 'empty' ' ' 946684800; }

{
  le32 3
  record 'pontos' '120' 946684890
  free_record
  record 'raw' '\x01\x02"\\A\x00\x7f\xff' 4294967295
  printf 'NNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNN'           # a name of 32 bytes, no terminator
  printf 'valor com \x8e acento e os 32 bytes'        # a value of 32 bytes, no terminator
  le32 1
  free_record
} >prog.dat
expect "file size" 344 "$(wc -c <prog.dat)"

out=$("$dattool" dump prog.dat 2>err.txt)
expect "dump status" 0 "$?"
expect "dump" 'used 3 capacity 5
record 0 name "pontos" value "120" hex 3132300000000000000000000000000000000000000000000000000000000000 time 946684890
record 2 name "raw" value "\x01\x02\x22\x5cA" hex 0102225c41007fff000000000000000000000000000000000000000000000000 time 4294967295
record 3 name "NNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNN" value "valor com \x8e acento e os 32 bytes" hex 76616c6f7220636f6d208e206163656e746f2065206f73203332206279746573 time 1' "$out"
[ -s err.txt ] && fail "dump wrote on stderr: $(cat err.txt)"

# A capacity given: fewer records, or more than the file holds (free as the game reads them).
expect "fewer records" 'used 3 capacity 1
record 0 name "pontos" value "120" hex 3132300000000000000000000000000000000000000000000000000000000000 time 946684890' \
  "$("$dattool" dump --capacity 1 prog.dat)"
expect "more records" "used 3 capacity 300" "$("$dattool" dump prog.dat --capacity 300 | head -1)"
expect "capacity 0" "used 3 capacity 0" "$("$dattool" dump --capacity 0 prog.dat)"
# A file cut inside a record: its name is there, its value is not.
head -c 172 prog.dat >cut.dat
expect "cut record" 'record 2 name "raw" value " " hex 2000000000000000000000000000000000000000000000000000000000000000 time 0' \
  "$("$dattool" dump --capacity 3 cut.dat | tail -1)"
# A header of 0 over used records is shown as it is.
{ le32 0; record 'x' '1' 0; } >zero.dat
expect "header of 0" 'used 0 capacity 1
record 0 name "x" value "1" hex 3100000000000000000000000000000000000000000000000000000000000000 time 0' \
  "$("$dattool" dump zero.dat)"
# A file of the game's 300 records and a tail: 300 records read.
free_record >free.rec  # made once: each record written anew costs a dozen processes
{ le32 0; for ((i = 0; i < 300; ++i)); do cat free.rec; done; printf 'tail'; } >players.dat
expect "300 records" "used 0 capacity 300" "$("$dattool" dump players.dat)"

# Bad files: one line on stderr, status 1, nothing on stdout.
printf 'ab' >short.dat
mkdir folder.dat
for input in short.dat missing.dat folder.dat; do
  "$dattool" dump "$input" >out.txt 2>err.txt
  expect "$input status" 1 "$?"
  expect "$input lines on stderr" 1 "$(wc -l <err.txt)"
  grep -q "^dattool: $input: " err.txt || fail "$input: the line names no file: $(cat err.txt)"
  [ -s out.txt ] && fail "$input: wrote on stdout"
done

# The player index: one line per whole 24-byte record, a short tail not shown.
player() {  # player NAME-FIELD NUMBER: the 20-byte name field (printf escapes, zero-filled) and the number
  local text
  text=$(printf "$1" | od -An -tx1 | tr -d ' \n')
  printf "$1"
  head -c $((20 - ${#text} / 2)) /dev/zero
  le32 "$2"
}
{
  player 'Ana' 1
  player 'Jo\x8e "da" \\' 7
  printf 'ABCDEFGHIJKLMNOPQRST'  # 20 bytes, no zero: all of them shown
  le32 4294967294
  printf 'tail'
} >Tamsel.dat
expect "index size" 76 "$(wc -c <Tamsel.dat)"
expect "players" '0 1 "Ana"
1 7 "Jo\x8e \x22da\x22 \x5c"
2 -2 "ABCDEFGHIJKLMNOPQRST"' "$("$dattool" players Tamsel.dat 2>err.txt)"
[ -s err.txt ] && fail "players wrote on stderr: $(cat err.txt)"
: >empty.dat
expect "no players" "" "$("$dattool" players empty.dat)"
expect "no players status" 0 "$?"
for input in missing.dat folder.dat; do
  "$dattool" players "$input" >out.txt 2>err.txt
  expect "players $input status" 1 "$?"
  expect "players $input lines on stderr" 1 "$(wc -l <err.txt)"
  [ -s out.txt ] && fail "players $input: wrote on stdout"
done

check_command_line_convention dattool "$dattool" "" "list prog.dat" "dump" "dump a.dat b.dat" \
  "dump --capacity 301 prog.dat" "dump --capacity -1 prog.dat" "dump --capacity x prog.dat" "dump prog.dat --capacity" \
  "dump --bogus prog.dat" "players" "players a.dat b.dat" "players --bogus"
finish dattool
