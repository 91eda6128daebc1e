#!/bin/sh
# Start a DOS door under DOSEMU from a board that writes DOOR.SYS, on Linux.
#
# Set it up as the door's command with two arguments: the node number and the directory where
# the board writes DOOR.SYS, for example
#     /home/bbs/doors/tw2002.sh NODE "/home/bbs/temp/NODE"
# DOSEMU shows DOOR_DIR to the door as drive D: (lredir, or $_lredir_paths in dosemu.conf), and
# the door's batch file reads the drop file from there. DOS doors want CR LF line ends, which
# chainconv always writes.
set -u

node=${1:?usage: $0 NODE DROPDIR}
drop_dir=${2:?usage: $0 NODE DROPDIR}
# DOOR.SYS carries no board name; doors check their registration against it. Edit it.
CHAINCONV_BOARD=${CHAINCONV_BOARD:-"Your Board Name"}
export CHAINCONV_BOARD
door_dir=${DOOR_DIR:-"/home/bbs/dos/tw2002"}  # the door's directory, drive D: under DOSEMU
kind=${DOOR_KIND:-/D}                          # the layout the door wants: /D, /C, /S or /W
bbs_dir=${BBS_DIR:-"/home/bbs"}                # the board's own tree, drive C: under DOSEMU
# A line per run in a log of the account that runs the door, in a directory of its own (mode
# 0700), which chainconv writes only where nobody else can change its names. Its last line says
# why a run failed.
log_dir=${CHAINCONV_LOG_DIR:-"$HOME/.chainconv"}
mkdir -p "$log_dir" && chmod 0700 "$log_dir"
log="$log_dir/doors.log"

# The board's DOOR.SYS carries the caller's name as typed; write the layout the door reads, with
# the board's paths as the door sees them under DOSEMU and its UTF-8 names in code page 437.
chainconv /FS "-I$drop_dir" "-O$door_dir" "$kind" "/N$node" "--dos-path=$bbs_dir=C:\\" \
  --cp437 "--log=$log"
rc=$?
if [ "$rc" -ne 0 ]; then
  echo "chainconv failed (exit $rc): door not started" >&2
  exit 1
fi

cd "$door_dir" || exit 1
exec dosemu -dumb -E "D:\\START.BAT $node"
