// The door's command, the caller's descriptor it is handed, and the door started.
#include "converter/door.h"

#include <string_view>

#include "doorutil/text.h"

namespace converter {
namespace {

// Walks `arg`, giving each literal piece and each placeholder's name (within its braces) to
// `on`, in order; the first unknown placeholder ends the walk and is given back, braces and all.
template <class On>
std::optional<std::string> walk(std::string_view arg, On on) {
  std::size_t i = 0;
  while (i < arg.size()) {
    const char c = arg[i];
    // Doubled braces are tested before placeholders, or "{{fd}}" would be refused as a placeholder
    // named "{fd". Here it yields "{", "f", "d" and "}", which spell a literal {fd}.
    if ((c == '{' || c == '}') && i + 1 < arg.size() && arg[i + 1] == c) {
      on(std::string_view(&arg[i], 1), false);
      i += 2;
      continue;
    }
    if (c == '{') {
      // For "-s{fd}", i is 2 and close is 5, so the name is the 2 characters from index 3, "fd",
      // and the walk resumes at 6.
      const std::size_t close = arg.find('}', i + 1);
      const std::string_view name = arg.substr(
          i + 1, close == std::string_view::npos ? std::string_view::npos : close - i - 1);
      if (close == std::string_view::npos ||
          (name != "fd" && name != "dropfile" && name != "node")) {
        // An unclosed one is shown as far as it goes.
        return std::string(arg.substr(i, close == std::string_view::npos ? close : close - i + 1));
      }
      on(name, true);
      i = close + 1;
      continue;
    }
    // A lone "}" is taken as it is.
    on(std::string_view(&arg[i], 1), false);
    ++i;
  }
  // Reached only when the whole argument was walked. On an unknown placeholder the pieces before
  // it have already gone to `on`, so a caller that builds text is left with a partial result.
  return std::nullopt;
}

}  // namespace

std::optional<doorutil::Failure> check_placeholders(std::span<const std::string> door) {
  // Starts at 1 because door_command copies the program's name without expanding it, so braces
  // there are plain characters.
  for (std::size_t i = 1; i < door.size(); ++i) {
    if (auto bad = walk(door[i], [](std::string_view, bool) {})) {
      return doorutil::Failure{doorutil::FailureKind::kBadPlaceholder, std::move(*bad)};
    }
  }
  return std::nullopt;
}

bool wants_fd(std::span<const std::string> door) {
  bool found = false;
  for (std::size_t i = 1; i < door.size(); ++i) {
    // The result of the walk is dropped: an unknown placeholder stops it, and a {fd} later in that
    // argument goes unseen. check_placeholders is what reports such an argument.
    walk(door[i], [&](std::string_view piece, bool placeholder) {
      found = found || (placeholder && piece == "fd");
    });
  }
  return found;
}

std::vector<std::string> door_command(std::span<const std::string> door, const DoorFacts& facts) {
  std::vector<std::string> out;
  for (std::size_t i = 0; i < door.size(); ++i) {
    if (i == 0) {
      out.push_back(door[0]);
      continue;
    }
    std::string arg;
    walk(door[i], [&](std::string_view piece, bool placeholder) {
      if (!placeholder) {
        arg += piece;
      } else if (piece == "fd") {
        // Without a handle {fd} becomes empty text; prepare_door refuses that combination before a
        // door is started.
        arg += facts.fd.value_or("");
      } else if (piece == "dropfile") {
        arg += facts.dropfile;
      } else {
        // walk passes on only three placeholder names, so what is left here is "node". A new name
        // added there needs its own branch here.
        arg += std::to_string(facts.node);
      }
    });
    out.push_back(std::move(arg));
  }
  return out;
}

std::optional<std::string> caller_handle(const doorutil::Connection& c) {
  const bool handled = c.type == "socket" || c.type == "serial" || c.type == "winserial";
  if (!handled || c.parameter.empty() || !doorutil::all_digits(c.parameter)) return std::nullopt;
  return c.parameter;
}

std::optional<std::string> caller_socket(const doorutil::Connection& c) {
  // Serial handles give nothing here, which keeps them out of prepare_door's open-socket check.
  return c.type == "socket" ? caller_handle(c) : std::nullopt;
}

using doorutil::Failure;
using doorutil::FailureKind;

std::optional<Failure> prepare_door(const doorutil::RunConfig& options,
                                    const doorutil::Record& record, doorutil::DropOptions& drop,
                                    DoorStart& door) {
  if (options.connect) {
    const doorutil::Endpoint& to = *options.connect;
    const doorutil::platform::Connected made =
        doorutil::platform::connect_tcp(to.address, to.ipv6, to.port, options.connect_timeout);
    if (!made.handle) {
      return Failure{FailureKind::kCouldNotConnect, to.shown(), 0, {}, {}, made.reason};
    }
    const std::string n = std::to_string(*made.handle);
    // Must be set before derive_values reads `drop`, so that the new socket is the connection used
    // below. Descriptor 5 gives the same four fields as --comm=socket:5.
    drop.run.comm = doorutil::Connection{"socket", n, "2", n};
  }
  const doorutil::Connection connection = doorutil::derive_values(record, drop).connection;
  door.handle = caller_handle(connection);
  if (!door.handle && wants_fd(options.door)) return Failure{FailureKind::kFdNeedsConnection, {}};
  if (const auto socket = caller_socket(connection)) {
    if (!doorutil::platform::is_open_socket(doorutil::integer_value(*socket))) {
      return Failure{FailureKind::kNotASocket, *socket};
    }
  }
  return std::nullopt;
}

DoorEnded start_door(const doorutil::RunConfig& config, const DoorStart& door,
                     const std::string& written, int node) {
  DoorFacts facts;
  facts.fd = door.handle;
  facts.dropfile = doorutil::dos_path(written, config.dos_paths);
  facts.node = node;
  // The handle goes to the door twice: as text wherever {fd} stands, and as a number for run_door
  // itself.
  const doorutil::platform::DoorEnd end = doorutil::platform::run_door(
      door.program, door_command(config.door, facts),
      door.handle ? std::optional<std::int64_t>(doorutil::integer_value(*door.handle))
                  : std::nullopt);
  if (!end.started) {
    // door[0] exists because parse_command_line refuses --run with an empty command. The status is
    // kept in the failure as well as in DoorEnded.
    Failure f{FailureKind::kCouldNotStart, config.door[0], static_cast<std::size_t>(end.status)};
    f.reason = end.reason;
    return DoorEnded{end.status, std::move(f)};
  }
  return DoorEnded{end.status, std::nullopt};
}

}  // namespace converter
