#!/usr/bin/env bash
# Runs mpstool's commands as users and reviews do, and checks their output
# and exit statuses.
set -u
mpstool=${1:?usage: mpstool_test.sh MPSTOOL}
source "$(dirname "$0")/../support/shell_checks.sh"
# Scripts end their lines with carriage returns.
script() { printf '%s\r' "${@:2}" >"$1"; }

mkdir scripts
script scripts/first.mps 'say hello   world' 'procedure add a b' '[' 'RESULT=a+b' ']' 'call add 2 3' \
  'say sum RESULT' 'pause 1' 'say after pause' 'relay second.mps'
script scripts/second.mps 'say second' 'include part.mps' 'quit' 'say never'
script scripts/part.mps 'say included'

# run: the say lines in order, scripts found beside the first, no file written.
out=$("$mpstool" run scripts/first.mps 2>err.txt); status=$?
expect "run output" $'hello world\nsum 5\nafter pause\nsecond\nincluded' "$out"
expect "run status" 0 "$status"
expect "run stderr" "" "$(cat err.txt)"
[ -e scripts/debug.txt ] || [ -e debug.txt ] && fail "run wrote debug.txt"

# --run-for ends the run in the pause; --ms-per-pass sets the fake clock's step.
out=$("$mpstool" run --run-for 500 scripts/first.mps); status=$?
expect "run-for output" $'hello world\nsum 5' "$out"
expect "run-for status" 0 "$status"
out=$("$mpstool" run --ms-per-pass 1000 --run-for 20000 scripts/first.mps)
expect "ms-per-pass output" $'hello world\nsum 5\nafter pause\nsecond\nincluded' "$out"

