#!/usr/bin/env bash
# Every program of the project with a command line it does not take: status
# 64, nothing on stdout, a first line on stderr saying what is wrong, then the
# usage. Arguments: NAME=PROGRAM for each program.
set -u
declare -A programs
for pair in "$@"; do programs[${pair%%=*}]=${pair#*=}; done
source "$(dirname "$0")/../support/shell_checks.sh"

# TOOL|ARGUMENTS|FIRST LINE ON STDERR
rows=(
  "rsctool||rsctool: no command given"
  "rsctool|frob|rsctool: unknown command frob"
  "rsctool|list|rsctool: list takes one FILE.rsc"
  "rsctool|extract x.rsc ASEQ|rsctool: extract takes FILE.rsc, TYPE, ID and OUT"
  "rsctool|build --bogus a b|rsctool: unknown option --bogus"
  "rsctool|build a|rsctool: build takes MANIFEST and OUT.rsc"
  "nfnttool|x --bogus|nfnttool: unknown option --bogus"
  "nfnttool|x 12|nfnttool: FACE.ttf, SIZE and OUT.nfnt are needed"
  "nfnttool|x 12 out.nfnt --first|nfnttool: --first needs a value"
  "mpstool||mpstool: no command given"
  "mpstool|frob x|mpstool: unknown command frob"
  "mpstool|lint|mpstool: lint takes one FILE.mps"
  "mpstool|run --seed|mpstool: --seed needs a value"
  "mpstool|run --bogus x.mps|mpstool: unknown option --bogus for run"
  "mpstool|compile x.mps|mpstool: compile takes [--big-endian] FILE.mps OUT.mps"
  "aseqtool||aseqtool: no command given"
  "aseqtool|frob|aseqtool: unknown command frob"
  "aseqtool|dump|aseqtool: dump takes one FILE.aseq"
  "aseqtool|sheet --palette|aseqtool: --palette needs a value"
  "aseqtool|picture --bogus a b|aseqtool: unknown option --bogus for picture"
  "smktool||smktool: no command given"
  "smktool|frob|smktool: unknown command frob"
  "smktool|make x|smktool: make takes MANIFEST and OUT.smk"
  "lipstool|frob|lipstool: IN.wav and OUT are needed"
  "lipstool|--bogus a b|lipstool: unknown option --bogus"
  "dattool|frob|dattool: unknown command frob"
  "lumiscreen-store|frob|lumiscreen-store: unknown command frob"
  "lumiscreen-host||lumiscreen-host: no application key"
  "standing_bench|x|standing_bench: TAMSEL and DATA_TREE are needed"
  "standing_bench|a b 0|standing_bench: RUNS must be from 1 to 100"
  "standing_bench|--scenes x|standing_bench: TAMSEL and DATA_TREE are needed"
  "standing_bench|--scenes a b c d|standing_bench: too many arguments"
  "Tamsel|--bogus|Tamsel: unexpected argument --bogus"
  "Tamsel|--headless --ms-per-pass abc|Tamsel: bad value for --ms-per-pass: abc"
  "Tamsel|--headless --input|Tamsel: --input needs a value"
)
for row in "${rows[@]}"; do
  IFS='|' read -r tool arguments first_line <<<"$row"
  program=${programs[$tool]:-}
  if [ -z "$program" ]; then
    fail "no program given for $tool"
    continue
  fi
  read -ra words <<<"$arguments"
  "$program" "${words[@]}" >out.txt 2>err.txt </dev/null
  expect "$tool $arguments: status" 64 "$?"
  expect "$tool $arguments: stdout" "" "$(cat out.txt)"
  expect "$tool $arguments: first line" "$first_line" "$(head -n 1 err.txt)"
  sed -n 2p err.txt | grep -qE "^usage: $tool( |\$)" || fail "$tool $arguments: no usage after the first line"
done
# Every program given has rows.
for tool in "${!programs[@]}"; do
  printf '%s\n' "${rows[@]}" | grep -q "^$tool|" || fail "no rows for $tool"
done

finish "usage errors"
