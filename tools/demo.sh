#!/usr/bin/env bash
# Builds chainconv and converts the sample CHAIN.TXT into all five drop files in out/, then
# converts the DOOR32.SYS it wrote back into a DORINFO1.DEF, as a board that writes DOOR32.SYS
# would have it done, and explains that DOOR32.SYS.
set -euo pipefail
cd "$(dirname "$0")/.."
tools/ensure-deps.sh --build-only
cmake -S . -B build/release -DCMAKE_BUILD_TYPE=Release -DCHAINCONV_TESTS=OFF >/dev/null
cmake --build build/release -j "$(nproc)" >/dev/null
rm -rf out
mkdir -p out/from-door32
for kind in /W /C /D /S /3; do
  build/release/chainconv /Isample "/Oout" "$kind"
done
for file in out/chain.txt out/callinfo.bbs out/dorinfo1.def out/door.sys out/door32.sys; do
  echo "==> $file ($(wc -l <"$file") lines, DOS line ends)"
  tr -d '\r' <"$file"
done
build/release/chainconv /F3 -Iout -Oout/from-door32 /D
echo "==> out/from-door32/dorinfo1.def, from out/door32.sys (/F3 /D)"
tr -d '\r' <out/from-door32/dorinfo1.def
echo "==> chainconv /F3 -Iout --explain"
build/release/chainconv /F3 -Iout --explain
