#!/bin/sh
# Start a door that wants DORINFO1.DEF from a board that writes DOOR32.SYS (Mystic, Synchronet,
# ENiGMA and others), on Linux or macOS.
#
# Set it up as the door's command with one argument: the node's directory, where the board
# writes DOOR32.SYS. Use the parameter code your board lists for it, for example
#     /home/bbs/doors/lord-dorinfo.sh "/home/bbs/temp/NODE"
# It writes DORINFO1.DEF whatever node the caller is on (/N1), as single-node doors read it. A
# door that reads DORINFOn.DEF for its node wants the node instead: leave /N1 out, and the node
# comes from DOOR32.SYS line 11 (node 3 writes DORINFO3.DEF). Nodes then need a door directory
# each.
set -u

node_dir=${1:?usage: $0 NODEDIR}
# DOOR32.SYS carries no board or sysop name; doors check their registration against them. Edit
# these.
CHAINCONV_BOARD=${CHAINCONV_BOARD:-"Your Board Name"}
CHAINCONV_SYSOP=${CHAINCONV_SYSOP:-"Your Name"}
export CHAINCONV_BOARD CHAINCONV_SYSOP
door_dir=${DOOR_DIR:-"/home/bbs/doors/lord"}  # the door and its drop file; spaces are fine
# A line per run in a log of the account that runs the door, in a directory of its own (mode
# 0700), which chainconv writes only where nobody else can change its names. Its last line says
# why a run failed.
log_dir=${CHAINCONV_LOG_DIR:-"$HOME/.chainconv"}
mkdir -p "$log_dir" && chmod 0700 "$log_dir"
log="$log_dir/doors.log"

# One drop file per run; stop when chainconv could not write it, so the door never starts with
# the previous caller's data.
chainconv /F3 "-I$node_dir" "-O$door_dir" /D /N1 "--log=$log"
rc=$?
if [ "$rc" -ne 0 ]; then
  echo "chainconv failed (exit $rc): door not started" >&2
  exit 1
fi

cd "$door_dir" || exit 1
exec ./start.sh
