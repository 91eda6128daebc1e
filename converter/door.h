// The door a run starts (--run): its command's placeholders, the caller's descriptor it is
// handed, and the checks made before the drop file is written.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <vector>

#include "converter/read_back.h"
#include "doorutil/failure.h"
#include "doorutil/layouts.h"
#include "doorutil/platform.h"
#include "doorutil/record.h"
#include "doorutil/run_config.h"

namespace converter {

// What the placeholders of a door's command stand for.
struct DoorFacts {
  std::optional<std::string> fd;  // {fd}: the caller's descriptor or handle, where there is one
  std::string dropfile;           // {dropfile}
  int node = 1;                   // {node}
};

// The first placeholder of the door's arguments (all but the program) that is none of {fd},
// {dropfile}, {node}, {{ and }}, as kBadPlaceholder; nothing when every one is known.
std::optional<doorutil::Failure> check_placeholders(std::span<const std::string> door);
// Whether an argument of the door holds {fd}.
bool wants_fd(std::span<const std::string> door);
// The door's command with its placeholders filled in: the program as given, each argument with
// {fd}, {dropfile} and {node} replaced, {{ and }} made single braces.
std::vector<std::string> door_command(std::span<const std::string> door, const DoorFacts& facts);

// The caller's descriptor or handle that a connection names: the socket or serial line's number,
// nothing for a local session or standard input and output.
std::optional<std::string> caller_handle(const doorutil::Connection& c);
// The socket handed to the door, where the connection is one: its number.
std::optional<std::string> caller_socket(const doorutil::Connection& c);

// The door a run starts: its program, found before anything is read, and the caller's handle
// it is given, known once the input is read; with --read-back, its file and the board's.
struct DoorStart {
  doorutil::platform::Program program;
  std::optional<std::string> handle;
  ReadBackFiles files;
};

// With --run, what is checked once the input is read and before the drop file is written: the
// socket --comm=connect makes, which takes the place of the input's connection in `drop`; a
// {fd} with a handle to stand for; and a socket handed to the door open, so that no door starts
// on a dead one.
std::optional<doorutil::Failure> prepare_door(const doorutil::RunConfig& options,
                                              const doorutil::Record& record,
                                              doorutil::DropOptions& drop, DoorStart& door);

// How the door ended: its status, or the failure (kCouldNotStart, with the shell's status) of a
// door that could not be started.
struct DoorEnded {
  int status = 0;
  std::optional<doorutil::Failure> failure;
};
// Starts the door on the drop file `written` for `node` and waits for it.
DoorEnded start_door(const doorutil::RunConfig& config, const DoorStart& door,
                     const std::string& written, int node);

}  // namespace converter
