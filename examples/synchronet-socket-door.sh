#!/bin/sh
# Start a native socket door whose kit reads DORINFOn.DEF from Synchronet, on Linux or macOS:
# chainconv converts the node's DOOR32.SYS, hands the door Synchronet's socket, starts the door
# and gives its exit status back to the board.
#
# Set it up as the door's command with two arguments: the node's directory, where Synchronet
# writes DOOR32.SYS, and the socket's descriptor. In SCFG these are the codes %n and %h:
#     /sbbs/exec/synchronet-socket-door.sh %n %h
# Give the door "Native Executable/Script" and its I/O as a socket, so that the board passes the
# socket on instead of a pipe.
set -u

node_dir=${1:?usage: $0 NODEDIR SOCKET}
socket=${2:?usage: $0 NODEDIR SOCKET}
door_dir=${DOOR_DIR:-"/sbbs/xtrn/lord"}  # the door and its drop file; spaces are fine
door=${DOOR:-"$door_dir/lord"}
# DOOR32.SYS carries no board or sysop name; doors check their registration against them.
CHAINCONV_BOARD=${CHAINCONV_BOARD:-"Your Board Name"}
CHAINCONV_SYSOP=${CHAINCONV_SYSOP:-"Your Name"}
export CHAINCONV_BOARD CHAINCONV_SYSOP

# chainconv checks the socket is open before it writes, and the door gets it as its only
# descriptor besides the standard three. {dropfile} is the DORINFOn.DEF written. The exit status
# is the door's, or chainconv's own when the door could not start (127 not found, 126 not run).
cd "$door_dir" || exit 1
exec chainconv --from=door32.sys "-I$node_dir" "-O$door_dir" /D "--comm=socket:$socket" \
  --run -- "$door" "{dropfile}"
