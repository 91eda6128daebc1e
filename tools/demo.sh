#!/usr/bin/env bash
# Builds chainconv and converts the sample CHAIN.TXT into all three drop files in out/.
set -euo pipefail
cd "$(dirname "$0")/.."
tools/ensure-deps.sh
cmake -S . -B build/release -DCMAKE_BUILD_TYPE=Release -DCHAINCONV_TESTS=OFF >/dev/null
cmake --build build/release -j "$(nproc)" >/dev/null
mkdir -p out
for kind in /W /C /D; do
  build/release/chainconv /Isample "/Oout" "$kind"
done
for file in out/chain.txt out/callinfo.bbs out/dorinfo1.def; do
  echo "==> $file ($(wc -l <"$file") lines, DOS line ends)"
  tr -d '\r' <"$file"
done
