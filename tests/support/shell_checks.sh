# Sourced by the shell tests of the command-line tools: runs the test in a
# fresh folder that is removed at the end, and counts failed checks.
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work" || exit 2
failures=0
fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}
expect() {  # expect NAME EXPECTED ACTUAL
  [ "$2" = "$3" ] || fail "$1: expected [$2], got [$3]"
}
# The last line of a test: its verdict and exit status.
finish() {  # finish TOOL
  if [ $failures -ne 0 ]; then
    echo "$failures failure(s)"
    exit 1
  fi
  echo "$1: all checks passed"
}
# check_command_line_convention TOOL PROGRAM [ARGUMENTS OF A USAGE ERROR]...
# --help prints the usage on stdout and exits 0; --version prints "TOOL
# VERSION" and exits 0; each usage error (one string of blank-separated
# arguments, "" for none) prints one line "TOOL: what is wrong" and then the
# usage on stderr, nothing on stdout, and exits 64.
check_command_line_convention() {
  local tool=$1 program=$2 out status arguments
  shift 2
  out=$("$program" --help 2>err.txt); status=$?
  expect "$tool --help status" 0 "$status"
  [[ "$out" == "usage: $tool"[[:space:]]* ]] || fail "$tool --help printed: $out"
  [ -s err.txt ] && fail "$tool --help wrote on stderr: $(cat err.txt)"
  out=$("$program" --version 2>err.txt); status=$?
  expect "$tool --version status" 0 "$status"
  [[ "$out" =~ ^$tool\ [0-9]+(\.[0-9]+)+$ ]] || fail "$tool --version printed: $out"
  for arguments in "$@"; do
    local -a words=()
    read -ra words <<<"$arguments"
    "$program" "${words[@]}" >out.txt 2>err.txt; status=$?
    expect "$tool $arguments: usage error status" 64 "$status"
    [ -s out.txt ] && fail "$tool $arguments: a usage error wrote on stdout"
    grep -qE "^usage: $tool( |\$)" err.txt || fail "$tool $arguments: no usage on stderr: $(cat err.txt)"
    [[ "$(head -n 1 err.txt)" == "$tool: "?* ]] || fail "$tool $arguments: the first line does not say what is wrong: $(head -n 1 err.txt)"
    sed -n 2p err.txt | grep -qE "^usage: $tool( |\$)" || fail "$tool $arguments: the usage does not follow the first line"
  done
}
