#!/usr/bin/env bash
# The game program as a user starts it: a table of run folders, each a row
# that runs the built program in a folder of its own and checks its exit
# status and every line it writes on stderr. The data root and the folders
# the game runs in (whatever their names), the settings file, missing and
# broken data, no screen, and the command line. No screen can be reached
# here (no Xvfb): runs that must get far are headless, or ask for SDL's
# offscreen driver by name. SDL's dummy sound device stands in for a sound
# card, except in the row without one.
set -u
program=${1:?usage: program_entry.sh PROGRAM DEMO_TREE}
tree=${2:?usage: program_entry.sh PROGRAM DEMO_TREE}
source "$(dirname "$0")/../support/shell_checks.sh"
mkdir -m 700 run
export XDG_RUNTIME_DIR=$PWD/run XDG_CACHE_HOME=$PWD/cache SDL_AUDIODRIVER=dummy
unset DISPLAY WAYLAND_DISPLAY SDL_VIDEODRIVER AUDIODEV
for variable in $(compgen -e TAMSEL_); do unset "$variable"; done

greeting="Bem-vindo ao jardim!"
no_resources_message="Error: Clube dos Brelvanos  não pode ler o CD-ROM do programa. O CD pode estar sujo ou pode não estar na respectiva unidade."
headless=(--headless --run-for 3000 --say)

