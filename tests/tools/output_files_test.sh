#!/usr/bin/env bash
# What every tool that writes a file does with an output that is not a plain
# file: a device node of the test's own (one that swallows bytes, one that is
# always full), a named pipe with a reader and one without, the tool's own
# output as /dev/stdout when it is a pipe, a link to a file and a link to nowhere. Devices and pipes are written into as they are and
# stay what they were; links are followed and stay links. And mpstool never
# waits on a script that is a named pipe.
# Arguments: NAME=PROGRAM for rsctool, nfnttool, mpstool, aseqtool, smktool,
# lipstool and indexed_png_writer, then face=FONT.ttf.
set -u
declare -A programs
for pair in "$@"; do programs[${pair%%=*}]=${pair#*=}; done
source "$(dirname "$0")/../support/shell_checks.sh"

# The inputs: a resource file, a script, a picture, a palette, a movie's frames, a recording.
printf 'hello world' >hello.bin
printf 'WAVE 10 hello.bin\n' >game.manifest
"${programs[rsctool]}" build game.manifest game.rsc || fail "the resource file was not made"
printf 'say "oi"\r' >script.mps
"${programs[indexed_png_writer]}" picture.png 4 4 0 1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 || fail "no picture"
"${programs[aseqtool]}" picture picture.png picture.aseq || fail "no animation"
printf 'fps 5\nframe picture.png 2\n' >movie.manifest
samples=$(printf '\\x96\\x6a%.0s' $(seq 1 100))  # 200 samples of 8 bits, 1000 a second
printf "RIFF\\xec\\x00\\x00\\x00WAVEfmt \\x10\\x00\\x00\\x00\\x01\\x00\\x01\\x00\\xe8\\x03\\x00\\x00\\xe8\\x03\\x00\\x00\\x01\\x00\\x08\\x00data\\xc8\\x00\\x00\\x00$samples" >voice.wav

# TOOL|ARGUMENTS, OUT standing for the output
rows=(
  "rsctool|build game.manifest OUT"
  "rsctool|extract game.rsc WAVE 10 OUT"
  "nfnttool|${programs[face]} 12 OUT --first 65 --last 70"
  "mpstool|compile script.mps OUT"
  "aseqtool|picture picture.png OUT"
  "aseqtool|palette picture.png OUT"
  "aseqtool|sheet picture.aseq OUT"
  "smktool|make movie.manifest OUT"
  "lipstool|voice.wav OUT"
)

# run TOOL ARGUMENTS OUT: the tool's status; its stderr in err.txt.
run() {
  local tool=$1 arguments=${2//OUT/$3}
  local -a words=()
  read -ra words <<<"$arguments"
  timeout 20 "${programs[$tool]}" "${words[@]}" >/dev/null 2>err.txt
}

can_make_devices=1
mknod probe.node c 1 3 2>/dev/null || can_make_devices=0
rm -f probe.node
[ $can_make_devices = 1 ] || echo "skipped: the device rows need the superuser, who may make device nodes"

for row in "${rows[@]}"; do
  tool=${row%%|*}
  arguments=${row#*|}
  name="$tool ${arguments%% *}"
  rm -rf out && mkdir out
  run "$tool" "$arguments" out/plain || fail "$name: a plain output failed: $(cat err.txt)"
  [ -s out/plain ] || fail "$name: wrote nothing"

  if [ $can_make_devices = 1 ]; then
    mknod out/null c 1 3 && mknod out/full c 1 7
    run "$tool" "$arguments" out/null
    expect "$name into a device that swallows: status" 0 $?
    [ -c out/null ] || fail "$name: the device that swallows was replaced"
    run "$tool" "$arguments" out/full
    expect "$name into a full device: status" 1 $?
    expect "$name into a full device: the line" "$tool: out/full: No space left on device" "$(cat err.txt)"
    [ -c out/full ] || fail "$name: the full device was replaced"
  fi

  # The reader is this shell: descriptor 4 reads the pipe (opened while 3
  # held it for writing, so that the open does not wait), and what the tool
  # wrote waits in the pipe until the tool is done (the outputs are small).
  mkfifo out/pipe
  exec 3<>out/pipe 4<out/pipe 3>&-
  run "$tool" "$arguments" out/pipe
  expect "$name into a pipe with a reader: status" 0 $?
  timeout 20 cat <&4 >out/received || fail "$name: the reader got no end of the bytes"
  exec 4<&-
  cmp -s out/plain out/received || fail "$name: the reader got other bytes than the plain output"
  [ -p out/pipe ] || fail "$name: the pipe was replaced"

  # The tool's own standard output, a pipe here, named through the links of
  # /dev/stdout: written into as a pipe is.
  read -ra words <<<"${arguments//OUT//dev/stdout}"
  timeout 20 "${programs[$tool]}" "${words[@]}" 2>err.txt | cat >out/piped
  expect "$name into /dev/stdout that is a pipe: status" 0 "${PIPESTATUS[0]}"
  cmp -s out/plain out/piped || fail "$name: the pipe of /dev/stdout got other bytes than the plain output"

  mkfifo out/lonely
  run "$tool" "$arguments" out/lonely
  expect "$name into a pipe without a reader: status" 1 $?
  expect "$name into a pipe without a reader: the line" "$tool: out/lonely: No such device or address" "$(cat err.txt)"
  [ -p out/lonely ] || fail "$name: the pipe without a reader was replaced"

  printf 'old' >out/target && ln -s target out/link
  run "$tool" "$arguments" out/link || fail "$name: through a link: $(cat err.txt)"
  [ -L out/link ] || fail "$name: the link was replaced"
  cmp -s out/plain out/target || fail "$name: the link's file does not hold the output"

  ln -s made out/dangling
  run "$tool" "$arguments" out/dangling || fail "$name: through a link to nowhere: $(cat err.txt)"
  [ -L out/dangling ] || fail "$name: the link to nowhere was replaced"
  cmp -s out/plain out/made || fail "$name: the file the link names was not made with the output"

  leftovers=$(find out -name '.tmp-*')
  [ -z "$leftovers" ] || fail "$name: temporary files left: $leftovers"
done

# A script that is a named pipe is refused at once by every command that reads one.
mkfifo waiting.mps
for command in dump lint run; do
  timeout 20 "${programs[mpstool]}" $command waiting.mps >/dev/null 2>err.txt
  expect "mpstool $command on a pipe: status" 1 $?
  expect "mpstool $command on a pipe: the line" "mpstool: waiting.mps: not a regular file" "$(cat err.txt)"
done

finish "the tools' outputs"
