#!/usr/bin/env bash
# Benchmarks a release build of chainconv against cp of the same CHAIN.TXT, side by side:
# instructions per run (callgrind, exact), wall time (median of alternating runs), peak resident
# memory, and that a file of 1 MiB and a 20 GB sparse file cost what a small file costs (no
# more than the first 1 MiB is ever read).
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
mkdir -p "$work/small" "$work/tail" "$work/mib" "$work/sparse" "$work/pair"
cp sample/CHAIN.TXT "$work/small/CHAIN.TXT"
# 200 MB after line 32: never read.
{ cat sample/CHAIN.TXT; head -c 200000000 /dev/zero | tr '\0' 'z'; } >"$work/tail/CHAIN.TXT"
# Line 22 long enough that the 32 lines fill 1 MiB: read through, kept to 4096 characters.
size=$(wc -c <sample/CHAIN.TXT)
line22=$(sed -n 22p sample/CHAIN.TXT | wc -c)
{ head -n 21 sample/CHAIN.TXT; head -c $((1048576 - size + line22 - 2)) /dev/zero | tr '\0' 'x';
  printf '\r\n'; tail -n 10 sample/CHAIN.TXT; } >"$work/mib/CHAIN.TXT"
# 20 GB of hole before the lines: the first 1 MiB is all that is read, and it is refused.
truncate -s 20000000000 "$work/sparse/CHAIN.TXT"
cat sample/CHAIN.TXT >>"$work/sparse/CHAIN.TXT"

