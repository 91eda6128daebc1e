#!/usr/bin/env bash
# Installs chainconv into a staging prefix with DESTDIR, builds the Debian package, and checks
# both as a user and a packager would: the file list, the installed program, the package's
# control data and files, lintian, and the program and manual from the unpacked package.
# The Debian source package's autopkgtest installs the package and its test dependencies onto
# this machine; afterwards exactly what it installed is removed again. Where a chainconv package
# is installed already, that check is skipped (a board's doors rely on it), unless
# CHAINCONV_PACKAGE_TEST_REPLACE=1 asks for it to be replaced; the installed version is then put
# back. Prints "package: N passed, M failed, S skipped" last, adds the counts to the summary,
# and fails when any check fails.
set -uo pipefail
cd "$(dirname "$0")/.."
tools/ensure-deps.sh lintian man-db file devscripts debhelper autopkgtest dpkg-dev xz-utils dpkg-repack \
  || exit 1
build=build/package
version=$(sed -n 's/^project(chainconv VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
. tools/checks.sh

cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DCHAINCONV_TESTS=OFF -DCHAINCONV_WERROR=ON \
  -DCMAKE_EXPORT_COMPILE_COMMANDS=ON \
  >/dev/null || abort_suite package
cmake --build "$build" -j "$(nproc)" >/dev/null || abort_suite package
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# The caller's own _FORTIFY_SOURCE level is not redefined (warnings are errors here).
check "build: CXXFLAGS=-D_FORTIFY_SOURCE=3 builds without a redefinition" bash -c \
  "CXXFLAGS=-D_FORTIFY_SOURCE=3 cmake -S . -B '$work/fortify' -DCMAKE_BUILD_TYPE=Release \
     -DCHAINCONV_TESTS=OFF -DCHAINCONV_WERROR=ON >/dev/null &&
   cmake --build '$work/fortify' -j $(nproc) 2>&1 | tee '$work/fortify.log' >/dev/null &&
   ! grep -q 'redefined' '$work/fortify.log'"

# cmake --install into a staging tree.
stage=$work/stage
DESTDIR=$stage cmake --install "$build" --prefix /usr >/dev/null
expected_install="usr/bin/chainconv
usr/share/doc/chainconv/CHANGELOG.md
usr/share/doc/chainconv/LICENSE
usr/share/doc/chainconv/README.md
usr/share/doc/chainconv/examples/bbsdev-door.sh
usr/share/doc/chainconv/examples/door.cmd
usr/share/doc/chainconv/examples/door32-to-dorinfo.sh
usr/share/doc/chainconv/examples/dosemu-door.sh
usr/share/doc/chainconv/examples/enigma-socket-door.hjson
usr/share/doc/chainconv/examples/layouts/lord-info.txt
usr/share/doc/chainconv/examples/layouts/minimal.txt
usr/share/doc/chainconv/examples/synchronet-socket-door.sh
usr/share/doc/chainconv/examples/wwiv5-door.sh
usr/share/man/man1/chainconv.1.gz"
check "install: the file list" same "$(cd "$stage" && find . -type f | sed 's|^\./||' | sort)" \
  "$expected_install"
check "install: nothing executable under share but the start scripts" same \
  "$(cd "$stage/usr/share" && find . -type f -perm /111 | sort)" \
  "$(printf './doc/chainconv/examples/%s\n' bbsdev-door.sh door32-to-dorinfo.sh dosemu-door.sh \
     synchronet-socket-door.sh wwiv5-door.sh)"
check "install: the start scripts are mode 0755" same \
  "$(stat -c %a "$stage/usr/share/doc/chainconv/examples/"*.sh | sort -u)" "755"
check "install: --version" same "$("$stage/usr/bin/chainconv" --version | tr -d '\r')" \
  "chainconv $version
Copyright (c) 2026 the chainconv authors. MIT License."
mkdir "$work/run"
check "install: one conversion" bash -c "'$stage/usr/bin/chainconv' /Isample '-O$work/run' /D &&
  cmp '$work/run/dorinfo1.def' <('$build/chainconv' /Isample '-O$work/run' /D >/dev/null &&
  cat '$work/run/dorinfo1.def') && [ \$(wc -l <'$work/run/dorinfo1.def') -eq 12 ]"

# The manual's --explain example is the installed program's own output.
manual_example=$(awk '/^\.Bd -literal -offset indent$/ { getline; if ($0 == "$ chainconv /F3 --explain") p = 1 }
                      p && /^\.Ed$/ { p = 0 } p' man/chainconv.1.in | sed 's/\\e/\\/g; s/^\\&//')
check "manual: the explain example is what the program writes" same "$manual_example" \
  "$(tools/manual-example.sh "$stage/usr/bin/chainconv")"

# The example start script, with the installed program, in directories with spaces.
door="$work/the door"
mkdir -p "$door" "$work/node 3/temp"
cp sample/CHAIN.TXT "$work/node 3/temp/CHAIN.TXT"
printf '#!/bin/sh\necho "door started for node $1"\n' >"$door/start.sh"
chmod +x "$door/start.sh"
example() { PATH="$stage/usr/bin:$PATH" DOOR_DIR="$door" sh "$examples/wwiv5-door.sh" "$@"; }
# The scripts' logs where a test may leave them: a directory of the test's own.
export CHAINCONV_LOG_DIR=$work/logs
export stage door examples=$PWD/examples
check "examples: the start script writes dorinfo3.def and starts the door" bash -c \
  "[ \"\$($(declare -f example); example 3 '$work/node 3/temp')\" = 'door started for node 3' ] &&
   [ \$(wc -l <'$door/dorinfo3.def') -eq 12 ]"
check "examples: a missing CHAIN.TXT is reported with its status, no door" bash -c \
  "out=\$($(declare -f example); example 3 '$work/no such dir' 2>&1); [ \$? -eq 1 ] &&
   [ \"\$out\" = \"Can't Open '$work/no such dir/chain.txt'!
chainconv failed (exit 1): door not started\" ]"
# Without chainconv on the PATH every script says so with the shell's status, 127.
# The system's tools, without a chainconv that may be installed there.
nowhere=$work/no-chainconv
mkdir -p "$nowhere"
for tool in /usr/bin/* /bin/*; do
  [ "${tool##*/}" = chainconv ] || ln -sf "$tool" "$nowhere/"
done
check "examples: no chainconv on the PATH is (exit 127) in every script" bash -c \
  "! PATH='$nowhere' command -v chainconv >/dev/null &&
   for script in wwiv5-door.sh door32-to-dorinfo.sh dosemu-door.sh bbsdev-door.sh; do
     out=\$(PATH='$nowhere' DOOR_DIR='$door' sh '$examples/'\$script 3 '$work/node 3/temp' 2>&1 | tail -n 1)
     [ \"\$out\" = 'chainconv failed (exit 127): door not started' ] || { echo \"\$script: \$out\"; exit 1; }
   done"

# The DOOR32.SYS example: the node comes from DOOR32.SYS line 11.
mkdir -p "$work/node 4"
(cd "$work/node 4" && cp "$OLDPWD/sample/CHAIN.TXT" . && "$stage/usr/bin/chainconv" /3 /N4 && rm CHAIN.TXT)
printf '#!/bin/sh\necho "door started"\n' >"$door/start.sh"
check "examples: DOOR32.SYS of node 4 to DORINFO1.DEF, as its header says, then the door" bash -c \
  "[ \"\$(PATH='$stage/usr/bin':\$PATH DOOR_DIR='$door' sh '$examples/door32-to-dorinfo.sh' '$work/node 4')\" = 'door started' ] &&
   [ \$(wc -l <'$door/dorinfo1.def') -eq 12 ] && [ ! -e '$door/dorinfo4.def' ] &&
   [ \"\$(head -n 2 '$door/dorinfo1.def' | tr -d '\\r')\" = 'Your Board Name
Your Name' ]"
check "examples: no DOOR32.SYS, no door" bash -c \
  "out=\$(PATH='$stage/usr/bin':\$PATH DOOR_DIR='$door' sh '$examples/door32-to-dorinfo.sh' '$work/none' 2>&1);
   [ \$? -eq 1 ] && [ \"\$out\" = \"Can't Open '$work/none/door32.sys'!
chainconv failed (exit 1): door not started\" ]"
# The BBSDEV.DRP example: a board that writes DOOR32.SYS, a door that reads BBSDEV.DRP where
# BBSDEV_DRP says, with the socket the board gives on the command line.
mkdir -p "$work/node 6"
(cd "$work/node 6" && cp "$OLDPWD/sample/CHAIN.TXT" . && "$stage/usr/bin/chainconv" /3 /N6 && rm CHAIN.TXT)
printf '#!/bin/sh\necho "door reads $BBSDEV_DRP"; sed -n 2,3p "$BBSDEV_DRP" | tr -d "\\r"\n' >"$door/start.sh"
check "examples: DOOR32.SYS to BBSDEV.DRP with the socket, then the door" bash -c \
  "[ \"\$(PATH='$stage/usr/bin':\$PATH DOOR_DIR='$door' sh '$examples/bbsdev-door.sh' '$work/node 6' 7)\" = \"door reads $work/node 6/BBSDEV.DRP
socket
7\" ] && [ \$(wc -l <'$work/node 6/BBSDEV.DRP') -eq 19 ] &&
   [ \"\$(sed -n 15,16p '$work/node 6/BBSDEV.DRP' | tr -d '\\r')\" = 'Your Board Name
Your Name' ]"
check "examples: no DOOR32.SYS, no BBSDEV.DRP door" bash -c \
  "out=\$(PATH='$stage/usr/bin':\$PATH DOOR_DIR='$door' sh '$examples/bbsdev-door.sh' '$work/none' 2>&1);
   [ \$? -eq 1 ] && [ \"\$out\" = \"Can't Open '$work/none/door32.sys'!
chainconv failed (exit 1): door not started\" ]"
# The DOSEMU example, with a stand-in for dosemu that shows what it was asked to run.
mkdir -p "$work/fake" "$work/node 5"
printf '#!/bin/sh\necho "dosemu $*"\n' >"$work/fake/dosemu"
chmod +x "$work/fake/dosemu"
(cd "$work/node 5" && cp "$OLDPWD/sample/CHAIN.TXT" . && "$stage/usr/bin/chainconv" /S && rm CHAIN.TXT)
check "examples: DOOR.SYS to DORINFO5.DEF under DOSEMU" bash -c \
  "[ \"\$(PATH='$stage/usr/bin:$work/fake':\$PATH DOOR_DIR='$door' sh '$examples/dosemu-door.sh' 5 '$work/node 5')\" = 'dosemu -dumb -E D:\\START.BAT 5' ] &&
   [ \$(wc -l <'$door/dorinfo5.def') -eq 12 ] &&
   [ \"\$(head -n 1 '$door/dorinfo5.def' | tr -d '\\r')\" = 'Your Board Name' ]"
# Its DOOR.SYS for the DOS door: the board's paths as DOSEMU's drive C:, and the run logged.
mkdir -p "$work/node 5b"
(cd "$work/node 5b" && sed '18s|.*|/srv/wwiv/data/\r|' "$OLDPWD/sample/CHAIN.TXT" >CHAIN.TXT &&
  "$stage/usr/bin/chainconv" /S && rm CHAIN.TXT)
check "examples: DOSEMU's DOOR.SYS with DOS paths, and its log" bash -c \
  "PATH='$stage/usr/bin:$work/fake':\$PATH DOOR_DIR='$door' DOOR_KIND=/S BBS_DIR='/srv/wwiv' \
     sh '$examples/dosemu-door.sh' 5 '$work/node 5b' >/dev/null &&
   [ \"\$(sed -n 33p '$door/door.sys' | tr -d '\\r')\" = 'C:\\DATA\\' ] &&
   grep -q \"node 5 '/FS' .* ok '$door/door.sys' 0\$\" '$work/logs/doors.log'"
# The Synchronet example: the node's DOOR32.SYS and the socket the board hands over, as the
# script's two arguments; the door gets DORINFO1.DEF and its status goes back.
mkdir -p "$work/node 7" "$work/sbbs door"
(cd "$work/node 7" && cp "$OLDPWD/sample/CHAIN.TXT" . && "$stage/usr/bin/chainconv" /3 /N7 && rm CHAIN.TXT)
printf '#!/bin/sh\necho "door got $1"\nexit 3\n' >"$work/sbbs door/lord"
chmod 0755 "$work/sbbs door/lord"
export synchronet="PATH='$stage/usr/bin':\$PATH DOOR_DIR='$work/sbbs door' sh '$examples/synchronet-socket-door.sh'"
check "examples: Synchronet's socket handed to the door, and the door's status back" python3 -c '
import os, socket, subprocess, sys
board, door = socket.socketpair()
r = subprocess.run(["sh", "-c", os.environ["synchronet"] + " \"$0\" %d" % door.fileno(), sys.argv[1]],
                   pass_fds=[door.fileno()], capture_output=True, text=True)
sys.exit(not (r.returncode == 3 and r.stdout == "door got %s/dorinfo7.def\n" % sys.argv[2]
              and r.stderr == ""))' "$work/node 7" "$work/sbbs door"
check "examples: Synchronet's socket closed, no door" bash -c \
  "out=\$($synchronet '$work/node 7' 77 2>&1 >/dev/null); [ \$? -eq 1 ] &&
   [ \"\$out\" = 'socket 77 is not an open socket!' ]"
# The ENiGMA example's arguments, with ENiGMA's braces filled in: chainconv connects to the port
# ENiGMA listens on, and the door's start script runs in the door's directory.
mkdir -p "$work/enigma/drop/node1" "$work/enigma/lord"
(cd "$work/enigma/drop/node1" && cp "$OLDPWD/sample/CHAIN.TXT" . && "$stage/usr/bin/chainconv" /3 && rm CHAIN.TXT)
printf '#!/bin/sh\necho "lord started"\n' >"$work/enigma/lord/start.sh"
chmod 0755 "$work/enigma/lord/start.sh"
check "examples: ENiGMA's io: socket door, through the port it listens on" python3 -c '
import json, os, re, socket, subprocess, sys
text = open(sys.argv[1]).read()
args = json.loads(re.search(r"args: (\[.*?\])", text, re.S).group(1))
board = socket.socket()
board.bind(("127.0.0.1", 0))
board.listen(1)
work = sys.argv[3]
args = [a.replace("{node}", "1").replace("{srvPort}", str(board.getsockname()[1]))
         .replace("/opt/enigma-bbs", work + "/enigma").replace("/opt/doors", work + "/enigma")
        for a in args]
r = subprocess.run([sys.argv[2]] + args, capture_output=True, text=True, timeout=30)
board.settimeout(5)
board.accept()
sys.exit(not (r.returncode == 0 and r.stdout == "lord started\n" and r.stderr == "" and
              os.path.exists(work + "/enigma/lord/dorinfo1.def")))' \
  "$PWD/examples/enigma-socket-door.hjson" "$stage/usr/bin/chainconv" "$work"
check "examples: the start scripts log each run, in a directory of mode 0700" bash -c \
  "grep -q \" ok '$door/dorinfo3.def' 0\$\" '$work/logs/doors.log' &&
   grep -q \"Can't Open '$work/no such dir/chain.txt'! (No such file or directory) 1\$\" '$work/logs/doors.log' &&
   [ \"\$(stat -c %a '$work/logs')\" = 700 ]"

# The release tarball of the static PIE program, for Linux systems without the Debian package.
rm -f "$build"/chainconv-*.tar.gz
(cd "$build" && cpack -G TGZ >/dev/null) || abort_suite package
top=chainconv-$version-linux-$(uname -m)
tarball=$build/$top.tar.gz
check "tarball: named chainconv-<version>-linux-<machine>.tar.gz" test -f "$tarball"
expected_tarball=$(printf "$top/%s\n" bin/chainconv share/man/man1/chainconv.1.gz \
  $(cd "$stage/usr" && find share/doc -type f | sort) | sort)
check "tarball: the file list is the install's, under one directory" same \
  "$(tar tzf "$tarball" | grep -v '/$' | sort)" "$expected_tarball"
# Unpacked by root, a tarball keeps its owners: every entry must be root's, whoever built it.
check "tarball: every entry owned by root, none writable by group or others" bash -c \
  "tar tvzf '$tarball' --numeric-owner | awk '\$2 != \"0/0\" || \$1 ~ /^.....w/ || \$1 ~ /^........w/ { bad = 1 } END { exit bad }'"
# A user who is not root builds the program and its tarball from the same source, copied where
# that user can read it: the checkout may sit in a directory nobody else can enter (root's home).
other=$work/other-builder
mkdir -p "$other/src" && chmod 0711 "$work" && chmod 0777 "$other"
tar -cf - --exclude=./build --exclude=./.git . | tar -C "$other/src" -xf -
chmod -R a+rX "$other/src"
check "tarball: root's even when another user builds it" bash -c \
  "setpriv --reuid=4242 --regid=4343 --clear-groups bash -c \"cmake -S '$other/src' -B '$other/build' \
     -DCMAKE_BUILD_TYPE=Release -DCHAINCONV_TESTS=OFF >/dev/null &&
     cmake --build '$other/build' -j $(nproc) >/dev/null && cd '$other/build' && cpack -G TGZ >/dev/null\" &&
   [ \"\$(stat -c %u '$other/build/$top.tar.gz')\" = 4242 ] &&
   tar tvzf '$other/build/$top.tar.gz' --numeric-owner | awk '\$2 != \"0/0\" { bad = 1 } END { exit bad }'"
unpacked=$work/unpacked
mkdir -p "$unpacked"
tar -C "$unpacked" --strip-components=1 -xzf "$tarball"
check "tarball: the program runs" same "$("$unpacked/bin/chainconv" --version | head -n 1 | tr -d '\r')" \
  "chainconv $version"
check "tarball: the program is static PIE and needs no library" bash -c \
  "file '$unpacked/bin/chainconv' | grep -q 'static-pie linked' &&
   ! readelf -d '$unpacked/bin/chainconv' | grep -q NEEDED"
# Hardening: hardening-check sees read-only relocations and immediate binding in a static PIE
# program, but takes it for a shared library ("ignored") and finds neither its stack protector
# nor its control-flow protection; those three are checked here by hand, in the unstripped build.
check "hardening: hardening-check" hardening-check --nostackprotector --nocfprotection \
  "$unpacked/bin/chainconv"
check "hardening: position-independent (ELF type DYN)" bash -c \
  "readelf -h '$unpacked/bin/chainconv' | grep -q 'Type: *DYN'"
check "hardening: the stack protector in the unstripped build" bash -c \
  "nm '$build/chainconv' | grep -q __stack_chk_fail"
# What a binary cannot show: every source compiled with the flags the README names.
flags="-D_FORTIFY_SOURCE=2 -fstack-protector-strong -fstack-clash-protection -fPIE"
[ "$(uname -m)" = x86_64 ] && flags="$flags -fcf-protection"
check "hardening: every source compiled with $flags" python3 -c '
import json, sys
commands = json.load(open(sys.argv[1]))
flags = sys.argv[2].split()
sys.exit(not commands or any(f not in c["command"].split() for c in commands for f in flags))
' "$build/compile_commands.json" "$flags"
check "hardening: linked with -z relro -z now" \
  grep -q -- '-Wl,-z,relro,-z,now' "$build/CMakeFiles/chainconv.dir/link.txt"
if [ "$(uname -m)" = x86_64 ]; then
  check "hardening: control-flow protection (endbr64)" bash -c \
    "objdump -d '$build/chainconv' | grep -q endbr64"
fi
check "tarball: the program is stripped" bash -c "! file '$unpacked/bin/chainconv' | grep -q 'not stripped'"
check "tarball: MANWIDTH=80 man -l warns of nothing (no table or line too wide)" bash -c \
  "[ -z \"\$(MANWIDTH=80 man -l '$unpacked/share/man/man1/chainconv.1.gz' 2>&1 >/dev/null)\" ]"
check "tarball: man -l shows the page and its version" bash -c \
  "MANWIDTH=80 man -l '$unpacked/share/man/man1/chainconv.1.gz' 2>/dev/null | col -b |
   grep -q 'chainconv version $version' && man -l '$unpacked/share/man/man1/chainconv.1.gz' 2>/dev/null | col -b | grep -q '^NAME'"
check "tarball: the manual's header and footer under man-db" bash -c \
  "page=\$(MANWIDTH=80 man -l '$unpacked/share/man/man1/chainconv.1.gz' 2>/dev/null | col -bx);
   head -n 1 <<<\"\$page\" | grep -q '^CHAINCONV(1) .*Local Manual.* CHAINCONV(1)\$' &&
   ! grep -q 'BSD General Commands' <<<\"\$page\" &&
   tail -n 1 <<<\"\$page\" | grep -q '^chainconv $version .* chainconv $version\$'"

# The Debian source package, the Debian way: built with dpkg-buildpackage from a copy of the
# tree without its build directories (a release tarball has no .git either), checked by lintian
# and hardening-check, and its autopkgtest run with the null runner, which installs the package
# and its test dependencies onto this machine.
debsrc=$work/debian-source
mkdir -p "$debsrc/chainconv"
tar -cf - --exclude=./build --exclude=./.git --exclude='./obj-*' --exclude=./debian/.debhelper . |
  tar -C "$debsrc/chainconv" -xf -
check "debian: dpkg-buildpackage -us -uc builds the source and binary packages" bash -c \
  "cd '$debsrc/chainconv' && dpkg-buildpackage -us -uc >'$work/dpkg-buildpackage.log' 2>&1"
debian_lintian=$(cd "$debsrc" && lintian --pedantic -I ./*.dsc ./*.changes ./chainconv_*_"$(dpkg --print-architecture)".deb 2>&1 |
  grep -v 'running with root privileges')
check "debian: lintian --pedantic -I finds nothing in the .dsc, .changes and .deb" \
  test -z "$debian_lintian"
[ -n "$debian_lintian" ] && printf '%s\n' "$debian_lintian"
debian_deb=$debsrc/chainconv_${version}_$(dpkg --print-architecture).deb
check "debian: the .deb is chainconv_<version>_<arch>.deb, the project's version" test -f "$debian_deb"
mkdir -p "$work/debian-unpacked"
[ -f "$debian_deb" ] && dpkg-deb -x "$debian_deb" "$work/debian-unpacked"
field() { dpkg-deb -f "$debian_deb" "$1" 2>/dev/null; }
check "debian: section utils, priority optional" same "$(field Section) $(field Priority)" \
  "utils optional"
check "debian: depends on the C and C++ libraries it links" bash -c \
  "[[ '$(field Depends)' =~ (^|\ )libc6\ \(\>=\ [^\)]+\) ]] && [[ '$(field Depends)' =~ (^|\ )libstdc\+\+6\ \(\>=\ [^\)]+\) ]]"
expected_deb="./usr/bin/chainconv
./usr/share/doc/chainconv/CHANGELOG.md.gz
./usr/share/doc/chainconv/README.md.gz
./usr/share/doc/chainconv/changelog.gz
./usr/share/doc/chainconv/copyright
./usr/share/doc/chainconv/examples/bbsdev-door.sh
./usr/share/doc/chainconv/examples/door.cmd
./usr/share/doc/chainconv/examples/door32-to-dorinfo.sh
./usr/share/doc/chainconv/examples/dosemu-door.sh
./usr/share/doc/chainconv/examples/enigma-socket-door.hjson
./usr/share/doc/chainconv/examples/layouts/lord-info.txt
./usr/share/doc/chainconv/examples/layouts/minimal.txt
./usr/share/doc/chainconv/examples/synchronet-socket-door.sh
./usr/share/doc/chainconv/examples/wwiv5-door.sh
./usr/share/lintian/overrides/chainconv
./usr/share/man/man1/chainconv.1.gz"
check "debian: the file list" same \
  "$(dpkg-deb -c "$debian_deb" 2>/dev/null | awk '$1 !~ /^d/ {print $6}' | sort)" "$expected_deb"
check "debian: files owned by root" test -z "$(dpkg-deb -c "$debian_deb" 2>/dev/null | awk '$2 != "root/root"')"
release=$(sed -n "s/^## \[$version\] - \([0-9-]*\)\$/\1/p" CHANGELOG.md)
check "debian: the changelog's entry is the release's, dated as CHANGELOG.md dates it" bash -c \
  "[ -n '$release' ] && cd '$debsrc/chainconv' && [ \"\$(dpkg-parsechangelog -S Version)\" = '$version' ] &&
   [ \"\$(date -u -d \"\$(dpkg-parsechangelog -S Date)\" +%F)\" = '$release' ]"
check "debian: the installed program and manual say the version" bash -c \
  "[ \"\$('$work/debian-unpacked/usr/bin/chainconv' --version | head -n 1 | tr -d '\\r')\" = 'chainconv $version' ] &&
   MANWIDTH=80 man -l '$work/debian-unpacked/usr/share/man/man1/chainconv.1.gz' 2>/dev/null | col -b | grep -q 'chainconv version $version'"
check "debian: hardening-check --nocfprotection --nofortify passes" \
  hardening-check --nocfprotection --nofortify "$work/debian-unpacked/usr/bin/chainconv"
# The two checks left out, for the reasons the README gives; when a reason stops holding, the
# check is to be put back.
check "debian: fortify is left out because only unprotected functions are found" bash -c \
  "hardening-check '$work/debian-unpacked/usr/bin/chainconv' |
   grep -q 'Fortify Source functions: no, only unprotected functions found'"
check "debian: CET is left out because glibc's start-up objects lack the IBT/SHSTK note" bash -c \
  "for object in Scrt1.o crti.o crtn.o; do
     readelf -n \$(gcc -print-file-name=\$object) | grep -q 'IBT' || exit 0
   done; exit 1"
check "debian: the program is linked dynamically" bash -c \
  "file '$work/debian-unpacked/usr/bin/chainconv' | grep -q 'dynamically linked'"
# autopkgtest replaces an installed chainconv: only when asked, and only when the installed
# package can be saved to be put back afterwards. Every package it installed is removed again.
installed=$(dpkg-query -W -f '${Status} ${Version}' chainconv 2>/dev/null |
  sed -n 's/^install ok installed //p')
saved=$work/installed-chainconv.deb
save_installed() {  # the installed version's .deb, from the archive or rebuilt from the system
  (cd "$work" && apt-get download -q "chainconv=$installed" >/dev/null 2>&1 &&
    mv chainconv_*.deb "$saved") && return 0
  command -v dpkg-repack >/dev/null 2>&1 &&
    (cd "$work" && dpkg-repack chainconv >/dev/null 2>&1 && mv chainconv_*.deb "$saved")
}
autopkgtest_name="debian: autopkgtest runs the end-to-end suite against /usr/bin/chainconv"
if [ -n "$installed" ] && [ "${CHAINCONV_PACKAGE_TEST_REPLACE:-}" != 1 ]; then
  skip_check "$autopkgtest_name" \
    "chainconv $installed is installed; CHAINCONV_PACKAGE_TEST_REPLACE=1 replaces it for the test"
elif [ -n "$installed" ] && ! save_installed; then
  skip_check "$autopkgtest_name" \
    "chainconv $installed could not be saved to be put back (no archive has it, no dpkg-repack)"
else
  packages_before=$(dpkg-query -W -f '${Package}\n' | sort)
  check "$autopkgtest_name" bash -c \
    "cd '$debsrc' && autopkgtest '$debian_deb' ./chainconv/ -- null >'$work/autopkgtest.log' 2>&1 ||
     { tail -n 60 '$work/autopkgtest.log' >&2; exit 1; }"
  added=$(comm -13 <(printf '%s\n' "$packages_before") <(dpkg-query -W -f '${Package}\n' | sort))
  if [ -n "$installed" ]; then
    dpkg -i "$saved" >/dev/null 2>&1
    check "debian: the chainconv that was installed is installed again" same \
      "$(dpkg-query -W -f '${Version}' chainconv 2>/dev/null)" "$installed"
  fi
  # What autopkgtest added: the package itself where none was there, and test dependencies.
  [ -n "$added" ] && dpkg --purge $added >/dev/null 2>&1
  check "debian: the packages are those before the test" same \
    "$(dpkg-query -W -f '${Package}\n' | sort)" "$packages_before"
fi

record_checks package
