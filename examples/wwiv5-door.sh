#!/bin/sh
# Start a door from a WWIV 5 board on Linux, with the drop file it wants.
#
# Set it up as the chain's command (wwivconfig, Chains) with two arguments: the node number
# and that node's temporary directory, where the board writes CHAIN.TXT. Use the parameter
# codes your board's chain settings list for them, for example:
#     /home/wwiv/doors/lord.sh NODE "/home/wwiv/e/NODE/temp"
set -u

node=${1:?usage: $0 NODE TEMPDIR}
temp=${2:?usage: $0 NODE TEMPDIR}
door_dir=${DOOR_DIR:-"/home/wwiv/doors/lord"}  # the door and its drop file; spaces are fine
# A line per run in a log of the account that runs the door, in a directory of its own (mode
# 0700), which chainconv writes only where nobody else can change its names. Its last line says
# why a run failed.
log_dir=${CHAINCONV_LOG_DIR:-"$HOME/.chainconv"}
mkdir -p "$log_dir" && chmod 0700 "$log_dir"
log="$log_dir/doors.log"

# One drop file per run; stop when chainconv could not write it, so the door never starts with
# the previous caller's data. "-I" and "-O" take any path, with or without a leading "/".
chainconv "-I$temp" "-O$door_dir" /D "/N$node" "--log=$log"
rc=$?
if [ "$rc" -ne 0 ]; then
  echo "chainconv failed (exit $rc): door not started" >&2
  exit 1
fi

cd "$door_dir" || exit 1
exec ./start.sh "$node"