# Every run has the same environment, whatever the shell's: a program's start-up reads the
# environment, and each variable costs instructions.
bench_env=(env -i PATH=/usr/bin:/bin LANG=C TZ=UTC)
instructions() {  # DIR COMMAND... -> instructions of one run
  local dir=$1; shift
  (cd "$dir" && "${bench_env[@]}" valgrind --tool=callgrind --callgrind-out-file=/dev/null "$@" \
     2>&1 || true) |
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
ins_sys=$(instructions "$work/small" "$bin" /S)
ins_32=$(instructions "$work/small" "$bin" /3)
printf '%-34s %12s\n' "chainconv /S (DOOR.SYS)" "$ins_sys" "chainconv /3 (DOOR32.SYS)" "$ins_32"
r=$(ratio "$ins_sys" "$ins_conv")
echo "DOOR.SYS / DORINFO1.DEF $r (target <= 1.3: $(verdict "$r" 1.3))"
r=$(ratio "$ins_32" "$ins_conv")
echo "DOOR32.SYS / DORINFO1.DEF $r (target <= 1.3: $(verdict "$r" 1.3))"
# Other layouts read: the DOOR.SYS and DOOR32.SYS the program writes from the sample.
mkdir -p "$work/layouts"
(cd "$work/layouts" && cp ../small/CHAIN.TXT . && "$bin" /S && "$bin" /3 && rm CHAIN.TXT)
ins_fs=$(instructions "$work/layouts" "$bin" /FS /D)
ins_f3=$(instructions "$work/layouts" "$bin" /F3 /W)
printf '%-34s %12s\n' "chainconv /FS /D (from DOOR.SYS)" "$ins_fs" \
  "chainconv /F3 /W (from DOOR32.SYS)" "$ins_f3"
r=$(ratio "$ins_fs" "$ins_conv")
echo "/FS /D / DORINFO1.DEF $r (target <= 1.3: $(verdict "$r" 1.3))"
r=$(ratio "$ins_f3" "$ins_conv")
echo "/F3 /W / DORINFO1.DEF $r (target <= 1.3: $(verdict "$r" 1.3))"
# Every pair of reader and writer, from the files the program writes from the sample.
(cd "$work/layouts" && cp ../small/CHAIN.TXT . && "$bin" /C && "$bin" /D && "$bin" /B)
ins_b=$(instructions "$work/small" "$bin" /B /O../pair)
ins_fb=$(instructions "$work/layouts" "$bin" /FB /D /O../pair)
printf '%-34s %12s\n' "chainconv /B (BBSDEV.DRP)" "$ins_b" "chainconv /FB /D (from BBSDEV.DRP)" "$ins_fb"
r=$(ratio "$ins_b" "$ins_conv")
echo "BBSDEV.DRP / DORINFO1.DEF $r (target <= 1.3: $(verdict "$r" 1.3))"
r=$(ratio "$ins_fb" "$ins_conv")
echo "/FB /D / DORINFO1.DEF $r (target <= 1.3: $(verdict "$r" 1.3))"
for kind in T P R; do
  n=$(instructions "$work/small" "$bin" "/$kind" /O../pair)
  echo "chainconv /$kind / DORINFO1.DEF $(ratio "$n" "$ins_conv") (target <= 1.3: $(verdict "$(ratio "$n" "$ins_conv")" 1.3))"
done
# A described layout of 10 lines.
printf '%s\n' '{chosen_name}' '{alias}' '{minutes_left}' '{ansi|1|0}' '{com_port}' '{baud}' \
  '{node}' '{security_level}' '{birth_date}' '{city}' >"$work/ten.txt"
n=$(instructions "$work/small" "$bin" "--layout=$work/ten.txt" /O../pair)
echo "chainconv --layout (10 lines) / DORINFO1.DEF $(ratio "$n" "$ins_conv") (target <= 1.3: $(verdict "$(ratio "$n" "$ins_conv")" 1.3))"
(cd "$work/layouts" && "$bin" /T && "$bin" /P && "$bin" /R && "$bin" --to=doordrop.ini &&
  "$bin" --to=exitinfo.bbs && "$bin" --to=pcboard.sys && "$bin" --to=users.sys)
# Every layout, by name, read and written.
names="chain.txt callinfo.bbs dorinfo.def door.sys door32.sys bbsdev.drp tribbs.sys sfdoors.dat"
names="$names doorfile.sr doordrop.ini exitinfo.bbs pcboard.sys users.sys"
worst=0 worst_pair=""
for from in $names; do
  for to in $names; do
    n=$(instructions "$work/layouts" "$bin" "--from=$from" "--to=$to" /O../pair)
    r=$(ratio "$n" "$ins_conv")
    if awk -v a="$r" -v b="$worst" 'BEGIN { exit !(a > b) }'; then
      worst=$r worst_pair="--from=$from --to=$to"
    fi
  done
done
echo "every reader and writer: the most is $worst_pair, $worst of /D (target <= 1.3: $(verdict "$worst" 1.3))"
# The Debian package's program, built as debian/rules builds it (dynamically linked, with
# dpkg-buildflags' flags for hardening=+all): the loader and libstdc++ cost at start.
(
  if command -v dpkg-buildflags >/dev/null 2>&1; then
    eval "$(DEB_BUILD_MAINT_OPTIONS=hardening=+all dpkg-buildflags --export=sh)"
  fi
  cmake -S . -B build/release-dynamic -DCMAKE_BUILD_TYPE=None -DCHAINCONV_TESTS=OFF \
    -DCHAINCONV_LINK=dynamic >/dev/null
  cmake --build build/release-dynamic -j "$(nproc)" --target chainconv >/dev/null
  # The floor: a C++ program that does nothing, linked with libstdc++ the same way.
  printf 'int main() { return 0; }\n' >"$work/empty.cpp"
  # shellcheck disable=SC2086
  ${CXX:-c++} ${CXXFLAGS:-} ${CPPFLAGS:-} ${LDFLAGS:-} -Wl,--no-as-needed "$work/empty.cpp" \
    -o "$work/empty" -lstdc++
)
ins_dyn=$(instructions "$work/small" "$PWD/build/release-dynamic/chainconv" /D /O../pair)
printf '%-34s %12s\n' "chainconv /D, dynamic (Debian)" "$ins_dyn"
ins_empty=$(instructions "$work/small" "$work/empty")
printf '%-34s %12s\n' "an empty C++ program, same link" "$ins_empty"
echo "dynamic / static $(ratio "$ins_dyn" "$ins_conv"), beyond the empty program $((ins_dyn - ins_empty))" \
  "(reported, no target: the loader and libstdc++)"
ins_tail=$(instructions "$work/tail" "$bin" /D)
r=$(ratio "$ins_tail" "$ins_conv")
printf '%-34s %12s\n' "chainconv /D, 200 MB after line 32" "$ins_tail"
echo "ratio to small $r (target <= 1.2: $(verdict "$r" 1.2))"
ins_mib=$(instructions "$work/mib" "$bin" /D)
ins_sparse=$(instructions "$work/sparse" "$bin" /D)
printf '%-34s %12s\n' "chainconv /D, 1 MiB file" "$ins_mib" \
  "chainconv /D, 20 GB sparse file" "$ins_sparse"
echo "1 MiB file: $(ls -l "$work/mib/CHAIN.TXT" | awk '{print $5}') bytes;" \
  "ratio of the 20 GB file to the 1 MiB file $(ratio "$ins_sparse" "$ins_mib") (target <= 1.2)"

# --explain of 1 MiB of line feeds: the rows are written as they are made and the lines kept in
# one buffer, so the cost per line is that of a small file's, and the memory stays flat.
mkdir -p "$work/lf-mib" "$work/lf-kib"
head -c 1048576 /dev/zero | tr '\0' '\n' >"$work/lf-mib/door.sys"
head -c 1024 /dev/zero | tr '\0' '\n' >"$work/lf-kib/door.sys"
ins_lf_mib=$(instructions "$work/lf-mib" "$bin" --explain /FS)
ins_lf_kib=$(instructions "$work/lf-kib" "$bin" --explain /FS)
printf '%-34s %12s\n' "--explain /FS, 1 MiB of line feeds" "$ins_lf_mib" \
  "--explain /FS, 1 KiB of line feeds" "$ins_lf_kib"
r=$(awk -v a="$ins_lf_mib" -v b="$ins_lf_kib" 'BEGIN { printf "%.3f", (a / 1048576) / (b / 1024) }')
echo "instructions a line, 1 MiB / 1 KiB $r (target <= 3: $(verdict "$r" 3))"

echo
echo "== Wall time and peak memory, $runs alternating runs each"
cp "$work/small/CHAIN.TXT" "$work/copy.txt"
"${bench_env[@]}" "$driver" "$runs" "$work" "chainconv /D" -- "$bin" /D /Ismall /Osmall \
  -- "cp" -- cp small/CHAIN.TXT copy.txt \
  -- "chainconv /D, 200 MB tail" -- "$bin" /D /Itail /Otail
"${bench_env[@]}" "$driver" 11 "$work/mib" "chainconv /D, 1 MiB file" -- "$bin" /D
"${bench_env[@]}" "$driver" 11 "$work/sparse" "chainconv /D, 20 GB sparse (refused)" -- =1 "$bin" /D
"${bench_env[@]}" "$driver" 5 "$work/lf-mib" "chainconv --explain, 1 MiB of line feeds" -- "$bin" \
  --explain /FS | tail -n 1
echo "targets: chainconv median <= cp median; peak RSS <= 4096 KiB in every case but --explain of"
echo "1 MiB of line feeds, <= 16384 KiB"
