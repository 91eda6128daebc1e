#!/usr/bin/env bash
# Runs one ctest suite: NAME BUILD_DIR [CTEST_ARGS...]. Prints the reason of every skipped test
# and adds the suite's counts to build/test-summary.txt ("NAME PASSED FAILED SKIPPED").
set -uo pipefail
name=$1 dir=$2
shift 2
out=$(mktemp)
ctest --test-dir "$dir" --output-on-failure "$@" 2>&1 | tee "$out"
status=${PIPESTATUS[0]}
total=$(sed -n 's/.*tests passed, [0-9]* tests\? failed out of \([0-9]*\).*/\1/p' "$out" | tail -n 1)
failed=$(sed -n 's/.*tests passed, \([0-9]*\) tests\? failed out of.*/\1/p' "$out" | tail -n 1)
skipped=$(grep -c '\*\*\*Skipped' "$out")
rm -f "$out"
if [ -z "$total" ]; then
  total=1 failed=1  # ctest itself failed before it ran anything
fi
# Why each skipped test did not run, from the tests' own output; kept for the summary too.
mkdir -p build
awk -v suite="$name" '/^[0-9]+\/[0-9]+ Testing: / { sub(/^[0-9]+\/[0-9]+ Testing: /, ""); name = $0 }
     skip { print "skipped (" suite "): " name ": " $0; skip = 0 }
     /: Skipped$/ { skip = 1 }' "$dir/Testing/Temporary/LastTest.log" 2>/dev/null |
  tee -a build/test-skips.txt
echo "$name $((total - failed - skipped)) $failed $skipped" >>build/test-summary.txt
echo "$name: $((total - failed - skipped)) passed, $failed failed, $skipped skipped"
exit "$status"
