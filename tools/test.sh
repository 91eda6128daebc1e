#!/usr/bin/env bash
# Builds chainconv with warnings as errors and runs every test; then again under
# AddressSanitizer and UndefinedBehaviorSanitizer, stopping at the first error; then installs
# into a staging prefix and builds and checks the Debian package; then cross-builds for Windows
# and runs the Windows suite under wine (CHAINCONV_SKIP_WINDOWS=1 counts it as skipped). Ends with
# the reason of every skipped test, a line per suite and one line over every suite: "overall: N
# passed, M failed, S skipped" (also kept in build/test-summary.out).
set -uo pipefail
cd "$(dirname "$0")/.."
tools/ensure-deps.sh strace mandoc python3 acl || exit 1
jobs=$(nproc)
mkdir -p build
: >build/test-summary.txt
: >build/test-skips.txt
status=0

suite_failed() {  # NAME: a suite that could not even be built counts as one failure
  echo "$1 0 1 0" >>build/test-summary.txt
  status=1
}

if cmake -S . -B build/check -DCHAINCONV_WERROR=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null &&
   cmake --build build/check -j "$jobs"; then
  tools/ctest-suite.sh check build/check -j "$jobs" || status=1
else
  suite_failed check
fi

if cmake -S . -B build/sanitize -DCHAINCONV_WERROR=ON -DCHAINCONV_SANITIZE=ON \
     -DCMAKE_BUILD_TYPE=Debug >/dev/null &&
   cmake --build build/sanitize -j "$jobs"; then
  ASAN_OPTIONS=halt_on_error=1:abort_on_error=1:detect_leaks=1 \
  UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 \
    tools/ctest-suite.sh sanitize build/sanitize -j "$jobs" || status=1
else
  suite_failed sanitize
fi

tools/package-test.sh || status=1
# The Windows suite installs MinGW-w64, wine and GoogleTest's sources (about 1 GiB); a machine
# without room for them may leave it out, and it is then counted as skipped. CI runs it.
if [ "${CHAINCONV_SKIP_WINDOWS:-}" = 1 ]; then
  echo "windows 0 0 1" >>build/test-summary.txt
  echo "skipped (windows): the Windows suite: CHAINCONV_SKIP_WINDOWS=1" >>build/test-skips.txt
else
  tools/test-windows.sh || status=1
fi

echo
# Why each skipped test was skipped, right above the figures.
cat build/test-skips.txt
awk '{ printf "%s: %d passed, %d failed, %d skipped\n", $1, $2, $3, $4;
       p += $2; f += $3; s += $4 }
     END { printf "overall: %d passed, %d failed, %d skipped\n", p, f, s }' build/test-summary.txt |
  tee build/test-summary.out
[ "$status" -eq 0 ] && ! grep -q '^overall: [0-9]* passed, [1-9]' build/test-summary.out
