#!/bin/sh
# Start a door that reads BBSDEV.DRP from a board that writes DOOR32.SYS (Mystic, Synchronet,
# ENiGMA and others), on Linux or macOS.
#
# Set it up as the door's command with two arguments: the node's directory, where the board
# writes DOOR32.SYS, and the caller's socket descriptor, which the board gives the door (WWIV and
# Synchronet call it %H). Use the parameter codes your board lists for them, for example
#     /home/bbs/doors/newdoor.sh "/home/bbs/temp/NODE" %H
# Without a descriptor, what DOOR32.SYS says of the connection is kept.
set -u

node_dir=${1:?usage: $0 NODEDIR [SOCKET]}
socket=${2:-}
# DOOR32.SYS carries no board or sysop name; doors check their registration against them. Edit
# these.
CHAINCONV_BOARD=${CHAINCONV_BOARD:-"Your Board Name"}
CHAINCONV_SYSOP=${CHAINCONV_SYSOP:-"Your Name"}
export CHAINCONV_BOARD CHAINCONV_SYSOP
door_dir=${DOOR_DIR:-"/home/bbs/doors/newdoor"}  # the door and its drop file; spaces are fine

# One drop file per run, in the node's own directory beside DOOR32.SYS; stop when chainconv could
# not write it, so the door never starts with the previous caller's data.
# A line per run in a log of the account that runs the door, in a directory of its own (mode
# 0700), which chainconv writes only where nobody else can change its names. Its last line says
# why a run failed.
log_dir=${CHAINCONV_LOG_DIR:-"$HOME/.chainconv"}
mkdir -p "$log_dir" && chmod 0700 "$log_dir"
log="$log_dir/doors.log"
if [ -n "$socket" ]; then
  chainconv /F3 "-I$node_dir" "-O$node_dir" /B "--comm=socket:$socket" "--log=$log"
else
  chainconv /F3 "-I$node_dir" "-O$node_dir" /B "--log=$log"
fi
rc=$?
if [ "$rc" -ne 0 ]; then
  echo "chainconv failed (exit $rc): door not started" >&2
  exit 1
fi

# Doors that read BBSDEV.DRP find it where the board announces it.
BBSDEV_DRP="$node_dir/BBSDEV.DRP"
export BBSDEV_DRP
cd "$door_dir" || exit 1
exec ./start.sh
