#!/usr/bin/env bash
# Benchmarks a release build of chainconv against cp of the same CHAIN.TXT, side by side:
# instructions per run (callgrind, exact), wall time (median of alternating runs), peak resident
# memory, and how cost grows with data after line 32 and with one very long line.
# Figures are printed with the targets beside them; the script fails only if a run fails.
#   BENCH_RUNS=101 tools/bench.sh
set -euo pipefail
cd "$(dirname "$0")/.."
tools/ensure-deps.sh valgrind
runs=${BENCH_RUNS:-101}

cmake -S . -B build/release -DCMAKE_BUILD_TYPE=Release -DCHAINCONV_TESTS=OFF \
  -DCHAINCONV_BENCH=ON >/dev/null
cmake --build build/release -j "$(nproc)" >/dev/null
bin=$PWD/build/release/chainconv
driver=$PWD/build/release/run_bench

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/small" "$work/tail" "$work/line50" "$work/line100"
cp sample/CHAIN.TXT "$work/small/CHAIN.TXT"
# 200 MB after line 32: never read.
{ cat sample/CHAIN.TXT; head -c 200000000 /dev/zero | tr '\0' 'z'; } >"$work/tail/CHAIN.TXT"
# One line of 50 MB and of 100 MB in place of line 22: read through, kept to 4096 characters.
for mb in 50 100; do
  { head -n 21 sample/CHAIN.TXT; head -c "${mb}000000" /dev/zero | tr '\0' 'x'; printf '\r\n';
    tail -n 10 sample/CHAIN.TXT; } >"$work/line$mb/CHAIN.TXT"
done

instructions() {  # DIR COMMAND... -> instructions of one run
  local dir=$1; shift
  (cd "$dir" && valgrind --tool=callgrind --callgrind-out-file=/dev/null "$@" 2>&1) |
    sed -n 's/.*Collected : \([0-9]*\).*/\1/p'
}
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.3f", a / b }'; }
verdict() { awk -v v="$1" -v t="$2" 'BEGIN { print (v <= t ? "met" : "MISSED") }'; }

if command -v file >/dev/null 2>&1; then echo "chainconv: $(file -b "$bin" | cut -d, -f1-5)"; fi
echo
echo "== Instructions per run (callgrind)"
ins_conv=$(instructions "$work/small" "$bin" /D)
ins_cp=$(instructions "$work/small" cp CHAIN.TXT copy.txt)
r=$(ratio "$ins_conv" "$ins_cp")
printf '%-34s %12s\n' "chainconv /D, small file" "$ins_conv" "cp, same file" "$ins_cp"
echo "ratio $r (target <= 0.5: $(verdict "$r" 0.5))"
ins_tail=$(instructions "$work/tail" "$bin" /D)
r=$(ratio "$ins_tail" "$ins_conv")
printf '%-34s %12s\n' "chainconv /D, 200 MB after line 32" "$ins_tail"
echo "ratio to small $r (target <= 1.2: $(verdict "$r" 1.2))"
ins_50=$(instructions "$work/line50" "$bin" /D)
ins_100=$(instructions "$work/line100" "$bin" /D)
printf '%-34s %12s\n' "chainconv /D, 50 MB line" "$ins_50" "chainconv /D, 100 MB line" "$ins_100"
echo "100 MB / 50 MB: $(ratio "$ins_100" "$ins_50") (in proportion: about 2)"

echo
echo "== Wall time and peak memory, $runs alternating runs each"
cp "$work/small/CHAIN.TXT" "$work/copy.txt"
"$driver" "$runs" "$work" "chainconv /D" -- "$bin" /D /Ismall /Osmall \
  -- "cp" -- cp small/CHAIN.TXT copy.txt \
  -- "chainconv /D, 200 MB tail" -- "$bin" /D /Itail /Otail
"$driver" 11 "$work/line50" "chainconv /D, 50 MB line" -- "$bin" /D
"$driver" 11 "$work/line100" "chainconv /D, 100 MB line" -- "$bin" /D
echo "targets: chainconv median <= cp median; peak RSS <= 4096 KiB in every case"
