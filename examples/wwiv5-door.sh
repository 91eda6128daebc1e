#!/bin/sh
# Start a door from a WWIV 5 board on Linux, with the drop file it wants.
#
# In WWIV's chain editor, run this script with the node number and the board's temporary
# directory for that node, for example:
#     /home/wwiv/doors/lord.sh %N "/home/wwiv/e/%N/temp"
# (wwivconfig: Chains; %N is the node number.)
set -u

node=${1:?usage: $0 NODE TEMPDIR}
temp=${2:?usage: $0 NODE TEMPDIR}
door_dir="/home/wwiv/doors/lord"   # where the door and its drop file live; spaces are fine

# One drop file per run; stop when chainconv could not write it, so the door never starts with
# the previous caller's data. "-I" and "-O" take any path, with or without a leading "/".
if ! chainconv "-I$temp" "-O$door_dir" /D "/N$node"; then
  echo "chainconv failed (exit $?): door not started" >&2
  exit 1
fi

cd "$door_dir" || exit 1
exec ./start.sh "$node"