# --seed makes the random digits repeatable.
script dice.mps 'say ? ? ? ? ? ? ? ?'
first=$("$mpstool" run --seed 7 dice.mps)
second=$("$mpstool" run --seed 7 dice.mps)
expect "seeded runs" "$first" "$second"
[ ${#first} -eq 15 ] || fail "dice output: [$first]"

# A first script that does not compile: 2, the alert on stderr.
script bad.mps 'say fine' 'say (1+2'
"$mpstool" run bad.mps >out.txt 2>err.txt; status=$?
expect "compile error status" 2 "$status"
expect "compile error stderr" "mpstool: bad.mps: bad.mps:2: unbalanced parentheses or quotes: say (1+2" "$(cat err.txt)"
expect "compile error stdout" "" "$(cat out.txt)"

# A fatal alert: 1, its text on stderr; what was said before stays on stdout.
script lost.mps 'say before' 'relay nowhere.mps'
out=$("$mpstool" run lost.mps 2>err.txt); status=$?
expect "fatal status" 1 "$status"
expect "fatal stdout" "before" "$out"
expect "fatal stderr" "mpstool: lost.mps: can't find nowhere.mps" "$(cat err.txt)"
"$mpstool" run missing.mps >/dev/null 2>err.txt; status=$?
expect "missing first script status" 1 "$status"
expect "missing first script stderr" "mpstool: missing.mps: can't find missing.mps" "$(cat err.txt)"

# A script that waits forever ends at --run-for.
script waits.mps 'say waiting' 'wait'
out=$("$mpstool" run --run-for 1000 waits.mps); status=$?
expect "waiting script" "waiting" "$out"
expect "waiting status" 0 "$status"

# An empty script is an empty program: it runs and ends, saying nothing.
: >empty.mps
out=$("$mpstool" run --run-for 1000 empty.mps 2>err.txt); status=$?
expect "empty script status" 0 "$status"
expect "empty script output" "" "$out$(cat err.txt)"

# A text that evaluates itself twice over fails within its statement's budget
# and yields its own source text; the script goes on.
script itself.mps 'x="$x+$x"' 'say $x' 'say after'
out=$(timeout 60 "$mpstool" run itself.mps 2>err.txt); status=$?
expect "self-reference status" 0 "$status"
expect "self-reference output" $'$x\nafter' "$out$(cat err.txt)"

# lint: the traps as warnings with their lines, errors with status 1.
script traps.mps 'x = 5' 'if	x' 'say ok' 'x=1'$'\n''say joined'
out=$("$mpstool" lint traps.mps); status=$?
expect "lint traps status" 0 "$status"
expect "lint traps lines" 3 "$(printf '%s\n' "$out" | grep -c warning)"
printf '%s\n' "$out" | grep -q '^traps.mps:1: warning: .*space before "="' || fail "lint: no space-before-= warning: $out"
printf '%s\n' "$out" | grep -q '^traps.mps:2: warning: .*tab' || fail "lint: no tab warning: $out"
printf '%s\n' "$out" | grep -q '^traps.mps:4: warning: .*line feed' || fail "lint: no line-feed warning: $out"
# The language's two quiet traps: letters outside ASCII outside quotes (said
# as they are cut) and a stray "]" that ends the script.
script letters.mps "say Ol"$'\x87'" mundo" "say \"Ol"$'\x87'"\"" "say ok" ']' 'say never'
out=$("$mpstool" lint letters.mps); status=$?
expect "lint letters status" 0 "$status"
expect "lint letters warnings" "letters.mps:1: warning: a letter outside ASCII outside quotes is dropped and cuts its word there; put the text in quotes
letters.mps:4: warning: a \"]\" outside every block ends the script here: the lines after it are ignored" "$out"
expect "what the letters script says" "Ol mundo
Ol"$'\x87'"
ok" "$("$mpstool" run letters.mps)"
out=$("$mpstool" lint bad.mps); status=$?
expect "lint error status" 1 "$status"
printf '%s\n' "$out" | grep -q '^bad.mps:2: error: ' || fail "lint: no error line: $out"
script else.mps 'say a' 'else' 'say b'
"$mpstool" lint else.mps >/dev/null; expect "misplaced else status" 1 "$?"
out=$("$mpstool" lint scripts/first.mps); status=$?
expect "lint clean status" 0 "$status"
expect "lint clean output" "" "$out"

# dump: the items and word lists; the compiled forms dump the same program.
"$mpstool" dump scripts/first.mps >text.txt || fail "dump failed"
grep -q '^0 *say *@3 \[3 4\] hello world$' text.txt || fail "dump: first item: $(head -3 text.txt)"
grep -q '^variables ' text.txt || fail "dump: no variables"
"$mpstool" compile scripts/first.mps little.mps || fail "compile failed"
"$mpstool" compile --big-endian scripts/first.mps big.mps || fail "compile --big-endian failed"
[ "$(head -c 1 little.mps | od -An -tu1 | tr -d ' ')" = 2 ] || fail "little-endian form byte"
[ "$(head -c 1 big.mps | od -An -tu1 | tr -d ' ')" = 1 ] || fail "big-endian form byte"
cp little.mps big.mps scripts/
"$mpstool" dump scripts/little.mps >little.txt && "$mpstool" dump scripts/big.mps >big.txt
cmp -s text.txt little.txt || fail "little-endian dump differs: $(diff text.txt little.txt | head -5)"
cmp -s text.txt big.txt || fail "big-endian dump differs"
out=$("$mpstool" run scripts/big.mps); status=$?
expect "compiled run" $'hello world\nsum 5\nafter pause\nsecond\nincluded' "$out"
head -c 20 little.mps >cut.mps
"$mpstool" dump cut.mps >/dev/null 2>err.txt; expect "damaged dump status" 1 "$?"
grep -q damaged err.txt || fail "damaged: $(cat err.txt)"

# An output that is the input is refused and the script stays as it was;
# an output that cannot be written says why and leaves nothing behind.
cp dice.mps same.mps
"$mpstool" compile same.mps ./same.mps 2>err.txt; expect "compile onto itself status" 1 "$?"
expect "compile onto itself stderr" "mpstool: ./same.mps: is the script it would be compiled from" "$(cat err.txt)"
cmp -s dice.mps same.mps || fail "compile onto itself changed the script"
mkdir folder.mps
"$mpstool" compile dice.mps folder.mps 2>err.txt; expect "compile onto a folder status" 1 "$?"
expect "compile onto a folder stderr" "mpstool: folder.mps: Is a directory" "$(cat err.txt)"
"$mpstool" compile dice.mps missing/out.mps 2>err.txt; expect "compile into a missing folder status" 1 "$?"
grep -q '^mpstool: missing/out.mps: cannot make a temporary file in .*/missing: No such file or directory$' err.txt ||
  fail "compile into a missing folder: $(cat err.txt)"
[ -z "$(find . -name '.tmp-*')" ] || fail "a failed compile left a temporary file"

# The command-line convention: --help and --version on stdout, usage errors on stderr with 64.
check_command_line_convention mpstool "$mpstool" "" "run --ms-per-pass 0 waits.mps" "frobnicate x" "dump"

finish mpstool
