// DOOR32.SYS: 11 lines, a comm type and handle for socket doors.
#include <algorithm>
#include <array>
#include <limits>
#include <optional>
#include <string>

#include "doorutil/layouts/line.h"

namespace doorutil::layouts {
namespace {

using doorutil::wwiv_seconds;

// DOOR32.SYS: from another layout, standard input and output (no other layout carries a socket
// handle), and a speed of 0 for a local session, which is how door kits tell one.
const std::array<Line, 11> kDoor32 = {
    Line{.name = "comm type",  // 1
         .value = Value::kCommType,
         .make = [](const V& v) { return v.connection.door32_type; },
         .read =
             [](std::string_view t, Reading& r) {
               r.record().connection.door32_type = trimmed(t);
               r.stdio = integer_value(t) == 0;
             },
         .rewrite = kOnComm,
         .numeric = true},
    Line{.name = "comm handle",  // 2
         .value = Value::kCommHandle,
         .make = [](const V& v) { return v.connection.door32_handle; },
         .read = [](std::string_view t,
                    Reading& r) { r.record().connection.door32_handle = trimmed(t); },
         .rewrite = kOnComm,
         .numeric = true},
    made_number("connect speed", Value::kConnectSpeed,  // 3
                write_connect_speed_or_0,
                [](std::string_view t, Reading& r) {
                  // Type 0 with a speed is a remote caller on standard input and output, unless the
                  // handle is -1, as Synchronet marks a local session.
                  read_connect_speed(t, r);
                  r.record().local =
                      r.stdio && (integer_value(t) == 0 ||
                                  integer_value(r.record().connection.door32_handle) == -1);
                }),
    field("BBS software", Value::kBbsSoftware, &Record::bbs_software),                    // 4
    made_number("user number", Value::kUserNumber, write_user_number, read_user_number),  // 5
    made(
        "real name", Value::kRealName, [](const V& v) { return v.real_name; },  // 6
        read_real_name, kOnAlias),
    made(
        "alias", Value::kAlias, [](const V& v) { return v.chosen_as_read; },  // 7
        read_alias, kOnAlias),
    made_number("security level", Value::kSecurity, write_security, read_security),  // 8
    made_number(
        "minutes left (seconds on WWIV)", Value::kTimeLeft,  // 9
        [](const V& v) {
          return num(wwiv_seconds(v.record->bbs_software) ? v.minutes_left * 60 : v.minutes_left);
        },
        [](std::string_view t, Reading& r) {
          if (!wwiv_seconds(r.record().bbs_software)) {
            read_minutes(t, r);
            return;
          }
          // Whole minutes, rounded down.
          const std::int64_t seconds = integer_value(t);
          r.record().seconds_left = seconds < 0 ? -((-seconds + 59) / 60) * 60 : seconds / 60 * 60;
        }),
    made_number(
        "emulation", Value::kAnsi,  // 10
        [](const V& v) -> std::string { return v.options.ansi ? "1" : "0"; },
        [](std::string_view t, Reading& r) {
          r.record().ansi = integer_value(t) >= 1;
          r.record().rip = integer_value(t) == 3;
        },
        kOnAnsi),
    made_number("node", Value::kNode, write_node, read_node, kOnNode),  // 11
};

constexpr std::array<LineLimit, 2> kLimits = {{
    {Layout::kDoor32, 6, 32, false, 32, kShifts, true},
    {Layout::kDoor32, 7, 32, false, 32, kShifts, true},
}};

// The connection its comm type and handle name: a handle of -1 is standard input and output, as
// Mystic and ENiGMA write it.
void finish(Reading& r) {
  Connection& c = r.record().connection;
  if (r.record().local) return;
  const std::int64_t type = integer_value(c.door32_type);
  const bool handle = integer_value(c.door32_handle) >= 0;
  c.type = type == 2 && handle ? "socket" : type == 1 ? "winserial" : "stdio";
  if (c.type != "stdio") c.parameter = c.door32_handle;
}

}  // namespace

namespace {

// WWIV 5 counts line 9 in seconds, as its line 4 tells; a speed of 0 on a remote line makes door
// kits take the session as local.
void warn(const Explained& file, std::vector<LineWarning>& out) {
  if (file.count() >= 9 && wwiv_seconds(without_trailing_spaces(file.line(4)))) {
    out.push_back(
        {9, "seconds, as WWIV writes it with its version on line 4; read as whole minutes"});
  }
  const std::int64_t type = integer_value(file.line(1));
  if ((type == 1 || type == 2) && integer_value(file.line(3)) == 0) {
    out.push_back({3, "a speed of 0 with comm type " + std::to_string(type) +
                          "; door kits then take the session as local"});
  }
}

}  // namespace

const Entry kDoor32Sys{.letter = '3',
                       .lines = kDoor32,
                       .file_name = "door32.sys",
                       .name = "door32.sys",
                       .fewest = 10,
                       .limits = kLimits,
                       .finish = finish,
                       .help = "Make DOOR32.SYS.",
                       .hint_rank = 1,
                       .warn = warn};

}  // namespace doorutil::layouts

namespace doorutil {

// WWIV 5 writes its name and version on line 4 ("WWIV 5.9.0.") and the time left on line 9 in
// seconds, as it has since 2018 at least. A bare "WWIV", as written here by default, is the
// layout's own minutes.
bool wwiv_seconds(std::string_view software) {
  return software.size() >= 6 && software.starts_with("WWIV ") && software[5] >= '0' &&
         software[5] <= '9';
}

}  // namespace doorutil
