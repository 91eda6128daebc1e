#!/usr/bin/env bash
# Installs what building and testing chainconv needs, where it is missing (Debian, as root).
# --build-only: what building the program needs, without the tests' GoogleTest.
set -euo pipefail

tests=1
if [ "${1:-}" = --build-only ]; then
  tests=0
  shift
fi
missing=()
command -v cmake >/dev/null 2>&1 || missing+=(cmake)
command -v g++ >/dev/null 2>&1 || missing+=(g++)
command -v make >/dev/null 2>&1 || missing+=(make)
[ "$tests" -eq 0 ] || [ -f /usr/include/gtest/gtest.h ] || missing+=(libgtest-dev)
for extra in "$@"; do
  case "$extra" in
    clang) command -v clang++ >/dev/null 2>&1 || missing+=(clang) ;
           ls /usr/lib/llvm-*/lib/clang/*/lib/linux/libclang_rt.fuzzer-x86_64.a >/dev/null 2>&1 ||
             missing+=(libclang-rt-dev) ;;
    valgrind) command -v valgrind >/dev/null 2>&1 || missing+=(valgrind) ;;
    strace) command -v strace >/dev/null 2>&1 || missing+=(strace) ;;
    *) dpkg -s "$extra" >/dev/null 2>&1 || missing+=("$extra") ;;
  esac
done

if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  sudo=""
  [ "$(id -u)" -eq 0 ] || sudo="sudo"
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq "${missing[@]}" >/dev/null
fi
