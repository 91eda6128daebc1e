#!/usr/bin/env bash
# Builds chainconv and converts the sample CHAIN.TXT into each of the nine layouts in out/, each
# shown under a line that names it and its switch, then
# converts the DOOR32.SYS it wrote back into a DORINFO1.DEF, as a board that writes DOOR32.SYS
# would have it done, and explains that DOOR32.SYS.
set -euo pipefail
cd "$(dirname "$0")/.."
tools/ensure-deps.sh --build-only
cmake -S . -B build/release -DCMAKE_BUILD_TYPE=Release -DCHAINCONV_TESTS=OFF >/dev/null
cmake --build build/release -j "$(nproc)" >/dev/null
rm -rf out
mkdir -p out/from-door32
for pair in /W:chain.txt /C:callinfo.bbs /D:dorinfo1.def /S:door.sys /3:door32.sys \
            /B:BBSDEV.DRP /T:tribbs.sys /P:sfdoors.dat /R:doorfile.sr; do
  kind=${pair%%:*} file=out/${pair#*:}
  build/release/chainconv /Isample "/Oout" "$kind"
  echo "==> $file, written by chainconv $kind ($(wc -l <"$file") lines, DOS line ends)"
  tr -d '\r' <"$file"
done
build/release/chainconv /F3 -Iout -Oout/from-door32 /D
echo "==> out/from-door32/dorinfo1.def, from out/door32.sys (/F3 /D)"
tr -d '\r' <out/from-door32/dorinfo1.def
echo "==> chainconv /F3 -Iout --explain"
build/release/chainconv /F3 -Iout --explain
