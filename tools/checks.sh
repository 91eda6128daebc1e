# Sourced by the test scripts: named checks counted for the summary that tools/test.sh prints.
#   check NAME COMMAND...   run one check; its output is shown only when it fails
#   same ACTUAL EXPECTED    a check command: the two texts are equal (a diff otherwise)
#   skip_check NAME REASON  a check that cannot run here, counted as skipped with its reason
#   record_checks SUITE     print "SUITE: N passed, M failed, S skipped" and add the counts to
#                           the summary
#   abort_suite SUITE       the suite could not run at all: one failure, and exit 1
checks_passed=0
checks_failed=0
checks_skipped=0
check() {
  local name=$1 out
  shift
  out=$(mktemp)
  if "$@" >"$out" 2>&1; then
    checks_passed=$((checks_passed + 1))
    echo "ok: $name"
  else
    checks_failed=$((checks_failed + 1))
    echo "FAILED: $name"
    sed 's/^/    /' "$out"
  fi
  rm -f "$out"
}
skip_check() {
  checks_skipped=$((checks_skipped + 1))
  echo "skipped: $1: $2"
  mkdir -p build
  echo "skipped (checks): $1: $2" >>build/test-skips.txt
}
same() { diff -u <(printf '%s\n' "$2") <(printf '%s\n' "$1"); }
record_checks() {
  mkdir -p build
  echo "$1: $checks_passed passed, $checks_failed failed, $checks_skipped skipped"
  echo "$1 $checks_passed $checks_failed $checks_skipped" >>build/test-summary.txt
  [ "$checks_failed" -eq 0 ]
}
abort_suite() {
  mkdir -p build
  echo "$1 0 1 0" >>build/test-summary.txt
  exit 1
}
