#!/usr/bin/env bash
# Shows a splash in a real SDL window (run under with_xvfb.sh, on an X server
# of its own) through lumiscreen-host, and checks that the splash ran its time
# and was recorded. Then a host leaves a splash shown and unloads the library,
# or exits without removing the splash: either way it ends, and no later than
# the splash's time and a second.
set -euo pipefail
usage="usage: host_under_xvfb_test.sh LUMISCREEN_STORE LUMISCREEN_HOST UNLOAD_HOST LIBRARY"
store_tool=${1:?$usage}
host=${2:?$usage}
unload_host=${3:?$usage}
library=${4:?$usage}

# In the sanitizer build, leak checking is off for this run only: SDL connects
# to D-Bus and loads the X libraries itself and unloads them at its end, so
# what they keep can be neither freed nor named. The library's own memory is
# checked by the other splash tests, which drive the same code without SDL.
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
[ -n "${DISPLAY:-}" ] || { echo "run under tests/support/with_xvfb.sh"; exit 2; }
unset SDL_VIDEODRIVER WAYLAND_DISPLAY
export LUMISCREEN_STORE="$work/store.db"

"$store_tool" picture "$work/splash.jpg" 320x200
"$store_tool" app Demo --active 1
"$store_tool" add S1 --image "$work/splash.jpg" --show Demo --duration 700 \
  --hotspot "0,0 100,0 100,100 0,100" "https://example.org/"

start=$(date +%s%N)
"$host" Demo --local
elapsed_ms=$(( ($(date +%s%N) - start) / 1000000 ))
echo "splash shown for ${elapsed_ms} ms"
[ "$elapsed_ms" -ge 700 ] || { echo "the splash ended before its display time"; exit 1; }

listing=$("$store_tool" list)
echo "$listing" | grep -q 'RecentlySeen = "S1"' || { echo "no view recorded"; echo "$listing"; exit 1; }
echo "$listing" | grep -q 'NumViews = bytes(4) 1' || { echo "view count not 1"; echo "$listing"; exit 1; }

# The last splash again: shown, but not counted.
"$host" Demo --last
"$store_tool" list | grep -q 'NumViews = bytes(4) 1' || { echo "the last splash was counted"; exit 1; }

duration=3000
"$store_tool" add S2 --image "$work/splash.jpg" --show Other --duration "$duration"
"$store_tool" app Other --active 1
for mode in dlclose exit; do
  start=$(date +%s%N)
  # A host that hangs is ended well after the longest it may take.
  status=0
  timeout 20 "$unload_host" "$library" Other "$mode" || status=$?
  elapsed_ms=$(( ($(date +%s%N) - start) / 1000000 ))
  echo "$mode while the splash shows: status $status after ${elapsed_ms} ms"
  [ "$status" -eq 0 ] || { echo "the host ended with status $status"; exit 1; }
  [ "$elapsed_ms" -le $((duration + 1000)) ] || { echo "the host took longer than the splash's time and a second"; exit 1; }
done
# Both splashes were shown: each counted its view.
"$store_tool" list | grep -q 'NumViews = bytes(4) 2' || { echo "the unloaded splashes were not both shown"; exit 1; }
echo "splash under Xvfb: passed"
