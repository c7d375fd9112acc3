#!/usr/bin/env bash
# The game program on a display (run under with_xvfb.sh), in a data tree: it
# starts, turns a second copy away, and ends in order with status 0 when sent
# SIGTERM.
set -u
program=${1:?usage: program_smoke.sh PROGRAM DATA_TREE}
tree=${2:?usage: program_smoke.sh PROGRAM DATA_TREE}
cd "$tree" || exit 1
runtime=$(mktemp -d)
chmod 700 "$runtime"
first=
cleanup() {
  [ -n "$first" ] && kill -KILL "$first" 2>/dev/null
  rm -rf "$runtime"
}
trap cleanup EXIT
export XDG_RUNTIME_DIR=$runtime TAMSEL_WINDOWED=1
fail() {
  echo "program_smoke.sh: $*" >&2
  exit 1
}
socket_exists() { compgen -G "$runtime/tamsel/*.sock" >/dev/null; }

"$program" &
first=$!
for _ in $(seq 100); do
  socket_exists && break
  sleep 0.1
done
socket_exists || fail "the program did not start"
sleep 0.5  # let it open its window and run its loop

timeout 10 "$program"
status=$?
[ $status -eq 0 ] || fail "the second copy ended with status $status"
kill -0 "$first" 2>/dev/null || fail "the first copy ended when the second started"

kill -TERM "$first"
for _ in $(seq 100); do
  kill -0 "$first" 2>/dev/null || break
  sleep 0.1
done
kill -0 "$first" 2>/dev/null && fail "the program did not end on SIGTERM"
wait "$first"
status=$?
first=
[ $status -eq 0 ] || fail "the program ended with status $status"
socket_exists && fail "the program left its socket behind"
exit 0
