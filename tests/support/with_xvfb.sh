#!/usr/bin/env bash
# Runs a command with DISPLAY set to a private Xvfb server. Xvfb picks a free
# display number itself (-displayfd), so several runs can share the machine.
set -uo pipefail
if [ $# -eq 0 ]; then
  echo "usage: with_xvfb.sh COMMAND [ARGS...]" >&2
  exit 2
fi

work=$(mktemp -d)
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
xvfb=$!
cleanup() {
  kill "$xvfb" 2>/dev/null
  wait "$xvfb" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

for _ in $(seq 100); do
  [ -s "$work/display" ] && break
  if ! kill -0 "$xvfb" 2>/dev/null; then
    echo "with_xvfb.sh: Xvfb did not start:" >&2
    cat "$work/xvfb.log" >&2
    exit 1
  fi
  sleep 0.1
done
if [ ! -s "$work/display" ]; then
  echo "with_xvfb.sh: Xvfb gave no display number" >&2
  exit 1
fi

DISPLAY=":$(head -n 1 "$work/display")" "$@"
