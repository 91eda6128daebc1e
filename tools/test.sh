#!/usr/bin/env bash
# Builds chainconv with warnings as errors and runs every test; then again under
# AddressSanitizer and UndefinedBehaviorSanitizer, stopping at the first error.
set -euo pipefail
cd "$(dirname "$0")/.."
tools/ensure-deps.sh strace
jobs=$(nproc)

cmake -S . -B build/check -DCHAINCONV_WERROR=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build/check -j "$jobs"
ctest --test-dir build/check --output-on-failure -j "$jobs"

cmake -S . -B build/sanitize -DCHAINCONV_WERROR=ON -DCHAINCONV_SANITIZE=ON \
  -DCMAKE_BUILD_TYPE=Debug >/dev/null
cmake --build build/sanitize -j "$jobs"
ASAN_OPTIONS=halt_on_error=1:abort_on_error=1:detect_leaks=1 \
UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 \
  ctest --test-dir build/sanitize --output-on-failure -j "$jobs"