# row NAME FOLDER STATUS [VARIABLE=VALUE]... PROGRAM [ARGUMENT]...: runs the
# program in FOLDER (with those variables set), at most a minute; checks the
# exit status and keeps stdout and stderr in out.txt and err.txt.
row() {
  local name=$1 folder=$2 status=$3
  shift 3
  current=$name
  (cd "$folder" && exec env "$@") >"$work/out.txt" 2>"$work/err.txt" </dev/null
  expect "$name: status" "$status" "$?"
}
# stderr_is LINE...: stderr holds exactly these lines.
stderr_is() {
  local wanted
  wanted=$(printf '%s\n' "$@")
  [ $# -eq 0 ] && wanted=
  expect "$current: stderr" "$wanted" "$(cat "$work/err.txt")"
}
# until_terminated NAME FOLDER [VARIABLE=VALUE]...: an ordinary run in FOLDER
# that must stand until it is sent SIGTERM, and then end in order with status 0.
until_terminated() {
  local name=$1 folder=$2 running runtime
  shift 2
  current=$name
  # A runtime folder of its own: its lock's socket shows that this run is up
  # and takes the termination signal.
  runtime=$(mktemp -d "$work/run.XXXXXX")
  (cd "$folder" && exec env XDG_RUNTIME_DIR="$runtime" "$@" "$program") >"$work/out.txt" 2>"$work/err.txt" </dev/null &
  running=$!
  for _ in $(seq 300); do
    compgen -G "$runtime/tamsel/*.sock" >/dev/null && break
    kill -0 "$running" 2>/dev/null || break
    sleep 0.1
  done
  if ! kill -0 "$running" 2>/dev/null; then
    wait "$running"
    fail "$name: the run ended by itself with status $?"
    return
  fi
  sleep 0.5
  kill -TERM "$running"
  wait "$running"
  expect "$name: status" 0 "$?"
}
said_is() { expect "$current: said" "$1" "$(cat "$work/out.txt")"; }
# A copy of the demo's tree (its RSC, Scripts and Movies and its Tamsel.ini,
# whose data root is the tree itself).
demo_copy() { mkdir -p "$1" && cp -r "$tree/RSC" "$tree/Scripts" "$tree/Movies" "$tree/Tamsel.ini" "$1/"; }

# The default data root "D:\Data\": drive D is the folder the game runs in.
mkdir -p plain/Data
cp -r "$tree/RSC" "$tree/Scripts" "$tree/Movies" plain/Data/
row "Data/ without Tamsel.ini" plain 0 "$program" "${headless[@]}"
said_is "$greeting"
stderr_is

# TAMSEL_DRIVE_D names another folder for drive D.
mkdir empty-here
row "TAMSEL_DRIVE_D" empty-here 0 TAMSEL_DRIVE_D="$PWD/plain" "$program" "${headless[@]}"
said_is "$greeting"
stderr_is

# The tree under folders whose names Mac Roman cannot hold; the screen shot
# goes there too.
for name in łódź код 游戏; do
  demo_copy "$name"
  row "a folder named $name" "$name" 0 "$program" "${headless[@]}" --shot "2000:$PWD/$name/shot.png"
  said_is "$greeting"
  stderr_is
  [ -s "$name/shot.png" ] || fail "$current: no shot"
done

# A quoted data root in the settings file.
demo_copy quoted
printf '[Quorvane 6th Grade - CD]\r\nCDDrive=".\\"\r\n' >quoted/Tamsel.ini
row "CDDrive=\".\\\"" quoted 0 "$program" "${headless[@]}"
said_is "$greeting"
stderr_is

# A data root named as a native absolute folder, without its trailing
# separator, in a folder Mac Roman cannot hold.
mkdir elsewhere
printf '[Quorvane 6th Grade - CD]\r\nCDDrive=%s\r\n' "$PWD/游戏" >elsewhere/Tamsel.ini
row "CDDrive naming an absolute folder" elsewhere 0 "$program" "${headless[@]}"
said_is "$greeting"
stderr_is

# A settings file that cannot be read is said so and left alone: the game
# goes on from the default data root.
mkdir -p unreadable/Tamsel.ini
cp -r plain/Data unreadable/
row "Tamsel.ini that cannot be read" unreadable 0 "$program" "${headless[@]}"
said_is "$greeting"
stderr_is "Tamsel: $PWD/unreadable/Tamsel.ini: Is a directory; its settings are not used"
[ -d unreadable/Tamsel.ini ] || fail "$current: the settings file was replaced"

# An empty folder: message 1030 and where the game looked, status 1, in an
# ordinary run (with nothing to show the box on) and in a headless one.
mkdir empty
row "an empty folder" empty 1 SDL_VIDEODRIVER=offscreen "$program"
stderr_is "Tamsel: no resource files (*.rsc) in $PWD/empty/Data/RSC/" "$no_resources_message"
row "an empty folder, headless" empty 1 "$program" --headless
stderr_is "Tamsel: no resource files (*.rsc) in $PWD/empty/Data/RSC/" "${no_resources_message#Error: }"

# A resource file that is not one is named with the reason; the game goes on.
demo_copy corrupt
printf 'not a resource file at all, only some words in its place' >corrupt/RSC/demo.rsc
row "a corrupt .rsc" corrupt 0 "$program" --headless --run-for 1000
stderr_is "Tamsel: $PWD/corrupt/RSC/demo.rsc: not a resource file (no MZ header)"
: >corrupt/RSC/demo.rsc
row "an empty .rsc" corrupt 0 "$program" --headless --run-for 1000
stderr_is "Tamsel: $PWD/corrupt/RSC/demo.rsc: the file is empty"

# Without its start-up script the game says so and ends, in an ordinary run too.
demo_copy no-scripts
rm -r no-scripts/Scripts
row "no Scripts/" no-scripts 1 SDL_VIDEODRIVER=offscreen "$program"
stderr_is "Alert: startup.mps not found"
row "no Scripts/, headless" no-scripts 1 "$program" --headless
stderr_is "startup.mps not found"

# A start-up script that cannot be read says why.
demo_copy folder-script
rm folder-script/Scripts/startup.mps
mkdir folder-script/Scripts/startup.mps
row "a start-up script that cannot be read" folder-script 1 SDL_VIDEODRIVER=offscreen "$program"
stderr_is "Alert: startup.mps cannot be read (Is a directory)"

# A start-up script that does not compile: its alert names the file, the line
# and what is wrong.
demo_copy broken
printf 'say "one"\r\nsay (1+2\r\n' >broken/Scripts/startup.mps
row "a start-up script that does not compile" broken 1 SDL_VIDEODRIVER=offscreen "$program"
stderr_is "Alert: startup.mps:2: unbalanced parentheses or quotes: say (1+2"

# No screen: one line; a display that is named but not there is named.
row "no display" plain 1 "$program"
stderr_is "Tamsel: display: no screen can be reached (neither DISPLAY nor WAYLAND_DISPLAY is set); SDL_VIDEODRIVER=offscreen runs without one"
row "DISPLAY=:99 with no server" plain 1 DISPLAY=:99 "$program"
stderr_is "Tamsel: display: the display :99 (DISPLAY) cannot be reached; SDL_VIDEODRIVER=offscreen runs without one"

# Without a sound device the game says so on one line (and none of the sound
# libraries' own) and plays on silently.
until_terminated "no sound device" plain SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=alsa AUDIODEV=tamsel-no-such-device
stderr_is "Tamsel: no sound device could be opened; the game plays silently"

# The command line: usage errors give 64, a line saying what is wrong, then the usage.
check_command_line_convention Tamsel "$program" "extra" "--frobnicate" "--headless --ms-per-pass abc" \
  "--headless --bogus" "--headless --shot 100"
row "--bogus" plain 64 "$program" --bogus
expect "$current: first line" "Tamsel: unexpected argument --bogus" "$(head -n 1 err.txt)"
row "--headless --ms-per-pass abc" plain 64 "$program" --headless --ms-per-pass abc
expect "$current: first line" "Tamsel: bad value for --ms-per-pass: abc" "$(head -n 1 err.txt)"
sed -n 2p err.txt | grep -q '^usage: Tamsel$' || fail "$current: no usage after the first line"
row "an input file that is not there" plain 1 "$program" --headless --input missing.txt
stderr_is "Tamsel: missing.txt: No such file or directory"
row "an input file that is a folder" plain 1 "$program" --headless --input Data
stderr_is "Tamsel: Data: Is a directory"
row "a shot that cannot be written" plain 1 "$program" "${headless[@]}" --shot 1000:no-such-folder/shot.png
said_is "$greeting"
stderr_is "Tamsel: no-such-folder/shot.png: cannot make a file beside it: No such file or directory"

# Asked for by name, the run without a display goes ahead.
until_terminated "offscreen run" plain SDL_VIDEODRIVER=offscreen
stderr_is

finish Tamsel
