#!/usr/bin/env bash
# The splash tools as users run them: their command-line convention, the
# pictures and dates lumiscreen-store accepts, listing a store that is only
# readable, and how lumiscreen-host prints a handed-back address.
set -u
store_tool=${1:?usage: lumiscreen_tools_test.sh LUMISCREEN_STORE LUMISCREEN_HOST FAKE_LIBRARY}
host=${2:?usage: lumiscreen_tools_test.sh LUMISCREEN_STORE LUMISCREEN_HOST FAKE_LIBRARY}
fake_library=${3:?usage: lumiscreen_tools_test.sh LUMISCREEN_STORE LUMISCREEN_HOST FAKE_LIBRARY}
source "$(dirname "$0")/../support/shell_checks.sh"
export LUMISCREEN_STORE="$work/store.db"

# run NAME STATUS COMMAND...: runs it with its output in out.txt and err.txt
# and checks its exit status.
run() {
  local name=$1 status=$2
  shift 2
  "$@" >out.txt 2>err.txt
  expect "$name: exit status" "$status" "$?"
}
# failure_line NAME TOOL WHAT REASON: stderr is exactly the one line "TOOL: WHAT: REASON".
failure_line() {
  expect "$1: stderr" "$2: $3: $4" "$(cat err.txt)"
  [ -s out.txt ] && fail "$1: printed on stdout"
}

for tool in "$store_tool" "$host"; do
  name=$(basename "$tool")
  run "$name --help" 0 "$tool" --help
  head -n 1 out.txt | grep -q "^usage: $name " || fail "$name --help: no usage on stdout"
  [ -s err.txt ] && fail "$name --help: printed on stderr"
  run "$name --version" 0 "$tool" --version
  grep -Eqx "$name [0-9]+\.[0-9]+\.[0-9]+" out.txt || fail "$name --version printed: $(cat out.txt)"
  run "$name without arguments" 64 "$tool"
  grep -q "^usage: $name " err.txt || fail "$name without arguments: no usage on stderr"
  [ -s out.txt ] && fail "$name without arguments: printed on stdout"
  run "$name --bogus" 64 "$tool" --bogus
done

# lumiscreen-store: a picture is stored by its absolute path, and must exist.
"$store_tool" picture pic.jpg 40x30 || fail "picture failed"
run "add with a relative path" 0 "$store_tool" add S1 --image pic.jpg --show App
"$store_tool" list | grep -qF "ImageName = \"$work/pic.jpg\"" || fail "the picture's path is not absolute"
run "add of a missing picture" 1 "$store_tool" add S2 --image gone.jpg --show App
failure_line "add of a missing picture" lumiscreen-store gone.jpg "No such file or directory"
run "default with a folder as picture" 1 "$store_tool" default App D1 --image "$work"
failure_line "default with a folder as picture" lumiscreen-store "$work" "not a file"
# (matched as keys and ids: the store's folder name may hold the letters too)
"$store_tool" list | grep -qE '^ *S2\\$|ID = "(S2|D1)"' && fail "a refused record was stored"

# Dates are days of the calendar; --start also takes 0.
for dates in "--stop 20261399" "--stop 20260230" "--start 20261301" "--stop 0" "--start 123"; do
  # shellcheck disable=SC2086
  run "add $dates" 64 "$store_tool" add S3 --image pic.jpg $dates
done
run "add with good dates" 0 "$store_tool" add S3 --image pic.jpg --start 0 --stop 20280229

# A store that cannot be opened, and one that can only be read.
run "a store in a missing folder" 1 "$store_tool" --store "$work/no/store.db" app App
failure_line "a store in a missing folder" lumiscreen-store "$work/no/store.db" "unable to open database file"
run "list of a missing store" 1 "$store_tool" --store "$work/missing.db" list
[ -e "$work/missing.db" ] && fail "list made a store"
chmod a-w "$LUMISCREEN_STORE"
reader=()
if [ "$(id -u)" -eq 0 ]; then
  # Root may write any file: list as a user who may not.
  chmod 755 "$work"
  reader=(setpriv --reuid=65534 --regid=65534 --clear-groups)
fi
run "list of a read-only store" 0 "${reader[@]}" "$store_tool" list
grep -q "^ *S1\\\\$" out.txt || fail "list of a read-only store printed: $(cat out.txt err.txt)"
run "app on a read-only store" 1 "${reader[@]}" "$store_tool" app Other
grep -q "^lumiscreen-store: $LUMISCREEN_STORE: " err.txt || fail "app on a read-only store said: $(cat err.txt)"

# lumiscreen-host prints a handed-back address with its control characters escaped.
address=$'http://a.example/\xc3\xa9?x\ny\e[31m\\\x7f\xc2\x85'
FAKE_SPLASH_ADDRESS=$address run "--local" 0 "$host" App --local --library "$fake_library"
expect "--local printed" 'http://a.example/é?x\x0ay\x1b[31m\\\x7f\xc2\x85' "$(cat out.txt)"
run "a library without the functions" 1 "$host" App --library libm.so.6
failure_line "a library without the functions" lumiscreen-host libm.so.6 "no function vsxDisplaySplashScreen"
run "a library that is not there" 1 "$host" App --library "$work/none.so"
[ "$(wc -l <err.txt)" -eq 1 ] || fail "a missing library: $(cat err.txt)"
run "--soversion without a number" 64 "$host" App --soversion x

finish lumiscreen-tools
