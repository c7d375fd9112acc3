#!/usr/bin/env bash
# The game program's command line, and the program in a data tree where no
# screen can be reached: it refuses to run invisibly (one line on stderr,
# status 1) unless a run without a display is asked for by name. SDL's dummy
# sound device stands in for a sound card, which the start-up checks open.
set -u
program=${1:?usage: program_without_display.sh PROGRAM DATA_TREE}
tree=${2:?usage: program_without_display.sh PROGRAM DATA_TREE}
source "$(dirname "$0")/../support/shell_checks.sh"
mkdir -m 700 run
export XDG_RUNTIME_DIR=$PWD/run SDL_AUDIODRIVER=dummy
unset DISPLAY WAYLAND_DISPLAY SDL_VIDEODRIVER

check_command_line_convention Tamsel "$program" "extra" "--frobnicate"

# Refused, twice: the first refusal leaves no lock that would turn the second away.
for attempt in first second; do
  (cd "$tree" && exec timeout 10 "$program") >out.txt 2>err.txt; status=$?
  expect "$attempt refusal: status" 1 "$status"
  [ -s out.txt ] && fail "$attempt refusal wrote on stdout: $(cat out.txt)"
  [ "$(wc -l <err.txt)" -eq 1 ] || fail "$attempt refusal: not one line on stderr: $(cat err.txt)"
  grep -q '^Tamsel: display: no screen can be reached.*SDL_VIDEODRIVER=offscreen' err.txt ||
    fail "$attempt refusal said: $(cat err.txt)"
done

# Asked for by name, the run without a display goes ahead and ends in order.
(cd "$tree" && SDL_VIDEODRIVER=offscreen exec "$program") >out.txt 2>err.txt &
headless=$!
for _ in $(seq 100); do
  compgen -G "run/tamsel/*.sock" >/dev/null && break
  kill -0 "$headless" 2>/dev/null || break
  sleep 0.1
done
if kill -0 "$headless" 2>/dev/null; then
  sleep 0.3
  kill -TERM "$headless"
  wait "$headless"; status=$?
  expect "offscreen run: status" 0 "$status"
else
  wait "$headless"
  fail "the offscreen run ended by itself: $(cat err.txt)"
fi

finish Tamsel
