#!/usr/bin/env bash
# standing_bench's verdict as a user running it by hand sees it: a program
# that stands over a target makes the run end with status 1, and that
# figure's line says so. The program measured is a stand-in that holds 100 MB
# (the memory target is 64 MB), so the verdict does not hang on timing.
set -u
bench=${1:?usage: standing_bench_verdict_test.sh STANDING_BENCH HEAVY_STAND_IN}
heavy=${2:?usage: standing_bench_verdict_test.sh STANDING_BENCH HEAVY_STAND_IN}
source "$(dirname "$0")/../support/shell_checks.sh"
mkdir tree

"$bench" "$heavy" tree 1 >out.txt 2>err.txt
expect "status" 1 "$?"
grep -qE '^resident memory after 6 s +median +[0-9.]+ MB .*OVER TARGET$' out.txt ||
  fail "the memory line is not over its target: $(cat out.txt)"
expect "stderr" "" "$(cat err.txt)"

finish standing_bench
