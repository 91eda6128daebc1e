#!/usr/bin/env bash
# Builds the libFuzzer target under ASan and UBSan (recovery off), replays the checked-in corpus,
# then fuzzes for a bounded time (FUZZ_SECONDS, default 60). A crash fails the run; its input is
# left under build/fuzz/artifacts/ and belongs in fuzz/corpus/ as a regression case.
set -euo pipefail
cd "$(dirname "$0")/.."
tools/ensure-deps.sh clang
seconds=${FUZZ_SECONDS:-60}

CXX=clang++ cmake -S . -B build/fuzz -DCHAINCONV_FUZZ=ON -DCHAINCONV_TESTS=OFF \
  -DCHAINCONV_WERROR=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build/fuzz -j "$(nproc)" --target chain_fuzzer

artifacts=build/fuzz/artifacts
work=build/fuzz/corpus
rm -rf "$artifacts" "$work"
mkdir -p "$artifacts" "$work"
flags=(-max_len=20000 -timeout=10 -rss_limit_mb=2048 -artifact_prefix="$artifacts/")
export ASAN_OPTIONS=halt_on_error=1:abort_on_error=1:detect_leaks=1
export UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1

echo "Replaying fuzz/corpus"
build/fuzz/chain_fuzzer "${flags[@]}" -runs=0 fuzz/corpus
echo "Fuzzing for ${seconds}s"
# New inputs go to a scratch copy; the checked-in corpus changes only by hand.
status=0
build/fuzz/chain_fuzzer "${flags[@]}" -max_total_time="$seconds" -print_final_stats=1 \
  "$work" fuzz/corpus >build/fuzz/fuzz.log 2>&1 || status=$?
tail -n 25 build/fuzz/fuzz.log
if [ "$status" -ne 0 ] || [ -n "$(ls -A "$artifacts")" ]; then
  echo "Fuzzing found a failure; inputs in $artifacts (add them to fuzz/corpus/):" >&2
  ls -l "$artifacts" >&2
  exit 1
fi
echo "Fuzzing passed: no crash and no property violated."
