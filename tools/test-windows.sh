#!/usr/bin/env bash
# Cross-builds chainconv for 64-bit Windows with Debian's MinGW-w64 (warnings as errors), runs
# every test that applies to Windows under wine, and builds and checks the Windows zip. Wine is
# not Windows: see the README for what this proves and what it cannot.
set -uo pipefail
cd "$(dirname "$0")/.."
tools/ensure-deps.sh g++-mingw-w64-x86-64-posix wine64 wine googletest mandoc unzip || exit 1
jobs=$(nproc)
. tools/checks.sh

# A wine of its own, started once before anything runs under it, with its standard streams
# away from the tests' pipes; otherwise its background processes hold them and ctest hangs.
export WINEPREFIX
WINEPREFIX=$(mktemp -d /tmp/chainconv-wine-XXXXXX)
export WINEDEBUG=-all
trap 'wineserver -k >/dev/null 2>&1; rm -rf "$WINEPREFIX"' EXIT
wineboot --init </dev/null >/dev/null 2>&1
wineserver -p </dev/null >/dev/null 2>&1

build=build/windows
# The toolchain file is given only when the build tree is made: CMake reads it once, and warns
# that it is unused when it is given again.
toolchain=()
[ -f "$build/CMakeCache.txt" ] || toolchain=(-DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake)
if ! cmake -S . -B "$build" "${toolchain[@]}" \
       -DCHAINCONV_WERROR=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null ||
   ! cmake --build "$build" -j "$jobs"; then
  abort_suite windows
fi
status=0
# About one run in eight, wine fails to start one test program under parallel load: it ends at
# once with no output at all, and passes when run again. Under wine each failing test is run a
# second time; one that fails twice fails the suite.
tools/ctest-suite.sh windows "$build" -j "$jobs" --timeout 300 --repeat until-pass:2 || status=1

# The zip: the static program, which imports system DLLs only, and its documents.
version=$(sed -n 's/^project(chainconv VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
rm -f "$build"/chainconv-*-win64.zip
(cd "$build" && cpack -G ZIP >/dev/null)
zip=$build/chainconv-$version-win64.zip
check "zip: named chainconv-<version>-win64.zip" test -f "$zip"
listing=$(unzip -Z1 "$zip" 2>/dev/null | grep -v '/$' | sort)
check "zip: the program, its documents, the manual as text and the .cmd example" same "$listing" \
  "$(printf '%s\n' CHANGELOG.md LICENSE README.md chainconv.exe chainconv.txt examples/door.cmd)"
check "zip: README, LICENSE, CHANGELOG and door.cmd have CR LF line ends" bash -c \
  "for f in README.md LICENSE CHANGELOG.md examples/door.cmd; do
     unzip -p '$zip' \$f | grep -qv \$'\\r\$' && exit 1
     [ \$(unzip -p '$zip' \$f | wc -l) -gt 0 ] || exit 1
   done; true"
imports=$(x86_64-w64-mingw32-objdump -p "$build/chainconv.exe" | sed -n 's/^\tDLL Name: //p' | sort -u)
echo "chainconv.exe imports: $(echo $imports)"
others=$(printf '%s\n' $imports |
  grep -viE '^(kernel32|user32|shell32|advapi32|msvcrt|ntdll|ws2_32|api-ms-win-.*)\.dll$')
check "zip: chainconv.exe imports system DLLs only" same "$others" ""
check "zip: chainconv.exe --version runs" same \
  "$(wine "$build/chainconv.exe" --version </dev/null 2>/dev/null | head -n 1 | tr -d '\r')" \
  "chainconv $version"
record_checks windows-zip || status=1
# Run alone, the script ends with the figures of both of its suites.
tail -n 2 build/test-summary.txt | awk '{ printf "%s: %d passed, %d failed, %d skipped\n", $1, $2, $3, $4 }'
exit "$status"
